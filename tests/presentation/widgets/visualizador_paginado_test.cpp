#include "presentation/widgets/visualizador_paginado.h"

#include "presentation/widgets/cordel_context_menu.h"
#include "presentation/widgets/page_views/page_view.h"
#include "presentation/widgets/page_views/pagina_widget.h"
#include "support/booklets.h"
#include "support/test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>

using namespace trovaleza;
using namespace Qt::StringLiterals;

namespace trovaleza {
// What the carousel's diff did, read by the tests.
class VisualizadorPaginadoTestAccess {
public:
    static int viewUpdates(const VisualizadorPaginado& c) { return c.m_viewUpdates; }
    static int cardStyles(const VisualizadorPaginado& c) { return c.m_cardStyles; }
    static int buildSteps(const VisualizadorPaginado& c) { return c.m_buildSteps; }
};
} // namespace trovaleza

namespace {

CordelPtr booklet(int paginas, bool segundaBloqueada = false) {
    return std::make_shared<const CordelModel>(test::folheto(paginas, [&](int k) {
        return test::pagina(
            PaginaFields{.numeroPagina = k, .isBloqueada = segundaBloqueada && k == 2});
    }));
}

class VisualizadorPaginadoTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(1280, 800);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        carousel = new VisualizadorPaginado(test::sourceAssets(), &window);
        layout->addWidget(carousel);
        VisualizadorPaginado::Callbacks cb;
        cb.onPageChanged = [this](int i) { reported << i; };
        cb.onToggleLock = [this](int i) { ran << u"toggle %1"_s.arg(i); };
        cb.onLockAll = [this] { ran << u"lockAll"_s; };
        cb.onUnlockAll = [this] { ran << u"unlockAll"_s; };
        cb.onFieldSelected = [this](const QString& key, int page) {
            ran << u"%1 %2"_s.arg(key).arg(page);
        };
        carousel->setCallbacks(cb);
        in.cordel = booklet(3);
        in.sessionKey = u"s1"_s;
        carousel->setInputs(in);
        window.show();
        QApplication::processEvents();
        reported.clear();
    }
    void TearDown() override {
        if (QMenu* m = carousel->openLockMenu())
            m->close();
    }
    void rightClick(int index) {
        QWidget* target = carousel->pageView(index)->viewport();
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5),
                            target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &e);
    }
    void wheel(int index, int dy, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = carousel->pageView(index)->viewport();
        QWheelEvent e(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, dy), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }

    QWidget window;
    VisualizadorPaginado* carousel = nullptr;
    VisualizadorPaginado::Inputs in;
    QList<int> reported;
    QStringList ran;
};

} // namespace

TEST_F(VisualizadorPaginadoTest, AddCardOnlyWhileEditing) {
    EXPECT_EQ(carousel->count(), 3 + 2 + 1);
    EXPECT_FALSE(carousel->pageView(5)); // the add card has no page view
    in.modoEdicao = false;
    in.exportBackground = true;
    carousel->setInputs(in);
    EXPECT_EQ(carousel->count(), 3 + 2);
    EXPECT_EQ(carousel->cardColor(), QColor(Qt::white));
    EXPECT_EQ(carousel->capture(0, 1.0).pixelColor(1, 1), QColor(Qt::white));
    in.modoEdicao = true;
    carousel->setInputs(in);
    EXPECT_EQ(carousel->cardColor(), VisualizadorPaginado::kPaperColor);
}

TEST_F(VisualizadorPaginadoTest, CardKeepsThePageProportionsWithinTheWindowShare) {
    // 60 % of 1280 = 768 less 2 × 20 of padding; held to the height of 800 less 40.
    QSize card = carousel->card(1)->size();
    EXPECT_EQ(card.height(), 760);
    EXPECT_EQ(card.width(), qRound(760 * VisualizadorPaginado::kAspect));
    in.fitToHeight = false;
    carousel->setInputs(in);
    QApplication::processEvents();
    card = carousel->card(1)->size();
    EXPECT_EQ(card.width(), 728);
    EXPECT_EQ(card.height(), qRound(728 / VisualizadorPaginado::kAspect));
    in.larguraMaxPercentualTela = 30;
    carousel->setInputs(in);
    QApplication::processEvents();
    EXPECT_EQ(carousel->card(1)->width(), 384 - 40);
}

