/*
 * Tests EditorAppBar with every action callback replaced by one that appends a short name to
 * `ran`, and with a settings store whose state the test publishes directly. Each test resizes and
 * shows the bar, then finds its buttons and title by object name. The checks cover which buttons
 * show at a given width and papiro flag, how the title is elided and its tooltip cut, and undo and
 * redo following setCanUndo and setCanRedo. They also cover what the print and more menus offer
 * and how handleMenuSelection maps each value to its callback.
 */
#include "presentation/widgets/editor_app_bar.h"

#include "logic/bloc/settings_bloc.h"
#include "support/temp_user_folders.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace trovaleza;
using namespace Qt::StringLiterals;

namespace {

// A settings store whose state the test sets directly.
class FixedSettingsBloc : public SettingsBloc {
public:
    // Built over the real settings service on the source assets. set() then replaces its state
    // without any loading.
    FixedSettingsBloc() : SettingsBloc(SettingsService(test::sourceAssets())) {}
    void set(const SettingsModel& settings) {
        // Publishes the new state at once, so the bar sees the new flags before the next check.
        publish(std::make_shared<const SettingsState>(settings, false, false));
    }
};

SettingsModel withPapiro(bool on) {
    SettingsModel s;
    // Only the modo_papiro flag differs from a default SettingsModel.
    s.featureFlags.set(u"modo_papiro"_s, on);
    return s;
}

class EditorAppBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        EditorAppBar::Actions a;
        // log(name) returns a callback that records `name`. For example, onCoverPdf records
        // "capa".
        const auto log = [this](const char* name) { return [this, name] { ran << name; }; };
        a.onOpen = log("open");
        a.onSave = log("save");
        a.onSaveAs = log("saveAs");
        a.onCoverPdf = log("capa");
        a.onInnerPdf = log("miolo");
        a.onEbookPdf = log("ebook");
        a.onEpub = log("epub");
        a.onTogglePapiro = log("papiro");
        a.onMetadata = log("metadados");
        a.onToggleAdjustments = log("ajustes");
        a.onUndo = log("undo");
        a.onRedo = log("redo");
        bar = std::make_unique<EditorAppBar>(settings, a);
        // A long title, so elision takes place at every width tested.
        bar->setTitle(u"O Pavão Misterioso que Voou Sobre o Sertão do Cariri Cearense"_s);
    }

    void show(int width) {
        bar->resize(width, EditorAppBar::kHeight);
        bar->show();
        QApplication::processEvents();
    }
    QToolButton* button(const QString& name) const { return bar->findChild<QToolButton*>(name); }
    bool shown(const QString& name) const {
        auto* b = button(name);
        // isVisibleTo(bar) looks only at the button's own visibility and that of its parents up to
        // the bar, not at whether the bar is on screen.
        return b && b->isVisibleTo(bar.get());
    }
    QLabel* title() const { return bar->findChild<QLabel*>(u"EditorAppBarTitle"_s); }
    static QStringList texts(QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            out << a->text();
        return out;
    }
    void screenshot(const QString& name) {
        const QString dir = QCoreApplication::applicationDirPath() + u"/../screenshots"_s;
        QDir().mkpath(dir);
        bar->grab().save(dir + u"/"_s + name);
    }

    test::TempUserFolders folders;
    FixedSettingsBloc settings;
    std::unique_ptr<EditorAppBar> bar;
    QStringList ran;
};

} // namespace

TEST_F(EditorAppBarTest, AdaptsToItsWidthAndThePapiroSwitch) {
    struct Case {
        int width;
        bool flag;
        bool compact, title, papiro;
    };
    // At 900 with the flag on, the bar is not compact. Metadados and tools show, mais hides, and
    // the title and papiro button appear. At 700 the bar is compact, so the papiro button hides
    // even with the flag on, while the title still shows.
    for (const auto& c : {Case{600, false, true, false, false}, Case{700, false, true, true, false},
                          Case{900, false, false, true, false}, Case{600, true, true, false, false},
                          Case{700, true, true, true, false}, Case{900, true, false, true, true}}) {
        settings.set(withPapiro(c.flag));
        show(c.width);
        const QString at = QString::number(c.width) + (c.flag ? u" papiro"_s : u""_s);
        // The test expects a height of 68 at every width.
        EXPECT_EQ(bar->height(), 68) << at.toStdString();
        EXPECT_EQ(bar->isCompact(), c.compact) << at.toStdString();
        EXPECT_EQ(shown(u"mais"_s), c.compact) << at.toStdString();
        EXPECT_EQ(shown(u"metadados"_s), !c.compact) << at.toStdString();
        EXPECT_EQ(shown(u"tools"_s), !c.compact) << at.toStdString();
        EXPECT_EQ(shown(u"papiro"_s), c.papiro) << at.toStdString();
        EXPECT_EQ(title()->isVisibleTo(bar.get()), c.title) << at.toStdString();
        for (const char* always :
             {"abrir", "salvar", "salvar_como", "desfazer", "refazer", "imprimir"})
            EXPECT_TRUE(shown(QString::fromLatin1(always))) << always;
        screenshot(u"editor_app_bar_%1%2.png"_s.arg(c.width).arg(c.flag ? u"_papiro"_s : u""_s));
    }
    EXPECT_EQ(button(u"imprimir"_s)->toolTip(), u"Imprimir e Exportar"_s);
    EXPECT_EQ(button(u"mais"_s)->toolTip(), u"Mais Opções"_s);
    // The papiro button names the mode it leads to.
    bar->setPapiroMode(true);
    EXPECT_EQ(button(u"papiro"_s)->text(), u"Páginas"_s);
    bar->setPapiroMode(false);
    EXPECT_EQ(button(u"papiro"_s)->text(), u"Papiro"_s);
}

