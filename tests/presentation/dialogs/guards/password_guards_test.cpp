// The password prompt, the guarded page deletion and the set/change/remove password dialogs,
// on the real editor store.

#include "presentation/dialogs/editor/editor_guards.h"
#include "presentation/dialogs/editor/password_dialogs.h"
#include "presentation/dialogs/guards/guard_test_support.h"

#include "core/log/log.h"

#include <QTest>

using namespace trovaleza;
using namespace trovaleza::test;
using editor_dialogs::SenhaDialog;

namespace {

// Title of the password prompt, used to find its window among all widgets.
const QString kPrompt = SenhaDialog::titulo(SenhaDialog::Tipo::Prompt);
const QString kSecret = QStringLiteral("xique-xique77");

// Types into a password field as a user does (ASCII only) and confirms with Enter or a click.
void typeAndConfirm(QDialog* d, const QString& caption, const QString& text, bool enter = false) {
    // The field is looked up by its accessible name, which is the caption passed in.
    QLineEdit* f = fieldByName(d, caption);
    ASSERT_NE(f, nullptr) << caption.toStdString();
    // Clearing first makes the typed text replace, rather than extend, what an earlier call typed.
    f->clear();
    QTest::keyClicks(f, text);
    // Without Enter, the caller confirms afterwards by clicking a button.
    if (enter)
        QTest::keyClick(f, Qt::Key_Return);
}

TEST(PasswordPrompt, AnswersYesAtOnceWithoutAPassword) {
    // A booklet without a password answers yes for every caller's prompt.
    EditorHarness h(booklet(2));
    for (const QString& prompt :
         {editor_dialogs::kPromptAdicionar, editor_dialogs::kPromptRemover,
          editor_dialogs::kPromptDesbloquear, editor_dialogs::kPromptDesbloquearTodas}) {
        Running<bool> run(editor_dialogs::verificarSenhaSeProtegido(h.screen, h.cordel(), prompt));
        // done is already true right after construction, because the task finished without waiting
        // on any dialog.
        EXPECT_TRUE(run.done) << "no dialog, no wait";
        EXPECT_TRUE(run.result());
    }
    EXPECT_TRUE(noDialogShown());
}

TEST(PasswordPrompt, EveryCallersPromptIsShownAndCheckedTrimmed) {
    EditorHarness h(booklet(2, kSecret));
    // Collects log lines so the test can check that the secret never appears in them.
    log::Capture logs;
    for (const QString& prompt :
         {editor_dialogs::kPromptAdicionar, editor_dialogs::kPromptRemover,
          editor_dialogs::kPromptDesbloquear, editor_dialogs::kPromptDesbloquearTodas}) {
        Running<bool> run(editor_dialogs::verificarSenhaSeProtegido(h.screen, h.cordel(), prompt));
        QDialog* d = waitDialog(kPrompt);
        ASSERT_NE(d, nullptr);
        EXPECT_NE(buttonByText(d, QStringLiteral("Confirmar")), nullptr);
        // The caller's prompt text must appear as one of the dialog's labels.
        bool promptShown = false;
        for (auto* l : d->findChildren<QLabel*>())
            promptShown = promptShown || l->text() == prompt;
        EXPECT_TRUE(promptShown) << prompt.toStdString();
        QLineEdit* field = fieldByName(d, QStringLiteral("Senha de Proteção"));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(field->hasFocus() || QApplication::focusWidget() == nullptr);
        // The spaces around the secret are trimmed before the check, so this still answers yes.
        typeAndConfirm(d, QStringLiteral("Senha de Proteção"),
                       QStringLiteral("  ") + kSecret + "  ",
                       /*enter=*/true);
        EXPECT_TRUE(run.result());
    }
    // The prompt only answers the caller; it sends no event to the editor.
    EXPECT_TRUE(h.sent.empty()) << "the prompt sends nothing itself";
    for (const QString& line : logs.lines())
        EXPECT_FALSE(line.contains(kSecret)) << line.toStdString();
}

TEST(PasswordPrompt, WrongPasswordKeepsTheDialogThenCancelAnswersNo) {
    EditorHarness h(booklet(2, kSecret));
    Running<bool> run(editor_dialogs::verificarSenhaSeProtegido(h.screen, h.cordel(),
                                                                editor_dialogs::kPromptAdicionar));
    QDialog* d = waitDialog(kPrompt);
    ASSERT_NE(d, nullptr);
    // Typed without Enter and then confirmed with the button, so the wrong-password path runs from
    // the click.
    typeAndConfirm(d, QStringLiteral("Senha de Proteção"), QStringLiteral("errada"));
    click(d, QStringLiteral("Confirmar"));
    // Lets the dialog handle the click before the test checks that it stayed open.
    QCoreApplication::processEvents();
    EXPECT_FALSE(run.done);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(dialogError(d), QStringLiteral("Senha incorreta."));
    // Hidden as one "•" per character; the eye switch shows them, and hides them again.
    QLineEdit* field = fieldByName(d, QStringLiteral("Senha de Proteção"));
    // Six bullets, one for each character of "errada".
    const QString bullets(6, QChar(0x2022));
    EXPECT_EQ(field->displayText(), bullets);
    auto* eye = field->findChild<QAction*>(QStringLiteral("eyeSwitch"));
    ASSERT_NE(eye, nullptr);
    eye->trigger();
    EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(field->displayText(), QStringLiteral("errada"));
    // Screenshots are taken with the text shown and again with it hidden.
    saveScreenshot(d, QStringLiteral("guards_password_prompt_shown"));
    eye->trigger();
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->displayText(), bullets);
    saveScreenshot(d, QStringLiteral("guards_password_prompt_hidden"));
    click(d, QStringLiteral("Cancelar"));
    // Cancel clears the field before the dialog answers no.
    EXPECT_TRUE(field->text().isEmpty()) << "what was typed is wiped";
    EXPECT_FALSE(run.result());
    EXPECT_TRUE(h.sent.empty());
}

