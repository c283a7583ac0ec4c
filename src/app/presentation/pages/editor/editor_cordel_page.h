#pragma once

#include "data/models/cordel_model.h"
#include "logic/bloc/editor_cordel_state.h"
#include "presentation/pages/editor/style_routing.h"
#include "presentation/shell_context.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsView;
class QHBoxLayout;
class QKeyEvent;
class QProgressBar;
class QTimer;
class QVBoxLayout;

namespace trovaleza {

class EditorAppBar;
class EditorCordelBloc;
class EditorFilesPart;
class SettingsBloc;
struct SettingsModel;
class TtsBloc;
struct ToolbarActions;
class VisualizadorPaginado;
struct SettingsState;

namespace editor_page {
class Canvas;
class PanelDivider;
class ZoomControls;
} // namespace editor_page

// The home screen's "Editor" tab: the booklet held by the editor store on a canvas of page
// cards, with the thumbnail strip, the app bar and the adjustments panel, in the workstation or
// the classic layout ("DesktopLayoutMode"). It owns the screen state the editor's parts read and
// change: the page on screen, the selected field, the zoom, the panel's visibility and width,
// the papiro and capture flags. Undo and redo keys reach it through an application event filter
// (a focused text field would eat them first); Ctrl + wheel over the canvas zooms.
//
// Its parts live in files of their own:
//   editor_cordel_page.cpp        layout, listeners, zoom, keys, page changes, locks
//   editor_cordel_page_tools.cpp  the adjustments tools (panel and bottom sheet)
//   editor_cordel_page_guards.cpp password prompts, page deletion, thumbnails, flexible view
//   editor_cordel_page_files.cpp  open/save, autosave, export, papiro, pictures, metadata
class EditorCordelPage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPanelMinWidth = 260.0;
    static constexpr double kPanelMaxWidth = 600.0;
    static constexpr double kZoomStep = 0.2;
    static constexpr double kZoomMin = 1.0;
    static constexpr double kZoomMax = 4.0;

    // Replacements of the screen's outside-facing steps, for tests; an empty member runs the
    // screen's own step.
    struct Seams {
        std::function<QCoro::Task<bool>(QString mensagem)> verificarSenhaSeProtegido;
        std::function<QCoro::Task<bool>(CordelPtr cordel, int indiceInterno)> tentarExcluirPagina;
        std::function<QWidget*(bool isSidePanel, QWidget* parent)> buildToolsWidget;
        std::function<QWidget*(Qt::Orientation axis, QWidget* parent)> buildThumbnailStrip;
        std::function<void()> restartAutosave;
    };

    explicit EditorCordelPage(const ShellContext& context, QWidget* parent = nullptr);
    EditorCordelPage(const ShellContext& context, Seams seams, QWidget* parent = nullptr);
    ~EditorCordelPage() override;

    // Whether the editor tab is the selected home tab (`isActive`).
    void setActive(bool active);
    bool isActive() const { return m_screen.active; }

    // ---- screen state, read by the editor's parts and tests ----
    int currentPage() const { return m_screen.currentPage; }
    const std::optional<QString>& selectedFieldKey() const { return m_screen.selectedFieldKey; }
    const std::optional<int>& selectedPageIndex() const { return m_screen.selectedPageIndex; }
    bool isCapturing() const { return m_screen.isCapturing; }
    bool exportBackground() const { return m_screen.exportBackground; }
    bool isPapiroMode() const { return m_screen.isPapiroMode; }
    const QTransform& zoomTransform() const { return m_screen.zoom; }
    bool adjustmentsPanelOpen() const { return m_screen.adjustmentsPanelOpen; }
    double adjustmentsPanelWidth() const { return m_screen.adjustmentsPanelWidth; }
    const std::optional<QString>& activeMenu() const { return m_screen.activeMenu; }
    const QString& sessionKey() const { return m_screen.sessionKey; }
    double papiroFontSize() const { return m_screen.papiroFontSize; }
    bool isWorkstationLayout() const;

    // The booklet shown: the store's, or the empty booklet for any state but EditorCarregado.
    CordelPtr cordel() const;
    bool canUndo() const;
    bool canRedo() const;
    // The inner page the page tools address now.
    int indiceInterno() const;
    // Whether the page on screen is locked (the add card is no page: unlocked).
    bool paginaAtualBloqueada() const;
    // The selected element, its style values and the events its changes turn into.
    StyleRouting styleRouting() const;

    EditorAppBar* appBar() const { return m_appBar; }
    // The file commands, autosave, captures and exports (editor_cordel_page_files.cpp).
    EditorFilesPart& files() const { return *m_files; }
    // The picture dialog, started in the folder a picture was last chosen from in this session;
    // throws trovaleza::Error when the dialog cannot be shown.
    QCoro::Task<std::optional<QString>> escolherArquivoImagem(QStringList extensoes);
    // The papiro text view while it exists.
    QWidget* papiroView() const { return m_papiroView; }
    VisualizadorPaginado* carousel() const { return m_carousel; }
    QWidget* canvas() const;

