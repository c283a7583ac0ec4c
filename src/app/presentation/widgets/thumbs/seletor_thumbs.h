#pragma once

#include "data/models/cordel_model.h"
#include "logic/bloc/editor_cordel_state.h"

#include <QCoro/QCoroTask>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <map>
#include <optional>

class QScrollBar;
class QVariantAnimation;

namespace trovaleza {

class PageThumbnail;

// A tile that can be swiped away (upwards in a horizontal strip, right to left in a vertical
// one), showing a red delete box behind it while it moves. At the end of a swipe it asks
// `onSwiped` and leaves only on yes; otherwise it slides back.
class DismissibleThumb : public QWidget {
    Q_OBJECT
public:
    DismissibleThumb(PageThumbnail* tile, Qt::Orientation stripAxis, QWidget* parent = nullptr);

    std::function<QCoro::Task<bool>()> onSwiped;

    PageThumbnail* tile() const { return m_tile; }
    // How far the tile is moved now (pixels, along the swipe direction).
    double offset() const { return m_offset; }
    bool isWaiting() const { return m_waiting; }
    bool hasLeft() const { return m_left; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double along(const QPointF& delta) const;
    void setOffset(double offset);
    QCoro::Task<> finishSwipe();

    PageThumbnail* m_tile;
    Qt::Orientation m_axis;
    QPointF m_press;
    bool m_pressed = false;
    bool m_swiping = false;
    bool m_waiting = false;
    bool m_left = false;
    double m_offset = 0;
    QVariantAnimation* m_back;
};

// The strip of page tiles: "Capa", "Pág <i>" for every inner page, "Contra-Capa" and "Nova Pág".
// A tap turns to the page (or adds one); the tile of the page on screen is kept in view.
//
// Only the tiles in view and about half a view on each side exist as widgets: the others are
// made as the strip scrolls to them and go once far away, so a booklet of thousands of pages
// opens and scrolls at the cost of a screenful of tiles.
class SeletorThumbs : public QScrollArea {
    Q_OBJECT
public:
    struct Inputs {
        CordelPtr cordel;
        int paginaAtual = 0;
        Qt::Orientation axis = Qt::Vertical;
        // The feature switch "exclusao_rapida_thumbs" (off when missing).
        bool exclusaoRapida = false;
    };
    struct Callbacks {
        std::function<void(int globalIndex)> onPageSelected;
        std::function<void()> onAddPage;
        // Deletes the page at a global index after its guards; yes when it was removed.
        std::function<QCoro::Task<bool>(int globalIndex)> onDeletePage;
    };

    static constexpr int kVerticalWidth = 116;
    static constexpr int kHorizontalHeight = 148;
    static constexpr int kSpacing = 6;

    explicit SeletorThumbs(QWidget* parent = nullptr);

    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    // Builds the tiles anew when what they show changed (any swipe in progress is dropped), and
    // otherwise only moves the selection; scrolls the current tile into the middle when the page
    // on screen changed since the last call. The pages' texts are not shown: typing rebuilds
    // nothing. Another booklet (both covers other records, as after opening a file) starts the
    // strip over around its current tile.
    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_in; }

    int count() const { return m_count; }
    // The tile of an item, made now when it is away from the view (it goes again once the strip
    // next settles far from it); null past the end.
    PageThumbnail* tile(int item) const;
    // The swipeable wrapper of an item, or null when it cannot be swiped.
    DismissibleThumb* dismissible(int item) const;
    // How many tiles exist as widgets now.
    int builtTiles() const { return static_cast<int>(m_built.size()); }
    // Where the last centring scroll went (none before the first).
    std::optional<int> lastScrollTarget() const { return m_lastTarget; }

protected:
    bool viewportEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Built {
        PageThumbnail* tile = nullptr;
        DismissibleThumb* wrap = nullptr; // null when the tile cannot be swiped
        QWidget* outer() const;
    };

    void moveSelection();
    void applyAxis();
    void buildTiles();
    Built& build(int item);
    void release(int item);
    // Makes the tiles near the view and lets the far ones go.
    void updateWindow();
    // Sizes the content for the room and the tiles and puts the built tiles in place.
    void relayout();
    // Centred in a strip too short to scroll, from the start in a longer one.
    void placeCentred();
    void centreCurrent();

    // Lengths along the strip, in pixels.
    int visibleLength() const;
    int tileExtent() const;
    int startMargin() const;
    int endMargin() const;
    // The tiles with their margins, without the room before and after them.
    int tilesLength() const;
    int itemStart(int item) const; // in the content
    int contentLength() const;
    // Where a tile starts across the strip, centred.
    int crossStart(const QWidget* tile) const;
    // Where the "Nova Pág" tile starts along the strip, in the viewport; none before the strip
    // is shown.
    std::optional<int> addTileStart() const;
    QScrollBar* alongBar() const;

    // What the tiles show apart from the selection: pages, their numbers and locks, the axis.
    QByteArray shapeOf(const Inputs& inputs) const;

    Inputs m_in;
    Callbacks m_callbacks;
    bool m_ready = false; // built at least once
    bool m_startOver = false; // the tiles being built are another booklet's
    QByteArray m_builtShape;
    QWidget* m_content = nullptr;
    int m_count = 0;
    std::map<int, Built> m_built;
    // Empty room before and after the tiles. Centred in a short strip; after pages come or go
    // it holds "Nova Pág" where it stood on screen, scrolling the strip where the tiles no
    // longer fit before it. Back to the centre when the strip changes length.
    int m_before = 0;
    int m_after = 0;
    bool m_anchored = false;
    int m_visibleLength = -1;
    // "Nova Pág" was just tapped and the pointer has not left the strip: a page change keeps
    // the strip still while the current tile is in view, so the next tap lands on it again.
    bool m_holdingAdd = false;
    QList<QIcon> m_icons; // made with the first tile
    QVariantAnimation* m_scroll;
    std::optional<int> m_lastTarget;
};

} // namespace trovaleza