TEST(PasswordPrompt, EscapeAndTheBarrierDoNotCloseIt) {
    EditorHarness h(booklet(2, kSecret));
    Running<bool> run(editor_dialogs::verificarSenhaSeProtegido(h.screen, h.cordel(),
                                                                editor_dialogs::kPromptRemover));
    QDialog* d = waitDialog(kPrompt);
    ASSERT_NE(d, nullptr);
    // Neither Escape nor a click on the barrier closes the prompt; only Cancel answers.
    QTest::keyClick(d, Qt::Key_Escape);
    auto* barrier = h.window.findChild<QWidget*>(QStringLiteral("DialogBarrier"));
    ASSERT_NE(barrier, nullptr);
    // The barrier is found in the harness window by object name, and (5,5) is a point on it near
    // its corner.
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(run.done);
    saveScreenshot(d, QStringLiteral("guards_password_prompt"));
    click(d, QStringLiteral("Cancelar"));
    EXPECT_FALSE(run.result());
}

// --- deletion -----------------------------------------------------------------------------

struct DeletionCase {
    const char* name;
    int pages;
    bool password;
    QList<int> locked;
    int index;
    bool expectPrompt;
    bool expectConfirm;
};

TEST(PageDeletion, GuardsByCase) {
    // Each case gives the page count, whether a password is set, the zero-based locked indices,
    // the index to delete, and which dialogs appear. The prompt shows exactly when a password is
    // set, and locking alone asks for none. Every case reaches the confirmation.
    const DeletionCase cases[] = {
        {"no password, unlocked", 2, false, {}, 1, false, true},
        {"password, unlocked", 3, true, {}, 0, true, true},
        {"locked, no password", 2, false, {1}, 1, false, true},
        {"locked, password", 2, true, {0}, 0, true, true},
    };
    for (const DeletionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditorHarness h(
            booklet(c.pages, c.password ? std::optional(kSecret) : std::nullopt, c.locked));
        Running<bool> run(
            editor_dialogs::tentarExcluirPagina(h.screen, h.editor(), h.cordel(), c.index));
        if (c.expectPrompt) {
            QDialog* p = waitDialog(kPrompt);
            ASSERT_NE(p, nullptr);
            typeAndConfirm(p, QStringLiteral("Senha de Proteção"), kSecret, true);
        } else {
            QCoreApplication::processEvents();
            EXPECT_EQ(visibleDialog(kPrompt), nullptr);
        }
        // The confirmation title counts pages from one: index 1 gives "Excluir Página 2?".
        const QString title = QStringLiteral("Excluir Página %1?").arg(c.index + 1);
        QDialog* confirm = waitDialog(title);
        ASSERT_NE(confirm, nullptr) << title.toStdString();
        // Nothing is sent before the confirmation is accepted.
        EXPECT_TRUE(h.sent.empty());
        click(confirm, QStringLiteral("Excluir"));
        EXPECT_TRUE(run.result());
        // Exactly one RemoverPagina, carrying the zero-based index.
        ASSERT_EQ(h.sentOf<RemoverPagina>().size(), 1u);
        EXPECT_EQ(h.sentOf<RemoverPagina>()[0]->indice, c.index);
        ASSERT_TRUE(waitForIdle(h.editor()));
        // After the store handles the event, the booklet has one page fewer.
        EXPECT_EQ(h.cordel()->paginas->size(), c.pages - 1);
    }
}

