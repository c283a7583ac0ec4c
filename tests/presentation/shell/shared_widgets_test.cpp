// The shared pieces of the screens: value stepper, metadata dialog, snack bar, dialog barrier
// and the screen stack.

#include "app_root.h"
#include "data/models/cordel_model.h"
#include "presentation/dialogs/dialog_host.h"
#include "presentation/dialogs/metadata_dialog.h"
#include "presentation/screen_stack.h"
#include "presentation/seams/file_chooser.h"
#include "presentation/snack_bar.h"
#include "presentation/support/fake_file_chooser.h"
#include "presentation/support/widget_support.h"
#include "presentation/widgets/accessibility_adjuster.h"
#include "support/test_support.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>

#include <gtest/gtest.h>

#include <optional>

using namespace trovaleza;

namespace {

class ThemedEnvironment : public ::testing::Environment {
    // Applies the application theme once before any test in this binary runs; gtest owns the
    // environment, and kThemed only makes the registration happen during static initialisation.
    void SetUp() override { test::applyTheme(); }
};
const auto* const kThemed = ::testing::AddGlobalTestEnvironment(new ThemedEnvironment);

// An empty report means the button is disabled, so clicking it calls onChanged with nothing.
struct StepperCase {
    double value, min, max, step;
    bool minusEnabled, plusEnabled;
    std::optional<double> minusReports, plusReports;
};

TEST(AccessibilityAdjuster, EnablesButtonsByBoundsAndReportsClampedValues) {
    // Worked cases: 0.95 plus 0.1 is 1.05, clamped to 1.0; 0.0 with min 0.5 gives 0.1 on plus,
    // clamped up to 0.5; 32 minus 5 is 27, clamped to 30. Plus starts from the original value,
    // since onChanged here never calls setValue.
    const StepperCase cases[] = {
        {0.5, 0.1, 1.0, 0.1, true, true, 0.4, 0.6},
        {0.1, 0.1, 1.0, 0.1, false, true, std::nullopt, 0.2},   // at min
        {1.0, 0.1, 1.0, 0.1, true, false, 0.9, std::nullopt},   // at max
        {0.95, 0.1, 1.0, 0.1, true, true, 0.85, 1.0},           // plus clamps to max
        {0.05, 0.1, 1.0, 0.1, false, true, std::nullopt, 0.15}, // below min
        {0.0, 0.5, 2.0, 0.1, false, true, std::nullopt, 0.5},   // below min, clamped up
        {32, 30, 100, 5, true, true, 30, 37},                   // minus clamps to min
    };
    for (const auto& c : cases) {
        std::optional<double> reported;
        AccessibilityAdjuster adjuster({.value = c.value,
                                        .min = c.min,
                                        .max = c.max,
                                        .step = c.step,
                                        .label = QStringLiteral("x"),
                                        .onChanged = [&](double v) { reported = v; }});
        // Failures name the starting value of their case.
        SCOPED_TRACE(c.value);
        EXPECT_EQ(adjuster.minusButton()->isEnabled(), c.minusEnabled);
        EXPECT_EQ(adjuster.plusButton()->isEnabled(), c.plusEnabled);
        adjuster.minusButton()->click();
        // A disabled button reports nothing; an enabled one reports the expected value, compared
        // within 1e-9 to allow for floating error.
        ASSERT_EQ(reported.has_value(), c.minusReports.has_value());
        if (reported) {
            EXPECT_NEAR(*reported, *c.minusReports, 1e-9);
        }
        // Cleared so the plus report cannot be mistaken for the minus one.
        reported.reset();
        adjuster.plusButton()->click();
        ASSERT_EQ(reported.has_value(), c.plusReports.has_value());
        if (reported) {
            EXPECT_NEAR(*reported, *c.plusReports, 1e-9);
        }
    }
}

TEST(AccessibilityAdjuster, ShowsTheOwnersLabelAndFollowsItsNewValue) {
    double stored = 0.9;
    // The callback needs the adjuster, which exists only after construction; self is set before
    // any click can run the callback.
    AccessibilityAdjuster* self = nullptr;
    AccessibilityAdjuster adjuster({.value = stored,
                                    .min = 0.1,
                                    .max = 1.0,
                                    .step = 0.1,
                                    .label = QStringLiteral("0.9"),
                                    .onChanged = [&](double v) {
                                        stored = v;
                                        // The owner stores the value and feeds it back with a
                                        // one-decimal label.
                                        self->setValue(v, QString::number(v, 'f', 1));
                                    }});
    self = &adjuster;
    // 0.9 plus 0.1 reaches the max of 1.0, so plus disables.
    adjuster.plusButton()->click();
    EXPECT_EQ(adjuster.label(), QStringLiteral("1.0"));
    EXPECT_FALSE(adjuster.plusButton()->isEnabled());
    // Sums of 0.1 steps drift; the one-decimal label hides it.
    for (int i = 0; i < 7; ++i)
        adjuster.minusButton()->click();
    EXPECT_EQ(adjuster.label(), QStringLiteral("0.3"));
    // The stored double is not exactly 0.3, yet within 1e-9 of it, while the label reads 0.3.
    EXPECT_NE(stored, 0.3);
    EXPECT_NEAR(stored, 0.3, 1e-9);
}

// --- Metadata dialog -------------------------------------------------------------------------

const QDate kToday(2025, 3, 5);

TEST(MetadataDialog, NewBookletModeSkipGivesDefaultsAndToday) {
    // A fixed today keeps the date field predictable: 5 March 2025 shows as 05/03/2025.
    MetadataDialog dialog(MetadataInput::novo(), nullptr, kToday);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Novo Cordel - Metadados"));
    ASSERT_NE(dialog.pularButton(), nullptr);
    EXPECT_EQ(dialog.confirmarButton()->text(), QStringLiteral("Criar Cordel"));
    EXPECT_EQ(dialog.dataField()->text(), QStringLiteral("05/03/2025"));
    // Pular ignores whatever was typed and returns the defaults.
    dialog.tituloField()->setText(QStringLiteral("ignorado"));
    dialog.pularButton()->click();
    // The dialog's own result is an optional, filled only when the dialog succeeds.
    ASSERT_TRUE(dialog.result());
    EXPECT_EQ(dialog.result()->titulo, QStringLiteral("Novo Cordel"));
    EXPECT_EQ(dialog.result()->autores, QStringList{QStringLiteral("Autor Desconhecido")});
    EXPECT_EQ(dialog.result()->local, QString());
    EXPECT_EQ(dialog.result()->data, QStringLiteral("05/03/2025"));
    EXPECT_EQ(dialog.result()->genero, QStringLiteral("Cultura Popular"));
    // Qualified to reach QDialog's integer result, which the dialog's own result hides.
    EXPECT_EQ(dialog.QDialog::result(), int(QDialog::Accepted));
}

TEST(MetadataDialog, CreateWithEmptyFieldsShowsMessagesAndStaysOpen) {
    MetadataDialog dialog(MetadataInput::novo(), nullptr, kToday);
    dialog.show();
    // Confirming with title and authors empty.
    dialog.confirmarButton()->click();
    EXPECT_FALSE(dialog.result());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.errorOf(dialog.tituloField()), QStringLiteral("Por favor, insira o título."));
    EXPECT_EQ(dialog.errorOf(dialog.autoresField()),
              QStringLiteral("Por favor, insira os autores."));
    // The other-genre field has no message while Outro is not selected.
    EXPECT_EQ(dialog.errorOf(dialog.outroGeneroField()), QString());
    test::saveScreenshot(&dialog, QStringLiteral("metadata_dialog_new_errors"));
}

