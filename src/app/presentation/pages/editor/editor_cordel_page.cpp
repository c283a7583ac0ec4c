/*
 * Runs the booklet editor screen. It builds an app bar, a progress bar laid over the main row, a
 * canvas holding the page carousel or a papiro view, zoom controls, a thumbnail strip and an
 * adjustments panel, and rebuilds the parts that depend on the layout whenever the
 * workstation/classic setting changes. Listeners on the settings and editor stores decide whether
 * a change needs a jump to a new page, an autosave restart or a new carousel key, then call
 * render, which pushes the current booklet, settings and the screen state in m_screen into each
 * part. User actions go back as events added to the editor or settings stores, some only after an
 * awaited password check. An application-wide event filter turns Ctrl+Z/Y, Delete and Ctrl+wheel
 * into undo/redo, page deletion and zoom while the screen is active and visible.
 */
#include "presentation/pages/editor/editor_cordel_page.h"

#include "logic/bloc/editor_cordel_bloc.h"
#include "logic/bloc/settings_bloc.h"
#include "logic/bloc/tts_bloc.h"
#include "presentation/pages/editor/editor_cordel_page_files.h"
#include "presentation/pages/editor/editor_page_parts.h"
#include "presentation/store_provider.h"
#include "presentation/widgets/editor_app_bar.h"
#include "presentation/widgets/visualizador_paginado.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace trovaleza {

namespace {

// Layout names compared with the desktopLayoutMode setting and kept in m_screen.builtLayout; any
// setting other than the workstation name gives the classic layout.
const QString kWorkstation = QStringLiteral("workstation");
const QString kClassic = QStringLiteral("classic");
// A scale this close to 1 counts as 1 (rounding of repeated ±0.2 steps).
constexpr double kScaleEpsilon = 1e-9;

// Takes the longer of the transform's two basis vectors, so the scale is still found under a
// rotation or shear; for a plain scale of 1.4, m11 = m22 = 1.4 and the result is 1.4.
double scaleOf(const QTransform& t) {
    return std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
}

// A stored or dragged width that is NaN or infinite falls back to 320; every other width is held
// between the panel's minimum and maximum.
double clampWidth(double w) {
    if (!std::isfinite(w))
        return 320.0;
    return std::clamp(w, EditorCordelPage::kPanelMinWidth, EditorCordelPage::kPanelMaxWidth);
}

// Gives a booklet only for the loaded state; every other editor state gives null, and callers then
// use m_screen.vazio instead.
CordelPtr cordelOf(const std::shared_ptr<const EditorCordelState>& state) {
    auto carregado = std::dynamic_pointer_cast<const EditorCarregado>(state);
    return carregado ? carregado->cordel : nullptr;
}

// The focused text item of a graphics view, or null.
QGraphicsTextItem* focusedTextItem(QWidget* widget) {
    // Only a graphics view with a scene can hold a focused text item; a focus item that is not
    // text, or whose text interaction is switched off, does not count.
    auto* view = qobject_cast<QGraphicsView*>(widget);
    if (!view || !view->scene())
        return nullptr;
    auto* item = dynamic_cast<QGraphicsTextItem*>(view->scene()->focusItem());
    if (!item || item->textInteractionFlags() == Qt::NoTextInteraction)
        return nullptr;
    return item;
}

} // namespace

// Delegates with empty seams, so every seam falls back to the page's own method.
EditorCordelPage::EditorCordelPage(const ShellContext& context, QWidget* parent)
    : EditorCordelPage(context, Seams{}, parent) {}

EditorCordelPage::EditorCordelPage(const ShellContext& context, Seams seams, QWidget* parent)
    : QWidget(parent), m_context(context), m_seams(std::move(seams)) {
    setObjectName(QStringLiteral("EditorCordelPage"));

    // 1. The carousel's first key.
    m_screen.sessionKey = QString::number(m_context.now().toMSecsSinceEpoch());
    // 2. The remembered panel, once the settings are loaded.
    if (!settings().state()->isLoading) {
        // The flag stops the deferred step and the settings listener from applying the remembered
        // panel again, which would undo a width or open state the user has changed since.
        m_screen.panelMemoryApplied = true;
        applyPanelMemory(currentSettings());
    }
    // 3. The booklet open now.
    if (CordelPtr c = cordelOf(editor().state()))
        m_screen.lastProjectPath = c->path;

    // Autosave restarts asked for by the files part go through restartAutosaveSeam, so a seam
    // override also covers them.
    m_files = new EditorFilesPart(*this, m_context);
    connect(m_files, &EditorFilesPart::autosaveRestartWanted, this,
            [this] { restartAutosaveSeam(); });
    // Must run before the listeners and the first render, which use m_appBar, m_progress,
    // m_carousel and the other parts without null checks.
    build();

    // Every settings change is handed to onSettingsChanged, which filters out changes that alter
    // nothing.
    settings().listen(
        this, [this](const SettingsBloc::StatePtr& before, const SettingsBloc::StatePtr& now) {
            onSettingsChanged(before, now);
        });
    // editorListenWhen runs first on every change because it also records a pending jump to a
    // newly appeared page. The render at the end is skipped only when a booklet is present and
    // shownChanged finds the same state type, the same booklet pointer and the same undo/redo
    // flags.
    editor().listen(this, [this](const EditorCordelBloc::StatePtr& before,
                                 const EditorCordelBloc::StatePtr& now) {
        if (editorListenWhen(before, now))
            onEditorChanged(now);
        // Every state without a booklet shows a fresh empty one (its texts are typed in place).
        if (!cordelOf(now))
            m_screen.vazio = std::make_shared<const CordelModel>(CordelModel::vazio());
        else if (!shownChanged(before, now))
            return;
        render();
    });
    // Filtering the whole application lets shortcuts and Delete reach this page whatever child
    // widget, or dialog over the window, has the focus.
    qApp->installEventFilter(this);

    // 5. After the first frame.
    QTimer::singleShot(0, this, [this] {
        // Applies the remembered panel here only if neither the constructor nor the settings
        // listener has done so yet.
        if (!m_screen.panelMemoryApplied) {
            m_screen.panelMemoryApplied = true;
            applyPanelMemory(currentSettings());
        }
        render();
        // The canvas takes the focus when it is shown, for the Delete key.
        if (m_screen.active && !m_screen.isPapiroMode)
            m_canvas->setFocus(Qt::OtherFocusReason);
        // Papiro mode is entered by default only for a loaded booklet, never for the empty
        // fallback.
        if (currentSettings().featurePapiroByDefault)
            if (CordelPtr c = cordelOf(editor().state()))
                entrarModoPapiro(c);
        // Autosave is first started after the first frame, once the panel memory and papiro mode
        // are settled.
        restartAutosaveSeam();
    });
    // An immediate render gives the page content before the deferred step renders it again.
    render();
}

