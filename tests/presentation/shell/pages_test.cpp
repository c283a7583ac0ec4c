// The dashboard, the about page and the first-run storage dialog on their own.

#include "core/assets/asset_bundle.h"
#include "core/log/log.h"
#include "presentation/dialogs/welcome_storage_dialog.h"
#include "presentation/pages/about/sobre_page.h"
#include "presentation/kit/labels.h"
#include "presentation/pages/dashboard/dashboard_page.h"
#include "presentation/support/shell_fixture.h"
#include "support/bloc_test_support.h"
#include "support/test_pictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace trovaleza;
using test::ShellFixture;

namespace {

// --- Dashboard ---------------------------------------------------------------------------------

TEST(DashboardDate, TodayYesterdayAndOtherDays) {
    // now is ten past midnight, so the cases separate calendar days from 24-hour spans: 09:05
    // today is later than now yet still reads Hoje, and 11 March, the next day, falls back to the
    // full dd/MM/yyyy HH:mm form.
    const QDateTime now(QDate(2025, 3, 10), QTime(0, 10));
    const struct {
        QDateTime modified;
        const char* expected;
    } cases[] = {
        {QDateTime(QDate(2025, 3, 10), QTime(9, 5)), "Hoje às 09:05"},
        {QDateTime(QDate(2025, 3, 9), QTime(23, 59)), "Ontem às 23:59"},
        // Yesterday by the calendar, although less than 24 hours ago.
        {QDateTime(QDate(2025, 3, 9), QTime(0, 30)), "Ontem às 00:30"},
        {QDateTime(QDate(2025, 3, 8), QTime(23, 59)), "08/03/2025 23:59"},
        {QDateTime(QDate(2025, 3, 3), QTime(14, 7)), "03/03/2025 14:07"},
        {QDateTime(QDate(2025, 3, 11), QTime(8, 0)), "11/03/2025 08:00"},
    };
    // Each case uses the same now, so only the modified time decides between Hoje, Ontem and the
    // full date.
    for (const auto& c : cases)
        EXPECT_EQ(DashboardPage::formatDate(c.modified, now), QString::fromUtf8(c.expected));
    // Across a month and a year.
    EXPECT_EQ(DashboardPage::formatDate(QDateTime(QDate(2024, 12, 31), QTime(7, 0)),
                                        QDateTime(QDate(2025, 1, 1), QTime(7, 0))),
              QStringLiteral("Ontem às 07:00"));
}

// Each test gets a fresh fixture, and every page callback appends a tag to calls, so a test can
// assert which actions fired and in what order.
class DashboardTest : public ::testing::Test {
protected:
    ShellFixture fx;
    // Holds one entry per callback call; onAbrirRecente adds "recente " followed by the full path
    // it was given.
    QStringList calls;

    // Pushes the page onto the fixture's screen stack and shows it at 1280 by 800, so layout,
    // visibility and geometry checks run on a laid-out widget; the test never deletes the returned
    // pointer.
    DashboardPage* make() {
        auto* page = new DashboardPage(
            fx.context(),
            DashboardPage::Callbacks{
                .onNovoCordel = [this] { calls << QStringLiteral("novo"); },
                .onMeusCordeis = [this] { calls << QStringLiteral("meus"); },
                .onRecentes = [this] { calls << QStringLiteral("recentes"); },
                .onModelos = [this] { calls << QStringLiteral("modelos"); },
                .onAbrirArquivo = [this] { calls << QStringLiteral("abrir"); },
                .onAbrirRecente =
                    [this](const QString& p) { calls << QStringLiteral("recente ") + p; },
            });
        fx.screens.push(page);
        fx.screens.resize(1280, 800);
        fx.screens.show();
        return page;
    }

    // Copies the whole current settings, swaps in only the recent list and dispatches it, then
    // waits for the settings bloc to go idle so the page has rebuilt its rows before the caller
    // checks them; an ASSERT here ends only this helper, not the calling test.
    void setRecentes(const QStringList& recentes) {
        SettingsModel s = fx.settings().state()->settings;
        s.recentes = recentes;
        fx.settings().add(UpdateSettings{.settings = s});
        ASSERT_TRUE(test::waitForIdle(fx.settings()));
    }

