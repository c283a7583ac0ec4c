/*
 * Tests the stanza-count dialog and the papiro writing view. The dialog test runs
 * `EstrofesPorPaginaDialog::perguntar` as a coroutine for each case. It finds the shown dialog
 * among the top-level widgets, then either keeps the initial "3" or types text, clicks a button by
 * its label and waits for the answer. The view test lays out a 1000-wide view and checks the card:
 * it is no wider than `kMaxCardWidth`, centred, uses the given font and is painted in `kPaper`.
 */
#include "presentation/dialogs/files/estrofes_por_pagina_dialog.h"
#include "presentation/pages/editor/papiro/papiro_view.h"
#include "presentation/support/widget_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace trovaleza {
namespace {

using test::waitUntil;

// Returns the first visible `EstrofesPorPaginaDialog` among the top-level widgets, or null, so the
// test can wait both for the dialog to appear and for it to be gone.
EstrofesPorPaginaDialog* dialogoAberto() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<EstrofesPorPaginaDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Matches on the exact button text and returns null when no child button has it.
QPushButton* botao(QWidget* dialog, const QString& texto) {
    for (auto* b : dialog->findChildren<QPushButton*>())
        if (b->text() == texto)
            return b;
    return nullptr;
}

TEST(EstrofesPorPagina, AsksWithThreeAndAnswersTheTypedCountOrNothing) {
    test::applyTheme();
    QWidget janela;
    janela.resize(800, 600);
    janela.show();
    struct Caso {
        const char* digitado; // nullptr: keep the "3" the field starts with
        const char* botao;
        std::optional<int> resposta;
    };
    // "abc", "" and "0" all come back as the starting 3, while Cancelar yields nullopt even with
    // "5" typed.
    const Caso casos[] = {{nullptr, "Confirmar", 3}, {"7", "Confirmar", 7},
                          {"abc", "Confirmar", 3},   {"", "Confirmar", 3},
                          {"0", "Confirmar", 3},     {"5", "Cancelar", std::nullopt}};
    for (const Caso& c : casos) {
        // The outer optional stays empty until the coroutine resumes, which tells "not answered
        // yet" apart from a cancel's inner nullopt.
        std::optional<std::optional<int>> resposta;
        auto pergunta = [&]() -> QCoro::Task<> {
            resposta = co_await EstrofesPorPaginaDialog::perguntar(&janela);
        };
        // The coroutine runs up to its `co_await` and suspends, and the wait below drives the
        // event loop until the dialog shows.
        pergunta();
        EstrofesPorPaginaDialog* d = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (d = dialogoAberto()) != nullptr; }));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Estrofes por Página"));
        EXPECT_EQ(d->field()->text(), QStringLiteral("3"));
        if (!c.digitado) {
            bool temPergunta = false;
            for (auto* l : d->findChildren<QLabel*>())
                temPergunta |= l->text() == QStringLiteral("Quantas estrofes deseja exibir por "
                                                           "página no modo convencional?");
            EXPECT_TRUE(temPergunta);
            test::saveScreenshot(d, QStringLiteral("papiro_stanza_dialog"));
        } else {
            d->field()->setText(QString::fromLatin1(c.digitado));
        }
        botao(d, QString::fromLatin1(c.botao))->click();
        ASSERT_TRUE(waitUntil([&] { return resposta.has_value(); }));
        // Tags a failure with the typed text, or "(3)" for the case that kept the default.
        EXPECT_EQ(*resposta, c.resposta) << (c.digitado ? c.digitado : "(3)");
        // The closed dialog must be gone before the next case, or `dialogoAberto` could return it
        // again.
        test::waitWithDeletes([] { return dialogoAberto() == nullptr; });
    }
}

TEST(PapiroView, HoldsTheTextOnAPaperCardAtMost600Wide) {
    test::applyTheme();
    PapiroView view;
    view.resize(1000, 640);
    view.setFonte(QStringLiteral("DejaVu Serif"), 18);
    EXPECT_EQ(view.editor()->placeholderText(), QStringLiteral("Digite seus versos livremente..."));
    view.setTexto(QStringLiteral("Meu cordel vai contar\nA história do sertão\n\nDe um vaqueiro "
                                 "a cantar\nCom a viola na mão"));
    view.show();
    QApplication::processEvents();
    QWidget* card = view.findChild<QWidget*>(QStringLiteral("PapiroCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_LE(card->width(), PapiroView::kMaxCardWidth);
    // Allows 2 pixels for rounding when the card is centred in an even or odd width.
    EXPECT_NEAR(card->geometry().center().x(), view.width() / 2, 2);
    EXPECT_EQ(view.editor()->font().pointSizeF(), 18);
    // Exactly one blank-line stanza break survives `setTexto`/`texto`.
    EXPECT_EQ(view.texto().count(QStringLiteral("\n\n")), 1);
    const QImage shot = view.grab().toImage();
    // A pixel 4 above the card's bottom edge, at its centre, lies inside the card below the text,
    // so it shows the paper colour.
    EXPECT_EQ(shot.pixel(card->geometry().center().x(), card->geometry().bottom() - 4),
              QColor(PapiroView::kPaper).rgb());
    test::saveScreenshot(&view, QStringLiteral("papiro_view"));
}

} // namespace
} // namespace trovaleza
