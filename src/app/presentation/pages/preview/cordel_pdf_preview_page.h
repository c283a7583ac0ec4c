#pragma once

#include "core/assets/shared_assets.h"
#include "data/models/cordel_model.h"
#include "logic/services/tipo_enum.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QThreadPool>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace trovaleza {

class LauncherPlugin;
class PreviewPageList;
class PrintingPlugin;
class SettingsBloc;
struct ShellContext;

// The preview of one print product: generates the PDF, saves it beside the booklet's package,
// shows its pages as pictures, drawn one by one at the size they are shown, with zoom and keyboard
// scrolling, switches the copy protection of this preview, opens the file in the system's PDF
// viewer and prints through the print dialog.
// Shown as a full screen pushed over the editor; its back button asks to be closed.
class CordelPdfPreviewPage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 2.5;
    static constexpr double kZoomStep = 0.15;
    // Widest a page is shown at zoom 1.
    static constexpr int kPageWidth = 650;

    // Reads the settings store, the printing and launcher plug-ins from `context`, which must
    // outlive the screen. The pictures are the editor's PNGs of the front and back cover.
    CordelPdfPreviewPage(const ShellContext& context, CordelModel cordel, TipoEnum tipo,
                         std::optional<QByteArray> capaImage,
                         std::optional<QByteArray> contraCapaImage, QWidget* parent = nullptr);
    ~CordelPdfPreviewPage() override;

    bool isLoading() const { return m_loading; }
    const std::optional<QString>& errorText() const { return m_error; }
    // Pages of the last generation that succeeded.
    int pageCount() const { return m_pageCount; }
    const std::optional<QByteArray>& pdfBytes() const { return m_bytes; }
    // The file the current generation was saved to, once it is written.
    const std::optional<QString>& savedPath() const { return m_savedPath; }
    // None until the first generation read the setting.
    const std::optional<bool>& protectionChoice() const { return m_choice; }
    double zoom() const { return m_zoom; }
    QString shareName() const { return m_shareName; }
    // Where the product is saved automatically; none without a working folder or package file.
    static std::optional<QString> exportPath(const CordelModel& cordel, TipoEnum tipo);
    // The name the bytes are shared under when no saved file exists.
    static QString shareNameFor(const CordelModel& cordel, TipoEnum tipo);

signals:
    // The back button: the screen asks to be closed.
    void backRequested();
    // A generation finished, with pages or with an error.
    void loadFinished();
    // An automatic save ended, written or not.
    void saveFinished();

private:
    friend class CordelPdfPreviewPageTestAccess;

    // The page from top to bottom: the title bar with its zoom and file actions, then the body
    // showing the busy view, the error view or the pages.
    QWidget* buildTitleBar();
    void addZoomButtons(QWidget* titleBar, QHBoxLayout* titleRow);
    void addFileActions(QWidget* titleBar, QHBoxLayout* titleRow);
    QWidget* buildBody();
    QWidget* buildErrorView();
    QWidget* buildPageList();

    QCoro::Task<> carregarPdf();
    QCoro::Task<> salvarPdfAutomaticamente(QByteArray bytes, quint64 generation);
    QCoro::Task<> abrirNoProgramaPadrao();
    QCoro::Task<> abrirModalImpressao();
    void ajustarZoom(double delta);
    void resetarZoom();
    void alternarProtecao();
    void render();
    void renderZoom();

    SettingsBloc& m_settingsBloc;
    std::shared_ptr<PrintingPlugin> m_printing;
    std::shared_ptr<LauncherPlugin> m_launcher;
    SharedAssets m_assets;

    CordelModel m_cordel;
    TipoEnum m_tipo;
    std::optional<QByteArray> m_capaImage;
    std::optional<QByteArray> m_contraCapaImage;

    bool m_loading = true;
    std::optional<QString> m_error;
    int m_pageCount = 0;
    std::optional<QByteArray> m_bytes;
    std::optional<QString> m_savedPath;
    QString m_shareName = QStringLiteral("documento.pdf");
    std::optional<bool> m_choice;
    double m_zoom = 1.0;
    // Each generation's number; only the newest one's results are shown and recorded.
    quint64 m_generation = 0;
    // The heap left by making the PDF is given back after its first page shows.
    bool m_giveBackAfterFirstPage = false;
    // Each generation's first page is told to the log once, when it is drawn.
    bool m_firstPageUnannounced = false;
    // One thread: saves run in the order they were started.
    QThreadPool m_savePool;

    QLabel* m_badge = nullptr;
    QToolButton* m_zoomOut = nullptr;
    QPushButton* m_zoomText = nullptr;
    QToolButton* m_zoomIn = nullptr;
    QToolButton* m_protection = nullptr;
    QToolButton* m_open = nullptr;
    QPushButton* m_print = nullptr;
    QStackedWidget* m_body = nullptr;
    QLabel* m_errorLabel = nullptr;
    PreviewPageList* m_list = nullptr;
};

} // namespace trovaleza
