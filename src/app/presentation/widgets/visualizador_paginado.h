#pragma once

#include "core/assets/shared_assets.h"
#include "data/models/cordel_model.h"
#include "logic/bloc/editor_cordel_event.h"
#include "logic/bloc/editor_cordel_state.h"
#include "presentation/kit/theme.h"

#include <QColor>
#include <QEasingCurve>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QGraphicsView;

class QScrollArea;
class QTimer;

namespace trovaleza {

// The editor's canvas: a carousel showing one page card at a time — the cover, every inner page,
// the back cover and, while editing, a last card for adding a page. Every card shows its page
// view at the card's fit scale times one zoom and pan transform shared by all cards (1..4). The
// carousel keeps the page index like a page controller: jumpToPage / animateToPage move it, and
// onPageChanged reports the page it settled on. A right click on a card opens the lock menu.
//
// Only the card on screen and its neighbours hold page views; the others are drawn as empty
// cards of the same size by the strip, get their views as they come near the screen and give
// them up again once far away, so a long booklet costs what is on screen. A new state updates
// only the cards whose page or card-level inputs changed.
class VisualizadorPaginado : public QWidget {
    Q_OBJECT
public:
    // The page box of every view: a quarter of an A4 sheet, in points.
    static constexpr double kPageWidth = 297.635;
    static constexpr double kPageHeight = 420.945;
    static constexpr double kAspect = kPageWidth / kPageHeight;
    static constexpr int kCardPadding = 20;
    // How often an animated turn moves the strip: well inside a 60 Hz frame, so a late wake-up
    // of the event loop or a short piece of work between two moves still leaves the next frame
    // on time. A move that changes no pixel paints nothing.
    static constexpr int kTurnTickMs = 8;
    static inline const QColor kPaperColor = palette::kPaper;

    struct Inputs {
        CordelPtr cordel = std::make_shared<const CordelModel>(CordelModel::vazio());
        bool modoEdicao = true;
        bool exportBackground = false;
        bool fitToHeight = true;
        double larguraMaxPercentualTela = 60.0;
        bool positionMode = false;
        Qt::Orientation axis = Qt::Horizontal;
        bool enablePageScroll = false;
        bool lockToolsEnabled = false;
        bool featureImageEditing = true;
        QString sessionKey; // a new key discards the cards and goes back to the cover
    };

    struct Callbacks {
        std::function<void(int globalIndex)> onPageChanged;
        std::function<void()> onPickCoverImage, onPickLogo, onPickSupportImage;
        std::function<void(int innerIndex)> onPickPageImage;
        std::function<void()> onEditCoverImage, onEditLogo, onEditSupportImage;
        std::function<void(int innerIndex)> onEditPageImage;
        std::function<void(const QString& key, int pageIndex)> onFieldSelected;
        std::function<void(const LinhasFlexiveis&)> onCoverRowsChanged, onBackCoverRowsChanged;
        std::function<void()> onAddPage;
        std::function<void(int globalIndex)> onToggleLock;
        std::function<void()> onLockAll, onUnlockAll;
        // Edits the page views send to the editor store.
        std::function<void(AtualizarTituloPagina)> sendTitulo;
        std::function<void(AtualizarTextoPagina)> sendTexto;
        // The flexible cover view, made by its own part: for the cover (true) or the back cover;
        // none, or a null view, shows an empty page. The update gives it the current booklet.
        std::function<QGraphicsView*(bool capa, QWidget* parent)> makeFlexibleView;
        std::function<void(QGraphicsView* view, bool capa, const CordelModel& cordel,
                           bool modoEdicao)>
            updateFlexibleView;
        // A pan by drag changed the shared transform.
        std::function<void(const QTransform&)> onTransformChanged;
    };

    // The editor background and the cover frames come from `assets`.
    explicit VisualizadorPaginado(SharedAssets assets, QWidget* parent = nullptr);
    ~VisualizadorPaginado() override;

    // The page views get the edit callbacks themselves: cards built before are built anew.
    void setCallbacks(Callbacks callbacks);
    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_in; }
    // The shared zoom and pan (card pixels); its scale is kept within 1..4 by the editor.
    void setZoom(const QTransform& zoom);
    const QTransform& zoom() const { return m_zoom; }

    // n + 2 pages, plus the add card while editing.
    int count() const;
    int currentIndex() const { return m_current; }
    void jumpToPage(int index);
    void animateToPage(int index, int ms = 300);
    bool isAnimating() const;