// Undoes what the constructor set up: the application-wide filter and the autosave.
EditorCordelPage::~EditorCordelPage() {
    qApp->removeEventFilter(this);
    cancelAutosave();
}

EditorCordelBloc& EditorCordelPage::editor() const {
    return m_context.stores.editorBloc();
}
SettingsBloc& EditorCordelPage::settings() const {
    return m_context.stores.settingsBloc();
}
TtsBloc& EditorCordelPage::tts() const {
    return m_context.stores.ttsBloc();
}
const SettingsModel& EditorCordelPage::currentSettings() const {
    return settings().state()->settings;
}

QWidget* EditorCordelPage::canvas() const {
    return m_canvas;
}

bool EditorCordelPage::isWorkstationLayout() const {
    return currentSettings().desktopLayoutMode == kWorkstation;
}

// The loaded booklet, otherwise the empty one kept in m_screen.vazio, which the editor listener
// replaces whenever a state has no booklet.
CordelPtr EditorCordelPage::cordel() const {
    if (CordelPtr c = cordelOf(editor().state()))
        return c;
    return m_screen.vazio;
}

// Undo and redo are available only in the loaded state; every other state gives false.
bool EditorCordelPage::canUndo() const {
    auto c = editor().stateAs<EditorCarregado>();
    return c && c->canUndo;
}

bool EditorCordelPage::canRedo() const {
    auto c = editor().stateAs<EditorCarregado>();
    return c && c->canRedo;
}

int EditorCordelPage::indiceInterno() const {
    return StyleRouting::indiceInterno(*cordel(), m_screen.currentPage, m_screen.selectedPageIndex);
}

// Global page indices: 0 is the cover, 1..n are inner pages (index i is paginas[i-1]), n+1 is the
// back cover, and anything beyond is the add card. With 3 pages, index 2 reads paginas[1], 4 the
// back cover and 5 the add card, which is never locked.
bool EditorCordelPage::paginaAtualBloqueada() const {
    const CordelPtr c = cordel();
    const int n = static_cast<int>(c->paginas->size());
    if (m_screen.currentPage == 0)
        return c->capa->isBloqueada();
    if (m_screen.currentPage >= 1 && m_screen.currentPage <= n)
        return c->paginas->at(m_screen.currentPage - 1)->isBloqueada();
    if (m_screen.currentPage == n + 1)
        return c->contraCapa->isBloqueada();
    return false; // the add card
}

// Built anew on each call from the current booklet, page, selected field and papiro font size; the
// style callbacks below use it to turn one edit into one change.
StyleRouting EditorCordelPage::styleRouting() const {
    return StyleRouting(*cordel(), m_screen.currentPage, m_screen.selectedFieldKey,
                        m_screen.selectedPageIndex, m_screen.papiroFontSize);
}

// ---- building ----

void EditorCordelPage::build() {
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);

    // The order matters: the carousel and the divider need m_mainRow, the zoom controls need
    // m_canvas, and arrangeLayout comes last to place the canvas, divider and panels.
    buildAppBar();
    buildProgress();
    buildMainRow();
    buildCarousel();
    buildZoomControls();
    buildThumbsTimer();
    buildPanelDivider();
    arrangeLayout();
}

void EditorCordelPage::buildAppBar() {
    EditorAppBar::Actions a;
    // Each action captures only this and calls cordel() when fired, so exports and dialogs act on
    // whatever booklet is loaded at the click, or the empty one.
    a.onOpen = [this] { abrirCrd(); };
    a.onSave = [this] { salvarCrd(); };
    a.onSaveAs = [this] { salvarComoCrd(); };
    a.onCoverPdf = [this] { gerarPdfCapa(cordel()); };
    a.onInnerPdf = [this] { gerarPdfMiolo(cordel()); };
    a.onEbookPdf = [this] { exportarEbookPdf(cordel()); };
    a.onEpub = [this] { exportarEbookEpub(cordel()); };
    a.onTogglePapiro = [this] {
        if (m_screen.isPapiroMode)
            retornarModoConvencional(cordel());
        else
            entrarModoPapiro(cordel());
    };
    a.onMetadata = [this] { abrirDialogoMetadados(cordel()); };
    a.onToggleAdjustments = [this] { toggleAdjustmentsPanel(); };
    // The app bar's undo and redo go straight to the store; the keyboard path in executarDesfazer
    // first tries the focused text field.
    a.onUndo = [this] { editor().add(DesfazerEdicao{}); };
    a.onRedo = [this] { editor().add(RefazerEdicao{}); };
    m_appBar = new EditorAppBar(settings(), a, this);
    m_root->addWidget(m_appBar);
}

void EditorCordelPage::buildProgress() {
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("EditorProgress"));
    m_progress->setRange(0, 0); // indeterminate
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    // Stays hidden until render sees loading or a capture.
    m_progress->hide();
    // Over the top edge of the main row, outside the layout: showing it moves nothing below.
}