    // Matches the exact visible text and returns nullptr when nothing matches; callers that
    // dereference the result directly treat that as impossible.
    static QPushButton* button(QWidget* page, const QString& text) {
        for (auto* b : page->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
};

TEST_F(DashboardTest, ListsTheFirstFiveRecentsWithVerTodosAndRowsOpenTheirFile) {
    DashboardPage* page = make();
    // Let the initial settings load settle before the update below is dispatched.
    ASSERT_TRUE(test::waitForIdle(fx.settings()));
    QStringList eight;
    // Eight paths, three more than the five rows the page lists.
    for (int i = 0; i < 8; ++i)
        eight << fx.folders.root() + QStringLiteral("/c%1.crd").arg(i);
    setRecentes(eight);
    // Only the first five, in their stored order.
    EXPECT_EQ(page->listedRecentes(), eight.mid(0, 5));
    QPushButton* verTodos = button(page, QStringLiteral("Ver todos"));
    ASSERT_NE(verTodos, nullptr);
    EXPECT_FALSE(verTodos->isHidden());
    // Fires onRecentes, which is why "recentes" comes first in calls.
    verTodos->click();
    const auto names = page->findChildren<QLabel*>(QStringLiteral("recentName"));
    ASSERT_EQ(names.size(), 5);
    // The row name drops the folder and the .crd suffix: root/c0.crd shows as c0.
    EXPECT_EQ(names[0]->text(), QStringLiteral("c0"));
    // Clicking the row widget, the label's parent, opens the second recent with its full path.
    QTest::mouseClick(names[1]->parentWidget(), Qt::LeftButton);
    button(page, QStringLiteral("Abrir"))->click();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("recentes"), QStringLiteral("recente ") + eight[1],
                                  QStringLiteral("abrir")}));
}

TEST_F(DashboardTest, EmptyRecentsShowTheTwoLineTextAndNoVerTodos) {
    DashboardPage* page = make();
    ASSERT_TRUE(test::waitForIdle(fx.settings()));
    auto* empty = page->findChild<QLabel*>(QStringLiteral("emptyText"));
    ASSERT_NE(empty, nullptr);
    // Two lines joined by a newline character.
    EXPECT_EQ(empty->text(),
              QStringLiteral("Nenhum cordel recente.\nCrie um novo cordel para começar!"));
    EXPECT_TRUE(button(page, QStringLiteral("Ver todos"))->isHidden());
    EXPECT_FALSE(button(page, QStringLiteral("Abrir"))->isHidden());
}

TEST_F(DashboardTest, RowsShowDateAndFolderOnlyForExistingFilesAndNamesKeepInnerDots) {
    DashboardPage* page = make();
    ASSERT_TRUE(test::waitForIdle(fx.settings()));
    // The inner dot must survive: only the final .crd suffix is stripped, giving meu.cordel.
    const QString existing = fx.folders.root() + QStringLiteral("/meu.cordel.crd");
    ASSERT_TRUE(test::writeFile(existing, "x"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Fixes the modification time so the date in the detail line is known.
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2025, 3, 10), QTime(9, 5)),
                              QFileDevice::FileModificationTime));
    f.close();
    const QString missing = fx.folders.root() + QStringLiteral("/sumiu.crd");
    // The second path is never written, so it stands for a recent whose file is gone.
    setRecentes({existing, missing});
    const auto names = page->findChildren<QLabel*>(QStringLiteral("recentName"));
    const auto details = page->findChildren<QLabel*>(QStringLiteral("recentDetail"));
    // One detail label per row, even for the missing file.
    ASSERT_EQ(details.size(), 2);
    EXPECT_EQ(names[0]->text(), QStringLiteral("meu.cordel"));
    const QString folder = QDir::toNativeSeparators(fx.folders.root());
    // The full detail text lives in the fullText property: the date, a bullet and the folder in
    // native separators.
    EXPECT_EQ(details[0]->property("fullText").toString(),
              QStringLiteral("Hoje às 09:05 • ") + folder);
    // Without a file there is no date, so the detail is only the folder.
    EXPECT_EQ(details[1]->property("fullText").toString(), folder);
}

