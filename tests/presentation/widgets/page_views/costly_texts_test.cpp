// Texts that cost much to lay out (colour emoji, joined emoji, one endless word, empty lines), at
// a thousand characters and at a field's limit, in the fields that hold the most text: the window
// keeps answering, the text stays whole, and what the field shows is painted.
#include "page_view_test_support.h"

#include "data/models/booklet_limits.h"
#include "presentation/widgets/page_views/capa_widget.h"
#include "presentation/widgets/page_views/contra_capa_widget.h"
#include "presentation/widgets/page_views/page_units.h"
#include "presentation/widgets/page_views/pagina_widget.h"
#include "support/booklets.h"
#include "support/test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace trovaleza::pageviews {
namespace {

// `pieces` in turn up to `units` UTF-16 code units, filled up with "x".
QString repeated(const QStringList& pieces, qsizetype units) {
    QString text;
    for (qsizetype i = 0;; ++i) {
        const QString& p = pieces[i % pieces.size()];
        if (text.size() + p.size() > units)
            break;
        text += p;
    }
    return text + QString(units - text.size(), QLatin1Char('x'));
}

QStringList emoji() {
    QStringList pieces;
    for (char32_t c = 0x1F600; c < 0x1F650; ++c)
        pieces << QString::fromUcs4(&c, 1);
    return pieces;
}

const QStringList kJoined = {
    QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), // a family
    QStringLiteral("\U0001F469\u200D\U0001F52C"),                 // a scientist
    QStringLiteral("\U0001F3F3\uFE0F\u200D\U0001F308"),           // a rainbow flag
    QStringLiteral("\U0001F1E7\U0001F1F7"),                       // the flag of Brazil
    QStringLiteral("\u2764\uFE0F\u200D\U0001F525"),               // a heart on fire
};

struct Kind {
    const char* name;
    std::function<QString(qsizetype)> make;
};
const std::vector<Kind> kKinds = {
    {"latin", [](qsizetype n) { return repeated({QStringLiteral("Vou contar uma peleja ")}, n); }},
    {"emoji", [](qsizetype n) { return repeated(emoji(), n); }},
    {"joined emoji", [](qsizetype n) { return repeated(kJoined, n); }},
    {"one long word", [](qsizetype n) { return repeated({QStringLiteral("Peleja")}, n); }},
    {"empty lines", [](qsizetype n) { return QStringLiteral("Verso") + QString(n - 5, '\n'); }},
};

struct Field {
    const char* name;
    QString key;
    std::function<std::unique_ptr<PageView>(const QString&)> make;
};
const std::vector<Field> kFields = {
    {"cover title", QStringLiteral("capa_titulo"),
     [](const QString& text) -> std::unique_ptr<PageView> {
         auto v = std::make_unique<CapaWidget>(test::sourceAssets());
         v->setInputs({.capa = std::make_shared<const CapaModel>(
                           CapaFields{.titulo = text, .autor = QStringLiteral("Ana")}),
                       .modoEdicao = true});
         return v;
     }},
    {"verses", QStringLiteral("pagina_body"),
     [](const QString& text) -> std::unique_ptr<PageView> {
         auto v = std::make_unique<PaginaWidget>();
         v->setInputs(
             {.pagina = test::pagina({.numeroPagina = 1, .texto = text, .fontSize = 18}),
              .modoEdicao = true});
         return v;
     }},
    {"biography", QStringLiteral("contracapa_biografia"),
     [](const QString& text) -> std::unique_ptr<PageView> {
         auto v = std::make_unique<ContraCapaWidget>(test::sourceAssets());
         v->setInputs({.contraCapa = std::make_shared<const ContraCapaModel>(
                           ContraCapaFields{.biografia = text, .biografiaFontSize = 10}),
                       .modoEdicao = true});
         return v;
     }},
};

// The longest time the event loop went without a turn while `step` ran in it and for `settleMs`
// after (the layouts a view leaves for after the frame, and the caret's blinks).
qint64 longestGap(const std::function<void()>& step, int settleMs) {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    tick.start(5);
    QTimer::singleShot(0, step);
    QTest::qWait(settleMs);
    tick.stop();
    return std::max(longest, clock.elapsed() - last);
}

// A generous bound, far above what a Release build needs even on a busy machine: laying out or
// painting every colour emoji of a long text again at each step shows as many seconds here.
constexpr qint64 kBoundMs = 2000;

// Pixels of the visible view, inside a rectangle of the page, that differ clearly from the paper.
int inkIn(PageView& view, const QRectF& pageRect) {
    const QImage shown = view.grab().toImage();
    const QRect r = view.mapFromScene(pageRect).boundingRect().intersected(shown.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            const QColor paper = kPaperColor;
            if (std::abs(c.red() - paper.red()) + std::abs(c.green() - paper.green()) +
                    std::abs(c.blue() - paper.blue()) >
                90)
                ++n;
        }
    return n;
}