// With a single inner page, deletion is refused before any password prompt, even when a password
// is set. The reader gets a snack bar lasting 2000 ms instead.
TEST(PageDeletion, TheOnlyInnerPageStaysWithATwoSecondMessage) {
    EditorHarness h(booklet(1, kSecret));
    Running<bool> run(editor_dialogs::tentarExcluirPagina(h.screen, h.editor(), h.cordel(), 0));
    EXPECT_FALSE(run.result());
    EXPECT_TRUE(noDialogShown());
    SnackBar* bar = SnackBar::current(h.screen);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), editor_dialogs::kMinimoUmaPagina);
    EXPECT_EQ(bar->durationMs(), 2000);
    EXPECT_TRUE(h.sent.empty());
}

TEST(PageDeletion, CancellingThePasswordOrTheConfirmationRemovesNothing) {
    {
        EditorHarness h(booklet(2, kSecret));
        Running<bool> run(editor_dialogs::tentarExcluirPagina(h.screen, h.editor(), h.cordel(), 1));
        QDialog* p = waitDialog(kPrompt);
        ASSERT_NE(p, nullptr);
        click(p, QStringLiteral("Cancelar"));
        EXPECT_FALSE(run.result());
        // A cancelled prompt ends the attempt without showing the confirmation.
        EXPECT_TRUE(noDialogShown()) << "no confirmation after a cancelled prompt";
        EXPECT_TRUE(h.sent.empty());
    }
    {
        EditorHarness h(booklet(2));
        Running<bool> run(editor_dialogs::tentarExcluirPagina(h.screen, h.editor(), h.cordel(), 1));
        QDialog* confirm = waitDialog(QStringLiteral("Excluir Página 2?"));
        ASSERT_NE(confirm, nullptr);
        saveScreenshot(confirm, QStringLiteral("guards_delete_confirm"));
        click(confirm, QStringLiteral("Cancelar"));
        EXPECT_FALSE(run.result());
        EXPECT_TRUE(h.sent.empty());
    }
}

TEST(PageDeletion, AScreenGoneDuringTheConfirmationSendsNothing) {
    EditorHarness h(booklet(2));
    Running<bool> run(editor_dialogs::tentarExcluirPagina(h.screen, h.editor(), h.cordel(), 1));
    ASSERT_NE(waitDialog(QStringLiteral("Excluir Página 2?")), nullptr);
    delete h.screen; // takes its dialog with it
    // Cleared so nothing later in the test touches the deleted widget.
    h.screen = nullptr;
    // The guard answers no once its dialog has gone with the screen, and RemoverPagina is never
    // sent.
    EXPECT_FALSE(run.result());
    EXPECT_TRUE(h.sent.empty());
}

// --- set, change, remove --------------------------------------------------------------------

struct FormCase {
    const char* name;
    QStringList typed; // one text per field, in order
    QString error;     // empty: accepted
};