TEST(MetadataDialog, CreateTrimsAndParsesAuthors) {
    MetadataDialog dialog(MetadataInput::novo(), nullptr, kToday);
    // Surrounding spaces are removed from each field.
    dialog.tituloField()->setText(QStringLiteral("  O Pavão  "));
    dialog.autoresField()->setText(QStringLiteral("Ana, Bia e Caio"));
    dialog.localField()->setText(QStringLiteral(" Recife - PE "));
    dialog.dataField()->setText(QStringLiteral(" 01/01/2024 "));
    dialog.generoBox()->setCurrentText(QStringLiteral("Terror"));
    dialog.confirmarButton()->click();
    ASSERT_TRUE(dialog.result());
    EXPECT_EQ(dialog.result()->titulo, QStringLiteral("O Pavão"));
    // Authors go through the model's own parser, so this test follows whatever splitting rule it
    // keeps.
    EXPECT_EQ(dialog.result()->autores,
              CordelModel::parseAutores(QStringLiteral("Ana, Bia e Caio")));
    EXPECT_EQ(dialog.result()->local, QStringLiteral("Recife - PE"));
    EXPECT_EQ(dialog.result()->data, QStringLiteral("01/01/2024"));
    EXPECT_EQ(dialog.result()->genero, QStringLiteral("Terror"));
}