// The bar is outside any layout, so it does not follow the main row by itself: it is placed again
// on every resize and just before it is shown.
void EditorCordelPage::placeProgress() {
    if (m_progress && m_mainRow)
        m_progress->setGeometry(m_mainRow->x(), m_mainRow->y(), m_mainRow->width(),
                                m_progress->height());
}

void EditorCordelPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeProgress();
}

void EditorCordelPage::buildMainRow() {
    m_mainRow = new QWidget(this);
    m_mainRow->setObjectName(QStringLiteral("EditorMainRow"));
    m_mainRowLayout = new QHBoxLayout(m_mainRow);
    m_mainRowLayout->setContentsMargins(0, 0, 0, 0);
    m_mainRowLayout->setSpacing(0);
    // Stretch 1 gives the main row all the height left by the app bar and, in the classic layout,
    // the strip and bottom tools.
    m_root->addWidget(m_mainRow, 1);
}

void EditorCordelPage::buildCarousel() {
    // The canvas is the carousel's parent; arrangeLayout moves the canvas between layouts and
    // never rebuilds it.
    m_canvas = new editor_page::Canvas(m_mainRow);
    m_carousel = new VisualizadorPaginado(m_context.assets, m_canvas);
    VisualizadorPaginado::Callbacks cb;
    cb.onPageChanged = [this](int i) { onPageChanged(i); };
    cb.onPickCoverImage = [this] { selecionarImagemCapa(); };
    cb.onPickLogo = [this] { selecionarImagem(true); };
    cb.onPickSupportImage = [this] { selecionarImagem(false); };
    cb.onPickPageImage = [this](int i) { selecionarImagemPagina(i); };
    cb.onEditCoverImage = [this] { editarImagem(QStringLiteral("capa")); };
    cb.onEditLogo = [this] { editarImagem(QStringLiteral("logo")); };
    cb.onEditSupportImage = [this] { editarImagem(QStringLiteral("apoio")); };
    // Out-of-range indices are ignored; a page without an image URL passes an empty string.
    cb.onEditPageImage = [this](int i) {
        const CordelPtr c = cordel();
        if (i >= 0 && i < c->paginas->size())
            editarImagemPagina(i, c->paginas->at(i)->imagemUrl.value_or(QString()));
    };
    cb.onFieldSelected = [this](const QString& key, int page) { onFieldSelected(key, page); };
    cb.onCoverRowsChanged = [this](const LinhasFlexiveis& l) {
        editor().add(AtualizarLinhasCapaFlexivel{.linhas = l});
    };
    cb.onBackCoverRowsChanged = [this](const LinhasFlexiveis& l) {
        editor().add(AtualizarLinhasContraCapaFlexivel{.linhas = l});
    };
    cb.onAddPage = [this] { adicionarPagina(); };
    cb.onToggleLock = [this](int i) { alternarBloqueioPagina(i); };
    cb.onLockAll = [this] { bloquearTodas(); };
    cb.onUnlockAll = [this] { desbloquearTodas(); };
    // Transforms coming from the carousel go through setZoomTransform too, so the reset at scale 1
    // applies to them as well.
    cb.onTransformChanged = [this](const QTransform& t) { setZoomTransform(t); };
    cb.sendTitulo = [this](AtualizarTituloPagina e) { editor().add(std::move(e)); };
    cb.sendTexto = [this](AtualizarTextoPagina e) { editor().add(std::move(e)); };
    cb.makeFlexibleView = [this](bool capa, QWidget* parent) {
        return buildFlexibleView(capa, parent);
    };
    cb.updateFlexibleView = [this](QGraphicsView* view, bool capa, const CordelModel& c,
                                   bool modoEdicao) {
        updateFlexibleView(view, capa, c, modoEdicao);
    };
    m_carousel->setCallbacks(cb);
    m_canvas->setContent(m_carousel);
}

void EditorCordelPage::buildZoomControls() {
    m_zoomControls = new editor_page::ZoomControls(m_canvas);
    // The buttons step by kZoomStep through aplicarZoom, so they share the wheel's limits and the
    // window-centre pivot.
    m_zoomControls->onZoomOut = [this] { aplicarZoom(-kZoomStep); };
    m_zoomControls->onZoomIn = [this] { aplicarZoom(kZoomStep); };
    m_zoomControls->onReset = [this] { resetZoom(); };
    m_canvas->setOverlay(m_zoomControls);
}

void EditorCordelPage::buildThumbsTimer() {
    m_thumbsTimer = new QTimer(this);
    m_thumbsTimer->setSingleShot(true);
    // Single shot and restarted on each start, so the strip waits for 250 ms without a new start.
    m_thumbsTimer->setInterval(250);
    connect(m_thumbsTimer, &QTimer::timeout, this, [this] {
        if (m_thumbnails)
            updateThumbnailStrip(m_thumbnails);
    });
}

void EditorCordelPage::buildPanelDivider() {
    m_divider = new editor_page::PanelDivider(m_mainRow);
    // The width at drag start is kept so each move computes from it and the total drag offset,
    // instead of adding up rounding from every step.
    m_divider->onDragStarted = [this] { m_screen.dragStartWidth = m_screen.adjustmentsPanelWidth; };
    m_divider->onDragged = [this](double dx) { onPanelDragged(dx); };
    m_divider->onDragEnded = [this] { onPanelDragEnded(); };
}