TEST(CostlyTexts, TheWindowKeepsAnsweringAndTheTextStaysWholeAndPainted) {
    for (const Field& field : kFields)
        for (const Kind& kind : kKinds)
            for (const qsizetype length : {qsizetype(1000), kMaxCaracteresPorCampo}) {
                SCOPED_TRACE(std::string(field.name) + ", " + kind.name + ", " +
                             std::to_string(length));
                const QString text = kind.make(length);
                std::unique_ptr<PageView> view;
                EXPECT_LT(longestGap(
                              [&] {
                                  view = field.make(text);
                                  test::showPage(*view);
                              },
                              50),
                          kBoundMs)
                    << "open";
                ASSERT_TRUE(view);
                const ElementInfo shown = view->element(field.key);
                ASSERT_TRUE(shown.exists);
                EXPECT_EQ(shown.text, text);
                // The first line of the text is painted on the visible view.
                EXPECT_GT(inkIn(*view, QRectF(shown.rect.topLeft(),
                                              QSizeF(shown.rect.width(), 12))),
                          10);

                test::clickScene(*view, shown.rect.topLeft() + QPointF(shown.rect.width() / 2, 4));
                EXPECT_LT(longestGap(
                              [&] {
                                  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier,
                                                  QStringLiteral("á"));
                                  QApplication::sendEvent(view.get(), &press);
                              },
                              600), // and a blink of the caret
                          kBoundMs)
                    << "key";
                if (length == 1000)
                    test::saveScreenshot(view->grab().toImage(),
                                         QStringLiteral("texto_custoso_%1_%2")
                                             .arg(QString::fromUtf8(field.name),
                                                  QString::fromUtf8(kind.name))
                                             .replace(QLatin1Char(' '), QLatin1Char('_')));
                const QString typed = view->element(field.key).text;
                EXPECT_EQ(typed.size(), text.size() + 1);
                EXPECT_TRUE(typed.endsWith(text.right(200)));
            }
}

TEST(CostlyTexts, AFieldShowsABeginningCutBetweenCharactersAsAReaderSeesThem) {
    const QString family = kJoined[0];
    // Colour emoji are counted apart from other characters.
    const QString faces = repeated(emoji(), 400);
    EXPECT_EQ(shownLength(faces, {12000, 160, 10}), 320);
    EXPECT_EQ(shownLength(faces, {100, 160, 10}), 100);
    EXPECT_EQ(shownLength(QStringLiteral("a\nb\nc\nd"), {100, 10, 2}), 5); // "a\nb\nc"
    // Never inside a joined emoji, nor between a letter and its accent.
    const QString families = family.repeated(100);
    for (const qsizetype units : {qsizetype(13), qsizetype(16), qsizetype(17), qsizetype(798)}) {
        const qsizetype cut = shownLength(families, {units, 1000, 10});
        EXPECT_EQ(cut % family.size(), 0) << units;
        EXPECT_LE(cut, units);
    }
    const QString accents = QStringLiteral("e\u0301").repeated(50);
    EXPECT_EQ(shownLength(accents, {7, 1000, 10}) % 2, 0);
    // Text within the limits is shown whole.
    const QString verse = QStringLiteral("Vou contar uma peleja do sertão \U0001F335");
    EXPECT_EQ(shownLength(verse, kShownGrowing), verse.size());
    EXPECT_EQ(shownLength(QString(), kShownGrowing), 0);
}

TEST(CostlyTexts, SelectingAllThatIsShownSelectsAndReplacesTheWholeText) {
    const QString text = repeated(emoji(), 2000);
    ContraCapaWidget view(test::sourceAssets());
    const auto capa = std::make_shared<const ContraCapaModel>(
        ContraCapaFields{.biografia = text, .biografiaFontSize = 10});
    view.setInputs({.contraCapa = capa, .modoEdicao = true});
    test::showPage(view);
    PageTextField* bio = view.field(QStringLiteral("contracapa_biografia"));
    ASSERT_TRUE(bio->hidesText());
    // The cut-text check before a print counts what is not shown, and the sign beside the box
    // says there is more.
    EXPECT_FALSE(view.textosForaDaCaixa().isEmpty());
    EXPECT_TRUE(view.element(QStringLiteral("contracapa_biografia_rolagem")).visible);

    test::clickElement(view, QStringLiteral("contracapa_biografia"));
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_EQ(bio->text(), QString());
    EXPECT_EQ(capa->biografia, QString());
    EXPECT_FALSE(bio->hidesText());
    // Undone (as the editor's Ctrl+Z undoes a field), the whole text is back.
    QTextCursor cursor = bio->textCursor();
    bio->document()->undo(&cursor);
    EXPECT_EQ(bio->text(), text);
    EXPECT_EQ(capa->biografia, text);
}

TEST(CostlyTexts, APastedTextFarLongerThanAFieldShowsIsShownFromItsBeginningOnceIn) {
    PaginaWidget view;
    view.setInputs({.pagina = test::pagina({.numeroPagina = 1,
                                            .texto = QStringLiteral("Verso "),
                                            .fontSize = 18}),
                    .modoEdicao = true});
    QString sent;
    view.setCallbacks({.sendTexto = [&](const AtualizarTextoPagina& e) { sent = e.texto; }});
    test::showPage(view);
    PageTextField* body = view.field(QStringLiteral("pagina_body"));
    const QString pasted = repeated(emoji(), 6000);
    QApplication::clipboard()->setText(pasted);
    test::clickElement(view, QStringLiteral("pagina_body"));
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(body->hidesText());
    EXPECT_LT(body->document()->characterCount(), 1000);
    EXPECT_EQ(body->text(), QStringLiteral("Verso ") + pasted);
    EXPECT_EQ(sent, body->text());
}

} // namespace
} // namespace trovaleza::pageviews
