#pragma once

#include "data/models/capa_linha_model.h"
#include "data/models/capa_model.h"
#include "data/models/contra_capa_model.h"
#include "data/models/pagina_model.h"
#include "data/services/template_definition.h"
#include "logic/services/cordel_pdf_service.h"
#include "logic/services/pdf/pdf_canvas.h"
#include "logic/services/pdf/pdf_layout.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace trovaleza {

// The fit-report tag of a field of an inner page: "pagina:<number>|<campo>".
QString marcaPagina(qint64 numero, const QString& campo);

// The cover layouts of the print products: the classic front and back covers, the flexible rows
// and blocks, the credit line, one cover quadrant, and the e-book's inner pages. Each layout
// takes the fonts, the pictures and the size of the area it fills, so the cover sheet (quarter
// of an A4 page) and the e-book (whole A5 page) share them.
class CordelPdfCapas {
public:
    using Fontes = FontesPdf;
    using Imagem = CordelPdfRecursos::Imagem;
    using ImagensBlocos = CordelPdfRecursos::ImagensBlocos;

    // Everything the cover layouts draw with, loaded once per document.
    struct Recursos {
        Fontes fontesCapa;
        Fontes fontesContraCapa;
        Imagem imagemCapa;
        Imagem bordaCapa;
        Imagem bordaContraCapa;
        Imagem logo;
        Imagem apoio;
        ImagensBlocos blocosCapa;
        ImagensBlocos blocosContraCapa;
        // Pictures of the covers rendered by the editor; when present they replace the layouts.
        Imagem capaPng;
        Imagem contraCapaPng;
    };

    // All three are kept by reference: they must outlive this object.
    CordelPdfCapas(const CordelModel& cordel, const SettingsModel& settings,
                   const AssetBundle& assets)
        : m_cordel(cordel), m_settings(settings), m_assets(assets) {}

    // The two products built on the calling thread; `protect` is already decided.
    CordelPdfService::DocumentPtr gerarCapas(const PedidoPdf& pedido, bool protect) const;
    CordelPdfService::DocumentPtr gerarEbook(const PedidoPdf& pedido, bool protect) const;

    // A template text colour: "#" optional, then 3 (each digit doubled), 6 (RGB) or 8 (RGB then
    // alpha) hexadecimal digits. Throws trovaleza::Error for anything else.
    static pdf::PdfColor corDoModelo(const QString& texto);

    // One cover of W x H on white; `frente` picks the front or the back cover (which carries the
    // credit line). An editor picture, when present, is drawn with `ajustePng`.
    pdf::WidgetPtr _buildQuadranteCapa(bool frente, const Recursos& recursos, double largura,
                                       double altura, pdf::BoxFit ajustePng) const;
    pdf::WidgetPtr _conteudoCapa(const Fontes& fontes, const Imagem& imagem, const Imagem& borda,
                                 double largura, double altura) const;
    pdf::WidgetPtr _conteudoContraCapa(const Fontes& fontes, const Imagem& logo,
                                       const Imagem& apoio, const Imagem& borda, double largura,
                                       double altura) const;
    pdf::WidgetPtr _conteudoFlexivelPdf(const LinhasFlexiveis& linhas, const Fontes& fontes,
                                        const ImagensBlocos& imagens, const Imagem& borda,
                                        double largura, double altura,
                                        const QString& pagina = QString()) const;
    // `pagina` ("capa", "contracapa") names a text block in the page's fit report.
    pdf::WidgetPtr _renderizarBlocoPdf(const CapaBlocoModel& bloco, const Fontes& fontes,
                                       const ImagensBlocos& imagens,
                                       const QString& pagina = QString()) const;
    pdf::WidgetPtr _renderizarTituloCapa(const QString& texto,
                                         const std::shared_ptr<pdf::PdfFont>& fonte,
                                         const pdf::PdfColor& cor, double alturaMaxima,
                                         double larguraLinha, double tamanho) const;
    // Nothing (null) when the credits setting is off.
    pdf::WidgetPtr _buildCreditoTrovaleza(const std::shared_ptr<pdf::PdfFont>& fonte) const;
    // One inner page of the e-book on a whole page of W x H.
    pdf::WidgetPtr paginaEbook(const PaginaModel& pagina, const Fontes& fontes,
                               const Imagem& imagem, double largura, double altura) const;

    // "Feito com Trovaleza • " and the product's address, as printed.
    static QString textoCredito();

    // The fonts and pictures of both covers, and the editor's pictures when given.
    Recursos carregarRecursos(const CordelPdfRecursos& recursos, const PedidoPdf& pedido) const;

private:
    const CordelModel& m_cordel;
    const SettingsModel& m_settings;
    const AssetBundle& m_assets;
};

} // namespace trovaleza