void EditorCordelPage::arrangeLayout() {
    // Returns early when the built layout already matches, so render can call this on every pass
    // at little cost.
    const QString mode = isWorkstationLayout() ? kWorkstation : kClassic;
    if (mode == m_screen.builtLayout)
        return;
    m_screen.builtLayout = mode;
    const bool workstation = mode == kWorkstation;

    // The parts that depend on the layout are made anew.
    m_screen.thumbsShown.reset();
    // Deleting a null pointer does nothing, so any part the builders did not make is skipped;
    // thumbsShown was cleared so the new strip gets a full build.
    delete m_thumbnails;
    delete m_sidePanel;
    delete m_bottomTools;
    // Only the layout items are deleted, not their widgets, so the canvas and divider survive to
    // be added again below.
    while (m_mainRowLayout->count() > 0)
        delete m_mainRowLayout->takeAt(0);

    // A seam builder, when set, takes the place of the page's own; either may return null, which
    // leaves that part out. The object name tells the side panel from the bottom sheet.
    const auto tools = [this](bool side, QWidget* parent) -> QWidget* {
        QWidget* w = m_seams.buildToolsWidget ? m_seams.buildToolsWidget(side, parent)
                                              : buildToolsWidget(side, parent);
        if (w)
            w->setObjectName(side ? QStringLiteral("AdjustmentsSidePanel")
                                  : QStringLiteral("AdjustmentsBottomSheet"));
        return w;
    };
    const auto thumbs = [this](Qt::Orientation axis, QWidget* parent) -> QWidget* {
        QWidget* w = m_seams.buildThumbnailStrip ? m_seams.buildThumbnailStrip(axis, parent)
                                                 : buildThumbnailStrip(axis, parent);
        if (w)
            w->setObjectName(QStringLiteral("ThumbnailStrip"));
        return w;
    };

    // Workstation: vertical strip on the left, canvas taking the stretch, divider, side panel on
    // the right. Classic: only the canvas in the row, the divider hidden, and the strip and tools
    // below the row in the root layout, across the full width.
    if (workstation) {
        m_thumbnails = thumbs(Qt::Vertical, m_mainRow);
        if (m_thumbnails)
            m_mainRowLayout->addWidget(m_thumbnails);
        m_mainRowLayout->addWidget(m_canvas, 1);
        m_mainRowLayout->addWidget(m_divider);
        m_sidePanel = tools(true, m_mainRow);
        if (m_sidePanel)
            m_mainRowLayout->addWidget(m_sidePanel);
        m_divider->show();
    } else {
        m_mainRowLayout->addWidget(m_canvas, 1);
        m_divider->hide();
        m_thumbnails = thumbs(Qt::Horizontal, this);
        if (m_thumbnails)
            m_root->addWidget(m_thumbnails);
        // The tools span the whole width at the bottom, as a persistent bottom sheet.
        m_bottomTools = tools(false, this);
        if (m_bottomTools)
            m_root->addWidget(m_bottomTools);
    }
}

void EditorCordelPage::render() {
    // Calling arrangeLayout on each render picks up a change of the layout setting.
    arrangeLayout();
    const CordelPtr c = cordel();
    const SettingsModel& s = currentSettings();
    // Reads the built layout, which agrees with the setting after arrangeLayout.
    const bool workstation = m_screen.builtLayout == kWorkstation;

    // Each part is given new inputs only when they changed.
    m_appBar->setTitle(c->capa->titulo);
    m_appBar->setCanUndo(canUndo());
    m_appBar->setCanRedo(canRedo());
    m_appBar->setPapiroMode(m_screen.isPapiroMode);

    // The bar shows while the editor is loading or a capture is running; its visibility changes
    // only when that flag flips, and it is placed and raised above the main row before it shows.
    const bool loading = editor().stateAs<EditorCarregando>() != nullptr;
    const bool progress = loading || m_screen.isCapturing;
    if (progress != m_progress->isVisibleTo(this)) {
        if (progress) {
            placeProgress();
            m_progress->raise();
        }
        m_progress->setVisible(progress);
    }

    VisualizadorPaginado::Inputs in;
    in.cordel = c;
    // Captures draw page views of their own: the cards keep their editing look meanwhile, and
    // nothing on the canvas changes while a picture is taken.
    in.modoEdicao = true;
    in.exportBackground = false;
    in.fitToHeight = s.fitToHeight;
    in.larguraMaxPercentualTela = s.larguraMaxPercentualTela;
    // Position mode follows the menu named "posicao" being open.
    in.positionMode = m_screen.activeMenu == QStringLiteral("posicao");
    // The carousel runs vertically in the workstation layout and horizontally in the classic one.
    in.axis = workstation ? Qt::Vertical : Qt::Horizontal;
    in.enablePageScroll = s.enableCanvasPageScroll;
    in.lockToolsEnabled = s.featureBloqueioEdicao;
    in.featureImageEditing = s.featureImageEditing;
    in.sessionKey = m_screen.sessionKey;
    m_carousel->setInputs(in);
    m_carousel->setZoom(m_screen.zoom);

    if (m_screen.isPapiroMode) {
        // The papiro view is built on first use and kept for later switches.
        if (!m_papiroView)
            m_papiroView = buildPapiroView(m_canvas);
        if (m_papiroView) {
            m_canvas->setContent(m_papiroView);
            updatePapiroView(m_papiroView);
        }
        // Papiro mode has no zoom: the controls hide, and the wheel filter ignores Ctrl+wheel
        // there too.
        m_zoomControls->hide();
    } else {
        m_canvas->setContent(m_carousel);
        // Raised on show so the overlay sits above the carousel again.
        if (m_zoomControls->isHidden()) {
            m_zoomControls->show();
            m_zoomControls->raise();
        }
    }

    renderThumbnails(c);
    if (workstation) {
        // The divider shows only with an open panel, so nothing can be dragged while the panel is
        // closed.
        m_divider->setVisible(m_screen.adjustmentsPanelOpen);
        if (m_sidePanel) {
            m_sidePanel->setVisible(m_screen.adjustmentsPanelOpen);
            // The stored width is a double; the panel takes it rounded, for example 301.6 becomes
            // 302.
            m_sidePanel->setFixedWidth(qRound(m_screen.adjustmentsPanelWidth));
            updateToolsWidget(m_sidePanel);
        }
    } else if (m_bottomTools) {
        m_bottomTools->setVisible(m_screen.adjustmentsPanelOpen);
        updateToolsWidget(m_bottomTools);
    }
}

