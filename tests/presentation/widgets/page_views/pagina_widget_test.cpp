/*
 * Drives a shown PaginaWidget through clicks, keys and context-menu events, then checks what it
 * reports and how it lays out and paints. The Pagina fixture installs recorders as the widget's
 * callbacks, feeds it fields through setInputs and then shows it. Calling set again republishes
 * inputs to the same widget, which is how the tests check resyncing, template changes and
 * refreshed pictures. Layout and state are read back through element(key) and field(key). Paint
 * checks count pixels in a capture taken at scale 2, so one scene unit there is two pixels.
 */
#include "page_view_test_support.h"

#include "presentation/widgets/page_views/pagina_widget.h"
#include "support/booklets.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace trovaleza::pageviews {
namespace {

using test::clickElement;
using test::showPage;
using test::typeText;

// A shown inner page recording what it reports.
struct Pagina {
    PaginaWidget view;
    // Field names as onFieldFocus reports them, in order; the tests expect short names such as
    // "body" and "header" rather than the element keys.
    QStringList focus;
    // onImageTap and onEditImage are counted apart, so a click on the crop button can be shown not
    // to count as a tap on the box beneath it.
    int imageTaps = 0;
    int editTaps = 0;
    // Every sendTitulo and sendTexto event, in order; each carries the page's indice and the
    // field's whole text, not just the typed keys.
    std::vector<AtualizarTituloPagina> titulos;
    std::vector<AtualizarTextoPagina> textos;