TEST_F(VisualizadorPaginadoTest, ReportsTheSettledPage) {
    carousel->jumpToPage(2);
    EXPECT_EQ(reported, QList<int>{2});
    carousel->animateToPage(4, 50);
    EXPECT_TRUE(reported.size() == 1); // only once it settles
    ASSERT_TRUE(test::waitUntil([&] { return reported.size() == 2; }));
    EXPECT_EQ(reported.last(), 4);
    EXPECT_EQ(carousel->currentIndex(), 4);

    // Fewer items than the current one: the last item, reported.
    in.cordel = booklet(1);
    carousel->setInputs(in);
    EXPECT_EQ(carousel->currentIndex(), 3);
    EXPECT_EQ(reported.last(), 3);
    // A new session starts on the cover.
    in.sessionKey = u"s2"_s;
    carousel->setInputs(in);
    EXPECT_EQ(carousel->currentIndex(), 0);
    EXPECT_EQ(reported.last(), 0);
}

TEST_F(VisualizadorPaginadoTest, WheelTurnsPagesOnlyWhenAllowed) {
    wheel(0, -120);
    QApplication::processEvents();
    EXPECT_FALSE(carousel->isAnimating());
    EXPECT_EQ(carousel->currentIndex(), 0);
    in.enablePageScroll = true;
    carousel->setInputs(in);
    wheel(0, -120, Qt::ControlModifier); // the editor's zoom, never a page
    EXPECT_FALSE(carousel->isAnimating());
    wheel(0, -120);
    ASSERT_TRUE(test::waitUntil([&] { return !reported.isEmpty(); }));
    EXPECT_EQ(reported, QList<int>{1});
}

TEST_F(VisualizadorPaginadoTest, LockMenuFollowsTheSwitchAndThePage) {
    rightClick(2);
    EXPECT_FALSE(carousel->openLockMenu());
    in.lockToolsEnabled = true;
    in.cordel = booklet(3, true);
    carousel->setInputs(in);
    rightClick(2);
    QMenu* menu = carousel->openLockMenu();
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? u"—"_s : a->text());
    EXPECT_EQ(texts,
              (QStringList{u"Desbloquear esta página"_s, u"—"_s, u"Bloquear Todas as Páginas"_s,
                           u"Desbloquear Todas as Páginas"_s}));
    EXPECT_TRUE(menu->actions().first()->font().bold());
    menu->actions().first()->trigger();
    menu->actions().at(2)->trigger();
    menu->actions().at(3)->trigger();
    EXPECT_EQ(ran, (QStringList{u"toggle 2"_s, u"lockAll"_s, u"unlockAll"_s}));
    menu->close();
    std::unique_ptr<QMenu> unlocked(carousel->buildLockMenu(1, nullptr));
    EXPECT_EQ(unlocked->actions().first()->text(), u"Bloquear esta página"_s);
    // While capturing there is no menu.
    in.modoEdicao = false;
    carousel->setInputs(in);
    QApplication::processEvents();
    rightClick(1);
    EXPECT_FALSE(carousel->openLockMenu());
}