TEST_F(EditorAppBarTest, TitleIsElidedWithinAThirdOfTheBar) {
    // The expected caps are 35% of the width, topped at 380. 700 gives 245, 900 gives 315, and
    // both 1280 and 2000 give 380.
    for (const auto& [width, max] : {std::pair{700, 245}, {900, 315}, {1280, 380}, {2000, 380}}) {
        show(width);
        EXPECT_EQ(title()->maximumWidth(), max) << width;
        EXPECT_EQ(title()->textFormat(), Qt::PlainText);
        // The long title is cut with an ellipsis, and its drawn width stays within the cap.
        EXPECT_TRUE(title()->text().endsWith(u"…"_s)) << title()->text().toStdString();
        EXPECT_LE(title()->fontMetrics().horizontalAdvance(title()->text()), max);
    }
    // Markup in a title is shown as typed.
    bar->setTitle(u"<b>x</b>"_s);
    // Because the format is PlainText, the tags show literally instead of as bold text.
    EXPECT_EQ(title()->text(), u"<b>x</b>"_s);
    // A real title's tip is the whole title; an enormous one's, a beginning.
    const QString real = u"O Pavão Misterioso que Voou Sobre o Sertão do Cariri Cearense"_s;
    bar->setTitle(real);
    EXPECT_EQ(title()->toolTip(), real);
    bar->setTitle(QString(100000, u'a'));
    // Tooltips keep at most the first 1000 characters, followed by an ellipsis.
    EXPECT_EQ(title()->toolTip(), QString(1000, u'a') + u"…"_s);
}

TEST_F(EditorAppBarTest, UndoAndRedoFollowTheHistory) {
    show(900);
    EXPECT_FALSE(button(u"desfazer"_s)->isEnabled());
    // While the history is empty, neither a click on the disabled button nor the undo and redo
    // menu values may run anything.
    QTest::mouseClick(button(u"desfazer"_s), Qt::LeftButton);
    bar->handleMenuSelection(u"desfazer"_s);
    bar->handleMenuSelection(u"refazer"_s);
    EXPECT_TRUE(ran.isEmpty());
    bar->setCanUndo(true);
    bar->setCanRedo(true);
    QTest::mouseClick(button(u"desfazer"_s), Qt::LeftButton);
    QTest::mouseClick(button(u"refazer"_s), Qt::LeftButton);
    // Once enabled, the two clicks record undo and then redo, in that order.
    EXPECT_EQ(ran, (QStringList{u"undo"_s, u"redo"_s}));
}

TEST_F(EditorAppBarTest, MenusOfferTheirItemsAndDispatchByValue) {
    show(700);
    std::unique_ptr<QMenu> print(bar->buildPrintMenu(nullptr));
    EXPECT_EQ(texts(print.get()), (QStringList{u"Gerar PDF da Capa"_s, u"Gerar PDF do Miolo"_s,
                                               u"PDF Ebook"_s, u"EPUB Ebook"_s}));
    std::unique_ptr<QMenu> more(bar->buildMoreMenu(nullptr));
    EXPECT_EQ(texts(more.get()), (QStringList{u"Dados do Cordel"_s, u"Ajustes da Capa"_s}));
    settings.set(withPapiro(true));
    more.reset(bar->buildMoreMenu(nullptr));
    // With the flag on, the more menu starts with the papiro toggle, named after the mode it leads
    // to.
    EXPECT_EQ(texts(more.get()).first(), u"Modo Papiro"_s);
    bar->setPapiroMode(true);
    more.reset(bar->buildMoreMenu(nullptr));
    EXPECT_EQ(texts(more.get()).first(), u"Modo Páginas"_s);

    // The print button opens its menu 56 below itself; a choice runs its command.
    QTest::mouseClick(button(u"imprimir"_s), Qt::LeftButton);
    QMenu* open = bar->openMenu();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->objectName(), u"MenuImprimir"_s);
    // Only y is compared: the menu's top must equal the button's global point 56 below its origin.
    EXPECT_EQ(open->pos().y(), button(u"imprimir"_s)->mapToGlobal(QPoint(0, 56)).y());
    // Action 3 is EPUB Ebook. It records "epub", which is the first entry of `ran` below.
    open->actions().at(3)->trigger();
    open->close();

    // "tools" runs ajustes, "pdf_ebook" runs ebook, and "outro" matches nothing. The eleven values
    // therefore give ten records after the epub from the print menu.
    for (const char* v : {"abrir", "salvar", "salvar_como", "capa", "miolo", "pdf_ebook",
                          "epub_ebook", "metadados", "tools", "papiro", "outro"})
        bar->handleMenuSelection(QString::fromLatin1(v));
    EXPECT_EQ(ran, (QStringList{u"epub"_s, u"open"_s, u"save"_s, u"saveAs"_s, u"capa"_s, u"miolo"_s,
                                u"ebook"_s, u"epub"_s, u"metadados"_s, u"ajustes"_s, u"papiro"_s}));
}