void EditorCordelPage::renderThumbnails(const CordelPtr& c) {
    if (!m_thumbnails)
        return;
    // The strip hides in papiro mode, as the carousel does.
    m_thumbnails->setVisible(!m_screen.isPapiroMode);
    // A snapshot of what the strip shows: the page list pointer stands for the page contents, the
    // rest for its shape.
    const ScreenState::Thumbs shown{.paginas = c->paginas.get(),
                                    .count = int(c->paginas->size()),
                                    .page = m_screen.currentPage,
                                    .capaLocked = c->capa->isBloqueada(),
                                    .contraCapaLocked = c->contraCapa->isBloqueada(),
                                    .exclusaoRapida = currentSettings().featureFlags.value(
                                        QStringLiteral("exclusao_rapida_thumbs"))};
    // Nothing changed, so nothing is rebuilt.
    if (m_screen.thumbsShown == shown)
        return;
    // Same shape means only the page list differs. Typing on page 2 gives a new list with the same
    // count, page and locks, so the timer restarts; adding a page changes the count and gives a
    // deferred full build; moving from page 2 to 3 changes the page and updates the strip at once.
    const bool sameShape = m_screen.thumbsShown && m_screen.thumbsShown->count == shown.count &&
                           m_screen.thumbsShown->page == shown.page &&
                           m_screen.thumbsShown->capaLocked == shown.capaLocked &&
                           m_screen.thumbsShown->contraCapaLocked == shown.contraCapaLocked &&
                           m_screen.thumbsShown->exclusaoRapida == shown.exclusaoRapida;
    const bool otherCount = !m_screen.thumbsShown || m_screen.thumbsShown->count != shown.count;
    // Stored before any rebuild, so the next call compares with this state.
    m_screen.thumbsShown = shown;
    if (!sameShape) {
        // Stopped so a waiting debounced update does not run again after the build below.
        m_thumbsTimer->stop();
        if (otherCount) {
            // Another booklet or page count: a thumbnail a page, built once the canvas has
            // painted, so a long booklet shows its cover first.
            QTimer::singleShot(0, this, [this] {
                // Read when the timer fires: arrangeLayout may have deleted the strip meanwhile,
                // leaving the pointer null.
                if (m_thumbnails)
                    updateThumbnailStrip(m_thumbnails);
            });
            return;
        }
        updateThumbnailStrip(m_thumbnails);
        return;
    }
    // Only pages changed (typing): the strip follows once the keys pause for 250 ms, never on
    // the typing path (every key starts the wait again).
    m_thumbsTimer->start();
}

// ---- listeners ----

void EditorCordelPage::applyPanelMemory(const SettingsModel& s) {
    // With remembering off, the panel keeps its current open state and width.
    if (!s.rememberAdjustmentsPanelState)
        return;
    m_screen.adjustmentsPanelOpen = s.adjustmentsPanelOpen;
    m_screen.adjustmentsPanelWidth = clampWidth(s.adjustmentsPanelWidth);
}

bool EditorCordelPage::shownChanged(const EditorCordelBloc::StatePtr& before,
                                    const EditorCordelBloc::StatePtr& now) {
    // Reports a change when there is no previous state, the state type differs or the booklet
    // pointer differs; otherwise only the undo/redo flags matter. Two states of the same type
    // without a booklet also count as changed.
    if (!before || typeid(*before) != typeid(*now) || cordelOf(before) != cordelOf(now))
        return true;
    const auto* a = dynamic_cast<const EditorCarregado*>(before.get());
    const auto* b = dynamic_cast<const EditorCarregado*>(now.get());
    return !a || !b || a->canUndo != b->canUndo || a->canRedo != b->canRedo;
}

void EditorCordelPage::onSettingsChanged(const SettingsBloc::StatePtr& before,
                                         const SettingsBloc::StatePtr& now) {
    // Identical settings and the same loading flag: nothing to do.
    if (before && before->settings == now->settings && before->isLoading == now->isLoading)
        return;
    // Autosave depends only on the loading flag and the two autosave settings, so only those
    // restart it.
    const bool relevant =
        before->isLoading != now->isLoading ||
        before->settings.autosaveEnabled != now->settings.autosaveEnabled ||
        before->settings.autosaveIntervalSeconds != now->settings.autosaveIntervalSeconds;
    if (relevant) {
        // The first time loading finishes, the remembered panel is applied, unless the constructor
        // or the deferred step already did it.
        if (!m_screen.panelMemoryApplied && !now->isLoading) {
            m_screen.panelMemoryApplied = true;
            applyPanelMemory(now->settings);
        }
        restartAutosaveSeam();
    }
    // Every other settings change, such as the layout mode, is shown through render.
    render();
}

bool EditorCordelPage::editorListenWhen(const EditorCordelBloc::StatePtr& before,
                                        const EditorCordelBloc::StatePtr& now) {
    const CordelPtr a = cordelOf(before);
    const CordelPtr b = cordelOf(now);
    // A change to or from a state without a booklet always counts as structural.
    if (!a || !b)
        return true;
    if (b->paginas->size() > a->paginas->size()) {
        // The page that appeared is the first that differs: a page added goes last, a deletion
        // undone brings the page back where it was.
        // Pages after a deleted one are renumbered: the same page whatever its number.
        const auto mesma = [](const PaginaModel& x, const PaginaModel& y) {
            // Two pages are the same if they are the same object or match in every listed field.
            // Pages A, C with B's deletion undone become A, B, C: the loop stops at index 1 (C
            // against B), so newPageIndex is 2, B's global index. Adding D after A, B runs past
            // the old list, giving i = 2 and newPageIndex 3.
            return &x == &y ||
                   (x.texto == y.texto && x.tituloPagina == y.tituloPagina &&
                    x.imagemUrl == y.imagemUrl && x.templateId == y.templateId &&
                    x.fontSize == y.fontSize && x.textAlign == y.textAlign && x.bold == y.bold);
        };
        qsizetype i = 0;
        while (i < a->paginas->size() && mesma(*(*a->paginas)[i], *(*b->paginas)[i]))
            ++i;
        m_screen.jumpToNewPagePending = true;
        m_screen.newPageIndex = int(i) + 1;
    }
    // Structural when the file path, the cover or back cover template or the page count changes;
    // other edits are not.
    return a->path != b->path || a->capa->templateId != b->capa->templateId ||
           a->contraCapa->templateId != b->contraCapa->templateId ||
           a->paginas->size() != b->paginas->size();
}