TEST_F(VisualizadorPaginadoTest, InnerPageFieldsReportTheirKeysAndOwnMenu) {
    auto* page = qobject_cast<pageviews::PageView*>(carousel->pageView(3));
    ASSERT_TRUE(page);
    pageviews::PageTextField* body = page->field(u"pagina_body"_s);
    ASSERT_TRUE(body);
    carousel->jumpToPage(3);
    window.activateWindow();
    page->setFocus();
    body->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(ran, QStringList{u"pagina_body 2"_s});

    // The covers' fields: the cover reports page 0, the back cover the inner-page count.
    const auto focusField = [&](int index, const QString& key) {
        auto* view = qobject_cast<pageviews::PageView*>(carousel->pageView(index));
        ASSERT_TRUE(view) << index;
        pageviews::PageTextField* f = view->field(key);
        ASSERT_TRUE(f) << key.toStdString();
        carousel->jumpToPage(index);
        view->setFocus();
        f->setFocus(Qt::MouseFocusReason);
    };
    ran.clear();
    focusField(0, u"capa_titulo"_s);
    focusField(4, u"contracapa_contatos"_s);
    EXPECT_EQ(ran, (QStringList{u"capa_titulo 0"_s, u"contracapa_contatos 3"_s}));

    // A right click on the field opens the text menu ("Colar"), not the lock menu.
    QApplication::clipboard()->setText(u"verso"_s);
    in.lockToolsEnabled = true;
    carousel->setInputs(in);
    const QPoint at = page->mapFromScene(body->mapToScene(body->boundingRect().center()));
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, page->viewport()->mapToGlobal(at));
    QApplication::sendEvent(page->viewport(), &e);
    EXPECT_FALSE(carousel->openLockMenu());
    ASSERT_TRUE(test::waitUntil([] { return CordelContextMenu::openMenu() != nullptr; }));
    CordelContextMenu::openMenu()->close();
}

TEST_F(VisualizadorPaginadoTest, CaptureDrawsThePageOverTheCardColour) {
    in.modoEdicao = false;
    in.exportBackground = true;
    carousel->setInputs(in);
    const QImage capa = carousel->capture(0, 2.0);
    EXPECT_EQ(capa.size(), QSize(qRound(297.635 * 2), qRound(420.945 * 2)));
    EXPECT_EQ(capa.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(carousel->captureBoundary(true), carousel->card(0));
    EXPECT_EQ(carousel->captureBoundary(false), carousel->card(4));
}

TEST_F(VisualizadorPaginadoTest, FlexibleCoversUseTheirOwnViewAndFollowTheLayoutKind) {
    int made = 0, updated = 0;
    VisualizadorPaginado::Callbacks cb;
    cb.makeFlexibleView = [&](bool capa, QWidget* parent) -> QGraphicsView* {
        ++made;
        auto* v = new QGraphicsView(parent);
        v->setObjectName(capa ? u"flexCapa"_s : u"flexContra"_s);
        v->setScene(new QGraphicsScene(QRectF(0, 0, 297.635, 420.945), v));
        return v;
    };
    cb.updateFlexibleView = [&](QGraphicsView*, bool, const CordelModel&, bool) { ++updated; };
    carousel->setCallbacks(cb);
    EXPECT_TRUE(qobject_cast<pageviews::PageView*>(carousel->pageView(0)));
    CordelModel c = *booklet(2);
    c.capa = c.capa->copyWith({.tipoDiagramacao = u"flexivel"_s});
    in.cordel = std::make_shared<const CordelModel>(c);
    carousel->setInputs(in);
    EXPECT_EQ(carousel->pageView(0)->objectName(), u"flexCapa"_s);
    EXPECT_EQ(made, 1);
    EXPECT_GE(updated, 1);
    EXPECT_EQ(carousel->capture(0, 1.0).pixelColor(3, 3), VisualizadorPaginado::kPaperColor);
    // Without its view a flexible cover is an empty page.
    carousel->setCallbacks({});
    in.sessionKey = u"s3"_s;
    carousel->setInputs(in);
    EXPECT_TRUE(carousel->pageView(0));
    EXPECT_FALSE(
        qobject_cast<pageviews::PageView*>(carousel->pageView(0))->field(u"capa_titulo"_s));
}

TEST_F(VisualizadorPaginadoTest, DragPansAboveScaleOneAndTurnsAPageAtOne) {
    QTransform pan;
    VisualizadorPaginado::Callbacks cb;
    cb.onPageChanged = [this](int i) { reported << i; };
    cb.onTransformChanged = [&](const QTransform& t) { pan = t; };
    carousel->setCallbacks(cb);
    QWidget* viewport = carousel->pageView(1)->viewport();
    carousel->jumpToPage(1);
    reported.clear();
    const auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), viewport->mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    };
    // Zoomed in: the drag pans within the page's edges.
    carousel->setZoom(QTransform(2, 0, 0, 2, -100, -100));
    drag(QPoint(10, 10), QPoint(60, 30));
    EXPECT_DOUBLE_EQ(pan.dx(), -50);
    EXPECT_DOUBLE_EQ(pan.dy(), -80);
    drag(QPoint(10, 10), QPoint(310, 50)); // never past the left edge
    EXPECT_DOUBLE_EQ(pan.dx(), 0);
    EXPECT_DOUBLE_EQ(pan.dy(), -40);
    EXPECT_TRUE(reported.isEmpty());
    // At scale 1 a long drag turns one page, only while page turning is on.
    carousel->setZoom(QTransform());
    drag(QPoint(520, 10), QPoint(20, 10));
    EXPECT_FALSE(carousel->isAnimating());
    in.enablePageScroll = true;
    carousel->setInputs(in);
    drag(QPoint(520, 10), QPoint(20, 10));
    ASSERT_TRUE(test::waitUntil([&] { return !reported.isEmpty(); }));
    EXPECT_EQ(reported, QList<int>{2});
}