TEST(MetadataDialog, EditModeGenreOutsideTheListOrEmptySelectsOutro) {
    // Edit-mode input with two authors and the given genre.
    const auto input = [](QString genero) {
        return MetadataInput{.isNovo = false,
                             .titulo = QStringLiteral("T"),
                             .autores = {QStringLiteral("A"), QStringLiteral("B")},
                             .local = QStringLiteral("L"),
                             .data = QStringLiteral("D"),
                             .genero = genero};
    };
    {
        MetadataDialog dialog(input(QStringLiteral("Cordel de Gesta")), nullptr, kToday);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Propriedades do Documento"));
        EXPECT_EQ(dialog.pularButton(), nullptr);
        EXPECT_EQ(dialog.confirmarButton()->text(), QStringLiteral("Salvar"));
        // Authors are joined with a comma and a space for editing.
        EXPECT_EQ(dialog.autoresField()->text(), QStringLiteral("A, B"));
        EXPECT_EQ(dialog.dataField()->text(), QStringLiteral("D"));
        // A genre outside the list selects Outro and moves the genre into the other field, which
        // is returned unchanged on save.
        EXPECT_EQ(dialog.generoBox()->currentText(), QStringLiteral("Outro"));
        EXPECT_TRUE(dialog.outroGeneroField()->isVisible());
        EXPECT_EQ(dialog.outroGeneroField()->text(), QStringLiteral("Cordel de Gesta"));
        test::saveScreenshot(&dialog, QStringLiteral("metadata_dialog_edit"));
        dialog.confirmarButton()->click();
        ASSERT_TRUE(dialog.result());
        EXPECT_EQ(dialog.result()->genero, QStringLiteral("Cordel de Gesta"));
    }
    {
        // An empty genre also selects Outro, but the empty field then blocks saving.
        MetadataDialog dialog(input(QString()), nullptr, kToday);
        EXPECT_EQ(dialog.generoBox()->currentText(), QStringLiteral("Outro"));
        EXPECT_EQ(dialog.outroGeneroField()->text(), QString());
        dialog.confirmarButton()->click();
        EXPECT_FALSE(dialog.result());
        EXPECT_EQ(dialog.errorOf(dialog.outroGeneroField()),
                  QStringLiteral("Por favor, digite o gênero."));
    }
}