void EditorCordelPage::onEditorChanged(const EditorCordelBloc::StatePtr& now) {
    // Every structural change starts unzoomed.
    resetZoom();
    if (CordelPtr c = cordelOf(now)) {
        if (m_screen.jumpToNewPagePending) {
            m_screen.jumpToNewPagePending = false;
            // Clamped to the inner pages. The jump is deferred because the listener renders after
            // this method, so the carousel has the new pages before it animates.
            const int n = std::clamp(m_screen.newPageIndex, 1, int(c->paginas->size()));
            QTimer::singleShot(0, this, [this, n] {
                // The carousel is hidden in papiro mode: no page to go to.
                if (!m_screen.isPapiroMode)
                    navegarPara(n);
            });
        }
        // Every loaded booklet with a non-empty path is sent to the recent files list, on each
        // structural change.
        if (c->path && !c->path->isEmpty())
            settings().add(AdicionarRecente{.path = *c->path});
        // A first save keeps the carousel; another package or a new booklet after a saved
        // one starts it over.
        if (c->path != m_screen.lastProjectPath && !(!m_screen.lastProjectPath && c->path))
            m_screen.sessionKey =
                c->path ? *c->path : QString::number(m_context.now().toMSecsSinceEpoch());
        // Kept after the key check so the next change compares with this path. The key changes
        // when the path changes, except from no path to a path: saving an unsaved booklet as X
        // keeps the carousel, opening Y after X keys it by Y, and a new unsaved booklet after X
        // keys it by the current time in milliseconds.
        m_screen.lastProjectPath = c->path;
    }
    // Restarted on every structural change, saved or not.
    restartAutosaveSeam();
}

// Going inactive only cancels autosave (the event filter also ignores events while inactive);
// going active applies the panel memory, renders and restarts autosave.
void EditorCordelPage::setActive(bool active) {
    if (active == m_screen.active)
        return;
    m_screen.active = active;
    if (!active) {
        cancelAutosave();
        return;
    }
    applyPanelMemory(currentSettings());
    render();
    restartAutosaveSeam();
}

void EditorCordelPage::restartAutosaveSeam() {
    // A seam, when set, replaces the page's own restart.
    if (m_seams.restartAutosave)
        m_seams.restartAutosave();
    else
        restartAutosave();
}

// ---- zoom ----

void EditorCordelPage::aplicarZoom(double delta) {
    // Zoom requests while the page is hidden are dropped.
    if (!isVisible())
        return;
    const QTransform m = m_screen.zoom;
    const double s = scaleOf(m);
    // The new scale is held within kZoomMin..kZoomMax and reached by the ratio k. A wheel notch
    // from scale 1.0 gives 1.2, so k = 1.2; at the limit, t equals s and k = 1.
    const double t = std::clamp(s + delta, kZoomMin, kZoomMax);
    const QWidget* win = window();
    const double cx = win->width() / 2.0;
    const double cy = win->height() / 2.0;
    const double k = t / s;
    // QTransform composes left to right: the zoom step scales about the window's centre point and
    // is applied before the existing transform.
    setZoomTransform(QTransform::fromTranslate(-cx, -cy) * QTransform::fromScale(k, k) *
                     QTransform::fromTranslate(cx, cy) * m);
}

void EditorCordelPage::resetZoom() {
    setZoomTransform(QTransform());
}

void EditorCordelPage::setZoomTransform(const QTransform& transform) {
    QTransform t = transform;
    // Back at (or below) scale 1 the page has nothing to pan: no leftover translation.
    if (scaleOf(t) <= 1.0 + kScaleEpsilon)
        t = QTransform();
    m_screen.zoom = t;
    if (m_carousel)
        m_carousel->setZoom(t);
}

// ---- pages ----

void EditorCordelPage::onPageChanged(int globalIndex) {
    // A page change stops reading aloud, unzooms and clears the field selection, since those
    // belong to the page left.
    tts().add(StopReading{});
    resetZoom();
    m_screen.currentPage = globalIndex;
    m_screen.selectedFieldKey.reset();
    m_screen.selectedPageIndex.reset();
    render();
}

void EditorCordelPage::navegarPara(int globalIndex) {
    // Focus is cleared and later given to the canvas, so Delete on the new page deletes the page
    // rather than typing into a field.
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    m_screen.selectedFieldKey.reset();
    m_screen.selectedPageIndex.reset();
    render();
    // Animates over 300 ms to the given global index (0 cover, 1..n pages, n+1 back cover).
    m_carousel->animateToPage(globalIndex, 300);
    m_canvas->setFocus(Qt::OtherFocusReason);
}

void EditorCordelPage::onFieldSelected(const QString& key, int pageIndex) {
    m_screen.selectedFieldKey = key;
    m_screen.selectedPageIndex = pageIndex;
    render();
}

void EditorCordelPage::setActiveMenu(std::optional<QString> menu) {
    m_screen.activeMenu = std::move(menu);
    render();
}

