// The thumbnail strip: captions and marks, taps, quick deletion by swipe and centring the page on
// screen.

#include "presentation/widgets/thumbs/page_thumbnail.h"
#include "presentation/widgets/thumbs/seletor_thumbs.h"

#include "presentation/support/widget_support.h"
#include "support/booklets.h"
#include "support/test_support.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace trovaleza;
using namespace trovaleza::test;

namespace {

CordelPtr booklet(int n, QList<int> locked = {}, bool capaLocked = false) {
    const CordelModel c = folheto(n, [&](int k) {
        return pagina(PaginaFields{.numeroPagina = k, .isBloqueada = locked.contains(k - 1)});
    });
    return std::make_shared<const CordelModel>(
        c.copyWith({.capa = c.capa->copyWith({.isBloqueada = capaLocked})}));
}

struct StripFixture {
    QWidget window;
    SeletorThumbs* strip;
    QList<int> selected;
    int added = 0;
    QList<int> asked;
    bool answer = false;

    explicit StripFixture(SeletorThumbs::Inputs in, QSize size = {116, 600}) {
        applyTheme();
        window.resize(size);
        strip = new SeletorThumbs(&window);
        strip->setCallbacks({.onPageSelected = [this](int i) { selected << i; },
                             .onAddPage = [this] { ++added; },
                             .onDeletePage = [this](int i) -> QCoro::Task<bool> {
                                 asked << i;
                                 co_return answer;
                             }});
        strip->setInputs(std::move(in));
        if (strip->inputs().axis == Qt::Vertical)
            strip->resize(SeletorThumbs::kVerticalWidth, size.height());
        else
            strip->resize(size.width(), SeletorThumbs::kHorizontalHeight);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

void send(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButtons buttons,
          Qt::MouseButton button = Qt::NoButton) {
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Drags the tile of a wrapper by `delta` and lets go.
void swipe(DismissibleThumb* d, QPoint delta) {
    PageThumbnail* t = d->tile();
    const QPoint c = t->rect().center();
    send(t, QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 5; ++i)
        send(t, QEvent::MouseMove, c + delta * i / 5, Qt::LeftButton);
    send(t, QEvent::MouseButtonRelease, c + delta, Qt::NoButton, Qt::LeftButton);
}

TEST(Thumbnails, CaptionsSelectionAndLockMarks) {
    StripFixture f({.cordel = booklet(3, {1}, true), .paginaAtual = 2});
    ASSERT_EQ(f.strip->count(), 6);
    const QStringList labels = {QStringLiteral("Capa"),        QStringLiteral("Pág 1"),
                                QStringLiteral("Pág 2"),       QStringLiteral("Pág 3"),
                                QStringLiteral("Contra-Capa"), QStringLiteral("Nova Pág")};
    for (int i = 0; i < 6; ++i) {
        PageThumbnail* t = f.strip->tile(i);
        EXPECT_EQ(t->inputs().label, labels[i]);
        EXPECT_EQ(t->showsSelectionDot(), i == 2) << i;
        EXPECT_EQ(t->borderColorShown(), i == 2 ? PageThumbnail::kBlue : t->borderColorShown());
        EXPECT_EQ(t->showsLock(), i == 0 || i == 2) << i;
    }
    // Every inner page shows the same icon, drawn once for the strip and not once per tile (a
    // long booklet has hundreds of tiles); the covers and "Nova Pág" have icons of their own.
    const qint64 inner = f.strip->tile(1)->inputs().icon.cacheKey();
    EXPECT_EQ(f.strip->tile(3)->inputs().icon.cacheKey(), inner);
    for (int i : {0, 4, 5})
        EXPECT_NE(f.strip->tile(i)->inputs().icon.cacheKey(), inner) << i;
    PageThumbnail* nova = f.strip->tile(5);
    EXPECT_TRUE(nova->captionFont().bold());
    EXPECT_EQ(nova->captionColor(), PageThumbnail::kDarkBrown);
    EXPECT_EQ(nova->inputs().backgroundColor, QColor(0x5D, 0x40, 0x37));
    // "Nova Pág" is never selected nor locked, even at its index.
    StripFixture g({.cordel = booklet(3), .paginaAtual = 5});
    EXPECT_FALSE(g.strip->tile(5)->showsSelectionDot());
    EXPECT_FALSE(g.strip->tile(5)->showsLock());
    saveScreenshot(&f.window, QStringLiteral("thumbs_strip_vertical"));
}

TEST(Thumbnails, TilesAreLabelledByPositionAndTapsNavigateOrAdd) {
    CordelModel c = *booklet(2);
    PaginaList paginas = *c.paginas;
    paginas[0] = paginas[0]->copyWith({.numeroPagina = 7});
    StripFixture f(
        {.cordel = std::make_shared<const CordelModel>(c.copyWith({.paginas = paginas}))});
    EXPECT_EQ(f.strip->tile(1)->inputs().label, QStringLiteral("Pág 1"));
    for (int i : {0, 2, 3})
        QTest::mouseClick(f.strip->tile(i), Qt::LeftButton);
    QTest::mouseClick(f.strip->tile(4), Qt::LeftButton);
    EXPECT_EQ(f.selected, (QList<int>{0, 2, 3}));
    EXPECT_EQ(f.added, 1);
}

TEST(Thumbnails, HoverOnASelectedTileKeepsBlueGrowsAndLifts) {
    StripFixture f({.cordel = booklet(2), .paginaAtual = 1});
    PageThumbnail* t = f.strip->tile(1);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), t->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(t, &enter);
    EXPECT_TRUE(t->isHovered());
    EXPECT_EQ(t->borderColorShown(), PageThumbnail::kBlue);
    EXPECT_EQ(t->borderWidthShown(), 2);
    EXPECT_EQ(t->scaleShown(), 1.05);
    EXPECT_TRUE(t->hasShadow());
    PageThumbnail* other = f.strip->tile(2);
    QApplication::sendEvent(other, &enter);
    EXPECT_EQ(other->borderColorShown(), PageThumbnail::kBrown);
    EXPECT_EQ(other->captionFont().weight(), QFont::DemiBold);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(other, &leave);
    EXPECT_EQ(other->borderColorShown(), QColor(0, 0, 0, 31));
    EXPECT_EQ(other->borderWidthShown(), 1);
    EXPECT_EQ(other->scaleShown(), 1.0);
}

TEST(Thumbnails, OnlyUnlockedInnerPagesCanBeSwipedAndOnlyWithTheSwitch) {
    struct Case {
        bool flag;
        QList<bool> swipeable; // per item of a 2-page booklet whose page 2 is locked
    };
    for (const Case& c : {Case{false, {false, false, false, false, false}},
                          Case{true, {false, true, false, false, false}}}) {
        StripFixture f({.cordel = booklet(2, {1}), .exclusaoRapida = c.flag});
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(f.strip->dismissible(i) != nullptr, c.swipeable[i]) << c.flag << " " << i;
        if (c.flag) {
            EXPECT_EQ(f.strip->dismissible(1)->objectName(), QStringLiteral("dismiss_thumb_1"));
        }
    }
}

TEST(Thumbnails, ASwipeAsksAndTheTileLeavesOnlyOnYes) {
    for (bool yes : {false, true}) {
        StripFixture f({.cordel = booklet(3), .axis = Qt::Vertical, .exclusaoRapida = true});
        f.answer = yes;
        DismissibleThumb* d = f.strip->dismissible(2);
        ASSERT_NE(d, nullptr);
        // The wrong direction moves nothing and asks nothing.
        swipe(d, QPoint(80, 0));
        EXPECT_TRUE(f.asked.isEmpty());
        swipe(d, QPoint(-80, 0)); // right to left in the vertical strip
        EXPECT_EQ(f.asked, QList<int>{2});
        EXPECT_TRUE(f.selected.isEmpty()) << "a swipe is no tap";
        if (yes) {
            EXPECT_TRUE(d->hasLeft());
            EXPECT_FALSE(d->tile()->isVisible());
        } else {
            EXPECT_TRUE(waitUntil([&] { return d->offset() == 0; }, 2000)) << "slides back";
            EXPECT_TRUE(d->tile()->isVisible());
        }
    }
}

TEST(Thumbnails, HorizontalStripSwipesUpwardsAndShowsTheRedBox) {
    StripFixture f({.cordel = booklet(3), .axis = Qt::Horizontal, .exclusaoRapida = true},
                   QSize(700, 148));
    DismissibleThumb* d = f.strip->dismissible(1);
    ASSERT_NE(d, nullptr);
    PageThumbnail* t = d->tile();
    const QPoint c = t->rect().center();
    send(t, QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
    send(t, QEvent::MouseMove, c + QPoint(0, -30), Qt::LeftButton);
    EXPECT_GT(d->offset(), 20);
    saveScreenshot(&f.window, QStringLiteral("thumbs_strip_swiping"));
    send(t, QEvent::MouseMove, c + QPoint(0, -60), Qt::LeftButton);
    send(t, QEvent::MouseButtonRelease, c + QPoint(0, -60), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(f.asked, QList<int>{1});
}

TEST(Thumbnails, ARebuildDropsASwipeInProgress) {
    StripFixture f({.cordel = booklet(3), .exclusaoRapida = true});
    DismissibleThumb* d = f.strip->dismissible(1);
    PageThumbnail* t = d->tile();
    const QPoint c = t->rect().center();
    send(t, QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
    send(t, QEvent::MouseMove, c + QPoint(-30, 0), Qt::LeftButton);
    ASSERT_GT(d->offset(), 0);
    // The same tiles again (an echo of typing) keep the swipe.
    f.strip->setInputs(f.strip->inputs());
    EXPECT_EQ(f.strip->dismissible(1), d);
    EXPECT_GT(d->offset(), 0);
    // Other pages (renumbered ones reuse the keys) drop it.
    auto in = f.strip->inputs();
    in.cordel = booklet(4);
    f.strip->setInputs(in);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(f.strip->dismissible(1), nullptr);
    EXPECT_EQ(f.strip->dismissible(1)->offset(), 0);
}

TEST(Thumbnails, TheBackCoverOfATenPageBookletIsCentred) {
    StripFixture f({.cordel = booklet(10), .paginaAtual = 0}, QSize(116, 500));
    QTest::qWait(50);
    EXPECT_FALSE(f.strip->lastScrollTarget().has_value()) << "the first build does not scroll";
    QScrollBar* bar = f.strip->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    auto in = f.strip->inputs();
    in.paginaAtual = 11;
    f.strip->setInputs(in);
    ASSERT_TRUE(waitUntil([&] { return f.strip->lastScrollTarget().has_value(); }));
    const double visible = f.strip->viewport()->height();
    const double e = (bar->maximum() + visible) / 13.0;
    const double expected = std::clamp(11 * e - visible / 2 + e / 2, 0.0, double(bar->maximum()));
    EXPECT_NEAR(*f.strip->lastScrollTarget(), expected, 1.0);
    EXPECT_TRUE(waitUntil([&] { return bar->value() == *f.strip->lastScrollTarget(); }, 2000));
    // The twelfth tile is in view.
    PageThumbnail* back = f.strip->tile(11);
    const QRect inViewport(back->mapTo(f.strip->viewport(), QPoint(0, 0)), back->size());
    EXPECT_TRUE(f.strip->viewport()->rect().intersects(inViewport));
    saveScreenshot(&f.window, QStringLiteral("thumbs_strip_back_cover"));
}

TEST(Thumbnails, TheAddTileStaysUnderThePointerAsPagesAreAdded) {
    StripFixture f({.cordel = booklet(10), .paginaAtual = 11}, QSize(116, 732));
    auto in = f.strip->inputs();
    in.paginaAtual = 10;
    f.strip->setInputs(in);
    QScrollBar* bar = f.strip->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return f.strip->lastScrollTarget().has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return bar->value() == *f.strip->lastScrollTarget(); }, 2000));
    auto tileUnder = [&](QPoint p) {
        for (QWidget* w = f.window.childAt(p); w; w = w->parentWidget())
            if (auto* t = qobject_cast<PageThumbnail*>(w))
                return t;
        return static_cast<PageThumbnail*>(nullptr);
    };
    const QPoint spot = f.strip->tile(12)->mapTo(&f.window, f.strip->tile(12)->rect().center());
    ASSERT_EQ(tileUnder(spot), f.strip->tile(12));
    for (int n = 11; n <= 13; ++n) {
        // The page is added (the strip rebuilds; the covers stay the same records), then the
        // editor turns to it.
        in.cordel = std::make_shared<const CordelModel>(
            in.cordel->copyWith({.paginas = *booklet(n)->paginas}));
        f.strip->setInputs(in);
        EXPECT_EQ(tileUnder(spot), f.strip->tile(n + 2)) << n << " right after the rebuild";
        in.paginaAtual = n;
        f.strip->setInputs(in);
        QTest::qWait(400);
        EXPECT_EQ(tileUnder(spot), f.strip->tile(n + 2)) << n << " after turning to the page";
        EXPECT_EQ(f.strip->tile(n + 2)->mapTo(&f.window, f.strip->tile(n + 2)->rect().center()),
                  spot)
            << n;
    }
    saveScreenshot(&f.window, QStringLiteral("thumbs_strip_after_adding"));
}

TEST(Thumbnails, OnAShortStripTheAddTileStaysUnderThePointerToo) {
    for (Qt::Orientation axis : {Qt::Vertical, Qt::Horizontal}) {
        // Tiles centred in a strip that does not scroll.
        StripFixture f({.cordel = booklet(1), .paginaAtual = 1, .axis = axis},
                       axis == Qt::Vertical ? QSize(116, 1200) : QSize(1000, 148));
        QScrollBar* bar =
            axis == Qt::Vertical ? f.strip->verticalScrollBar() : f.strip->horizontalScrollBar();
        // As the editor does: the page is added after the tap, then the editor turns to it.
        const auto addPage = [&] {
            auto in = f.strip->inputs();
            const int n = int(in.cordel->paginas->size()) + 1;
            in.cordel = std::make_shared<const CordelModel>(
                in.cordel->copyWith({.paginas = *booklet(n)->paginas}));
            f.strip->setInputs(in);
            in.paginaAtual = n;
            f.strip->setInputs(in);
        };
        f.strip->setCallbacks({.onPageSelected = [&](int i) { f.selected << i; },
                               .onAddPage = [&] { QTimer::singleShot(0, addPage); }});
        PageThumbnail* add = f.strip->tile(3);
        const QPoint spot = add->mapTo(&f.window, add->rect().center());
        const QPoint start = f.strip->tile(0)->mapTo(f.strip->viewport(), QPoint(0, 0));
        const int gap = axis == Qt::Vertical ? start.y() : start.x();
        ASSERT_GT(gap, 100) << axis << " the tiles stand in the middle";
        for (int pages = 2; pages <= 3; ++pages) {
            QTest::mouseClick(f.window.windowHandle(), Qt::LeftButton, {}, spot);
            ASSERT_TRUE(waitUntil([&] { return f.strip->count() == pages + 3; })) << axis;
            QTest::qWait(400);
            EXPECT_EQ(bar->maximum(), 0) << axis;
            PageThumbnail* now = f.strip->tile(pages + 2);
            EXPECT_EQ(now->mapTo(&f.window, now->rect().center()), spot) << axis << " " << pages;
        }
        EXPECT_TRUE(f.selected.isEmpty()) << axis << " a click at the same spot selected a page";
        EXPECT_EQ(f.strip->inputs().cordel->paginas->size(), 3u) << axis;
        if (axis == Qt::Vertical)
            saveScreenshot(&f.window, QStringLiteral("thumbs_short_strip_after_adding"));
    }
}

TEST(Thumbnails, AnotherBookletStartsTheStripOverAtItsCurrentTile) {
    // The empty booklet on its cover: the strip's end is in view, as it always is when short.
    StripFixture f({.cordel = booklet(0), .paginaAtual = 0}, QSize(116, 500));
    QScrollBar* bar = f.strip->verticalScrollBar();
    // A file opens on its cover: the cover's tile is in view, not the old end.
    auto in = f.strip->inputs();
    in.cordel = booklet(8);
    f.strip->setInputs(in);
    QTest::qWait(400);
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    PageThumbnail* cover = f.strip->tile(0);
    const int top = cover->mapTo(f.strip->viewport(), QPoint(0, 0)).y();
    EXPECT_GE(top, 0);
    EXPECT_LE(top + cover->height(), f.strip->viewport()->height());
}

} // namespace

namespace {

// The tile a click at `p` of the window lands on, or null.
PageThumbnail* tileAt(QWidget& window, QPoint p) {
    for (QWidget* w = window.childAt(p); w; w = w->parentWidget())
        if (auto* t = qobject_cast<PageThumbnail*>(w))
            return t;
    return nullptr;
}

} // namespace

TEST(Thumbnails, ThreeClicksAtOneSpotAddThreePagesAtEveryLengthAndPageCount) {
    // Lengths of strips that fit their tiles, that stop fitting them after an add or two (as
    // the 662 px strip of a 1280 x 800 window does with 1 or 2 pages), and that scroll already.
    struct Case {
        Qt::Orientation axis;
        int length;
        int pages;
    };
    std::vector<Case> cases;
    for (int length : {420, 662, 900, 1200})
        for (int pages : {0, 1, 2, 5})
            cases.push_back({Qt::Vertical, length, pages});
    for (int length : {480, 1000, 1280})
        for (int pages : {0, 1, 2})
            cases.push_back({Qt::Horizontal, length, pages});
    // One case; a failed assertion ends only its own case.
    const auto run = [](const Case& c) {
        const QString name =
            QStringLiteral("%1 %2 px, %3 pages")
                .arg(c.axis == Qt::Vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal"))
                .arg(c.length)
                .arg(c.pages);
        StripFixture f({.cordel = booklet(c.pages), .paginaAtual = 0, .axis = c.axis},
                       c.axis == Qt::Vertical ? QSize(116, c.length) : QSize(c.length, 148));
        // As the editor does: the page is added after the tap, and the carousel settles on it
        // once its turn is over (shortened here).
        const auto addPage = [&] {
            auto in = f.strip->inputs();
            const int n = int(in.cordel->paginas->size()) + 1;
            in.cordel = std::make_shared<const CordelModel>(
                in.cordel->copyWith({.paginas = *booklet(n)->paginas}));
            f.strip->setInputs(in);
            QTimer::singleShot(40, f.strip, [&f, n] {
                auto now = f.strip->inputs();
                now.paginaAtual = n;
                f.strip->setInputs(now);
            });
        };
        f.strip->setCallbacks({.onPageSelected = [&](int i) { f.selected << i; },
                               .onAddPage = [&] { QTimer::singleShot(0, addPage); }});
        // A strip that scrolls shows its end first, as the poet would scroll it.
        QScrollBar* bar =
            c.axis == Qt::Vertical ? f.strip->verticalScrollBar() : f.strip->horizontalScrollBar();
        bar->setValue(bar->maximum());
        PageThumbnail* add = f.strip->tile(c.pages + 2);
        const QPoint spot = add->mapTo(&f.window, add->rect().center());
        ASSERT_TRUE(f.strip->geometry().contains(spot)) << name.toStdString();
        // The pointer rests there (the program's cursor, which Qt asks when it works out what
        // lies under the pointer).
        QCursor::setPos(f.window.mapToGlobal(spot));
        QTest::mouseMove(f.window.windowHandle(), spot);
        for (int click = 1; click <= 3; ++click) {
            ASSERT_EQ(tileAt(f.window, spot), f.strip->tile(f.strip->count() - 1))
                << name.toStdString() << ", before click " << click;
            QTest::mouseClick(f.window.windowHandle(), Qt::LeftButton, {}, spot);
            ASSERT_TRUE(waitUntil([&] { return f.strip->count() == c.pages + click + 3; }))
                << name.toStdString();
            // The turn ends and the strip is given the new page.
            ASSERT_TRUE(waitUntil(
                [&] { return f.strip->inputs().paginaAtual == c.pages + click; }))
                << name.toStdString();
            // Well into the 300 ms of a centring scroll, had one started.
            QTest::qWait(150);
            PageThumbnail* now = f.strip->tile(f.strip->count() - 1);
            EXPECT_EQ(now->mapTo(&f.window, now->rect().center()), spot)
                << name.toStdString() << ", after click " << click;
        }
        EXPECT_TRUE(f.selected.isEmpty()) << name.toStdString() << " a click selected a page";
        EXPECT_EQ(int(f.strip->inputs().cordel->paginas->size()), c.pages + 3)
            << name.toStdString();
    };
    for (const Case& c : cases)
        run(c);
}

TEST(Thumbnails, ALongBookletMakesOnlyTheTilesNearTheView) {
    StripFixture f({.cordel = booklet(10000), .paginaAtual = 0}, QSize(116, 662));
    EXPECT_EQ(f.strip->count(), 10003);
    EXPECT_LT(f.strip->builtTiles(), 30);
    QScrollBar* bar = f.strip->verticalScrollBar();
    // The length of the whole strip, as if every tile were there.
    EXPECT_EQ(bar->maximum() + f.strip->viewport()->height(),
              20 + 10003 * PageThumbnail::kHeight + 10002 * SeletorThumbs::kSpacing);
    // Turning to the back cover centres its tile, as far as the strip scrolls; the tiles there
    // are made and show their captions.
    auto in = f.strip->inputs();
    in.paginaAtual = 10001;
    f.strip->setInputs(in);
    ASSERT_TRUE(waitUntil([&] { return bar->value() == bar->maximum(); }, 3000));
    EXPECT_LT(f.strip->builtTiles(), 30);
    const QPoint back = f.strip->viewport()->mapTo(
        &f.window, QPoint(f.strip->viewport()->width() / 2, f.strip->viewport()->height() - 200));
    PageThumbnail* shown = tileAt(f.window, back);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->inputs().label, QStringLiteral("Contra-Capa"));
    EXPECT_TRUE(shown->showsSelectionDot());
    PageThumbnail* before = tileAt(f.window, back - QPoint(0, PageThumbnail::kHeight + 6));
    ASSERT_TRUE(before);
    EXPECT_EQ(before->inputs().label, QStringLiteral("Pág 10000"));
    // What the screen paints: the captions' ink in the strip's picture.
    const QImage picture = f.strip->grab().toImage();
    const QPoint caption = shown->mapTo(f.strip, QPoint(PageThumbnail::kWidth / 2, 4 +
                                                            PageThumbnail::kTileHeight + 12));
    int ink = 0;
    for (int dx = -20; dx <= 20; ++dx)
        for (int dy = -5; dy <= 5; ++dy)
            ink += qGray(picture.pixel(caption + QPoint(dx, dy))) < 128 ? 1 : 0;
    EXPECT_GT(ink, 10) << "the back cover's caption does not paint";
    saveScreenshot(&f.window, QStringLiteral("thumbs_strip_long_booklet_end"));
    // Back to the start by the scroll bar: the first tiles are made again.
    bar->setValue(0);
    PageThumbnail* first = tileAt(f.window, f.strip->viewport()->mapTo(&f.window, QPoint(58, 60)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->inputs().label, QStringLiteral("Capa"));
    EXPECT_LT(f.strip->builtTiles(), 30);
}
