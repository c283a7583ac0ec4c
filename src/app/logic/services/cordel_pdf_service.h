#pragma once

#include "core/assets/shared_assets.h"
#include "data/models/cordel_model.h"
#include "data/models/settings_model.h"
#include "logic/services/cordel_pdf_recursos.h"
#include "logic/services/pdf/pdf_canvas.h"
#include "logic/services/pdf/pdf_layout.h"
#include "logic/services/texto_cortado.h"
#include "logic/services/tipo_enum.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QIODevice;

namespace trovaleza {

// What one generation is asked for: the editor's pictures of the covers (PNG; the cover sheet and
// the e-book draw them in place of their layouts), the copy protection (absent: the setting
// "ProtegerPdfContraCopia" decides), the 1-based PDF pages (absent: every page) and where the
// file goes (absent: into the document's own buffer, see PdfDocument::save).
struct PedidoPdf {
    std::optional<QByteArray> capaPng;
    std::optional<QByteArray> contraCapaPng;
    std::optional<bool> protect;
    std::optional<std::set<int>> pageRange;
    // Not owned; open for writing and alive until the generation ends.
    QIODevice* saida = nullptr;
};

// Turns one booklet into its print products as PDF documents. Holds the booklet, the settings
// and the assets (fonts, "assets/" pictures) it was created with and nothing else: every
// generation builds a new document and loads its fonts and pictures again. The returned document
// is finished: it has been written.
class CordelPdfService {
public:
    // 1-based PDF page numbers; none = every page.
    using PageRange = std::optional<std::set<int>>;
    using DocumentPtr = std::shared_ptr<pdf::PdfDocument>;
    // The booklet numbers of one imposed PDF page, top left, top right, bottom left, bottom
    // right; none for a blank quadrant.
    using FolhaImposta = std::array<std::optional<int>, 4>;
    using Fontes = FontesPdf;

    // Takes an independent copy of the booklet: call it on the thread that edits the texts.
    CordelPdfService(const CordelModel& cordel, SettingsModel settings, SharedAssets assets);

    // PDF pages of a product with no page selection.
    int getQuantidadeTotalPaginasPdf(TipoEnum tipo) const;
    // By product key: "capa", "ebook", anything else the inner pages ("miolo").
    int getQuantidadeTotalPaginasPdf(const QString& produto) const;

    // One product laid out on a worker thread; failures arrive as trovaleza::Error. The inner
    // pages ignore the cover pictures.
    QCoro::Task<DocumentPtr> gerarPdf(TipoEnum tipo, PedidoPdf pedido) const;
    // The same work on the calling thread (the asynchronous form runs it on a worker).
    DocumentPtr gerarPdfAgora(TipoEnum tipo, const PedidoPdf& pedido) const;

    // The imposed inner pages on A4.
    QCoro::Task<DocumentPtr> gerarPdfMiolo(std::optional<bool> protect = std::nullopt,
                                           PageRange pageRange = std::nullopt) const;
    DocumentPtr gerarPdfMioloAgora(std::optional<bool> protect = std::nullopt,
                                   const PageRange& pageRange = std::nullopt) const;

    // The cover sheet on A4: back cover left, front cover right, in both halves.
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

    // The texts the product would print cut, laid out and clipped exactly as the product lays
    // them out. With `capasDoEditor` the covers are the editor's pictures: their texts are the
    // editor views' to report, not the layout's. A failure of the layout gives what was found
    // before it (the generation reports the failure itself).
    std::vector<TextoCortado> textosCortados(TipoEnum tipo, bool capasDoEditor) const;
    // The same on a worker thread.
    QCoro::Task<std::vector<TextoCortado>> verificarCortes(TipoEnum tipo, bool capasDoEditor) const;

    // The order in which booklet pages 1..n sit on the imposed PDF pages.
    static std::vector<FolhaImposta> ordemImposicao(int paginas);

    static QString normalizarTextoParaPdf(const QString& texto);
    // Normalised, then every character outside the printable set removed.
    static QString _sanitizarTexto(const QString& texto);
    // Sanitised lines, each in a box one drawing size high, centred in a column as tall as its
    // lines; `maxTotalHeight` shares that height among the lines (never above `size`).
    // `marca` names every line in the page's fit report.
    static pdf::WidgetPtr
    _renderizarTextoSeguro(const QString& texto, const std::shared_ptr<pdf::PdfFont>& fonte,
                           double size = 12, std::optional<pdf::PdfColor> color = std::nullopt,
                           std::optional<double> maxTotalHeight = std::nullopt,
                           const QString& marca = QString());

    // The guide colour of "CorLinhasGuiaImpressao"; throws trovaleza::Error when its six digits
    // are not hexadecimal.
    static pdf::PdfColor corLinhasGuia(const QString& texto);
    // The fold and cut lines the settings ask for, over a whole A4 page.
    static pdf::WidgetPtr _drawGuiasDeCorte(const SettingsModel& settings);

    // Inner-page line-spacing factor of a font family.
    static double fatorEspacamento(const QString& familia);

private:
    DocumentPtr gerarMiolo(const PedidoPdf& pedido) const;
    pdf::WidgetPtr _buildQuadrante(std::optional<int> numero, const Fontes& fontes,
                                   const std::vector<std::shared_ptr<pdf::PdfImage>>& imagens,
                                   const pdf::Size& quadrante) const;

    bool protecaoEfetiva(std::optional<bool> protect) const;

    friend class CordelPdfServiceTestAccess;

    CordelModel m_cordel;
    SettingsModel m_settings;
    SharedAssets m_assets;
};

} // namespace trovaleza
