/*
 * Tests CordelContextMenu on plain QGraphicsTextItems in a shown scene. The first test checks
 * which items itemsFor offers for a field's selection, editability and content. The second checks
 * that running the items cuts, pastes and selects in the field. The last checks that builder opens
 * at most one menu, only after the current frame, and that the static openMenu tracks it.
 */
#include "presentation/widgets/cordel_context_menu.h"

#include "support/test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace trovaleza;
using namespace Qt::StringLiterals;

namespace {

class CordelContextMenuTest : public ::testing::Test {
protected:
    // Two editable fields give a second builder call its own target. The clipboard is filled so
    // pasting inserts known text.
    void SetUp() override {
        view.setScene(&scene);
        view.resize(300, 200);
        view.show();
        field = scene.addText(u"Meu verso"_s);
        field->setTextInteractionFlags(Qt::TextEditorInteraction);
        other = scene.addText(u"Outro"_s);
        other->setTextInteractionFlags(Qt::TextEditorInteraction);
        QApplication::clipboard()->setText(u"colado "_s);
    }
    void TearDown() override {
        // The open menu is static state shared by every test. It is closed, and its closing waited
        // for, so one test's menu cannot carry into the next.
        if (QMenu* m = CordelContextMenu::openMenu())
            m->close();
        test::waitUntil([] { return !CordelContextMenu::openMenu(); }, 1000);
    }
    void select(QGraphicsTextItem* item, int from, int to) {
        QTextCursor c = item->textCursor();
        c.setPosition(from);
        // The anchor goes at `from` and the cursor at `to`, so select(field, 0, 3) selects "Meu".
        c.setPosition(to, QTextCursor::KeepAnchor);
        item->setTextCursor(c);
    }
    static QStringList labels(const QList<CordelContextMenu::Item>& items) {
        QStringList out;
        for (const auto& i : items)
            out << i.label;
        return out;
    }

    QGraphicsScene scene;
    QGraphicsView view;
    QGraphicsTextItem* field = nullptr;
    QGraphicsTextItem* other = nullptr;
};

} // namespace

TEST_F(CordelContextMenuTest, OffersOnlyTheActionsThatApply) {
    // An editable field with no selection offers only pasting and selecting all.
    EXPECT_EQ(labels(CordelContextMenu::itemsFor(*field)),
              (QStringList{u"Colar"_s, u"Selecionar tudo"_s}));
    select(field, 0, 3);
    EXPECT_EQ(labels(CordelContextMenu::itemsFor(*field)),
              (QStringList{u"Recortar"_s, u"Copiar"_s, u"Colar"_s, u"Selecionar tudo"_s}));
    // A read-only field with everything selected can only be copied.
    field->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    select(field, 0, 9);
    EXPECT_EQ(labels(CordelContextMenu::itemsFor(*field)), (QStringList{u"Copiar"_s}));
    // An empty read-only field offers nothing, and no menu opens.
    field->setPlainText(QString());
    EXPECT_TRUE(CordelContextMenu::itemsFor(*field).isEmpty());
    CordelContextMenu::builder(*field, view.mapToGlobal(QPoint(10, 10)));
    QApplication::processEvents();
    EXPECT_FALSE(CordelContextMenu::openMenu());
}

TEST_F(CordelContextMenuTest, ItemsActOnTheField) {
    select(field, 0, 4);
    const auto items = CordelContextMenu::itemsFor(*field);
    // With a selection, index 0 is Recortar. Cutting positions 0 to 4 removes "Meu " and puts it
    // on the clipboard in place of "colado ".
    items.at(0).run(); // Recortar
    EXPECT_EQ(field->toPlainText(), u"verso"_s);
    EXPECT_EQ(QApplication::clipboard()->text(), u"Meu "_s);
    QTextCursor c = field->textCursor();
    c.setPosition(0);
    field->setTextCursor(c);
    // The cut leaves no selection, so index 0 is now Colar. Pasting "Meu " at position 0 restores
    // the text.
    CordelContextMenu::itemsFor(*field).at(0).run(); // Colar
    EXPECT_EQ(field->toPlainText(), u"Meu verso"_s);
    CordelContextMenu::itemsFor(*field).last().run(); // Selecionar tudo
    EXPECT_EQ(field->textCursor().selectedText(), u"Meu verso"_s);
}

TEST_F(CordelContextMenuTest, OneMenuOpenAtATime) {
    CordelContextMenu::builder(*field, view.mapToGlobal(QPoint(10, 10)));
    EXPECT_FALSE(CordelContextMenu::openMenu()); // only after the current frame
    ASSERT_TRUE(test::waitUntil([] { return CordelContextMenu::openMenu() != nullptr; }));
    QMenu* first = CordelContextMenu::openMenu();
    // `field` has no selection, so the menu holds two actions: Colar and Selecionar tudo.
    EXPECT_EQ(first->actions().size(), 2);
    EXPECT_EQ(first->font().pointSize(), 13);
    // A second request while a menu is open is ignored. openMenu still returns the first menu, and
    // only one visible top-level widget has the menu's object name.
    CordelContextMenu::builder(*other, view.mapToGlobal(QPoint(20, 40)));
    QApplication::processEvents();
    EXPECT_EQ(CordelContextMenu::openMenu(), first);
    const auto tops = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(tops.begin(), tops.end(),
                            [](QWidget* w) {
                                return w->objectName() == u"CordelContextMenu"_s && w->isVisible();
                            }),
              1);
    // Choosing an item closes the menu and frees the place for the next one.
    first->actions().at(1)->trigger();
    first->close();
    // openMenu is cleared as soon as close() returns, without processing events.
    EXPECT_FALSE(CordelContextMenu::openMenu());
    CordelContextMenu::builder(*other, view.mapToGlobal(QPoint(20, 40)));
    EXPECT_TRUE(test::waitUntil([&] { return CordelContextMenu::openMenu() != nullptr; }));
}