namespace {
// Every card a user could see: the built places in the strip.
QList<QWidget*> placesInStrip(VisualizadorPaginado* carousel) {
    QWidget* strip = carousel->findChild<QWidget*>(u"VisualizadorPaginadoStrip"_s);
    return strip ? strip->findChildren<QWidget*>(u"PaginaItem"_s, Qt::FindDirectChildrenOnly)
                 : QList<QWidget*>{};
}
} // namespace

TEST_F(VisualizadorPaginadoTest, RebuildingLeavesNoCardOfTheOldBookletBehind) {
    // The empty booklet first, then the real one in another session, as a booklet given on the
    // command line opens; then a page more in the same session.
    const auto real = [](int paginas) {
        CordelModel c = *booklet(paginas);
        c.capa = c.capa->copyWith({.titulo = u"A Chegada do Livro Certo"_s});
        return std::make_shared<const CordelModel>(c);
    };
    for (const auto& [paginas, session] : {std::pair{real(6), u"s2"_s}, std::pair{real(7), u"s2"_s}}) {
        in.cordel = paginas;
        in.sessionKey = session;
        carousel->setInputs(in);
        QApplication::processEvents();
        carousel->jumpToPage(3);
        // The neighbours are made in steps; once they are whole, every place holds a card.
        const auto builtCount = [&] {
            int built = 0;
            for (int i = 0; i < carousel->count(); ++i)
                built += carousel->isBuilt(i) ? 1 : 0;
            return built;
        };
        EXPECT_TRUE(test::waitUntil([&] {
            return carousel->isBuilt(2) && carousel->isBuilt(4) &&
                   placesInStrip(carousel).size() == builtCount();
        }));
        const QList<QWidget*> places = placesInStrip(carousel);
        for (QWidget* place : places) {
            for (auto* view : place->findChildren<pageviews::PageView*>()) {
                if (pageviews::PageTextField* title = view->field(u"capa_titulo"_s)) {
                    EXPECT_NE(title->text(), u"Novo Cordel"_s);
                }
            }
        }
    }
}

