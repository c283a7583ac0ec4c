// The cover sheet (back and front cover, twice on one A4 page) and the A5 e-book.
#include "logic/services/cordel_pdf_capas.h"
#include "logic/services/cordel_pdf_service.h"
#include "logic/services/cordel_pdf_worker.h"

#include "logic/services/pdf/pdf_document.h"

namespace trovaleza {

using namespace pdf;

namespace {

bool pedida(const CordelPdfService::PageRange& pageRange, int numero) {
    return !pageRange || pageRange->contains(numero);
}

std::shared_ptr<PdfImage> png(PdfDocument& document, const std::optional<QByteArray>& bytes) {
    return bytes ? document.image(*bytes) : nullptr;
}

CordelPdfCapas::ImagensBlocos decodificar(PdfDocument& document,
                                          const std::map<QString, QByteArray>& bytes) {
    CordelPdfCapas::ImagensBlocos imagens;
    for (const auto& [id, conteudo] : bytes) {
        imagens[id] = document.image(conteudo);
    }
    return imagens;
}

} // namespace

CordelPdfCapas::Imagem CordelPdfCapas::imagem(PdfDocument& document,
                                              const std::optional<QString>& caminho) const {
    const auto bytes = m_service._carregarImagem(caminho);
    return bytes ? document.image(*bytes) : nullptr;
}

CordelPdfService::DocumentPtr
CordelPdfCapas::gerarCapas(const std::optional<QByteArray>& capaPng,
                           const std::optional<QByteArray>& contraCapaPng, bool protect,
                           const CordelPdfService::PageRange& pageRange) const {
    const CordelModel& cordel = m_service.m_cordel;
    auto document = m_service._criarDocumento(protect, QStringLiteral("Capas"));
    if (!pedida(pageRange, 1)) {
        return document;
    }
    PdfDocument& doc = *document;
    Recursos r;
    r.fontesCapa = {m_service._obterFonte(doc, cordel.fonteCapa),
                    m_service._obterFonteBold(doc, cordel.fonteCapa)};
    r.fontesContraCapa = {m_service._obterFonte(doc, cordel.fonteContraCapa),
                          m_service._obterFonteBold(doc, cordel.fonteContraCapa)};
    r.imagemCapa = imagem(doc, cordel.capa->imagemUrl);
    if (cordel.capa->mostrarBorda) {
        r.bordaCapa = imagem(doc, cordel.capa->bordaUrl);
    }
    if (cordel.contraCapa->mostrarBorda) {
        r.bordaContraCapa = imagem(doc, cordel.contraCapa->bordaUrl);
    }
    r.logo = imagem(doc, cordel.contraCapa->imagemLogoUrl);
    r.apoio = imagem(doc, cordel.contraCapa->imagensApoioUrl);
    r.blocosCapa = decodificar(doc, m_service._carregarImagensBlocos(cordel.capa->linhasFlexiveis));
    r.blocosContraCapa =
        decodificar(doc, m_service._carregarImagensBlocos(cordel.contraCapa->linhasFlexiveis));
    r.capaPng = png(doc, capaPng);
    r.contraCapaPng = png(doc, contraCapaPng);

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
    camadas.push_back(Positioned::fill(m_service._drawGuiasDeCorte()));
    doc.addPage(a4,
                std::make_shared<ClipRect>(std::make_shared<DecoratedBox>(
                    PdfColor::white(), std::nullopt, std::make_shared<Stack>(std::move(camadas)))),
                PageTheme{m_service._loadRobotoFont(doc), m_service._loadRobotoBoldFont(doc)});
    return document;
}

CordelPdfService::DocumentPtr
CordelPdfCapas::gerarEbook(const std::optional<QByteArray>& capaPng,
                           const std::optional<QByteArray>& contraCapaPng, bool protect,
                           const CordelPdfService::PageRange& pageRange) const {
    const CordelModel& cordel = m_service.m_cordel;
    auto document = m_service._criarDocumento(protect, QStringLiteral("Ebook"));
    PdfDocument& doc = *document;
    Recursos r;
    r.fontesCapa = {m_service._obterFonte(doc, cordel.fonteCapa),
                    m_service._obterFonteBold(doc, cordel.fonteCapa)};
    r.fontesContraCapa = {m_service._obterFonte(doc, cordel.fonteContraCapa),
                          m_service._obterFonteBold(doc, cordel.fonteContraCapa)};
    const Fontes fontesMiolo{m_service._obterFonte(doc, cordel.fonteMiolo),
                             m_service._obterFonteBold(doc, cordel.fonteMiolo)};
    const auto& paginas = *cordel.paginas;
    std::vector<Imagem> imagensPaginas(static_cast<size_t>(paginas.size()));
    for (qsizetype i = 0; i < paginas.size(); ++i) {
        const auto& url = paginas[i]->imagemUrl;
        if (url && !url->isEmpty()) {
            imagensPaginas[static_cast<size_t>(i)] = imagem(doc, url);
        }
    }
    r.logo = imagem(doc, cordel.contraCapa->imagemLogoUrl);
    r.apoio = imagem(doc, cordel.contraCapa->imagensApoioUrl);
    r.imagemCapa = imagem(doc, cordel.capa->imagemUrl);
    if (cordel.capa->mostrarBorda) {
        r.bordaCapa = imagem(doc, cordel.capa->bordaUrl);
    }
    if (cordel.contraCapa->mostrarBorda) {
        r.bordaContraCapa = imagem(doc, cordel.contraCapa->bordaUrl);
    }
    r.blocosCapa = decodificar(doc, m_service._carregarImagensBlocos(cordel.capa->linhasFlexiveis));
    r.blocosContraCapa =
        decodificar(doc, m_service._carregarImagensBlocos(cordel.contraCapa->linhasFlexiveis));
    r.capaPng = png(doc, capaPng);
    r.contraCapaPng = png(doc, contraCapaPng);

    const PageFormat a5 = PageFormat::a5();
    const PageTheme tema{fontesMiolo.regular, fontesMiolo.bold};
    if (pedida(pageRange, 1)) {
        doc.addPage(a5, _buildQuadranteCapa(true, r, a5.width, a5.height, BoxFit::Fill), tema);
    }
    for (qsizetype i = 0; i < paginas.size(); ++i) {
        if (pedida(pageRange, static_cast<int>(i) + 2)) {
            doc.addPage(a5,
                        paginaEbook(*paginas[i], fontesMiolo,
                                    imagensPaginas[static_cast<size_t>(i)], a5.width, a5.height),
                        tema);
        }
    }
    if (pedida(pageRange, static_cast<int>(paginas.size()) + 2)) {
        doc.addPage(a5, _buildQuadranteCapa(false, r, a5.width, a5.height, BoxFit::Fill), tema);
    }
    return document;
}

// ---------------------------------------------------------------------------------------------
// Service entry points

CordelPdfService::DocumentPtr CordelPdfService::gerarPdfCapasAgora(
    const std::optional<QByteArray>& capaPng, const std::optional<QByteArray>& contraCapaPng,
    std::optional<bool> protect, const PageRange& pageRange) const {
    return CordelPdfCapas(*this).gerarCapas(capaPng, contraCapaPng, protecaoEfetiva(protect),
                                            pageRange);
}

CordelPdfService::DocumentPtr CordelPdfService::gerarPdfEbookAgora(
    const std::optional<QByteArray>& capaPng, const std::optional<QByteArray>& contraCapaPng,
    std::optional<bool> protect, const PageRange& pageRange) const {
    return CordelPdfCapas(*this).gerarEbook(capaPng, contraCapaPng, protecaoEfetiva(protect),
                                            pageRange);
}

QCoro::Task<CordelPdfService::DocumentPtr>
CordelPdfService::gerarPdfCapas(std::optional<QByteArray> capaPng,
                                std::optional<QByteArray> contraCapaPng,
                                std::optional<bool> protect, PageRange pageRange) const {
    // The service is a value: the worker gets its own copy.
    return gerarNoTrabalhador([copia = *this, capaPng, contraCapaPng, protect, pageRange] {
        return copia.gerarPdfCapasAgora(capaPng, contraCapaPng, protect, pageRange);
    });
}

QCoro::Task<CordelPdfService::DocumentPtr>
CordelPdfService::gerarPdfEbook(std::optional<QByteArray> capaPng,
                                std::optional<QByteArray> contraCapaPng,
                                std::optional<bool> protect, PageRange pageRange) const {
    return gerarNoTrabalhador([copia = *this, capaPng, contraCapaPng, protect, pageRange] {
        return copia.gerarPdfEbookAgora(capaPng, contraCapaPng, protect, pageRange);
    });
}

} // namespace trovaleza