void EditorCordelPage::setCapturing(bool capturing, bool exportBackground) {
    // Capturing also shows the progress bar on the next render.
    m_screen.isCapturing = capturing;
    m_screen.exportBackground = exportBackground;
    render();
}

void EditorCordelPage::setPapiroMode(bool on) {
    // Only records the mode; render swaps the carousel and the papiro view.
    m_screen.isPapiroMode = on;
    render();
}

void EditorCordelPage::setPapiroFontSize(double size) {
    m_screen.papiroFontSize = size;
    render();
}

QCoro::Task<> EditorCordelPage::adicionarPagina() {
    // The guard is needed because the page can be destroyed while the password question is
    // awaited; the coroutine then ends without touching it.
    QPointer<EditorCordelPage> self(this);
    auto pergunta =
        m_seams.verificarSenhaSeProtegido
            ? m_seams.verificarSenhaSeProtegido(
                  QStringLiteral("Digite a senha do autor para adicionar novas páginas:"))
            : verificarSenhaSeProtegido(
                  QStringLiteral("Digite a senha do autor para adicionar novas páginas:"));
    const bool ok = co_await pergunta;
    if (!self || !ok)
        co_return;
    // A new page takes its font size from the default page font size setting.
    editor().add(AdicionarPagina{.fontSize = currentSettings().defaultPageFontSize});
}

QCoro::Task<> EditorCordelPage::alternarBloqueioPagina(int globalIndex) {
    QPointer<EditorCordelPage> self(this);
    // The password is asked only when the target page exists and is locked; locking needs no
    // password, and any other index is sent without asking.
    const auto paginas = cordel()->todasAsPaginas();
    if (globalIndex >= 0 && globalIndex < paginas.size() &&
        paginas.at(globalIndex)->isBloqueada()) {
        const QString msg = QStringLiteral("Digite a senha do autor para desbloquear esta página:");
        auto pergunta = m_seams.verificarSenhaSeProtegido ? m_seams.verificarSenhaSeProtegido(msg)
                                                          : verificarSenhaSeProtegido(msg);
        const bool ok = co_await pergunta;
        if (!self || !ok)
            co_return;
    }
    editor().add(AlternarBloqueioPagina{.indiceGlobal = globalIndex});
}

void EditorCordelPage::bloquearTodas() {
    // Locking all needs no password; unlocking all always goes through the check below.
    editor().add(DefinirBloqueioTodasPaginas{.bloqueada = true});
}

QCoro::Task<> EditorCordelPage::desbloquearTodas() {
    QPointer<EditorCordelPage> self(this);
    const QString msg =
        QStringLiteral("Digite a senha do autor para desbloquear todas as páginas:");
    auto pergunta = m_seams.verificarSenhaSeProtegido ? m_seams.verificarSenhaSeProtegido(msg)
                                                      : verificarSenhaSeProtegido(msg);
    const bool ok = co_await pergunta;
    if (!self || !ok)
        co_return;
    editor().add(DefinirBloqueioTodasPaginas{.bloqueada = false});
}

// ---- panel ----

void EditorCordelPage::updateSettings(const std::function<void(SettingsModel&)>& change) {
    // Works on a copy of the current settings and sends the whole model, so a change function sets
    // only the fields it cares about.
    SettingsModel s = currentSettings();
    change(s);
    settings().add(UpdateSettings{.settings = s});
}

void EditorCordelPage::toggleAdjustmentsPanel() {
    m_screen.adjustmentsPanelOpen = !m_screen.adjustmentsPanelOpen;
    // The open state is saved only when remembering is on; the screen state changes either way.
    if (currentSettings().rememberAdjustmentsPanelState) {
        const bool open = m_screen.adjustmentsPanelOpen;
        updateSettings([open](SettingsModel& s) { s.adjustmentsPanelOpen = open; });
    }
    render();
}

void EditorCordelPage::onPanelDragged(double dx) {
    // Dragging to the left widens the panel.
    m_screen.adjustmentsPanelWidth = clampWidth(m_screen.dragStartWidth - dx);
    render();
}

void EditorCordelPage::onPanelDragEnded() {
    if (!currentSettings().rememberAdjustmentsPanelState)
        return;
    // The width is saved once at the drag's end, not on every move.
    const double width = m_screen.adjustmentsPanelWidth;
    updateSettings([width](SettingsModel& s) { s.adjustmentsPanelWidth = width; });
}

// ---- style routing ----

void EditorCordelPage::sendStyleChange(const StyleRouting::Change& change) {
    // An empty change does nothing; the papiro font size stays in the screen state, not in the
    // booklet; every other change goes to the editor store as an event.
    std::visit(
        [this](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
            } else if constexpr (std::is_same_v<T, DefinirFontePapiro>) {
                setPapiroFontSize(e.fontSize);
            } else {
                editor().add(e);
            }
        },
        change);
}

void EditorCordelPage::onUpdateStyleCallback(std::optional<double> size,
                                             std::optional<QString> align,
                                             std::optional<bool> bold) {
    sendStyleChange(styleRouting().styleChange(size, align, bold));
}

void EditorCordelPage::onUpdateLineHeightCallback(double lineHeight) {
    sendStyleChange(styleRouting().lineHeightChange(lineHeight));
}

void EditorCordelPage::onUpdateColumnProportionCallback(double fraction) {
    sendStyleChange(styleRouting().columnProportionChange(fraction));
}

// ---- keys and wheel ----

bool EditorCordelPage::isInsideCanvas(QObject* object) const {
    // True for the canvas itself or any widget inside it, found by walking up the parents.
    for (auto* w = qobject_cast<QWidget*>(object); w; w = w->parentWidget())
        if (w == m_canvas)
            return true;
    return false;
}

bool EditorCordelPage::isTextField(QWidget* widget) {
    // Any ancestor that is a line, text, plain-text or spin-box editor, or a graphics view with an
    // editable focused text item, makes this a text field.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
            qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w))
            return true;
        if (focusedTextItem(w))
            return true;
    }
    return false;
}