    // The card of an index (a frame in the card colour holding the page view), or null; asking
    // for a card away from the screen builds it.
    QWidget* card(int index) const;
    // The page view of an index, or null (the add card has none); built as card() is.
    QGraphicsView* pageView(int index) const;
    // Whether the card of an index holds its page view now (without building it).
    bool isBuilt(int index) const;
    // The cover's or back cover's capture boundary: its card, background included.
    QWidget* captureBoundary(bool capa) const;
    // The page of `index` drawn `scale` pixels per page unit over the card colour.
    QImage capture(int index, double scale) const;
    // A view of page `index` of `cordel` made apart from the cards and never shown, as the page
    // goes to paper: no editing chrome, no hints. Captures draw it while the carousel stays as it
    // is. Null for the add card.
    std::unique_ptr<QGraphicsView> makeCaptureView(int index, const CordelPtr& cordel);
    // The colour cards are painted in now.
    QColor cardColor() const;

    // The lock menu of a page as a right click opens it (the caller owns it); actions carry
    // "toggle", "bloquear_todas" or "desbloquear_todas" as data.
    QMenu* buildLockMenu(int globalIndex, QWidget* parent) const;
    QMenu* openLockMenu() const { return m_lockMenu; }

    QSize sizeHint() const override { return {800, 600}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class VisualizadorPaginadoTestAccess;
    struct Item;
    struct CardInputs;
    class Strip;

    void rebuild();
    void refreshItems();
    // Builds the card of an index (box, card frame and page view) and shows its page.
    Item* materialize(int index);
    // One step of making the card of an index.
    void advance(int index);
    void release(int index);
    // Builds the cards on screen now (none while a turn moves the strip); the others follow in
    // steps when the events are done.
    void updateWindow();
    // The places whose cards should be made, most wanted first: the card a turn goes to, or at
    // rest the places on screen and their neighbours.
    QList<int> wantedPlaces() const;
    // Makes one step of the most wanted card not yet whole, or releases one far card.
    void buildStep();
    void refreshItem(int index);
    CardInputs cardInputs(int index) const;
    void buildContent(int index);
    void layoutItems();
    void layoutItem(int index);
    // Where a card stands inside its place (the box), in box pixels.
    QRect cardRect() const;
    bool cardScrolls() const;
    void placeStrip();
    QSizeF cardSize() const;
    void applyZoom(int index);
    void settle(int index);
    // One move of an animated turn: the strip goes where the turn's clock says; the turn
    // settles (and reports its page) after the frame that shows it arrived.
    void turnTick();
    void stopTurn();
    // The focus leaves the cards other than the one at `index`.
    void leaveFieldsBesides(int index);
    void turnBy(int step);
    void showLockMenu(int globalIndex, const QPoint& screenPos);
    bool isLocked(int globalIndex) const;
    int pageCount() const;
    QTransform clampedPan(QTransform t, int index) const;

    // The page view of a kind for each page (visualizador_paginado_content.cpp).
    QGraphicsView* makePageView(int index, QWidget* parent);
    void updatePageView(int index, QGraphicsView* view);
    QImage capturePageView(int index, double scale) const;
    // Which view a page needs: "capa", "capa_flexivel", "pagina", "contracapa",
    // "contracapa_flexivel".
    QString contentKind(int index) const;

    SharedAssets m_assets;
    Inputs m_in;
    Callbacks m_callbacks;
    QTransform m_zoom;
    Strip* m_strip = nullptr;
    QList<Item*> m_items; // one per index; only the ones near the screen are built
    int m_current = 0;
    double m_offset = 0; // strip offset along the axis, in items
    // An animated turn: the offset eases from `from` to the index `to` over `ms`; once
    // `arrived`, the strip stands on `to` and the turn ends after that frame.
    struct Turn {
        double from = 0;
        int to = 0;
        int ms = 300;
        QElapsedTimer clock;
        bool moved = false; // the strip has left its first place: one step of card making a frame
        bool arrived = false;
    };
    std::optional<Turn> m_turn;
    QTimer* m_ticker = nullptr;
    QEasingCurve m_easing{QEasingCurve::InOutCubic};
    QTimer* m_builder = nullptr; // makes the wanted cards step by step
    int m_builtCount = -1;
    QString m_builtSession;
    QImage m_background;
    QPixmap m_backgroundCache; // the background at the carousel's size, drawn once
    QPointer<QMenu> m_lockMenu;
    // What the diff saved, for tests: page views updated and card styles set; and the steps of
    // card making done so far.
    int m_viewUpdates = 0;
    int m_cardStyles = 0;
    int m_buildSteps = 0;
    // Drag state.
    bool m_dragging = false;
    QPoint m_dragStart;
    QPoint m_dragLast;
    int m_dragIndex = -1;
};

} // namespace trovaleza
