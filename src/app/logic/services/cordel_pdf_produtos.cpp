// The cover sheet (back and front cover, twice on one A4 page) and the A5 e-book, and the entry
// points that pick a product by its type.
#include "logic/services/cordel_pdf_capas.h"
#include "logic/services/cordel_pdf_service.h"
#include "logic/services/cordel_pdf_worker.h"

#include "logic/services/pdf/pdf_document.h"

namespace trovaleza {

using namespace pdf;

namespace {

// An empty range asks for every page; otherwise only the numbers it contains are made.
bool pedida(const CordelPdfService::PageRange& pageRange, int numero) {
    return !pageRange || pageRange->contains(numero);
}

} // namespace

// Both font pairs, the cover picture, the logo, the supporting image, the block pictures keyed by
// block id, and the optional PNGs from the request are loaded into the given document. Borders are
// loaded only when the cover or back cover shows one. Paths that resolve to nothing leave null
// images.
CordelPdfCapas::Recursos CordelPdfCapas::carregarRecursos(const CordelPdfRecursos& recursos,
                                                          const PedidoPdf& pedido) const {
    Recursos r;
    r.fontesCapa = recursos.fontes(m_cordel.fonteCapa);
    r.fontesContraCapa = recursos.fontes(m_cordel.fonteContraCapa);
    r.imagemCapa = recursos.imagem(m_cordel.capa->imagemUrl);
    if (m_cordel.capa->mostrarBorda) {
        r.bordaCapa = recursos.imagem(m_cordel.capa->bordaUrl);
    }
    if (m_cordel.contraCapa->mostrarBorda) {
        r.bordaContraCapa = recursos.imagem(m_cordel.contraCapa->bordaUrl);
    }
    r.logo = recursos.imagem(m_cordel.contraCapa->imagemLogoUrl);
    r.apoio = recursos.imagem(m_cordel.contraCapa->imagensApoioUrl);
    r.blocosCapa = recursos.imagensBlocos(m_cordel.capa->linhasFlexiveis);
    r.blocosContraCapa = recursos.imagensBlocos(m_cordel.contraCapa->linhasFlexiveis);
    r.capaPng = recursos.imagemDeBytes(pedido.capaPng);
    r.contraCapaPng = recursos.imagemDeBytes(pedido.contraCapaPng);
    return r;
}

// The sheet is a single A4 page, made only when page 1 is requested; otherwise the finished
// document has no pages.
CordelPdfService::DocumentPtr CordelPdfCapas::gerarCapas(const PedidoPdf& pedido,
                                                         bool protect) const {
    auto document =
        CordelPdfRecursos::criarDocumento(m_cordel, protect, QStringLiteral("Capas"), pedido.saida);
    PdfDocument& doc = *document;
    if (pedida(pedido.pageRange, 1)) {
        const CordelPdfRecursos recursos(m_cordel, doc, m_assets);
        const Recursos r = carregarRecursos(recursos, pedido);

        const PageFormat a4 = PageFormat::a4();
        const double W = a4.width / 2;
        const double H = a4.height / 2;
        Widgets camadas;
        for (int q = 0; q < 4; ++q) {
            // Back cover on the left of each half, front cover on the right (the fold between).
            const bool frente = q % 2 == 1;
            Positioned::Place lugar;
            lugar.left = frente ? W : 0;
            lugar.top = q < 2 ? 0 : H;
            lugar.width = W;
            lugar.height = H;
            camadas.push_back(std::make_shared<Positioned>(
                lugar, _buildQuadranteCapa(frente, r, W, H, BoxFit::Contain)));
        }
        camadas.push_back(Positioned::fill(CordelPdfService::_drawGuiasDeCorte(m_settings)));
        const Fontes tema = recursos.helvetica();
        // A white box lies under the four quadrants, and the theme is Helvetica whatever fonts the
        // covers use.
        layoutPage(
            doc, a4,
            std::make_shared<ClipRect>(std::make_shared<DecoratedBox>(
                PdfColor::white(), std::nullopt, std::make_shared<Stack>(std::move(camadas)))),
            PageTheme{tema.regular, tema.bold});
    }
    doc.finish();
    return document;
}

// PDF page 1 is the front cover, pages 2 to n+1 are the inner pages, and page n+2 is the back
// cover. With 8 inner pages, the back cover is page 10. A page's picture is loaded only when that
// page is requested.
CordelPdfService::DocumentPtr CordelPdfCapas::gerarEbook(const PedidoPdf& pedido,
                                                         bool protect) const {
    auto document =
        CordelPdfRecursos::criarDocumento(m_cordel, protect, QStringLiteral("Ebook"), pedido.saida);
    PdfDocument& doc = *document;
    const CordelPdfRecursos recursos(m_cordel, doc, m_assets);
    const Recursos r = carregarRecursos(recursos, pedido);
    const Fontes fontesMiolo = recursos.fontes(m_cordel.fonteMiolo);
    const auto& paginas = *m_cordel.paginas;

    const PageFormat a5 = PageFormat::a5();
    const PageTheme tema{fontesMiolo.regular, fontesMiolo.bold};
    if (pedida(pedido.pageRange, 1)) {
        layoutPage(doc, a5, _buildQuadranteCapa(true, r, a5.width, a5.height, BoxFit::Fill), tema);
    }
    for (qsizetype i = 0; i < paginas.size(); ++i) {
        if (pedida(pedido.pageRange, static_cast<int>(i) + 2)) {
            layoutPage(doc, a5,
                       paginaEbook(*paginas[i], fontesMiolo, recursos.imagem(paginas[i]->imagemUrl),
                                   a5.width, a5.height),
                       tema);
        }
    }
    if (pedida(pedido.pageRange, static_cast<int>(paginas.size()) + 2)) {
        layoutPage(doc, a5, _buildQuadranteCapa(false, r, a5.width, a5.height, BoxFit::Fill), tema);
    }
    doc.finish();
    return document;
}

// ---------------------------------------------------------------------------------------------
// Service entry points

CordelPdfService::DocumentPtr CordelPdfService::gerarPdfAgora(TipoEnum tipo,
                                                              const PedidoPdf& pedido) const {
    // Protection is resolved here for covers and e-book; gerarMiolo resolves it again from the
    // same request.
    const bool protect = protecaoEfetiva(pedido.protect);
    switch (tipo) {
    case TipoEnum::capa:
        return CordelPdfCapas(m_cordel, m_settings, *m_assets).gerarCapas(pedido, protect);
    case TipoEnum::ebook:
        return CordelPdfCapas(m_cordel, m_settings, *m_assets).gerarEbook(pedido, protect);
    case TipoEnum::conteudo:
        break;
    }
    return gerarMiolo(pedido);
}

// The request is moved into the worker's closure along with the copy of the service, and the
// result is produced by gerarPdfAgora.
QCoro::Task<CordelPdfService::DocumentPtr> CordelPdfService::gerarPdf(TipoEnum tipo,
                                                                      PedidoPdf pedido) const {
    // The service is a value: the worker gets its own copy.
    return gerarNoTrabalhador([copia = *this, tipo, pedido = std::move(pedido)] {
        return copia.gerarPdfAgora(tipo, pedido);
    });
}

CordelPdfService::DocumentPtr CordelPdfService::gerarPdfCapasAgora(
    const std::optional<QByteArray>& capaPng, const std::optional<QByteArray>& contraCapaPng,
    std::optional<bool> protect, const PageRange& pageRange) const {
    return gerarPdfAgora(TipoEnum::capa,
                         PedidoPdf{capaPng, contraCapaPng, protect, pageRange, nullptr});
}

CordelPdfService::DocumentPtr CordelPdfService::gerarPdfEbookAgora(
    const std::optional<QByteArray>& capaPng, const std::optional<QByteArray>& contraCapaPng,
    std::optional<bool> protect, const PageRange& pageRange) const {
    return gerarPdfAgora(TipoEnum::ebook,
                         PedidoPdf{capaPng, contraCapaPng, protect, pageRange, nullptr});
}

QCoro::Task<CordelPdfService::DocumentPtr>
CordelPdfService::gerarPdfCapas(std::optional<QByteArray> capaPng,
                                std::optional<QByteArray> contraCapaPng,
                                std::optional<bool> protect, PageRange pageRange) const {
    return gerarPdf(TipoEnum::capa, PedidoPdf{std::move(capaPng), std::move(contraCapaPng), protect,
                                              std::move(pageRange), nullptr});
}

QCoro::Task<CordelPdfService::DocumentPtr>
CordelPdfService::gerarPdfEbook(std::optional<QByteArray> capaPng,
                                std::optional<QByteArray> contraCapaPng,
                                std::optional<bool> protect, PageRange pageRange) const {
    return gerarPdf(TipoEnum::ebook, PedidoPdf{std::move(capaPng), std::move(contraCapaPng),
                                               protect, std::move(pageRange), nullptr});
}

} // namespace trovaleza