TEST_F(DashboardTest, ALongNameIsCutWithAnEllipsisWithinItsRow) {
    DashboardPage* page = make();
    ASSERT_TRUE(test::waitForIdle(fx.settings()));
    const QString nome = QStringLiteral("A Peleja de Manoel Riachão com o Diabo no Sertão Velho"
                                        " de Pernambuco e Outros Versos Longos");
    setRecentes({fx.folders.root() + u'/' + nome + QStringLiteral(".crd")});
    // Gives the label time to lay out and compute its elided text.
    QTest::qWait(30);
    auto* name = page->findChild<ElidedLabel*>(QStringLiteral("recentName"));
    ASSERT_NE(name, nullptr);
    // text keeps the whole name; only shownText is cut.
    EXPECT_EQ(name->text(), nome);
    const QString shown = name->shownText();
    // U+2026 is the horizontal ellipsis character.
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // The cut text fits the label's contents width, and the label's right edge stays inside its
    // row.
    EXPECT_LE(name->fontMetrics().horizontalAdvance(shown), name->contentsRect().width());
    EXPECT_LE(name->geometry().right(), name->parentWidget()->contentsRect().right());
    test::saveScreenshot(page, QStringLiteral("dashboard_long_recent_name"));
}

TEST_F(DashboardTest, SideBySideFrom720PixelsOfMiddleAreaOnly) {
    DashboardPage* page = make();
    // The middle area is the window width less this allowance, so a window of 719 plus the
    // allowance leaves exactly 719 pixels.
    const int allowance = DashboardPage::kScrollBarAllowance;
    fx.screens.resize(719 + allowance, 800);
    QTest::qWait(10);
    // One pixel below the threshold the layout stacks: the recent panel sits below the action
    // grid.
    EXPECT_EQ(page->middleWidth(), 719);
    EXPECT_FALSE(page->isWide());
    EXPECT_GT(page->recentPanel()->y(), page->actionGrid()->y());
    // At 720 the panel moves beside the grid, to its right.
    fx.screens.resize(720 + allowance, 800);
    QTest::qWait(10);
    EXPECT_TRUE(page->isWide());
    EXPECT_GT(page->recentPanel()->x(), page->actionGrid()->x());
}

// --- About page --------------------------------------------------------------------------------

// A bundle over a folder of the test's own, with or without the about text.
class AboutTest : public ::testing::Test {
protected:
    ShellFixture fx;
    QTemporaryDir root;
    // Declared after root, so the temporary folder exists before the bundle is built over its
    // path.
    std::shared_ptr<FolderAssetBundle> bundle = std::make_shared<FolderAssetBundle>(root.path());

    // The fixture's own context, with only the asset source replaced by the test folder.
    ShellContext context() {
        ShellContext c = fx.context();
        c.assets = bundle;
        return c;
    }
    // Writes under the temporary root; name may include subfolders such as assets/images.
    void write(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(test::writeFile(root.path() + QLatin1Char('/') + name, bytes));
    }
};

TEST_F(AboutTest, MissingTextShowsTheLoadingError) {
    // No sobre.md was written, so loading fails.
    SobrePage page(context());
    // Loading is asynchronous; wait for it to end before reading the error.
    ASSERT_TRUE(test::waitUntil([&] { return !page.isLoading(); }));
    EXPECT_TRUE(page.errorText().startsWith(QStringLiteral("Erro ao carregar informações: ")));
}