    // ---- actions of the screen ----
    void aplicarZoom(double delta);
    void resetZoom();
    void setZoomTransform(const QTransform& transform);
    // Goes to a page: clears the focus and the selection, animates there in 300 ms and gives
    // the focus to the canvas; the page on screen changes once the carousel settles.
    void navegarPara(int globalIndex);
    void onFieldSelected(const QString& key, int pageIndex);
    void setActiveMenu(std::optional<QString> menu);
    void toggleAdjustmentsPanel();
    void executarDesfazer();
    void executarRefazer();
    // The tools' three style callbacks, routed by the selected element.
    void onUpdateStyleCallback(std::optional<double> size, std::optional<QString> align,
                               std::optional<bool> bold);
    void onUpdateLineHeightCallback(double lineHeight);
    void onUpdateColumnProportionCallback(double fraction);

    QCoro::Task<> adicionarPagina();
    QCoro::Task<> alternarBloqueioPagina(int globalIndex);
    void bloquearTodas();
    QCoro::Task<> desbloquearTodas();

    // ---- seams filled by the editor's other parts (see the file list above) ----
    // editor_cordel_page_tools.cpp: the adjustments tools, in the side panel or the bottom sheet.
    QWidget* buildToolsWidget(bool isSidePanel, QWidget* parent);
    // Called after every redraw, so the tools show the current values.
    void updateToolsWidget(QWidget* tools);

    // editor_cordel_page_guards.cpp: the password prompt (yes at once without a password) and
    // the guarded page deletion (keeps at least one inner page).
    QCoro::Task<bool> verificarSenhaSeProtegido(QString mensagem);
    QCoro::Task<bool> tentarExcluirPagina(CordelPtr cordel, int indiceInterno);
    // The flexible cover view the carousel shows for a flexible cover (true) or back cover;
    // null shows an empty page. Its redraw gets the booklet shown and whether it is editable.
    QGraphicsView* buildFlexibleView(bool capa, QWidget* parent);
    void updateFlexibleView(QGraphicsView* view, bool capa, const CordelModel& cordel,
                            bool modoEdicao);
    // The thumbnail strip along `axis`, and its redraw.
    QWidget* buildThumbnailStrip(Qt::Orientation axis, QWidget* parent);
    void updateThumbnailStrip(QWidget* strip);
    // The tools' dialogs: the password forms, the template and border pickers, copying a page's
    // style to every inner page and the add-row menu of the flexible layout. Each changes the
    // booklet only through events, and only while the screen is still shown.
    QCoro::Task<> mostrarDialogoDefinirSenha();
    QCoro::Task<> mostrarDialogoAlterarSenha(CordelPtr cordel);
    QCoro::Task<> mostrarDialogoRemoverSenha(CordelPtr cordel);
    QCoro::Task<> mostrarSeletorTemplates(int indiceGlobal, CordelPtr cordel);
    QCoro::Task<> mostrarSeletorBordas(CordelPtr cordel);
    QCoro::Task<> mostrarDialogoAplicarEstiloMiolo(CordelPtr cordel, int indiceInterno);
    QCoro::Task<> mostrarMenuAdicionarLinhaFlexivel(CordelPtr cordel, double fontSize);

    // editor_cordel_page_files.cpp: file commands, autosave, exports, papiro mode, pictures and
    // the metadata dialog.
    QCoro::Task<> abrirCrd();
    QCoro::Task<> salvarCrd();
    QCoro::Task<> salvarComoCrd();
    void restartAutosave();
    void cancelAutosave();
    QCoro::Task<> gerarPdfCapa(CordelPtr cordel);
    QCoro::Task<> gerarPdfMiolo(CordelPtr cordel);
    QCoro::Task<> exportarEbookPdf(CordelPtr cordel);
    QCoro::Task<> exportarEbookEpub(CordelPtr cordel);
    QCoro::Task<> entrarModoPapiro(CordelPtr cordel);
    QCoro::Task<> retornarModoConvencional(CordelPtr cordel);
    // The papiro text view shown on the canvas in papiro mode, and its redraw.
    QWidget* buildPapiroView(QWidget* parent);
    void updatePapiroView(QWidget* view);
    QCoro::Task<> selecionarImagemCapa();
    QCoro::Task<> selecionarImagem(bool isLogo);
    QCoro::Task<> selecionarImagemPagina(int indiceInterno);
    QCoro::Task<> editarImagem(QString alvo);
    QCoro::Task<> editarImagemPagina(int indiceInterno, QString imagemUrl);
    QCoro::Task<> abrirDialogoMetadados(CordelPtr cordel);

