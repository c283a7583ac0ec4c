#pragma once

#include "data/models/cordel_model.h"
#include "data/models/settings_model.h"
#include "logic/services/pdf/pdf_canvas.h"
#include "logic/services/pdf/pdf_layout.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace trovaleza {

namespace pdf {
class PdfDocument;
class PdfFont;
} // namespace pdf

// Turns one booklet into its print products as PDF documents. Holds the booklet and the
// settings it was created with and nothing else: every generation builds a new document and
// loads its fonts and pictures again.
class CordelPdfService {
public:
    // 1-based PDF page numbers; none = every page.
    using PageRange = std::optional<std::set<int>>;
    using DocumentPtr = std::shared_ptr<pdf::PdfDocument>;
    // The booklet numbers of one imposed PDF page, top left, top right, bottom left, bottom
    // right; none for a blank quadrant.
    using FolhaImposta = std::array<std::optional<int>, 4>;

    // Takes an independent copy of the booklet: call it on the thread that edits the texts.
    CordelPdfService(const CordelModel& cordel, SettingsModel settings);

    // PDF pages of a product with no page selection: "capa", "ebook", anything else the inner
    // pages ("miolo").
    int getQuantidadeTotalPaginasPdf(const QString& produto) const;

    // The imposed inner pages on A4, laid out on a worker thread. `protect` absent: the setting
    // "ProtegerPdfContraCopia" decides. Failures arrive as trovaleza::Error.
    QCoro::Task<DocumentPtr> gerarPdfMiolo(std::optional<bool> protect = std::nullopt,
                                           PageRange pageRange = std::nullopt) const;
    // The same work on the calling thread (the asynchronous form runs it on a worker).
    DocumentPtr gerarPdfMioloAgora(std::optional<bool> protect = std::nullopt,
                                   const PageRange& pageRange = std::nullopt) const;

    // The cover sheet on A4: back cover left, front cover right, in both halves. The editor's
    // pictures of the covers, when given, replace the layouts. Failures arrive as
    // trovaleza::Error.
    QCoro::Task<DocumentPtr> gerarPdfCapas(std::optional<QByteArray> capaPng = std::nullopt,
                                           std::optional<QByteArray> contraCapaPng = std::nullopt,
                                           std::optional<bool> protect = std::nullopt,
                                           PageRange pageRange = std::nullopt) const;
    DocumentPtr gerarPdfCapasAgora(const std::optional<QByteArray>& capaPng = std::nullopt,
                                   const std::optional<QByteArray>& contraCapaPng = std::nullopt,
                                   std::optional<bool> protect = std::nullopt,
                                   const PageRange& pageRange = std::nullopt) const;
    // The A5 e-book: front cover, every inner page, back cover.
    QCoro::Task<DocumentPtr> gerarPdfEbook(std::optional<QByteArray> capaPng = std::nullopt,
                                           std::optional<QByteArray> contraCapaPng = std::nullopt,
                                           std::optional<bool> protect = std::nullopt,
                                           PageRange pageRange = std::nullopt) const;
    DocumentPtr gerarPdfEbookAgora(const std::optional<QByteArray>& capaPng = std::nullopt,
                                   const std::optional<QByteArray>& contraCapaPng = std::nullopt,
                                   std::optional<bool> protect = std::nullopt,
                                   const PageRange& pageRange = std::nullopt) const;

    // The order in which booklet pages 1..n sit on the imposed PDF pages.
    static std::vector<FolhaImposta> ordemImposicao(int paginas);

    static QString normalizarTextoParaPdf(const QString& texto);

    // The guide colour of "CorLinhasGuiaImpressao"; throws trovaleza::Error when its six digits
    // are not hexadecimal.
    static pdf::PdfColor corLinhasGuia(const QString& texto);

    // Inner-page line-spacing factor of a font family.
    static double fatorEspacamento(const QString& familia);

private:
    struct Fontes {
        std::shared_ptr<pdf::PdfFont> regular;
        std::shared_ptr<pdf::PdfFont> bold;
    };

    DocumentPtr _criarDocumento(bool protect, const QString& rotulo) const;
    std::shared_ptr<pdf::PdfFont> _obterFonte(pdf::PdfDocument& doc, const QString& familia) const;
    std::shared_ptr<pdf::PdfFont> _obterFonteBold(pdf::PdfDocument& doc,
                                                  const QString& familia) const;
    std::shared_ptr<pdf::PdfFont> _loadRobotoFont(pdf::PdfDocument& doc) const;
    std::shared_ptr<pdf::PdfFont> _loadRobotoBoldFont(pdf::PdfDocument& doc) const;
    std::optional<QByteArray> _carregarImagem(const std::optional<QString>& path) const;
    std::map<QString, QByteArray>
    _carregarImagensBlocos(const std::optional<LinhasFlexiveis>& linhas) const;

    static QString _sanitizarTexto(const QString& texto);
    pdf::WidgetPtr
    _renderizarTextoSeguro(const QString& texto, const std::shared_ptr<pdf::PdfFont>& fonte,
                           double size = 12, std::optional<pdf::PdfColor> color = std::nullopt,
                           std::optional<double> maxTotalHeight = std::nullopt) const;

    pdf::WidgetPtr _buildQuadrante(int posicao, std::optional<int> numero, const Fontes& fontes,
                                   const std::vector<std::shared_ptr<pdf::PdfImage>>& imagens,
                                   const pdf::Size& quadrante) const;
    pdf::WidgetPtr _drawGuiasDeCorte() const;

    bool protecaoEfetiva(std::optional<bool> protect) const;

    friend class CordelPdfServiceTestAccess;
    // The cover layouts of the cover sheet and the e-book.
    friend class CordelPdfCapas;

    CordelModel m_cordel;
    SettingsModel m_settings;
};

} // namespace trovaleza
