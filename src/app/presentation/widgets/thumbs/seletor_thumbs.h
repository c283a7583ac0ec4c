#pragma once

#include "data/models/cordel_model.h"
#include "logic/bloc/editor_cordel_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <optional>

class QBoxLayout;
class QResizeEvent;
class QSpacerItem;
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

    explicit SeletorThumbs(QWidget* parent = nullptr);

    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    // Builds the tiles anew when what they show changed (any swipe in progress is dropped), and
    // otherwise only moves the selection; scrolls the current tile into the middle when the page
    // on screen changed since the last call. The pages' texts are not shown: typing rebuilds
    // nothing. Another booklet (both covers other records, as after opening a file) starts the
    // strip over around its current tile.
    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_in; }

    int count() const { return static_cast<int>(m_tiles.size()); }
    PageThumbnail* tile(int item) const;
    // The swipeable wrapper of an item, or null when it cannot be swiped.
    DismissibleThumb* dismissible(int item) const;
    // Where the last centring scroll went (none before the first).
    std::optional<int> lastScrollTarget() const { return m_lastTarget; }

private:
    void moveSelection();
    void applyAxis();
    void buildTiles();
    // Its tap, and the swipe-to-delete wrapper where the page may go.
    void addTile(QWidget* content, QBoxLayout* layout, int i, PageThumbnail* tile);
    // Where the "Nova Pág" tile starts along the strip, in the viewport; none before the strip
    // is shown.
    std::optional<int> addTileStart() const;
    // Puts the new tiles in place of the old ones, the "Nova Pág" tile where it was on screen at
    // `addTileAt` (at the start for another booklet), whether the strip scrolls or not.
    void showContent(QWidget* content, QBoxLayout* layout, std::optional<int> addTileAt);
    // Moves the tiles of a strip that does not scroll by `m_shift` from the centre.
    void placeShifted();
    void centreCurrent();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the tiles show apart from the selection: pages, their numbers and locks, the axis.
    QByteArray shapeOf(const Inputs& inputs) const;

    Inputs m_in;
    Callbacks m_callbacks;
    bool m_built = false;
    bool m_startOver = false; // the tiles being built are another booklet's
    QByteArray m_builtShape;
    QWidget* m_content = nullptr;
    QBoxLayout* m_layout = nullptr;
    // Empty room before and after the tiles, moving them off the centre of a strip too short to
    // scroll so that "Nova Pág" stays under the pointer as pages come and go; dropped when the
    // strip changes length.
    QSpacerItem* m_before = nullptr;
    QSpacerItem* m_after = nullptr;
    int m_shift = 0; // pixels along the strip, negative towards its start
    int m_visibleLength = -1;
    QList<PageThumbnail*> m_tiles;
    QList<QPointer<DismissibleThumb>> m_dismissibles;
    QVariantAnimation* m_scroll;
    std::optional<int> m_lastTarget;
};

} // namespace trovaleza