TEST(PasswordDialogs, SetPasswordErrorsAndTrimmedSuccess) {
    // Blankness is checked before matching, so "   " with "abc" reports blank rather than a
    // mismatch. " abc " and "abc" match once trimmed.
    const FormCase cases[] = {
        {"blank first, confirmation filled",
         {QStringLiteral("   "), QStringLiteral("abc")},
         QStringLiteral("A senha não pode estar em branco.")},
        {"different",
         {QStringLiteral("abc"), QStringLiteral("abd")},
         QStringLiteral("As senhas não conferem.")},
        {"equal after trimming", {QStringLiteral(" abc "), QStringLiteral("abc")}, QString()},
    };
    const QString title = SenhaDialog::titulo(SenhaDialog::Tipo::Definir);
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditorHarness h(booklet(2));
        RunningVoid run(editor_dialogs::mostrarDialogoDefinirSenha(h.screen, h.editor()));
        QDialog* d = waitDialog(title);
        ASSERT_NE(d, nullptr);
        // Fields are found by caption and confirmed with the Salvar Senha button instead of Enter.
        typeAndConfirm(d, QStringLiteral("Nova Senha"), c.typed[0]);
        typeAndConfirm(d, QStringLiteral("Confirmar Senha"), c.typed[1]);
        click(d, QStringLiteral("Salvar Senha"));
        QCoreApplication::processEvents();
        if (!c.error.isEmpty()) {
            EXPECT_EQ(dialogError(d), c.error);
            EXPECT_TRUE(d->isVisible());
            click(d, QStringLiteral("Cancelar"));
            run.finish();
            // An error keeps the dialog open and sends nothing. Cancel then ends the task.
            EXPECT_TRUE(h.sent.empty());
            continue;
        }
        run.finish();
        ASSERT_EQ(h.sentOf<DefinirSenhaProtecao>().size(), 1u);
        // The trimmed text is what gets sent: " abc " becomes "abc".
        EXPECT_EQ(h.sentOf<DefinirSenhaProtecao>()[0]->senha, QStringLiteral("abc"));
        ASSERT_NE(SnackBar::current(h.screen), nullptr);
        EXPECT_EQ(SnackBar::current(h.screen)->text(),
                  QStringLiteral("Senha de proteção definida com sucesso!"));
        ASSERT_TRUE(waitForIdle(h.editor()));
        EXPECT_TRUE(h.cordel()->verificarSenha(QStringLiteral("abc")));
        // The trimmed password is the one stored, so the untrimmed text no longer matches.
        EXPECT_FALSE(h.cordel()->verificarSenha(QStringLiteral(" abc ")));
    }
}

TEST(PasswordDialogs, ChangePasswordChecksInOrder) {
    // The current password is checked first, so a wrong one is reported even when the new fields
    // are empty or differ. After that comes a blank new password, then a mismatch. Trimming
    // applies to all three fields, so " xique-xique77" passes and "novo " matches " novo".
    const FormCase cases[] = {
        {"wrong current, new fields empty",
         {QStringLiteral("nope"), QString(), QString()},
         QStringLiteral("Senha atual incorreta.")},
        {"wrong current, new fields differ",
         {QStringLiteral("nope"), QStringLiteral("a"), QStringLiteral("b")},
         QStringLiteral("Senha atual incorreta.")},
        {"blank new",
         {kSecret, QStringLiteral("  "), QString()},
         QStringLiteral("A nova senha não pode estar em branco.")},
        {"different new",
         {kSecret, QStringLiteral("novo1"), QStringLiteral("novo2")},
         QStringLiteral("As novas senhas não conferem.")},
        {"all good, trimmed",
         {QStringLiteral(" ") + kSecret, QStringLiteral("novo "), QStringLiteral(" novo")},
         QString()},
    };
    const QString title = SenhaDialog::titulo(SenhaDialog::Tipo::Alterar);
    log::Capture logs;
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditorHarness h(booklet(2, kSecret));
        RunningVoid run(
            editor_dialogs::mostrarDialogoAlterarSenha(h.screen, h.editor(), h.cordel()));
        QDialog* d = waitDialog(title);
        ASSERT_NE(d, nullptr);
        typeAndConfirm(d, QStringLiteral("Senha Atual"), c.typed[0]);
        typeAndConfirm(d, QStringLiteral("Nova Senha"), c.typed[1]);
        typeAndConfirm(d, QStringLiteral("Confirmar Nova Senha"), c.typed[2]);
        // Only the accepted case's filled-in form is saved as a screenshot.
        if (c.error.isEmpty() && std::string(c.name) == "all good, trimmed")
            saveScreenshot(d, QStringLiteral("guards_change_password"));
        click(d, QStringLiteral("Salvar"));
        QCoreApplication::processEvents();
        if (!c.error.isEmpty()) {
            EXPECT_EQ(dialogError(d), c.error);
            click(d, QStringLiteral("Cancelar"));
            run.finish();
            EXPECT_TRUE(h.sent.empty());
            continue;
        }
        run.finish();
        ASSERT_EQ(h.sentOf<DefinirSenhaProtecao>().size(), 1u);
        EXPECT_EQ(h.sentOf<DefinirSenhaProtecao>()[0]->senha, QStringLiteral("novo"));
        EXPECT_EQ(SnackBar::current(h.screen)->text(),
                  QStringLiteral("Senha de proteção alterada com sucesso!"));
        ASSERT_TRUE(waitForIdle(h.editor()));
        EXPECT_TRUE(h.cordel()->verificarSenha(QStringLiteral("novo")));
    }
    // Neither the old nor the new password appears in any log line from all the cases.
    for (const QString& line : logs.lines())
        EXPECT_FALSE(line.contains(kSecret) || line.contains(QStringLiteral("novo")))
            << line.toStdString();
}

