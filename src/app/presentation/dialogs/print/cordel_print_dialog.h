#pragma once

#include "data/models/cordel_model.h"
#include "data/models/settings_model.h"
#include "logic/services/cordel_pdf_service.h"
#include "logic/services/tipo_enum.h"
#include "logic/utils/page_range_parser.h"
#include "platform/printing_plugin.h"
#include "presentation/dialogs/dialog_host.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace trovaleza {

class ElidedLabel;

// Which pages of the product are printed.
enum class PageRangeOption { todas, impares, pares, personalizado };

// The option's label for a product of `total` pages ("Todas as páginas (1 a 4)", ...).
QString pageRangeOptionLabel(PageRangeOption option, int total);
// The option's second line; empty for none.
QString pageRangeOptionSubtitle(PageRangeOption option);

// Prints one product directly on an installed printer: lists the printers (the default one
// preselected), offers all, odd, even or typed pages, the number of copies and the copy
// protection, then sends one job per copy, each generated anew with the selected pages only.
// Messages appear as snack bars on the window below (the preview).
class CordelPrintDialog : public TrovalezaDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 520;

    // `settings` is a copy whose "ProtegerPdfContraCopia" carries the preview's choice.
    CordelPrintDialog(CordelModel cordel, TipoEnum tipo, std::optional<QByteArray> capaPng,
                      std::optional<QByteArray> contraCapaPng, SettingsModel settings,
                      std::shared_ptr<PrintingPlugin> printing, QWidget* parent = nullptr);
    ~CordelPrintDialog() override;

    bool isLoadingPrinters() const { return m_loadingPrinters; }
    bool isSending() const { return m_sending; }
    const QList<PrinterInfo>& printers() const { return m_printers; }
    const std::optional<QString>& selectedPrinter() const { return m_selectedPrinter; }
    const std::optional<QString>& printerError() const { return m_printerError; }
    int totalPages() const { return m_total; }
    PageRangeOption option() const { return m_option; }
    const std::optional<QString>& rangeError() const { return m_rangeError; }
    int copies() const { return m_copies; }
    bool protect() const { return m_protect; }
    // The PDF pages the current choice selects.
    PageSet selectedPages() const;
    // "Nenhuma página selecionada" or "Serão impressas: 1, 3 (2 página(s))".
    QString summaryText() const;

    void setOption(PageRangeOption option);
    void setRangeText(const QString& text);

private:
    friend class CordelPrintDialogTestAccess;

    QHBoxLayout* buildHeader();
    void buildBody(QVBoxLayout* root);
    void buildPrinterSection(QWidget* body, QVBoxLayout* layout);
    void buildPageChoice(QWidget* body, QVBoxLayout* layout);
    void buildRangeField(QWidget* body, QVBoxLayout* layout);
    void buildSummary(QWidget* body, QVBoxLayout* layout);
    void buildCopiesRow(QWidget* body, QVBoxLayout* layout);
    void buildProtectRow(QWidget* body, QVBoxLayout* layout);
    QHBoxLayout* buildFooter();

    QCoro::Task<> carregarImpressoras();
    PageSet obterPaginasSelecionadas() const;
    void validarIntervaloPersonalizado(const QString& text);
    QCoro::Task<> executarImpressao();
    void render();
    void renderPrinters();
    QWidget* snackAnchor();

    CordelModel m_cordel;
    TipoEnum m_tipo;
    std::optional<QByteArray> m_capaPng;
    std::optional<QByteArray> m_contraCapaPng;
    SettingsModel m_settings;
    std::shared_ptr<PrintingPlugin> m_printing;
    CordelPdfService m_service;
    QPointer<QWidget> m_anchor;

    QList<PrinterInfo> m_printers;
    std::optional<QString> m_selectedPrinter;
    bool m_loadingPrinters = true;
    bool m_sending = false;
    std::optional<QString> m_printerError;
    int m_total = 0;
    PageRangeOption m_option = PageRangeOption::todas;
    QString m_rangeText;
    std::optional<QString> m_rangeError;
    int m_copies = 1;
    bool m_protect = false;

    ElidedLabel* m_subtitle = nullptr;
    QToolButton* m_close = nullptr;
    QStackedWidget* m_printerArea = nullptr;
    QLabel* m_printerErrorLabel = nullptr;
    QComboBox* m_printerBox = nullptr;
    QButtonGroup* m_options = nullptr;
    QWidget* m_rangeArea = nullptr;
    QLineEdit* m_rangeEdit = nullptr;
    QLabel* m_rangeErrorLabel = nullptr;
    QLabel* m_summary = nullptr;
    QToolButton* m_minus = nullptr;
    QLabel* m_copiesLabel = nullptr;
    QToolButton* m_plus = nullptr;
    QCheckBox* m_protectBox = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_send = nullptr;
    QProgressBar* m_sendProgress = nullptr;
};

} // namespace trovaleza