TEST(MetadataDialog, OtherGenreTextSurvivesSwitchingAway) {
    MetadataDialog dialog(MetadataInput::novo(), nullptr, kToday);
    dialog.show();
    dialog.tituloField()->setText(QStringLiteral("T"));
    dialog.autoresField()->setText(QStringLiteral("A"));
    dialog.generoBox()->setCurrentText(QStringLiteral("Outro"));
    dialog.outroGeneroField()->setText(QStringLiteral("Meu gênero"));
    // Switching away hides the field but keeps its text.
    dialog.generoBox()->setCurrentText(QStringLiteral("Terror"));
    EXPECT_FALSE(dialog.outroGeneroField()->isVisible());
    dialog.generoBox()->setCurrentText(QStringLiteral("Outro"));
    EXPECT_TRUE(dialog.outroGeneroField()->isVisible());
    EXPECT_EQ(dialog.outroGeneroField()->text(), QStringLiteral("Meu gênero"));
    test::saveScreenshot(&dialog, QStringLiteral("metadata_dialog_new"));
    // With a listed genre selected, the hidden text is not returned.
    dialog.generoBox()->setCurrentText(QStringLiteral("Terror"));
    dialog.confirmarButton()->click();
    ASSERT_TRUE(dialog.result());
    EXPECT_EQ(dialog.result()->genero, QStringLiteral("Terror"));
}

TEST(MetadataDialog, EnterMeansTheFilledButtonAndEscIsIgnored) {
    MetadataDialog dialog(MetadataInput::novo(), nullptr, kToday);
    dialog.show();
    dialog.activateWindow();
    dialog.tituloField()->setFocus();
    dialog.tituloField()->setText(QStringLiteral("T"));
    dialog.autoresField()->setText(QStringLiteral("A"));
    // Escape is ignored while the dialog is open.
    QTest::keyClick(dialog.tituloField(), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    // Focus on "Cancelar" and Enter still does not cancel.
    dialog.cancelarButton()->setFocus();
    // Return goes to the filled confirm button even while Cancelar holds focus.
    QTest::keyClick(dialog.tituloField(), Qt::Key_Return);
    ASSERT_TRUE(dialog.result());
    EXPECT_EQ(dialog.result()->titulo, QStringLiteral("T"));
}

// --- Snack bar, dialogs over a barrier, screen stack ------------------------------------------

TEST(SnackBar, ShowingOneHidesTheOneOnScreen) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    // The text looks like markup, but the label is plain text, so the tags show literally.
    auto* first = SnackBar::showMessage(&window, QStringLiteral("<b>um</b>"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), QStringLiteral("SnackBar"));
    EXPECT_EQ(first->durationMs(), 4000);
    EXPECT_EQ(first->findChild<QLabel*>()->textFormat(), Qt::PlainText);
    // The first bar may be deleted when the second appears; the QPointer then turns null instead
    // of dangling.
    QPointer<SnackBar> guard(first);
    auto* second = SnackBar::showError(&window, QStringLiteral("dois"));
    EXPECT_TRUE(!guard || !guard->isVisible());
    EXPECT_EQ(SnackBar::current(&window), second);
    EXPECT_EQ(second->text(), QStringLiteral("dois"));
    // The bar stays inside the window's bottom edge.
    EXPECT_TRUE(second->geometry().bottom() < window.height());
}

TEST(DialogHost, OutsideClickAndEscCloseOnlyDialogsThatAllowIt) {
    // Once per outside-click mode, each round with its own window and dialog.
    for (const OutsideClick mode : {OutsideClick::closes, OutsideClick::ignored}) {
        QWidget window;
        window.resize(600, 400);
        window.show();
        // A QPointer, since the dialog may delete itself on closing.
        QPointer<TrovalezaDialog> dialog = new TrovalezaDialog(&window, mode);
        std::optional<int> result;
        // openDialog is awaited inside a coroutine so the test keeps running while the dialog is
        // open; result is set only when the wait ends.
        auto run = [&]() -> QCoro::Task<> {
            auto waiting = openDialog(dialog);
            result = co_await std::move(waiting);
        };
        auto task = run();
        // While waiting, a barrier covers the window; a click at 5,5 on it is a click outside the
        // dialog.
        auto* barrier = window.findChild<DialogBarrier*>();
        ASSERT_NE(barrier, nullptr);
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
        const bool closes = mode == OutsideClick::closes;
        // In closes mode the wait ends within 300 ms; in ignored mode it must not end.
        EXPECT_EQ(test::waitUntil([&] { return result.has_value(); }, 300), closes);
        if (!closes) {
            // Escape is ignored in this mode too; only accept ends the wait.
            QTest::keyClick(dialog, Qt::Key_Escape);
            EXPECT_FALSE(test::waitUntil([&] { return result.has_value(); }, 100));
            dialog->accept();
            ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
            EXPECT_EQ(*result, int(QDialog::Accepted));
        } else {
            EXPECT_EQ(*result, int(QDialog::Rejected));
        }
        // waitWithDeletes lets deferred deletions run, so the barrier goes once the dialog is
        // done.
        EXPECT_TRUE(test::waitWithDeletes([&] { return !window.findChild<DialogBarrier*>(); }));
        // If the dialog already deleted itself the QPointer is null, and deleting null does
        // nothing.
        delete dialog;
    }
}