    explicit Pagina(PaginaFields fields, bool modoEdicao = true,
                    std::optional<QString> baseDir = std::nullopt, bool feature = true) {
        // The callbacks go in before the first inputs and before showing, so anything the widget
        // reports from its first inputs on is recorded.
        view.setCallbacks({
            .onImageTap = [this] { ++imageTaps; },
            .onEditImage = [this] { ++editTaps; },
            .onFieldFocus = [this](const QString& f) { focus << f; },
            .sendTitulo = [this](AtualizarTituloPagina e) { titulos.push_back(e); },
            .sendTexto = [this](AtualizarTextoPagina e) { textos.push_back(e); },
        });
        set(std::move(fields), modoEdicao, baseDir, feature);
        // Shown last, at twice the page size, and waited on until active so that clicks and keys
        // reach the fields.
        showPage(view);
    }
    // Republishes inputs to the same widget, as the store would send a page again. indice is
    // always 3 here, so every event sent back must carry 3.
    void set(PaginaFields fields, bool modoEdicao = true,
             std::optional<QString> baseDir = std::nullopt, bool feature = true) {
        view.setInputs({.pagina = test::pagina(std::move(fields)),
                        .indice = 3,
                        .baseDir = std::move(baseDir),
                        .modoEdicao = modoEdicao,
                        .featureImageEditing = feature});
    }
};

// A pagina_modelo_2 page with number 4, a body text and a title; per the template test, this
// template has a header, a body and a divider but no visible picture box.
PaginaFields comTudo() {
    return {.numeroPagina = 4,
            .texto = QStringLiteral("Era uma vez"),
            .templateId = QStringLiteral("pagina_modelo_2"),
            .tituloPagina = QStringLiteral("Título")};
}

// Ctrl+End puts the caret after the last character, so one keystroke gives one event with the full
// new text, for example "Era uma vez" plus "!" gives "Era uma vez!". Focus is reported by short
// field name, body first and then header.
TEST(PaginaWidget, TypingSendsTheWholeNewTextOfEachField) {
    Pagina p(comTudo());
    clickElement(p.view, "pagina_body");
    QTest::keyClick(&p.view, Qt::Key_End, Qt::ControlModifier);
    typeText(p.view, "!");
    ASSERT_EQ(p.textos.size(), 1u);
    EXPECT_EQ(p.textos[0].indice, 3);
    EXPECT_EQ(p.textos[0].texto, QStringLiteral("Era uma vez!"));

    clickElement(p.view, "pagina_header");
    QTest::keyClick(&p.view, Qt::Key_End, Qt::ControlModifier);
    typeText(p.view, "s");
    ASSERT_EQ(p.titulos.size(), 1u);
    EXPECT_EQ(p.titulos[0].indice, 3);
    EXPECT_EQ(p.titulos[0].titulo, QStringLiteral("Títulos"));
    EXPECT_EQ(p.focus, QStringList({"body", "header"}));
}

// A locked page still takes focus and selection but ignores typing and sends nothing. It shows the
// lock badge and turns its picture box into an inert label with an arrow cursor and no crop
// button.
TEST(PaginaWidget, LockedPageIsSelectableButTakesNoTypingNorTaps) {
    PaginaFields f = comTudo();
    f.templateId = QStringLiteral("pagina_modelo_3");
    f.isBloqueada = true;
    // A set picture path would show the crop button on an unlocked page, so this checks that the
    // lock alone hides it.
    f.imagemUrl = QStringLiteral("/nao/existe.png");
    Pagina p(std::move(f));

    clickElement(p.view, "pagina_body");
    EXPECT_TRUE(p.view.element("pagina_body").focused);
    EXPECT_FALSE(p.view.element("pagina_body").editable);
    // Ctrl+A must still select all, so a locked text can be copied even though it cannot be
    // changed.
    QTest::keyClick(&p.view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(p.view.field("pagina_body")->textCursor().hasSelection());
    typeText(p.view, "xyz");
    EXPECT_EQ(p.view.element("pagina_body").text, QStringLiteral("Era uma vez"));
    EXPECT_TRUE(p.textos.empty());

    const ElementInfo badge = p.view.element("lock_badge");
    EXPECT_TRUE(badge.visible);
    EXPECT_EQ(badge.tooltip, QStringLiteral("Página bloqueada para edição"));
    // The badge sits 25 units in from the right edge and 6 below the top, and is 19 units square.
    EXPECT_EQ(badge.rect, QRectF(kPageWidth - 25, 6, 19, 19));

    const ElementInfo box = p.view.element("pagina_imagem");
    EXPECT_EQ(box.text, QStringLiteral("Página bloqueada"));
    EXPECT_EQ(box.cursor, Qt::ArrowCursor);
    EXPECT_FALSE(p.view.element("pagina_imagem_crop").visible);
    clickElement(p.view, "pagina_imagem");
    EXPECT_EQ(p.imageTaps, 0);
}

TEST(PaginaWidget, CaptureDrawsNoDecorationsAndPlainBlackText) {
    PaginaFields f = comTudo();
    f.templateId = QStringLiteral("pagina_modelo_3");
    f.isBloqueada = true;
    // With modoEdicao false the view is in capture mode: fields become read-only and black, the
    // box loses its frame, and the badge hides even though the page is locked.
    Pagina p(std::move(f), /*modoEdicao=*/false);
    for (const QString key : {"pagina_body", "pagina_numero"}) {
        EXPECT_FALSE(p.view.element(key).editable) << key.toStdString();
        EXPECT_EQ(p.view.element(key).color, QColor(Qt::black)) << key.toStdString();
    }
    EXPECT_FALSE(p.view.element("pagina_body").enabled);
    const ElementInfo box = p.view.element("pagina_imagem");
    EXPECT_FALSE(box.framed);
    EXPECT_EQ(box.text, QStringLiteral("Página bloqueada"));
    EXPECT_EQ(box.color, QColor(Qt::black));
    EXPECT_FALSE(p.view.element("lock_badge").visible);

    // Scale 2 on a white background gives a 595 by 842 image, so the scene rects below are doubled
    // to find their pixels.
    const QImage image = p.view.capture(2, Qt::white);
    EXPECT_EQ(image.size(), QSize(595, 842));
    const QRectF body = p.view.element("pagina_body").rect;
    // A 30-pixel strip at the top of the body must hold more than 20 pixels darker than mid-grey,
    // which shows that the verses are painted.
    EXPECT_GT(test::darkPixels(image, QRect(int(body.left() * 2), int(body.top() * 2),
                                            int(body.width() * 2), 30)),
              20);
    // No frame line on the picture box's edge and no badge in the corner.
    const QRectF r = box.rect;
    // A 3-pixel band straddles the box's top edge, 40 pixels in from its left. With threshold 250
    // almost any non-white pixel counts, so a frame line there would make the count nonzero.
    EXPECT_EQ(
        test::darkPixels(image, QRect(int(r.left() * 2) + 40, int(r.top() * 2) - 1, 20, 3), 250),
        0);
    // At scale 2 this top-right square, x 540 to 577 and y 12 to 49, covers where the badge would
    // be drawn (6 units down, 19 square, doubled to 12 and 38).
    EXPECT_EQ(test::darkPixels(image, QRect(540, 12, 38, 38), 250), 0);
}

TEST(PaginaWidget, PictureBoxTapAndCropButton) {
    PaginaFields f = comTudo();
    f.templateId = QStringLiteral("pagina_modelo_3");
    f.imagemUrl = QStringLiteral("assets/falta.png"); // relative, no working folder
    Pagina p(f);
    const ElementInfo box = p.view.element("pagina_imagem");
    // No baseDir was given, so the relative path cannot resolve, and the box falls back to its
    // framed placeholder with a hand cursor that still takes taps.
    EXPECT_FALSE(box.hasPicture);
    EXPECT_EQ(box.text, QStringLiteral("CLIQUE PARA ADICIONAR\nSUA IMAGEM EXPOSITIVA"));
    EXPECT_EQ(box.cursor, Qt::PointingHandCursor);
    EXPECT_TRUE(box.framed);
    clickElement(p.view, "pagina_imagem");
    EXPECT_EQ(p.imageTaps, 1);

    // The crop button shows for a set path even when its file is missing.
    ASSERT_TRUE(p.view.element("pagina_imagem_crop").visible);
    // The crop click raises onEditImage only; imageTaps staying at 1 shows that the click did not
    // also reach the box.
    clickElement(p.view, "pagina_imagem_crop");
    EXPECT_EQ(p.editTaps, 1);
    EXPECT_EQ(p.imageTaps, 1);

    // Turning featureImageEditing off hides the crop button, and so does clearing the path while
    // the feature is on.
    p.set(f, true, std::nullopt, /*feature=*/false);
    EXPECT_FALSE(p.view.element("pagina_imagem_crop").visible);
    f.imagemUrl = QString();
    p.set(f);
    EXPECT_FALSE(p.view.element("pagina_imagem_crop").visible);
}

// A picture shows only when its path resolves inside the working folder and the file there loads.
TEST(PaginaWidget, PicturesResolveInsideTheWorkingFolderOnly) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("assets");
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath("assets/p.png")));
    ASSERT_TRUE(red.save(dir.filePath("fora.png")));
    PaginaFields f = comTudo();
    f.templateId = QStringLiteral("pagina_modelo_3");
    struct Case {
        QString url;
        bool shown;
    };
    const QDir inner(dir.filePath("assets"));
    // Forward slashes and backslashes both resolve, and an absolute path outside the folder is
    // taken as given. A path that climbs above the folder, or one that names a missing file, shows
    // nothing.
    for (const Case& c : {Case{"assets/p.png", true}, Case{"assets\\p.png", true},
                          Case{dir.filePath("fora.png"), true}, Case{"../fora.png", false},
                          Case{"assets/falta.png", false}}) {
        f.imagemUrl = c.url;
        // The working folder is passed as "assets/.."; it has to be taken as the temporary folder
        // itself before the paths are checked against it.
        Pagina p(f, true, dir.filePath("assets/.."));
        EXPECT_EQ(p.view.element("pagina_imagem").hasPicture, c.shown) << c.url.toStdString();
    }
    // "../fora.png" from inside "assets" climbs out of the working folder: never shown.
    f.imagemUrl = QStringLiteral("../fora.png");
    Pagina p(f, true, inner.path());
    EXPECT_FALSE(p.view.element("pagina_imagem").hasPicture);
}