TEST(PasswordDialogs, RemovePassword) {
    const QString title = SenhaDialog::titulo(SenhaDialog::Tipo::Remover);
    EditorHarness h(booklet(2, kSecret));
    RunningVoid run(editor_dialogs::mostrarDialogoRemoverSenha(h.screen, h.editor(), h.cordel()));
    QDialog* d = waitDialog(title);
    ASSERT_NE(d, nullptr);
    // A wrong current password shows an error and sends nothing. The dialog stays open, so the
    // right password can be typed next.
    typeAndConfirm(d, QStringLiteral("Senha Atual"), QStringLiteral("errada"));
    click(d, QStringLiteral("Remover Senha"));
    EXPECT_EQ(dialogError(d), QStringLiteral("Senha incorreta."));
    EXPECT_TRUE(h.sent.empty());
    typeAndConfirm(d, QStringLiteral("Senha Atual"), kSecret);
    saveScreenshot(d, QStringLiteral("guards_remove_password"));
    click(d, QStringLiteral("Remover Senha"));
    run.finish();
    // The right password sends exactly one RemoverSenhaProtecao, after which the booklet has no
    // password.
    EXPECT_EQ(h.sentOf<RemoverSenhaProtecao>().size(), 1u);
    EXPECT_EQ(SnackBar::current(h.screen)->text(),
              QStringLiteral("Proteção por senha removida com sucesso!"));
    ASSERT_TRUE(waitForIdle(h.editor()));
    EXPECT_FALSE(h.cordel()->temSenhaProtecao());
}

TEST(PasswordDialogs, CancelAndOutsideClicksChangeNothing) {
    EditorHarness h(booklet(2));
    RunningVoid run(editor_dialogs::mostrarDialogoDefinirSenha(h.screen, h.editor()));
    QDialog* d = waitDialog(SenhaDialog::titulo(SenhaDialog::Tipo::Definir));
    ASSERT_NE(d, nullptr);
    typeAndConfirm(d, QStringLiteral("Nova Senha"), QStringLiteral("abc"));
    typeAndConfirm(d, QStringLiteral("Confirmar Senha"), QStringLiteral("abc"));
    saveScreenshot(d, QStringLiteral("guards_set_password"));
    auto* barrier = h.window.findChild<QWidget*>(QStringLiteral("DialogBarrier"));
    ASSERT_NE(barrier, nullptr);
    // A click outside on the barrier leaves the dialog open. Cancelling even with matching entries
    // sends nothing and shows no snack bar.
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(d->isVisible());
    click(d, QStringLiteral("Cancelar"));
    run.finish();
    EXPECT_TRUE(h.sent.empty());
    EXPECT_EQ(SnackBar::current(h.screen), nullptr);
}

} // namespace