bool EditorCordelPage::undoInFocusedField(bool undo) {
    // The nearest text field among the focus's ancestors decides. A read-only field, or one with
    // nothing to undo, returns false, so the caller falls back to the booklet's own undo.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            if (line->isReadOnly() || !(undo ? line->isUndoAvailable() : line->isRedoAvailable()))
                return false;
            undo ? line->undo() : line->redo();
            return true;
        }
        QTextDocument* doc = nullptr;
        bool readOnly = false;
        if (auto* edit = qobject_cast<QTextEdit*>(w)) {
            doc = edit->document();
            readOnly = edit->isReadOnly();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            doc = plain->document();
            readOnly = plain->isReadOnly();
        }
        if (doc) {
            if (readOnly || !(undo ? doc->isUndoAvailable() : doc->isRedoAvailable()))
                return false;
            undo ? doc->undo() : doc->redo();
            return true;
        }
        if (QGraphicsTextItem* item = focusedTextItem(w)) {
            QTextDocument* d = item->document();
            if (!item->textInteractionFlags().testFlag(Qt::TextEditable) ||
                !(undo ? d->isUndoAvailable() : d->isRedoAvailable()))
                return false;
            // Undoing through the item's cursor and setting it back leaves the cursor where the
            // change happened.
            QTextCursor cursor = item->textCursor();
            undo ? d->undo(&cursor) : d->redo(&cursor);
            item->setTextCursor(cursor);
            return true;
        }
    }
    return false;
}

void EditorCordelPage::executarDesfazer() {
    // The focused field's own undo wins; the booklet is undone only when the field has nothing to
    // undo and the store allows it.
    if (undoInFocusedField(true))
        return;
    if (canUndo())
        editor().add(DesfazerEdicao{});
}

void EditorCordelPage::executarRefazer() {
    if (undoInFocusedField(false))
        return;
    if (canRedo())
        editor().add(RefazerEdicao{});
}

namespace {

enum class Shortcut { none, undo, redo };

Shortcut shortcutOf(const QKeyEvent* e) {
    // Only Ctrl, Meta, Shift and Alt are looked at; Ctrl or Meta must stand alone (or with Shift
    // for redo), so Ctrl+Alt+Z gives none.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier |
                                                         Qt::ShiftModifier | Qt::AltModifier);
    const bool ctrl = mods == Qt::ControlModifier || mods == Qt::MetaModifier;
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier) ||
                           mods == (Qt::MetaModifier | Qt::ShiftModifier);
    if (e->key() == Qt::Key_Z && ctrl)
        return Shortcut::undo;
    if ((e->key() == Qt::Key_Y && ctrl) || (e->key() == Qt::Key_Z && ctrlShift))
        return Shortcut::redo;
    return Shortcut::none;
}

} // namespace

// Handles both the shortcut-override and the key-press forms of the same keys.
bool EditorCordelPage::handleShortcut(QKeyEvent* event) {
    const Shortcut s = shortcutOf(event);
    if (s == Shortcut::none)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Ours: delivered as a key press (which this filter takes), never as a shortcut.
        event->accept();
        return true;
    }
    // Undo or redo runs on the key press only, after the override was accepted.
    s == Shortcut::undo ? executarDesfazer() : executarRefazer();
    return true;
}

bool EditorCordelPage::handleDelete(QObject* watched, QKeyEvent* event) {
    // Only an unmodified Delete aimed inside the canvas is considered.
    if (event->key() != Qt::Key_Delete || event->modifiers() != Qt::NoModifier ||
        !isInsideCanvas(watched))
        return false;
    QWidget* focus = QApplication::focusWidget();
    // With the canvas itself focused, the page is deleted even when a field is selected.
    if (focus != m_canvas && (m_screen.selectedFieldKey || isTextField(focus)))
        return false; // the field deletes a character
    const CordelPtr c = cordel();
    const int n = static_cast<int>(c->paginas->size());
    // Only inner pages can be deleted; on the cover, back cover or add card the key passes on.
    if (m_screen.currentPage < 1 || m_screen.currentPage > n)
        return false;
    // The seam, when set, replaces the page's own deletion; both get the index into paginas,
    // currentPage - 1.
    if (m_seams.tentarExcluirPagina)
        m_seams.tentarExcluirPagina(c, m_screen.currentPage - 1);
    else
        tentarExcluirPagina(c, m_screen.currentPage - 1);
    return true;
}

bool EditorCordelPage::eventFilter(QObject* watched, QEvent* event) {
    // Events pass through untouched while the page is inactive or hidden, and for objects that are
    // not widgets.
    if (!m_screen.active || !isVisible() || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only keys meant for this screen's window (a dialog over it counts).
        auto* target = static_cast<QWidget*>(watched);
        // Keys from another top-level window are skipped unless that window has a parent widget,
        // as a dialog over this screen does.
        if (target->window() != window() && target->window()->parentWidget() == nullptr)
            break;
        if (handleShortcut(key))
            return true;
        if (event->type() == QEvent::KeyPress && handleDelete(watched, key))
            return true;
        break;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Zoom needs Ctrl, a target inside the canvas and the carousel on screen.
        if (!wheel->modifiers().testFlag(Qt::ControlModifier) || !isInsideCanvas(watched) ||
            m_screen.isPapiroMode)
            break;
        // A wheel event goes up the parents while unaccepted: zoom only where it was aimed,
        // the deepest widget under the pointer.
        if (static_cast<QWidget*>(watched)->childAt(wheel->position().toPoint()))
            break;
        // A standard notch of 120 gives 120 / 600 = 0.2; turning back gives -0.2.
        aplicarZoom(wheel->angleDelta().y() / 600.0);
        break; // never consumed: the views go on as usual
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace trovaleza