// Two views of one path both show it. After the file is overwritten, republishing the first view
// and building a third must both show the new blue picture rather than the old red one.
TEST(PaginaWidget, APictureFileWrittenAgainIsShownAnewOnEveryPageThatShowsIt) {
    QTemporaryDir dir;
    const QString file = dir.filePath("xilo.png");
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(file));
    PaginaFields f = comTudo();
    f.templateId = QStringLiteral("pagina_modelo_3");
    f.imagemUrl = file;
    // Samples the pixel at the centre of the picture box in a scale-2 capture, where the fitted
    // picture is drawn.
    const auto centre = [](Pagina& p) {
        const QRectF box = p.view.element("pagina_imagem").rect;
        return p.view.capture(2, Qt::white).pixelColor((box.center() * 2).toPoint());
    };
    Pagina first(f);
    Pagina second(f);
    EXPECT_EQ(centre(first), QColor(Qt::red));
    EXPECT_EQ(centre(second), QColor(Qt::red));

    // The same path written over (another size, so another stamp), as the picture editor
    // saves: the page published again shows it.
    QImage other(80, 40, QImage::Format_RGB32);
    other.fill(Qt::blue);
    ASSERT_TRUE(other.save(file));
    // The same fields, path included, are republished; only the file on disk has changed.
    first.set(f);
    Pagina third(f);
    EXPECT_EQ(centre(first), QColor(Qt::blue));
    EXPECT_EQ(centre(third), QColor(Qt::blue));
}

