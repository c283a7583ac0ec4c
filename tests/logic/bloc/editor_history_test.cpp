/*
 * Checks the editor store's undo and redo history: undo and redo with no booklet or no history
 * publish nothing, the history keeps fifty steps, typing merges into steps by a time window read
 * from the fake clock, redo gives back the same object, and opening a booklet empties both
 * histories. digitar is called with a clock time in milliseconds and the full page text.
 */
#include "editor_store_fixture.h"

namespace trovaleza::test {
namespace {

using HistoryTest = EditorStoreTest;

TEST_F(HistoryTest, UndoAndRedoPublishNothingWithoutBookletOrHistory) {
    send(DesfazerEdicao{});
    send(RefazerEdicao{});
    send(AtualizarTextoPagina{.indice = 0, .texto = QStringLiteral("x")});
    // Also no booklet yet, so the text event has nothing to edit.
    EXPECT_TRUE(publicados.empty()); // still EditorInitial
    carregar(cordelComPaginas(1));
    send(DesfazerEdicao{});
    send(RefazerEdicao{});
    EXPECT_TRUE(publicados.empty());
}

TEST_F(HistoryTest, KeepsTheFiftyMostRecentSteps) {
    carregar(cordelComPaginas(1));
    // Fifty-one changes against a cap of fifty: the oldest, from the loaded booklet to size 1, is
    // dropped, so undoing all stops at size 1.
    for (int i = 1; i <= 51; ++i)
        send(AtualizarEstiloPagina{.indice = 0, .fontSize = double(i)});
    EXPECT_EQ(desfazerTudo(), 50);
    EXPECT_EQ(atual()->paginas->at(0)->fontSize, 1.0); // as it was after the first change
    EXPECT_FALSE(carregado()->canUndo);
    EXPECT_TRUE(carregado()->canRedo);
}

TEST_F(HistoryTest, SteadyTypingRecordsOneStepPerWindow) {
    carregar(cordelComPaginas(1));
    const QString antes = textoPagina(0);
    digitar(0, QStringLiteral("a"));
    digitar(300, QStringLiteral("ab"));
    digitar(600, QStringLiteral("abc"));
    digitar(900, QStringLiteral("abcd"));
    digitar(1200, QStringLiteral("abcde"));
    // The window runs 800 ms from a step's first keystroke: 0, 300 and 600 form one step, 900
    // opens another at 900 - 0 = 900, so undo first returns to "abc".
    send(DesfazerEdicao{});
    EXPECT_EQ(textoPagina(0), QStringLiteral("abc"));
    send(DesfazerEdicao{});
    EXPECT_EQ(textoPagina(0), antes);
    EXPECT_FALSE(bloc->canUndo());
}

TEST_F(HistoryTest, WindowBoundaryAndWhatBreaksIt) {
    struct Case {
        const char* name;
        qint64 secondKeystrokeMs;
        bool styleBetween;
        int steps;
    } cases[] = {
        {"799 ms is inside the window", 799, false, 1},
        {"800 ms is a new step", 800, false, 2},
        {"a style change in between", 100, true, 3},
    };
    // 799 ms after the first keystroke merges, 800 starts a new step, and a style change between
    // two keystrokes splits the typing into three steps.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        carregar(cordelComPaginas(1));
        digitar(10'000, QStringLiteral("a"));
        if (c.styleBetween) {
            // The style event is stamped 50 ms after the first keystroke, inside the window, yet
            // still ends the typing step.
            clock->ms = 10'050;
            send(AtualizarEstiloPagina{.indice = 0, .bold = true});
        }
        digitar(10'000 + c.secondKeystrokeMs, QStringLiteral("ab"));
        EXPECT_EQ(desfazerTudo(), c.steps);
    }
}

TEST_F(HistoryTest, RedoReturnsTheSameBookletObject) {
    carregar(cordelComPaginas(1));
    send(AtualizarEstiloPagina{.indice = 0, .fontSize = 20.0});
    send(AtualizarEstiloPagina{.indice = 0, .fontSize = 22.0});
    // Kept to compare identity after the redo.
    const CordelPtr mostrado = atual();
    send(DesfazerEdicao{});
    EXPECT_NE(atual(), mostrado);
    EXPECT_TRUE(carregado()->canRedo);
    send(RefazerEdicao{});
    EXPECT_EQ(atual(), mostrado);
    EXPECT_FALSE(carregado()->canRedo);
    EXPECT_EQ(desfazerTudo(), 2); // the undo history is as long as before
}

TEST_F(HistoryTest, KeystrokeAfterUndoIsRecordedAndEmptiesRedo) {
    carregar(cordelComPaginas(1));
    digitar(0, QStringLiteral("a"));
    // 900 ms apart, beyond the window, so these are two steps.
    digitar(900, QStringLiteral("ab"));
    clock->ms = 950;
    send(DesfazerEdicao{});
    EXPECT_EQ(textoPagina(0), QStringLiteral("a"));
    digitar(1000, QStringLiteral("ax")); // 100 ms after a recorded keystroke, but after an undo
    // The keystroke after the undo becomes a step of its own and empties the redo history.
    EXPECT_FALSE(carregado()->canRedo);
    const size_t antes = publicados.size();
    send(RefazerEdicao{});
    // Redo with nothing to redo publishes no state.
    EXPECT_EQ(publicados.size(), antes);
    // Two steps left, "a" and "ax"; undoing both reaches the loaded text "p1".
    EXPECT_EQ(desfazerTudo(), 2);
    EXPECT_EQ(textoPagina(0), QStringLiteral("p1"));
}

TEST_F(HistoryTest, TextTypedInPlaceIntoTheCoverIsNotUndone) {
    carregar(cordelComPaginas(1));
    // Set on the shared cover object with no event, as the cover's own text fields do.
    atual()->capa->titulo = QStringLiteral("Digitado");
    send(AtualizarEstiloPagina{.indice = 0, .bold = true});
    send(DesfazerEdicao{});
    EXPECT_FALSE(atual()->paginas->at(0)->bold);
    // The cover object is shared by the states before and after the style change, so the undo
    // leaves the typed title in place.
    EXPECT_EQ(atual()->capa->titulo, QStringLiteral("Digitado"));
}

TEST_F(HistoryTest, OpeningClearsTheHistory) {
    carregar(cordelComPaginas(1));
    send(AtualizarEstiloPagina{.indice = 0, .bold = true});
    send(AtualizarEstiloPagina{.indice = 0, .fontSize = 30.0});
    send(DesfazerEdicao{});
    ASSERT_TRUE(bloc->canUndo());
    ASSERT_TRUE(bloc->canRedo());
    // Loading another booklet empties both histories.
    carregar(cordelComPaginas(2));
    EXPECT_FALSE(carregado()->canUndo);
    EXPECT_FALSE(carregado()->canRedo);
}

} // namespace
} // namespace trovaleza::test
