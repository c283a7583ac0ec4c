// Which texts a print product would cut: the product's own pages laid out and painted without a
// document, their tagged texts counting the lines that have no room or fall outside the clip.
#include "logic/services/cordel_pdf_capas.h"
#include "logic/services/cordel_pdf_service.h"

#include "core/errors/error_text.h"
#include "core/log/log.h"
#include "logic/services/pdf/pdf_document.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace trovaleza {

using namespace pdf;

namespace {

// A tag "capa|autor", "contracapa|bloco:<id>" or "pagina:<n>|versos" read back.
std::optional<TextoCortado> lerMarca(const QString& marca, int linhas, const CordelModel& cordel) {
    const qsizetype barra = marca.indexOf(QLatin1Char('|'));
    if (barra < 0)
        return std::nullopt;
    const QString pagina = marca.left(barra);
    QString campo = marca.mid(barra + 1);
    TextoCortado corte;
    corte.linhasFora = linhas;
    if (pagina == QStringLiteral("capa")) {
        corte.pagina = TextoCortado::Pagina::capa;
    } else if (pagina == QStringLiteral("contracapa")) {
        corte.pagina = TextoCortado::Pagina::contraCapa;
    } else if (pagina.startsWith(QStringLiteral("pagina:"))) {
        corte.pagina = TextoCortado::Pagina::miolo;
        corte.numero = pagina.mid(7).toLongLong();
    } else {
        return std::nullopt;
    }
    if (campo.startsWith(QStringLiteral("bloco:"))) {
        const QString id = campo.mid(6);
        const auto& linhasFlex = corte.pagina == TextoCortado::Pagina::capa
                                     ? cordel.capa->linhasFlexiveis
                                     : cordel.contraCapa->linhasFlexiveis;
        corte.bloco = ordemDoBlocoDeTexto(linhasFlex, id);
        campo = QStringLiteral("bloco");
    }
    corte.campo = campo;
    return corte;
}

} // namespace

std::vector<TextoCortado> CordelPdfService::textosCortados(TipoEnum tipo,
                                                           bool capasDoEditor) const {
    std::vector<TextoCortado> cortes;
    auto juntar = [&](const TextFitReport& relatorio) {
        for (const auto& [marca, linhas] : relatorio.linesLeftOut)
            if (auto corte = lerMarca(marca, linhas, m_cordel))
                cortes.push_back(*corte);
    };
    try {
        // A document only to load the fonts and pictures into; nothing is written to it.
        auto document =
            CordelPdfRecursos::criarDocumento(m_cordel, false, QStringLiteral("Cortes"), nullptr);
        const CordelPdfRecursos recursos(m_cordel, *document, *m_assets);
        const CordelPdfCapas capas(m_cordel, m_settings, *m_assets);
        const auto& paginas = *m_cordel.paginas;
        // A page's picture box has its template's height with or without the picture: the
        // verses' room does not depend on it, so the pictures are not read.
        const std::vector<std::shared_ptr<PdfImage>> semImagens(
            static_cast<size_t>(paginas.size()));

        switch (tipo) {
        case TipoEnum::capa: {
            if (capasDoEditor)
                break;
            const CordelPdfCapas::Recursos r = capas.carregarRecursos(recursos, PedidoPdf{});
            const PageFormat a4 = PageFormat::a4();
            const PageFormat quadrante{a4.width / 2, a4.height / 2};
            const Fontes tema = recursos.helvetica();
            // Both halves of the sheet are the same: one back and one front cover tell it all.
            for (bool frente : {false, true})
                juntar(measureFit(quadrante,
                                  capas._buildQuadranteCapa(frente, r, quadrante.width,
                                                            quadrante.height, BoxFit::Contain),
                                  PageTheme{tema.regular, tema.bold}));
            break;
        }
        case TipoEnum::conteudo: {
            const Fontes fontes = recursos.fontes(m_cordel.fonteMiolo);
            const PageFormat a4 = PageFormat::a4();
            const Size quadrante{a4.width / 2, a4.height / 2};
            for (const PaginaPtr& pagina : paginas)
                juntar(measureFit(PageFormat{quadrante.width, quadrante.height},
                                  _buildQuadrante(static_cast<int>(pagina->numeroPagina), fontes,
                                                  semImagens, quadrante),
                                  PageTheme{fontes.regular, fontes.bold}));
            break;
        }
        case TipoEnum::ebook: {
            const Fontes fontesMiolo = recursos.fontes(m_cordel.fonteMiolo);
            const PageFormat a5 = PageFormat::a5();
            const PageTheme tema{fontesMiolo.regular, fontesMiolo.bold};
            std::optional<CordelPdfCapas::Recursos> r;
            if (!capasDoEditor) {
                r = capas.carregarRecursos(recursos, PedidoPdf{});
                juntar(measureFit(
                    a5, capas._buildQuadranteCapa(true, *r, a5.width, a5.height, BoxFit::Fill),
                    tema));
            }
            for (const PaginaPtr& pagina : paginas)
                juntar(measureFit(a5,
                                  capas.paginaEbook(*pagina, fontesMiolo, nullptr, a5.width,
                                                    a5.height),
                                  tema));
            if (r)
                juntar(measureFit(
                    a5, capas._buildQuadranteCapa(false, *r, a5.width, a5.height, BoxFit::Fill),
                    tema));
            break;
        }
        }
    } catch (...) {
        log::warning(QStringLiteral("Não foi possível verificar os textos cortados: ") +
                     errorLogText(std::current_exception()));
    }
    return juntarCortes(std::move(cortes));
}

QCoro::Task<std::vector<TextoCortado>> CordelPdfService::verificarCortes(TipoEnum tipo,
                                                                        bool capasDoEditor) const {
    // The service is a value: the worker gets its own copy.
    QFuture<std::vector<TextoCortado>> futuro =
        QtConcurrent::run([copia = *this, tipo, capasDoEditor] {
            return copia.textosCortados(tipo, capasDoEditor);
        });
    co_return co_await futuro;
}

} // namespace trovaleza