TEST_F(AboutTest, RendersHeadingsPicturesFromAssetsAndHandsLinksToTheLauncher) {
    const QByteArray png = test::pngOf(Qt::red, {4, 3});
    write(QStringLiteral("assets/images/p.png"), png);
    // A level-one heading, a paragraph with a link and a picture addressed by the resource:
    // scheme, which the bundle resolves against the temporary folder.
    write(QStringLiteral("assets/contents/sobre.md"),
          "# Titulo\n\nTexto com [link](https://exemplo.org/x).\n\n"
          "![a](resource:assets/images/p.png)\n");
    SobrePage page(context());
    ASSERT_TRUE(test::waitUntil([&] { return !page.isLoading(); }));
    EXPECT_EQ(page.errorText(), QString());
    QTextDocument* doc = page.browser()->document();
    EXPECT_EQ(doc->begin().blockFormat().headingLevel(), 1);
    QTextCursor heading(doc->begin());
    // A cursor's charFormat is that of the character before it, so step one character into the
    // heading to read the heading's own font.
    heading.movePosition(QTextCursor::NextCharacter);
    // Heading at 24 points over a 16-point body.
    EXPECT_EQ(heading.charFormat().fontPointSize(), 24.0);
    EXPECT_EQ(doc->defaultFont().pointSizeF(), 16.0);
    // Asks the browser for the picture as the document would; it decodes to the 4 by 3 image
    // written above.
    const QVariant loaded = page.browser()->loadResource(
        QTextDocument::ImageResource, QUrl(QStringLiteral("resource:assets/images/p.png")));
    ASSERT_TRUE(loaded.canConvert<QImage>());
    EXPECT_EQ(loaded.value<QImage>().size(), QSize(4, 3));
    // The browser does not follow links itself; they go through launchUrl.
    EXPECT_FALSE(page.browser()->openLinks());

    // A link goes to the launcher; a refusal is logged in the Part's words.
    auto done = page.launchUrl(QUrl(QStringLiteral("https://exemplo.org/x")));
    // The fake launcher records every URL it receives.
    EXPECT_EQ(fx.launcher->opened.value(0), QUrl(QStringLiteral("https://exemplo.org/x")));
    log::Capture capture;
    // From here the launcher refuses, so the next launch must log its failure.
    fx.launcher->succeeds = false;
    auto refused = page.launchUrl(QUrl(QStringLiteral("https://exemplo.org/y")));
    ASSERT_TRUE(
        test::waitUntil([&] { return capture.contains(QStringLiteral("Could not launch ")); }));
    EXPECT_TRUE(capture.contains(QStringLiteral("Could not launch https://exemplo.org/y")));
    // An empty URL never reaches the launcher: opened keeps only the x and y addresses.
    auto none = page.launchUrl(QUrl());
    EXPECT_EQ(fx.launcher->opened.size(), 2);
}

TEST_F(AboutTest, NetworkPicturesAreFetchedInTheBackground) {
    write(QStringLiteral("assets/contents/sobre.md"), "texto\n");
    SobrePage page(context());
    const QUrl remote(QStringLiteral("http://127.0.0.1:9/imagem.png"));
    // The first lookup returns nothing at once and records the request instead of blocking on the
    // fetch.
    EXPECT_FALSE(page.browser()->loadResource(QTextDocument::ImageResource, remote).isValid());
    EXPECT_EQ(page.browser()->requested(), QList<QUrl>{remote});
    // Asked again while pending: no second request.
    page.browser()->loadResource(QTextDocument::ImageResource, remote);
    EXPECT_EQ(page.browser()->requested().size(), 1);
}

TEST_F(AboutTest, ShippedTextScreenshot) {
    // The fixture's own assets, so the page shows the text shipped with the application.
    ShellContext c = fx.context();
    SobrePage page(c);
    page.resize(1000, 760);
    page.show();
    ASSERT_TRUE(test::waitUntil([&] { return !page.isLoading(); }));
    EXPECT_EQ(page.errorText(), QString());
    // Every heading of the shipped text, whatever its level, is set in the one face.
    auto* browser = page.findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    QStringList headingFamilies;
    // Collects, for each heading block, the font family list of its first character.
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().headingLevel() > 0) {
            QTextCursor c(b);
            c.movePosition(QTextCursor::NextCharacter);
            headingFamilies << c.charFormat().fontFamilies().toStringList().join(u',');
        }
    // At least three headings, so finding a single family below is a real check.
    ASSERT_GE(headingFamilies.size(), 3);
    headingFamilies.removeDuplicates();
    EXPECT_EQ(headingFamilies.size(), 1) << headingFamilies.join(u';').toStdString();
    QTest::qWait(30);
    test::saveScreenshot(&page, QStringLiteral("about"));
}

// --- First-run storage dialog ------------------------------------------------------------------

class WelcomeTest : public ::testing::Test {
protected:
    ShellFixture fx;
    QStringList confirmed;

    // Builds the dialog with a proposed folder, a callback recording each confirmed path and the
    // fake file chooser; it is shown so isVisible tells whether it closed.
    std::unique_ptr<WelcomeStorageDialog> make(const QString& proposed) {
        auto d = std::make_unique<WelcomeStorageDialog>(
            proposed, [this](const QString& f) { confirmed << f; }, fx.files);
        d->show();
        return d;
    }
};

