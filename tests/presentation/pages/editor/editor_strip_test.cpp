// The thumbnail strip inside the editor's own 1280 × 800 window, driven by real mouse and key
// events through the window: "Nova Pág" stays under the pointer as pages are added, and keys
// typed right after a tile is tapped never reach the page being left.

#include "editor_page_fixture.h"

#include "presentation/widgets/page_views/pagina_widget.h"
#include "presentation/widgets/thumbs/page_thumbnail.h"
#include "presentation/widgets/thumbs/seletor_thumbs.h"
#include "presentation/widgets/visualizador_paginado.h"

#include <QCursor>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <QTextCursor>

using namespace trovaleza;
using namespace trovaleza::test;
using namespace Qt::StringLiterals;

namespace {

using pageviews::PaginaWidget;

class EditorStripTest : public EditorPageTest {
protected:
    SeletorThumbs* strip() const { return page->findChild<SeletorThumbs*>(); }
    QWindow* handle() const { return window->windowHandle(); }
    QPoint centreOf(QWidget* w) const { return w->mapTo(window.get(), w->rect().center()); }
    // The tile a click at `p` of the window lands on.
    PageThumbnail* tileAt(QPoint p) const {
        for (QWidget* w = window->childAt(p); w; w = w->parentWidget())
            if (auto* t = qobject_cast<PageThumbnail*>(w))
                return t;
        return nullptr;
    }
    QString caption(QPoint p) const {
        PageThumbnail* t = tileAt(p);
        return t ? t->inputs().label : u"(nada)"_s;
    }
    // A key as the keyboard sends it to the window: to whatever holds the focus.
    void type(const QString& text) {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, handle(), Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
    }
    QString texto(int inner) const {
        return const_cast<EditorStripTest*>(this)
            ->editor()
            .stateAs<EditorCarregado>()
            ->cordel->paginas->at(inner)
            ->texto;
    }
};

TEST_F(EditorStripTest, NovaPagStaysUnderThePointerForThreeClicksAtOneSpot) {
    // The strip down the left of the 1280 x 800 window, and of shorter windows: its tiles stop
    // fitting after an add or two on a booklet of 1 or 2 pages.
    for (int pages : {1, 2}) {
        editor().carregado(cordelComPaginas(pages));
        if (!page)
            open();
        settle();
        for (int height : {800, 732, 640}) {
            window->resize(1280, height);
            editor().carregado(cordelComPaginas(pages));
            settle();
            // The strip shows this booklet (one of the same shape follows after a pause).
            ASSERT_TRUE(waitUntil([&] { return strip()->inputs().cordel == page->cordel(); }));
            QTest::qWait(50);
            const QString name = QStringLiteral("%1 pages, window 1280 x %2").arg(pages).arg(height);
            QScrollBar* bar = strip()->verticalScrollBar();
            bar->setValue(bar->maximum());
            PageThumbnail* add = strip()->tile(pages + 2);
            const QPoint spot = centreOf(add);
            ASSERT_EQ(caption(spot), u"Nova Pág"_s) << name.toStdString();
            // The pointer rests there (the program's cursor, which Qt asks when it works out
            // what lies under the pointer).
            QCursor::setPos(window->mapToGlobal(spot));
            QTest::mouseMove(handle(), spot);
            for (int click = 1; click <= 3; ++click) {
                QTest::mouseClick(handle(), Qt::LeftButton, {}, spot);
                // The page is added and the carousel turns to it.
                ASSERT_TRUE(waitUntil([&] {
                    return strip()->count() == pages + click + 3 &&
                           page->currentPage() == pages + click &&
                           strip()->inputs().paginaAtual == pages + click;
                })) << name.toStdString() << ", click " << click;
                QTest::qWait(150);
                EXPECT_EQ(caption(spot), u"Nova Pág"_s)
                    << name.toStdString() << ", after click " << click;
            }
            EXPECT_EQ(int(page->cordel()->paginas->size()), pages + 3) << name.toStdString();
            if (height == 800)
                saveScreenshot(window.get(), QStringLiteral("editor_strip_after_adds_%1").arg(pages));
        }
    }
}

TEST_F(EditorStripTest, KeysTypedRightAfterATileTapNeverReachThePageBeingLeft) {
    editor().carregado(cordelComPaginas(3));
    open();
    // The poet writes at the end of the first page's verses.
    page->carousel()->jumpToPage(1);
    settle();
    auto* first = qobject_cast<PaginaWidget*>(page->carousel()->pageView(1));
    ASSERT_TRUE(first);
    QWidget* view = page->carousel()->pageView(1)->viewport();
    pageviews::PageTextField* body = first->field(u"pagina_body"_s);
    ASSERT_TRUE(body);
    const QPoint inBody = view->mapTo(
        window.get(), page->carousel()->pageView(1)->mapFromScene(body->sceneBoundingRect().center()));
    QTest::mouseClick(handle(), Qt::LeftButton, {}, inBody);
    settle();
    type(u"ó"_s);
    settle();
    ASSERT_EQ(texto(0).right(1), u"ó"_s) << "the first page takes the keys while it is shown";
    const QString left = texto(0);

    // A tap on the second page's tile, and keys at once, before the turn is done.
    PageThumbnail* tile = strip()->tile(2);
    ASSERT_TRUE(tile);
    QTest::mouseClick(handle(), Qt::LeftButton, {}, centreOf(tile));
    type(u"ãé"_s);
    QTest::qWait(20);
    type(u"x"_s);
    // The leaving page's view takes the focus again while it is still on screen (a click on
    // its edge, the focus chain): its field does not get the keys back.
    page->carousel()->pageView(1)->setFocus(Qt::OtherFocusReason);
    type(u"w"_s);
    ASSERT_TRUE(waitUntil([&] { return page->currentPage() == 2; }));
    settle();
    type(u"ç"_s);
    settle();
    EXPECT_EQ(texto(0), left) << "keys typed after the tap went to the page being left";
    EXPECT_FALSE(texto(1).contains(u"ã"_s) && texto(1).contains(u"ó"_s));
}

TEST_F(EditorStripTest, KeysTypedAsTheWheelTurnsThePageNeverReachThePageBeingLeft) {
    SettingsModel s;
    s.adjustmentsPanelOpen = false;
    s.enableCanvasPageScroll = true;
    fixedSettings().set(s);
    editor().carregado(cordelComPaginas(3));
    open();
    page->carousel()->jumpToPage(1);
    settle();
    auto* first = qobject_cast<PaginaWidget*>(page->carousel()->pageView(1));
    ASSERT_TRUE(first);
    QGraphicsView* view = page->carousel()->pageView(1);
    pageviews::PageTextField* body = first->field(u"pagina_body"_s);
    ASSERT_TRUE(body);
    const QPoint inBody =
        view->viewport()->mapTo(window.get(), view->mapFromScene(body->sceneBoundingRect().center()));
    QTest::mouseClick(handle(), Qt::LeftButton, {}, inBody);
    settle();
    type(u"ó"_s);
    settle();
    ASSERT_EQ(texto(0).right(1), u"ó"_s);
    const QString left = texto(0);
    // A wheel notch over the page turns to the next one; the caret stayed in the field.
    QWheelEvent wheel(QPointF(inBody), QPointF(window->mapToGlobal(inBody)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    ASSERT_TRUE(page->carousel()->isAnimating());
    type(u"ãé"_s);
    ASSERT_TRUE(waitUntil([&] { return page->currentPage() == 2; }));
    settle();
    type(u"ç"_s);
    settle();
    EXPECT_EQ(texto(0), left) << "keys typed as the page turned went to the page being left";
}

} // namespace