// Clicking a field that already has focus reports nothing; only gains of focus are reported.
TEST(PaginaWidget, FocusIsReportedOnceWhenAFieldGainsIt) {
    Pagina p(comTudo());
    clickElement(p.view, "pagina_header");
    clickElement(p.view, "pagina_body");
    clickElement(p.view, "pagina_body");
    EXPECT_EQ(p.focus, QStringList({"header", "body"}));
}

TEST(PaginaWidget, NewInputsResyncTheFieldsButNeverUndoTheUsersOwnTyping) {
    Pagina p(comTudo());
    PageTextField* body = p.view.field("pagina_body");
    clickElement(p.view, "pagina_body");
    QTest::keyClick(&p.view, Qt::Key_End, Qt::ControlModifier);
    typeText(p.view, "ab");
    // Two keystrokes give two events: "Era uma veza", then "Era uma vezab".
    ASSERT_EQ(p.textos.size(), 2u);

    // The store echoes the first keystroke while the second is on its way: kept.
    PaginaFields f = comTudo();
    f.texto = QStringLiteral("Era uma veza");
    p.set(f);
    // The echo "Era uma veza" is one keystroke behind the field's "Era uma vezab" and is ignored;
    // the later echo that matches the field changes nothing.
    EXPECT_EQ(body->text(), QStringLiteral("Era uma vezab"));
    f.texto = QStringLiteral("Era uma vezab");
    p.set(f);
    EXPECT_EQ(body->text(), QStringLiteral("Era uma vezab"));
    EXPECT_TRUE(body->document()->isUndoAvailable()); // the field's own history survives

    // An undo brings another text: the field takes it, keeps its caret and its focus and sends
    // nothing back.
    const int caret = 4;
    QTextCursor c = body->textCursor();
    c.setPosition(caret);
    body->setTextCursor(c);
    f.texto = QStringLiteral("Era uma vez");
    f.tituloPagina = QStringLiteral("Outro");
    p.set(f);
    EXPECT_EQ(body->text(), QStringLiteral("Era uma vez"));
    EXPECT_EQ(body->textCursor().position(), caret);
    EXPECT_TRUE(p.view.element("pagina_body").focused);
    EXPECT_EQ(p.view.element("pagina_header").text, QStringLiteral("Outro"));
    // There are still two texts and no titles, so text set from inputs is not sent back as if the
    // user had typed it.
    EXPECT_EQ(p.textos.size(), 2u);
    EXPECT_TRUE(p.titulos.empty());
    // It is the same field object, so a change of text or title alone does not rebuild the fields.
    EXPECT_EQ(p.view.field("pagina_body"), body);

    // Another page number at this place: new fields.
    f.numeroPagina = 9;
    // A new numeroPagina rebuilds the fields, so the old pointer no longer matches.
    p.set(f);
    EXPECT_NE(p.view.field("pagina_body"), body);
    EXPECT_EQ(p.view.element("pagina_numero").text, QStringLiteral("9"));
}

