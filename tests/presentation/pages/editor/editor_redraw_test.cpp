// The editor screen redraws only what a state changed: a typed key and its undo reach the page
// they touch, and the other cards keep their views untouched.

#include "editor_page_fixture.h"

#include "presentation/widgets/page_views/pagina_widget.h"
#include "presentation/widgets/thumbs/seletor_thumbs.h"
#include "presentation/widgets/visualizador_paginado.h"

#include <QKeyEvent>
#include <QTest>
#include <QTextCursor>

namespace trovaleza {
class VisualizadorPaginadoTestAccess {
public:
    static int cardStyles(const VisualizadorPaginado& c) { return c.m_cardStyles; }
};
namespace pageviews {
class PaginaWidgetTestAccess {
public:
    static int layoutPasses(const PaginaWidget& p) { return p.m_layoutPasses; }
};
} // namespace pageviews
} // namespace trovaleza

using namespace trovaleza;
using namespace trovaleza::test;
using namespace Qt::StringLiterals;

namespace {

using pageviews::PaginaWidget;
using pageviews::PaginaWidgetTestAccess;

// A key as a keyboard sends it, its letter (accents included) in the event's text.
void typeKey(QWidget* target, const QString& letter) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, letter);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, letter);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

class EditorRedrawTest : public EditorPageTest {
protected:
    // Pages 1..3 on screen or beside it, the second one focused at the end of its verses.
    void openOnSecondPage() {
        editor().carregado(cordelComPaginas(6));
        open();
        page->carousel()->jumpToPage(2);
        settle();
        for (int i = 1; i <= 3; ++i) {
            views << qobject_cast<PaginaWidget*>(page->carousel()->pageView(i));
            ASSERT_TRUE(views.back()) << i;
        }
        PaginaWidget* second = views.at(1);
        second->setFocus();
        pageviews::PageTextField* body = second->field(u"pagina_body"_s);
        ASSERT_TRUE(body);
        body->setFocus(Qt::MouseFocusReason);
        QTextCursor cursor = body->textCursor();
        cursor.movePosition(QTextCursor::End);
        body->setTextCursor(cursor);
        settle();
    }
    QList<int> passes() const {
        QList<int> out;
        for (PaginaWidget* v : views)
            out << PaginaWidgetTestAccess::layoutPasses(*v);
        return out;
    }
    QString texto(int inner) {
        return editor().stateAs<EditorCarregado>()->cordel->paginas->at(inner)->texto;
    }

    QList<PaginaWidget*> views;
};

TEST_F(EditorRedrawTest, ATypedKeyLaysOutItsOwnPageAndRestylesNoCard) {
    openOnSecondPage();
    const QList<int> before = passes();
    const int styles = VisualizadorPaginadoTestAccess::cardStyles(*page->carousel());

    typeKey(views.at(1), u"é"_s);
    settle();
    EXPECT_EQ(texto(1), u"Verso da página 2é"_s);
    EXPECT_EQ(passes(), (QList<int>{before[0], before[1] + 1, before[2]}));
    EXPECT_EQ(VisualizadorPaginadoTestAccess::cardStyles(*page->carousel()), styles);
}

TEST_F(EditorRedrawTest, UndoRestoresOnlyTheChangedPageAndKeepsTheOtherViews) {
    openOnSecondPage();
    typeKey(views.at(1), u"x"_s);
    settle();
    ASSERT_EQ(texto(1), u"Verso da página 2x"_s);
    const QList<int> before = passes();

    editor().add(DesfazerEdicao{});
    settle();
    EXPECT_EQ(texto(1), u"Verso da página 2"_s);
    EXPECT_EQ(views.at(1)->field(u"pagina_body"_s)->text(), u"Verso da página 2"_s);
    EXPECT_EQ(passes(), (QList<int>{before[0], before[1] + 1, before[2]}));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(page->carousel()->pageView(i), views.at(i - 1)) << i;
}

TEST_F(EditorRedrawTest, TheThumbnailStripWaitsForAPauseInTyping) {
    openOnSecondPage();
    auto* strip = page->findChild<SeletorThumbs*>();
    ASSERT_TRUE(strip);
    const CordelPtr shown = strip->inputs().cordel;
    typeKey(views.at(1), u"a"_s);
    ASSERT_TRUE(waitUntil([&] { return texto(1) == u"Verso da página 2a"_s; }));
    // The key is in the record and on the page; the strip has not been given it yet.
    EXPECT_EQ(strip->inputs().cordel, shown);
    // After the pause it follows.
    EXPECT_TRUE(waitUntil(
        [&] { return strip->inputs().cordel == editor().stateAs<EditorCarregado>()->cordel; }));
}

} // namespace
