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

// The cover layouts of the print products: the classic front and back covers, the flexible rows
// and blocks, the credit line, one cover quadrant, and the e-book's inner pages. Each layout
// takes the fonts, the pictures and the size of the area it fills, so the cover sheet (quarter
// of an A4 page) and the e-book (whole A5 page) share them. Works for one service, whose text
// helpers it uses.
class CordelPdfCapas {
public:
    struct Fontes {
        std::shared_ptr<pdf::PdfFont> regular;
        std::shared_ptr<pdf::PdfFont> bold;
    };
    using Imagem = std::shared_ptr<pdf::PdfImage>;
    using ImagensBlocos = std::map<QString, Imagem>;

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

    explicit CordelPdfCapas(const CordelPdfService& service) : m_service(service) {}

    // The two products built on the calling thread.
    CordelPdfService::DocumentPtr gerarCapas(const std::optional<QByteArray>& capaPng,
                                             const std::optional<QByteArray>& contraCapaPng,
                                             bool protect,
                                             const CordelPdfService::PageRange& pageRange) const;
    CordelPdfService::DocumentPtr gerarEbook(const std::optional<QByteArray>& capaPng,
                                             const std::optional<QByteArray>& contraCapaPng,
                                             bool protect,
                                             const CordelPdfService::PageRange& pageRange) const;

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
                                        double largura, double altura) const;
    pdf::WidgetPtr _renderizarBlocoPdf(const CapaBlocoModel& bloco, const Fontes& fontes,
                                       const ImagensBlocos& imagens) const;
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

private:
    Recursos carregarRecursosCapas(pdf::PdfDocument& document,
                                   const std::optional<QByteArray>& capaPng,
                                   const std::optional<QByteArray>& contraCapaPng,
                                   bool ordemEbook) const;
    Imagem imagem(pdf::PdfDocument& document, const std::optional<QString>& caminho) const;

    const CordelPdfService& m_service;
};

} // namespace trovaleza