// Sixty verse lines overflow the body area, so the body scrolls inside its area instead of growing
// over the page number.
TEST(PaginaWidget, VersesLongerThanTheirAreaScrollInsideItAboveThePageNumber) {
    PaginaFields f = comTudo();
    f.texto = QString();
    for (int i = 0; i < 60; ++i)
        f.texto += QStringLiteral("Verso %1\n").arg(i);
    Pagina p(f);
    ASSERT_GT(p.view.bodyMaxScroll(), 0);
    EXPECT_LE(p.view.element("pagina_body").rect.bottom(),
              p.view.element("pagina_numero").rect.top() - 5 + 1e-6);
    clickElement(p.view, "pagina_body");
    QTest::keyClick(&p.view, Qt::Key_End, Qt::ControlModifier);
    typeText(p.view, "fim");
    // Typing at the end scrolls the body to its maximum, within one unit, so the caret stays in
    // view.
    EXPECT_NEAR(p.view.bodyScroll(), p.view.bodyMaxScroll(), 1);
    // Nothing of the verses is painted over the number's line (the left part of it, where the
    // verses start and the centred number is not).
    const QRectF numero = p.view.element("pagina_numero").rect;
    const QImage image = p.view.capture(2, Qt::white);
    // This is the left 40% of the number's line at scale 2. With threshold 200, any pixel light
    // grey or darker there counts as verse ink.
    const QRect left(int(numero.left() * 2), int(numero.top() * 2), int(numero.width() * 2 * 0.4),
                     int(numero.height() * 2));
    EXPECT_EQ(test::darkPixels(image, left, 200), 0);
}

// Each new text must leave the reused field sized and placed exactly as a fresh widget given that
// text would. The sequence 60, 3, 80, 0 lines checks growing, shrinking, growing again and
// emptying.
TEST(PaginaWidget, TheVersesFieldTakesTheHeightOfEachNewTextAsAFreshViewDoes) {
    PaginaFields f = comTudo();
    Pagina p(f);
    PageTextField* body = p.view.field("pagina_body");
    for (int lines : {60, 3, 80, 0}) {
        f.texto.clear();
        for (int i = 0; i < lines; ++i)
            f.texto += QStringLiteral("Verso longo que quebra em mais de uma linha %1\n").arg(i);
        p.set(f);
        Pagina fresh(f);
        PageTextField* other = fresh.view.field("pagina_body");
        // Same widget and same page number, so the field is reused and not rebuilt.
        EXPECT_EQ(body, p.view.field("pagina_body")) << lines;
        EXPECT_NEAR(body->box().height(), other->box().height(), 0.01) << lines;
        EXPECT_NEAR(p.view.bodyMaxScroll(), fresh.view.bodyMaxScroll(), 0.01) << lines;
        EXPECT_EQ(body->pos(), other->pos()) << lines;
        EXPECT_EQ(p.view.element("pagina_numero").rect, fresh.view.element("pagina_numero").rect);
    }
}

// A context-menu event at each field's centre, sent to the viewport, must reach the one hook
// together with that field; the hook records the texts in the order the events were sent.
TEST(PaginaWidget, OneContextMenuHookServesEveryField) {
    Pagina p(comTudo());
    QStringList asked;
    p.view.setContextMenuHook([&](PageTextField& field, const QPoint&) { asked << field.text(); });
    for (const QString key : {"pagina_header", "pagina_body"}) {
        const QPoint at = p.view.mapFromScene(p.view.element(key).rect.center());
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, p.view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(p.view.viewport(), &event);
    }
    EXPECT_EQ(asked, QStringList({"Título", "Era uma vez"}));
}

// Switching from pagina_modelo_2 to pagina_modelo_1 removes the header entirely and hides the
// divider; the picture box is hidden in both templates.
TEST(PaginaWidget, TemplateChangeAddsAndDropsElements) {
    PaginaFields f = comTudo();
    Pagina p(f);
    EXPECT_TRUE(p.view.element("pagina_header").exists);
    EXPECT_TRUE(p.view.element("pagina_divider").visible);
    EXPECT_FALSE(p.view.element("pagina_imagem").visible);
    f.templateId = QStringLiteral("pagina_modelo_1");
    p.set(f);
    EXPECT_FALSE(p.view.element("pagina_header").exists);
    EXPECT_FALSE(p.view.element("pagina_divider").visible);
    // The body then starts at 20.8 × 0.004 = 0.0832 of the page height.
    EXPECT_NEAR(p.view.element("pagina_body").rect.top(), 20.8 * 0.004 * kPageHeight, 1e-6);
}

} // namespace
} // namespace trovaleza::pageviews