TEST_F(VisualizadorPaginadoTest, OnlyCardsNearTheScreenHoldPageViews) {
    in.cordel = booklet(40);
    carousel->setInputs(in);
    carousel->jumpToPage(0);
    EXPECT_TRUE(test::waitUntil([&] { return carousel->isBuilt(0) && carousel->isBuilt(1); }));
    EXPECT_FALSE(carousel->isBuilt(5));
    EXPECT_FALSE(carousel->isBuilt(41));

    // Far away on the next turn: the new place is built at once; its neighbours come and the
    // old ones go in steps once the turn's events are done, so the turn itself builds one card
    // at most.
    carousel->jumpToPage(20);
    EXPECT_TRUE(carousel->isBuilt(20));
    EXPECT_FALSE(carousel->isBuilt(19) || carousel->isBuilt(21));
    EXPECT_TRUE(test::waitUntil(
        [&] {
            return carousel->isBuilt(19) && carousel->isBuilt(21) && !carousel->isBuilt(0) &&
                   !carousel->isBuilt(1) && placesInStrip(carousel).size() == 3;
        },
        5000));
    EXPECT_TRUE(carousel->isBuilt(20));
    EXPECT_LE(placesInStrip(carousel).size(), 7);

    // A card asked for (a capture) is built on the spot, with the right page.
    auto* view = qobject_cast<pageviews::PaginaWidget*>(carousel->pageView(35));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->inputs().pagina->numeroPagina, 35);
    EXPECT_FALSE(carousel->capture(35, 1.0).isNull());
}

TEST_F(VisualizadorPaginadoTest, AnAnimatedTurnMakesOnlyTheCardItGoesTo) {
    in.cordel = booklet(40);
    carousel->setInputs(in);
    carousel->jumpToPage(10);
    ASSERT_TRUE(test::waitUntil([&] { return carousel->isBuilt(9) && carousel->isBuilt(11); }));

    // Five pages on: the cards passed on the way stay empty (the strip draws them), the one the
    // turn goes to is made in steps while the strip moves and shows once whole.
    carousel->animateToPage(15, 250);
    EXPECT_FALSE(carousel->isBuilt(15)); // nothing is made in the tap itself
    bool passedBuilt = false;
    while (carousel->isAnimating()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        // Once the turn has ended, the neighbours of its page may follow in the same pass.
        for (int i = 12; i <= 14 && carousel->isAnimating(); ++i)
            passedBuilt = passedBuilt || carousel->isBuilt(i);
    }
    EXPECT_FALSE(passedBuilt);
    EXPECT_EQ(reported.last(), 15);
    EXPECT_TRUE(carousel->isBuilt(15));
    auto* view = qobject_cast<pageviews::PaginaWidget*>(carousel->pageView(15));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->inputs().pagina->numeroPagina, 15);
    // At rest the neighbours follow and the cards left behind go.
    EXPECT_TRUE(test::waitUntil([&] {
        return carousel->isBuilt(14) && carousel->isBuilt(16) && !carousel->isBuilt(9) &&
               !carousel->isBuilt(11);
    }));
}

TEST_F(VisualizadorPaginadoTest, AMovingTurnMakesItsCardOneStepAFrame) {
    in.cordel = booklet(40);
    carousel->setInputs(in);
    carousel->jumpToPage(10);
    ASSERT_TRUE(test::waitUntil([&] { return carousel->isBuilt(9) && carousel->isBuilt(11); }));
    QApplication::processEvents();

    // Before the strip first moves, the card a turn goes to is made step after step; once it
    // moves, every step waits for a frame: no two steps come between two moves. A turn to the
    // neighbour (made already) is taken over, once moving, by one to a card not made yet.
    QWidget* strip = carousel->findChild<QWidget*>(u"VisualizadorPaginadoStrip"_s);
    ASSERT_TRUE(strip);
    struct Moves : QObject {
        VisualizadorPaginado* carousel = nullptr;
        bool counting = false;
        int steps = 0;
        int moves = 0;
        int mostBetweenMoves = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::Move)
                return false;
            ++moves;
            if (counting) {
                const int now = VisualizadorPaginadoTestAccess::buildSteps(*carousel);
                mostBetweenMoves = std::max(mostBetweenMoves, now - steps);
                steps = now;
            }
            return false;
        }
    } moves;
    moves.carousel = carousel;
    strip->installEventFilter(&moves);
    carousel->animateToPage(11, 250);
    ASSERT_TRUE(test::waitUntil([&] { return moves.moves > 0; }));
    ASSERT_FALSE(carousel->isBuilt(20));
    moves.steps = VisualizadorPaginadoTestAccess::buildSteps(*carousel);
    moves.counting = true;
    carousel->animateToPage(20, 250);
    ASSERT_TRUE(test::waitUntil([&] { return !carousel->isAnimating(); }));
    strip->removeEventFilter(&moves);
    EXPECT_GT(moves.moves, 4);
    EXPECT_LE(moves.mostBetweenMoves, 1);
    EXPECT_EQ(reported.last(), 20);
    EXPECT_TRUE(carousel->isBuilt(20));
}