    // For the capture and papiro parts.
    void setCapturing(bool capturing, bool exportBackground = false);
    void setPapiroMode(bool on);
    void setPapiroFontSize(double size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class EditorCordelPageTestAccess;

    EditorCordelBloc& editor() const;
    SettingsBloc& settings() const;
    TtsBloc& tts() const;
    const SettingsModel& currentSettings() const;

    void build();
    // The screen from top to bottom: the app bar, the busy bar, the row of canvas, divider and
    // panel; each part made once.
    void buildAppBar();
    void buildProgress();
    // The progress bar lies over the top edge of the main row.
    void placeProgress();
    void buildMainRow();
    void buildCarousel();
    void buildZoomControls();
    void buildThumbsTimer();
    void buildPanelDivider();
    void arrangeLayout();
    void render();
    void renderThumbnails(const CordelPtr& c);
    void onSettingsChanged(const std::shared_ptr<const SettingsState>& before,
                           const std::shared_ptr<const SettingsState>& now);
    bool editorListenWhen(const std::shared_ptr<const EditorCordelState>& before,
                          const std::shared_ptr<const EditorCordelState>& now);
    void onEditorChanged(const std::shared_ptr<const EditorCordelState>& now);
    // Whether the screen shows anything of `now` that differs from `before` (by pointer).
    static bool shownChanged(const std::shared_ptr<const EditorCordelState>& before,
                             const std::shared_ptr<const EditorCordelState>& now);
    void applyPanelMemory(const SettingsModel& settings);
    void onPageChanged(int globalIndex);
    void onPanelDragged(double dx);
    void onPanelDragEnded();
    void updateSettings(const std::function<void(SettingsModel&)>& change);
    void sendStyleChange(const StyleRouting::Change& change);
    bool handleShortcut(QKeyEvent* event);
    bool handleDelete(QObject* watched, QKeyEvent* event);
    bool isInsideCanvas(QObject* object) const;
    static bool isTextField(QWidget* widget);
    // Undo (true) or redo in the focused text field; whether the field had a step to take.
    static bool undoInFocusedField(bool undo);
    void restartAutosaveSeam();

    // The tools' actions by group (editor_cordel_page_tools.cpp); each reads the page on screen
    // when it runs.
    int innerPageCount() const;
    bool showsCover() const;
    bool showsBackCover() const;
    void addTextActions(ToolbarActions& a);
    void addMarginActions(ToolbarActions& a);
    void addPageActions(ToolbarActions& a);
    void addChooserActions(ToolbarActions& a);
    void addCoverActions(ToolbarActions& a);
    void addLayoutActions(ToolbarActions& a);
    void addLockActions(ToolbarActions& a);
    void addVoiceActions(ToolbarActions& a, const std::function<void()>& followTts);
    void addPanelActions(ToolbarActions& a);

    ShellContext m_context;
    Seams m_seams;

    // The screen state: everything the screen shows that is not in a store.
    struct ScreenState {
        bool active = false;
        int currentPage = 0;
        std::optional<QString> selectedFieldKey;
        std::optional<int> selectedPageIndex;
        bool isCapturing = false;
        bool exportBackground = false;
        QTransform zoom;
        bool jumpToNewPagePending = false;
        int newPageIndex = 0; // the global index of the page that appeared
        bool isPapiroMode = false;
        bool adjustmentsPanelOpen = false;
        std::optional<QString> activeMenu;
        double papiroFontSize = 18.0;
        double adjustmentsPanelWidth = 320.0;
        double dragStartWidth = 320.0;
        bool panelMemoryApplied = false;
        QString sessionKey;
        std::optional<QString> lastProjectPath;
        QString pastaImagens; // folder of the last picture chosen; empty: the storage folder
        QString builtLayout;  // "workstation" or "classic" once arranged
        CordelPtr vazio = std::make_shared<const CordelModel>(CordelModel::vazio());
        // What the thumbnail strip was last given; its redraw after typing waits for a pause.
        struct Thumbs {
            const void* paginas = nullptr;
            int count = 0;
            int page = 0;
            bool capaLocked = false;
            bool contraCapaLocked = false;
            bool exclusaoRapida = false;
            bool operator==(const Thumbs&) const = default;
        };
        std::optional<Thumbs> thumbsShown;
    };
    ScreenState m_screen;

    // Widgets.
    QVBoxLayout* m_root = nullptr;
    EditorAppBar* m_appBar = nullptr;
    QProgressBar* m_progress = nullptr;
    QWidget* m_mainRow = nullptr;
    QHBoxLayout* m_mainRowLayout = nullptr;
    editor_page::Canvas* m_canvas = nullptr;
    VisualizadorPaginado* m_carousel = nullptr;
    editor_page::ZoomControls* m_zoomControls = nullptr;
    editor_page::PanelDivider* m_divider = nullptr;
    QPointer<QWidget> m_sidePanel;
    QPointer<QWidget> m_bottomTools;
    QPointer<QWidget> m_thumbnails;
    QPointer<QWidget> m_papiroView;
    QTimer* m_thumbsTimer = nullptr;
    EditorFilesPart* m_files = nullptr;
};

} // namespace trovaleza