TEST_F(WelcomeTest, ConfirmingTheProposedFolderCreatesItConfirmsAndCloses) {
    // Two missing parent folders, so confirming must create the whole path.
    const QString proposed = fx.folders.root() + QStringLiteral("/a/b/Trovaleza");
    auto d = make(proposed);
    d->confirmarButton()->click();
    EXPECT_TRUE(QFileInfo(proposed).isDir());
    EXPECT_EQ(confirmed, QStringList{proposed});
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
}

TEST_F(WelcomeTest, SecondOptionWithoutAFolderAsksForOneAndSwitchingClearsTheMessage) {
    auto d = make(fx.folders.root());
    // The custom option with no folder picked yet.
    d->customRadio()->click();
    d->confirmarButton()->click();
    EXPECT_EQ(d->errorMessage(), QStringLiteral("Por favor, selecione uma pasta válida."));
    EXPECT_TRUE(confirmed.isEmpty());
    // Still open and nothing confirmed while no folder is chosen.
    EXPECT_TRUE(d->isVisible());
    d->defaultRadio()->click();
    // errorMessage is an optional; returning to the default option empties it.
    EXPECT_FALSE(d->errorMessage());
}

TEST_F(WelcomeTest, PickedFolderSelectsTheSecondOptionAndStaysShownAfterSwitchingBack) {
    const QString picked = fx.folders.root() + QStringLiteral("/escolhida");
    // The fake chooser answers the next folder request with this path.
    fx.files.answer(picked);
    auto d = make(fx.folders.root() + QStringLiteral("/padrao"));
    // procurar returns a task; holding it in task keeps the request running while the test waits.
    auto task = d->procurar();
    ASSERT_TRUE(test::waitUntil([&] { return !d->useDefault(); }));
    EXPECT_EQ(fx.files.requests,
              QStringList{QStringLiteral("folder Selecione a pasta para salvar seus cordéis")});
    EXPECT_EQ(d->customPath(), picked);
    EXPECT_EQ(d->customPathLabel()->text(), picked);
    EXPECT_TRUE(d->customRadio()->isChecked());
    // Going back to the default keeps the picked path on show.
    d->chooseDefault();
    EXPECT_EQ(d->customPathLabel()->text(), picked);
    EXPECT_FALSE(d->customPathLabel()->isHidden());
    d->confirmarButton()->click();
    // Confirming uses the default path, not the picked one still displayed.
    EXPECT_EQ(confirmed, QStringList{fx.folders.root() + QStringLiteral("/padrao")});
}

TEST_F(WelcomeTest, CancelledOrFailingFolderDialog) {
    // Two queued answers: the first request is cancelled, the second fails.
    fx.files.answer(std::nullopt);
    fx.files.fail(QStringLiteral("sem acesso"));
    auto d = make(fx.folders.root());
    auto first = d->procurar();
    QTest::qWait(10);
    // A cancelled request keeps the default option and shows no error.
    EXPECT_TRUE(d->useDefault());
    EXPECT_FALSE(d->errorMessage());
    auto second = d->procurar();
    ASSERT_TRUE(test::waitUntil([&] { return d->errorMessage().has_value(); }));
    // A failure shows its message after a fixed prefix.
    EXPECT_EQ(d->errorMessage(), QStringLiteral("Não foi possível selecionar a pasta: sem acesso"));
}

TEST_F(WelcomeTest, AFolderThatCannotBeCreatedIsStillConfirmedAsChosen) {
    // A file stands where a parent folder should be.
    ASSERT_TRUE(test::writeFile(fx.folders.root() + QStringLiteral("/arquivo"), "x"));
    // A file as parent and a trailing space: this folder cannot be created.
    const QString impossible = fx.folders.root() + QStringLiteral("/arquivo/pasta ");
    auto d = make(impossible);
    d->confirmarButton()->click();
    // Creation fails, yet the path is still handed to the callback unchanged.
    EXPECT_FALSE(QFileInfo(impossible).exists());
    EXPECT_EQ(confirmed, QStringList{impossible}); // not trimmed
}

TEST_F(WelcomeTest, EscDoesNotCloseIt) {
    auto d = make(fx.folders.root());
    // Escape is ignored; only confirming closes the dialog.
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());
}

} // namespace