TEST(DialogHost, AWaitEndsWhenTheDialogIsDestroyed) {
    QWidget window;
    auto* dialog = new TrovalezaDialog(&window);
    std::optional<int> result;
    auto run = [&]() -> QCoro::Task<> {
        auto waiting = openDialog(dialog);
        result = co_await std::move(waiting);
    };
    auto task = run();
    // Destroying the dialog while it is awaited still ends the wait, reported as Rejected.
    delete dialog;
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, int(QDialog::Rejected));
}

TEST(ScreenStack, ReplacesPushesAndPopsAndDropsTheFadeEffect) {
    ScreenStack stack;
    stack.show();
    QPointer<QWidget> splash = new QWidget;
    stack.push(splash);
    QPointer<QWidget> home = new QWidget;
    // Replacing with a 50 ms fade leaves home as the only screen, carrying a graphics effect while
    // it fades in.
    stack.replace(home, 50);
    EXPECT_EQ(stack.top(), home);
    EXPECT_EQ(stack.depth(), 1);
    EXPECT_NE(home->graphicsEffect(), nullptr);
    // The replaced splash is deleted, and the effect is removed when the fade ends.
    EXPECT_TRUE(test::waitWithDeletes([&] { return !splash; }));
    EXPECT_TRUE(test::waitUntil([&] { return home->graphicsEffect() == nullptr; }));
    auto* preview = new QWidget;
    // Push puts preview on top; pop returns to home.
    stack.push(preview);
    EXPECT_EQ(stack.currentWidget(), preview);
    stack.pop();
    EXPECT_EQ(stack.currentWidget(), home);
    stack.pop(); // the last screen stays
    EXPECT_EQ(stack.top(), home);
}

TEST(ScreenStack, APoppedScreenGivesTheFocusBackWhereItWas) {
    ScreenStack stack;
    auto* home = new QWidget;
    auto* abrir = new QPushButton(QStringLiteral("Abrir"), home);
    auto* busca = new QLineEdit(home);
    busca->move(0, 40);
    stack.push(home);
    stack.show();
    QApplication::setActiveWindow(&stack);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&stack));
    // Nothing of the home screen had the focus: after the preview, nothing on it has it.
    stack.setFocus();
    // Opens a preview and gives its button focus, as Tab would.
    auto openPreview = [&] {
        auto* preview = new QWidget;
        auto* fechar = new QPushButton(QStringLiteral("Fechar"), preview);
        stack.push(preview);
        fechar->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_TRUE(fechar->hasFocus());
    };
    openPreview();
    stack.pop();
    QApplication::processEvents();
    // After pop, focus goes back to the home screen itself, not to its first button.
    EXPECT_FALSE(abrir->hasFocus()) << "no focus ring on the first button";
    EXPECT_TRUE(home->hasFocus());
    test::saveScreenshot(&stack, QStringLiteral("screen_stack_after_preview"));
    // The search field had it: it has it again.
    busca->setFocus(Qt::MouseFocusReason);
    openPreview();
    stack.pop();
    QApplication::processEvents();
    // Focus returns to the widget that held it before the preview opened.
    EXPECT_TRUE(busca->hasFocus());
}

} // namespace