TEST_F(VisualizadorPaginadoTest, ATurnReportsItsPageAfterTheFrameThatShowsItArrived) {
    // What the editor changes for a new page comes in a frame of its own, not in the one that
    // brings the strip to rest.
    QWidget* strip = carousel->findChild<QWidget*>(u"VisualizadorPaginadoStrip"_s);
    ASSERT_TRUE(strip);
    const QPoint arrived(-3 * carousel->width(), 0);
    struct Painted : QObject {
        QWidget* strip = nullptr;
        QPoint at;
        int paints = 0;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (o == strip && e->type() == QEvent::Paint && strip->pos() == at)
                ++paints;
            return false;
        }
    } painted;
    painted.strip = strip;
    painted.at = arrived;
    strip->installEventFilter(&painted);
    int paintedWhenReported = -1;
    VisualizadorPaginado::Callbacks cb;
    cb.onPageChanged = [&](int i) {
        reported << i;
        paintedWhenReported = painted.paints;
    };
    carousel->setCallbacks(cb);
    carousel->animateToPage(3, 120);
    ASSERT_TRUE(test::waitUntil([&] { return !reported.isEmpty(); }));
    EXPECT_EQ(reported, QList<int>{3});
    EXPECT_EQ(strip->pos(), arrived);
    EXPECT_GE(paintedWhenReported, 1);
    strip->removeEventFilter(&painted);
}

TEST_F(VisualizadorPaginadoTest, NewInputsUpdateOnlyTheCardsWhoseInputsChanged) {
    carousel->jumpToPage(1);
    QApplication::processEvents();
    QList<QGraphicsView*> views;
    for (int i = 0; i < 5; ++i)
        views << carousel->pageView(i);
    const int updates = VisualizadorPaginadoTestAccess::viewUpdates(*carousel);
    const int styles = VisualizadorPaginadoTestAccess::cardStyles(*carousel);

    // The same booklet again: nothing. The second page changed: its card only.
    carousel->setInputs(in);
    EXPECT_EQ(VisualizadorPaginadoTestAccess::viewUpdates(*carousel), updates);
    PaginaList paginas = *in.cordel->paginas;
    paginas[1] = paginas[1]->copyWith({.texto = u"novo"_s});
    CordelModel changed = *in.cordel;
    changed.paginas = std::make_shared<const PaginaList>(paginas);
    in.cordel = std::make_shared<const CordelModel>(changed);
    carousel->setInputs(in);
    EXPECT_EQ(VisualizadorPaginadoTestAccess::viewUpdates(*carousel), updates + 1);
    EXPECT_EQ(VisualizadorPaginadoTestAccess::cardStyles(*carousel), styles);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(carousel->pageView(i), views.at(i)) << i;

    // A card-level input reaches every built card; the colour restyles them once.
    in.modoEdicao = false;
    in.exportBackground = true;
    carousel->setInputs(in);
    EXPECT_GT(VisualizadorPaginadoTestAccess::cardStyles(*carousel), styles);
    const int restyled = VisualizadorPaginadoTestAccess::cardStyles(*carousel);
    carousel->setInputs(in);
    EXPECT_EQ(VisualizadorPaginadoTestAccess::cardStyles(*carousel), restyled);
}