// The real file dialogs are opened and awaited, not run in a loop of their own.
TEST(QtFileChooser, AnswersTheChosenFileAndNothingWhenCancelled) {
    // A real file in a temporary folder, for the dialog to select.
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/a.crd");
    ASSERT_TRUE(test::writeFile(file, "x"));
    QWidget window;
    window.show();
    QtFileChooser chooser;
    // First round accepts with the file selected, second cancels.
    for (const bool accept : {true, false}) {
        // The outer optional says the wait has ended; the inner one holds the chosen path, empty
        // on cancel.
        std::optional<std::optional<QString>> answer;
        auto run = [&]() -> QCoro::Task<> {
            auto choosing =
                chooser.openFile(&window, QStringLiteral("Abrir cordel"), {QStringLiteral("crd")});
            answer = co_await std::move(choosing);
        };
        auto task = run();
        QFileDialog* dialog = nullptr;
        // The dialog is a child of the window once the chooser has opened it.
        ASSERT_TRUE(test::waitUntil([&] { return (dialog = window.findChild<QFileDialog*>()); }));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Abrir cordel"));
        EXPECT_FALSE(answer.has_value()); // waiting, not blocking
        if (accept) {
            dialog->selectFile(file);
            // accept is called through QDialog, where it is public; virtual dispatch still runs
            // the file dialog's override.
            static_cast<QDialog*>(dialog)->accept();
        } else {
            dialog->reject();
        }
        ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
        if (accept) {
            EXPECT_EQ(answer->value_or(QString()), file);
        } else {
            EXPECT_FALSE(answer->has_value());
        }
        // Waits for the old dialog to be deleted so the next round does not find it.
        test::waitWithDeletes([&] { return !window.findChild<QFileDialog*>(); });
    }
}

// Qt's file dialog in Portuguese whatever the system's language: texts, file types and dates.
TEST(QtFileChooser, TheDialogSpeaksPortuguese) {
    // Installs the Portuguese translation; the returned translator is held for the whole test.
    const auto translator = AppRoot::installLocale();
    ASSERT_NE(translator, nullptr);
    QTemporaryDir dir;
    // One subfolder so the listing has a row to check.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("cordeis")));
    QWidget window;
    window.resize(900, 600);
    window.show();
    QtFileChooser chooser;
    std::optional<std::optional<QString>> answer;
    auto run = [&]() -> QCoro::Task<> {
        auto choosing = chooser.chooseFolder(&window, QStringLiteral("Pasta"), dir.path());
        answer = co_await std::move(choosing);
    };
    auto task = run();
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = window.findChild<QFileDialog*>()); }));
    auto* tree = dialog->findChild<QTreeView*>();
    ASSERT_NE(tree, nullptr);
    // Shown so the detailed listing, with the columns checked below, is on screen.
    tree->setVisible(true);
    // The folder listing fills in asynchronously; wait for the first row.
    ASSERT_TRUE(test::waitUntil([&] { return tree->model()->rowCount(tree->rootIndex()) > 0; }));
    const QModelIndex row = tree->model()->index(0, 0, tree->rootIndex());
    EXPECT_EQ(row.data().toString(), QStringLiteral("cordeis"));
    // Column 2 holds the translated type; column 3 the modification date in the current locale's
    // short format.
    EXPECT_EQ(row.siblingAtColumn(2).data().toString(), QStringLiteral("Pasta"));
    const QDateTime modified = QFileInfo(dir.filePath(QStringLiteral("cordeis"))).lastModified();
    EXPECT_EQ(row.siblingAtColumn(3).data().toString(),
              QLocale().toString(modified, QLocale::ShortFormat));
    // The date column's header is translated too.
    EXPECT_EQ(tree->model()->headerData(3, Qt::Horizontal).toString(),
              QStringLiteral("Data de modificação"));
    test::saveScreenshot(dialog, QStringLiteral("file_dialog_portuguese"));
    // Cancels the dialog and waits for the chooser's answer before cleanup.
    dialog->reject();
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    test::waitWithDeletes([&] { return !window.findChild<QFileDialog*>(); });
}
