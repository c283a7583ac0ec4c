/*
 * Drives the cover and back-cover widgets as a user would: the Capa and Contra fixtures build a
 * widget, hook counters or lists to its callbacks, give it a shared model record and show it, then
 * tests click elements, type keys and read back element info, captures and the record. The record
 * handed to setInputs is the one typing writes into, so tests read it straight after typing.
 * Calling set again replaces record and inputs; the cover resyncs its fields only after the next
 * processed frame, the back cover at once. Captures with modoEdicao off are checked for the
 * absence of editing decorations.
 */
#include "page_view_test_support.h"

#include "presentation/widgets/page_views/capa_widget.h"
#include "presentation/widgets/page_views/contra_capa_widget.h"
#include "support/test_support.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneWheelEvent>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace trovaleza::pageviews {
namespace {

using test::clickElement;
using test::showPage;
using test::typeText;

// One pass of the event loop, where deferred resizes and field resyncs run.
void nextFrame() {
    QApplication::processEvents();
}

// The callbacks capture this, so a Capa must stay where it was built; the counters and the focus
// list record every callback call.
struct Capa {
    CapaWidget view{test::sourceAssets()};
    CapaPtr record;
    QStringList focus;
    int imageTaps = 0;
    int editTaps = 0;

    explicit Capa(CapaFields f, bool modoEdicao = true, bool positionMode = false) {
        view.setCallbacks({.onImageTap = [this] { ++imageTaps; },
                           .onEditImage = [this] { ++editTaps; },
                           .onFieldFocus = [this](const QString& w) { focus << w; }});
        set(std::move(f), modoEdicao, positionMode);
        showPage(view);
    }
    void set(CapaFields f, bool modoEdicao = true, bool positionMode = false,
             std::optional<QString> baseDir = std::nullopt) {
        // A new record on every call, so tests after set read the record the view now holds.
        record = std::make_shared<const CapaModel>(std::move(f));
        view.setInputs({.capa = record,
                        .baseDir = std::move(baseDir),
                        .modoEdicao = modoEdicao,
                        .positionMode = positionMode});
    }
};

CapaFields capaFields() {
    return {.titulo = QStringLiteral("O Pavão Misterioso"),
            .autor = QStringLiteral("José Camelo"),
            .rodape = QStringLiteral("Literatura de Cordel")};
}

TEST(CapaWidget, TypingWritesTheRecordInPlaceAndResizesAfterTheFrame) {
    Capa c(capaFields());
    clickElement(c.view, "capa_titulo");
    // Focus is reported by the field's short name, not its element key.
    EXPECT_EQ(c.focus, QStringList({"titulo"}));
    EXPECT_TRUE(c.view.element("capa_titulo").focused);
    // Ctrl+End puts the caret after the last character before typing.
    QTest::keyClick(&c.view, Qt::Key_End, Qt::ControlModifier);
    const double before = c.view.element("capa_titulo").rect.height();
    typeText(c.view, QStringLiteral(" e a Princesa do Reino Encantado da Grecia Antiga"));
    // The record holds the new text before any frame has run.
    EXPECT_EQ(
        c.record->titulo,
        QStringLiteral("O Pavão Misterioso e a Princesa do Reino Encantado da Grecia Antiga"));
    nextFrame();
    // The field's height grows only once the frame has run.
    EXPECT_GT(c.view.element("capa_titulo").rect.height(), before);

    // The author takes one line: Enter adds none.
    clickElement(c.view, "capa_autor");
    QTest::keyClick(&c.view, Qt::Key_End);
    // The author is one line: Return inserts no line break, and the next typed character still
    // lands at the end.
    QTest::keyClick(&c.view, Qt::Key_Return);
    typeText(c.view, "!");
    EXPECT_EQ(c.record->autor, QStringLiteral("José Camelo!"));
    clickElement(c.view, "capa_rodape");
    EXPECT_EQ(c.focus, QStringList({"titulo", "autor", "rodape"}));
}

TEST(CapaWidget, LockedCoverIsSelectableButTakesNoTypingNorTaps) {
    CapaFields f = capaFields();
    // A locked cover can be focused but not typed into.
    f.isBloqueada = true;
    f.imagemUrl = QStringLiteral("assets/capa.png");
    Capa c(f);
    clickElement(c.view, "capa_titulo");
    EXPECT_TRUE(c.view.element("capa_titulo").focused);
    EXPECT_FALSE(c.view.element("capa_titulo").editable);
    typeText(c.view, "xyz");
    // Typing while locked leaves the record as it was.
    EXPECT_EQ(c.record->titulo, QStringLiteral("O Pavão Misterioso"));
    const ElementInfo badge = c.view.element("lock_badge");
    EXPECT_TRUE(badge.visible);
    EXPECT_EQ(badge.tooltip, QStringLiteral("Capa bloqueada para edição"));
    const ElementInfo box = c.view.element("capa_imagem");
    EXPECT_EQ(box.text, QStringLiteral("Capa bloqueada"));
    EXPECT_EQ(box.cursor, Qt::ArrowCursor);
    // Locked: no crop button, and a tap on the picture box does not reach onImageTap.
    EXPECT_FALSE(c.view.element("capa_imagem_crop").visible);
    clickElement(c.view, "capa_imagem");
    EXPECT_EQ(c.imageTaps, 0);
}

TEST(CapaWidget, CaptureDrawsNoDecorations) {
    CapaFields f = capaFields();
    f.isBloqueada = true;
    // With modoEdicao off the widget draws for print: fields are disabled and the lock badge
    // hides.
    Capa c(f, /*modoEdicao=*/false);
    EXPECT_FALSE(c.view.element("capa_titulo").enabled);
    EXPECT_FALSE(c.view.element("lock_badge").visible);
    // An empty picture box draws nothing on paper, not even the lock text.
    const ElementInfo box = c.view.element("capa_imagem");
    EXPECT_FALSE(box.framed);
    EXPECT_TRUE(box.text.isEmpty());
    const QImage image = c.view.capture(1, Qt::white);
    EXPECT_EQ(image.size(), QSize(298, 421));
    const QRectF t = c.view.element("capa_titulo").rect;
    // Over 50 dark pixels show the title is drawn, while the empty picture box stays blank.
    EXPECT_GT(test::darkPixels(image, t.toRect()), 50);
    EXPECT_EQ(test::darkPixels(image, box.rect.toRect()), 0);

    // While editing, the locked cover says so in the box.
    c.set(f, /*modoEdicao=*/true);
    EXPECT_EQ(c.view.element("capa_imagem").text, QStringLiteral("Capa bloqueada"));
}

TEST(CapaWidget, PictureTapsFollowTheTemplateAndPositionMode) {
    CapaFields f = capaFields();
    f.imagemUrl = QStringLiteral("assets/falta.png");
    // In position mode a tap on the picture only reports focus as imagem and does not open the
    // picker.
    Capa c(f, true, /*positionMode=*/true);
    EXPECT_EQ(c.view.element("capa_imagem").text,
              QStringLiteral("CLIQUE PARA ADICIONAR\nSUA XILOGRAVURA"));
    EXPECT_EQ(c.view.element("capa_imagem").cursor, Qt::PointingHandCursor);
    clickElement(c.view, "capa_imagem");
    EXPECT_EQ(c.focus, QStringList({"imagem"}));
    EXPECT_EQ(c.imageTaps, 0);

    // Outside position mode the tap fires onImageTap, and the crop button fires onEditImage alone.
    c.set(f, true, /*positionMode=*/false);
    clickElement(c.view, "capa_imagem");
    EXPECT_EQ(c.imageTaps, 1);
    clickElement(c.view, "capa_imagem_crop");
    EXPECT_EQ(c.editTaps, 1);
    EXPECT_EQ(c.imageTaps, 1);

    // Full screen: the tap opens the picker whatever the position mode says.
    f.templateId = QStringLiteral("capa_modelo_2");
    c.set(f, true, /*positionMode=*/true);
    EXPECT_EQ(c.view.element("capa_imagem").text,
              QStringLiteral("CLIQUE PARA ADICIONAR\nSUA XILOGRAVURA EM TELA CHEIA"));
    // The box covers the whole page here, so the click lands inside it below its centre.
    test::clickScene(c.view, c.view.element("capa_imagem").rect.center() + QPointF(0, 30));
    EXPECT_EQ(c.imageTaps, 2);
    const QRectF crop = c.view.element("capa_imagem_crop").rect;
    // The crop button sits 50 from the left edge, clear of the author and title lines.
    EXPECT_EQ(crop.left(), 50);
    EXPECT_FALSE(crop.intersects(c.view.element("capa_autor").rect)) << "the author line shows";
    EXPECT_FALSE(crop.intersects(c.view.element("capa_titulo").rect));
    test::saveScreenshot(c.view.capture(2, Qt::darkGray), QStringLiteral("cover_full_screen_crop"));
}

TEST(CapaWidget, NewInputsResyncTheFieldsAfterTheFrame) {
    Capa c(capaFields());
    // The field pointer is kept to show that set reuses the same field object.
    PageTextField* titulo = c.view.field("capa_titulo");
    CapaFields f = capaFields();
    f.titulo = QStringLiteral("Outro título");
    c.set(f);
    // Before the frame the field still shows the old text.
    EXPECT_EQ(titulo->text(), QStringLiteral("O Pavão Misterioso"));
    nextFrame();
    EXPECT_EQ(titulo->text(), QStringLiteral("Outro título"));
    // After the resync the key still resolves to the same field, not a new one.
    EXPECT_EQ(c.view.field("capa_titulo"), titulo);
}

TEST(CapaWidget, BorderFromTheAssetsOrTheWorkingFolder) {
    CapaFields f = capaFields();
    // A path inside the assets loads as a picture covering the whole page.
    f.bordaUrl = QStringLiteral("assets/images/frames/borda_cordel_1.png");
    Capa c(f);
    EXPECT_TRUE(c.view.element("border_frame").hasPicture);
    EXPECT_EQ(c.view.element("border_frame").rect, QRectF(0, 0, kPageWidth, kPageHeight));
    // mostrarBorda off hides the frame whatever the path.
    f.mostrarBorda = false;
    c.set(f);
    EXPECT_FALSE(c.view.element("border_frame").visible);
    f.mostrarBorda = true;
    // With no baseDir given, a path outside the assets shows no frame.
    f.bordaUrl = QStringLiteral("molduras/minha.png");
    c.set(f);
    EXPECT_FALSE(c.view.element("border_frame").visible);
}

// ---------------------------------------------------------------------------------------------

struct Contra {
    ContraCapaWidget view{test::sourceAssets()};
    ContraCapaPtr record;
    // Optional because a picture tap outside position mode reports focus as nullopt.
    QList<std::optional<QString>> focus;
    QStringList taps;

    explicit Contra(ContraCapaFields f, bool modoEdicao = true, bool positionMode = false) {
        // The callbacks capture this, so a Contra must stay where it was built; each tap kind
        // appends its own name.
        view.setCallbacks(
            {.onLogoTap = [this] { taps << "logo"; },
             .onApoioTap = [this] { taps << "apoio"; },
             .onEditLogo = [this] { taps << "editLogo"; },
             .onEditApoio = [this] { taps << "editApoio"; },
             .onFieldFocus = [this](const std::optional<QString>& w) { focus << w; }});
        set(std::move(f), modoEdicao, positionMode);
        showPage(view);
    }
    void set(ContraCapaFields f, bool modoEdicao = true, bool positionMode = false) {
        record = std::make_shared<const ContraCapaModel>(std::move(f));
        view.setInputs(
            {.contraCapa = record, .modoEdicao = modoEdicao, .positionMode = positionMode});
    }
};

// Both picture paths name files that are not found, so the boxes show labels instead of pictures.
ContraCapaFields contraFields() {
    return {.biografia = QStringLiteral("Poeta do sertão."),
            .contatos = QStringLiteral("poeta@exemplo.com"),
            .imagemLogoUrl = QStringLiteral("assets/logo.png"),
            .imagensApoioUrl = QStringLiteral("assets/apoio.png")};
}

TEST(ContraCapaWidget, TypingWritesTheRecordInPlace) {
    Contra c(contraFields());
    clickElement(c.view, "contracapa_biografia");
    QTest::keyClick(&c.view, Qt::Key_End, Qt::ControlModifier);
    typeText(c.view, " Nasceu");
    EXPECT_EQ(c.record->biografia, QStringLiteral("Poeta do sertão. Nasceu"));
    clickElement(c.view, "contracapa_contatos");
    const double before = c.view.element("contracapa_contatos").rect.height();
    QTest::keyClick(&c.view, Qt::Key_End, Qt::ControlModifier);
    // The contacts accept Return, so a new line is added, unlike the cover's author.
    QTest::keyClick(&c.view, Qt::Key_Return);
    typeText(c.view, "(88) 9999");
    EXPECT_EQ(c.record->contatos, QStringLiteral("poeta@exemplo.com\n(88) 9999"));
    // A second line makes the contacts box almost twice as tall.
    EXPECT_GT(c.view.element("contracapa_contatos").rect.height(), 1.9 * before);
    EXPECT_EQ(c.focus, (QList<std::optional<QString>>{"biografia", "contatos"}));
}

TEST(ContraCapaWidget, LockedAndCaptured) {
    ContraCapaFields f = contraFields();
    f.isBloqueada = true;
    Contra c(f);
    clickElement(c.view, "contracapa_biografia");
    EXPECT_TRUE(c.view.element("contracapa_biografia").focused);
    typeText(c.view, "x");
    EXPECT_EQ(c.record->biografia, QStringLiteral("Poeta do sertão."));
    // Locked: a logo tap fires no callback, and the crop buttons hide.
    clickElement(c.view, "contracapa_logo");
    EXPECT_TRUE(c.taps.isEmpty());
    EXPECT_EQ(c.view.element("contracapa_logo").cursor, Qt::ArrowCursor);
    EXPECT_EQ(c.view.element("contracapa_logo").text, QStringLiteral("LOGO"));
    EXPECT_EQ(c.view.element("contracapa_apoio").text,
              QStringLiteral("CLIQUE PARA ADICIONAR APOIO/PATROCÍNIO"));
    EXPECT_FALSE(c.view.element("contracapa_logo_crop").visible);
    EXPECT_FALSE(c.view.element("contracapa_apoio_crop").visible);
    EXPECT_EQ(c.view.element("lock_badge").tooltip,
              QStringLiteral("Contracapa bloqueada para edição"));
    EXPECT_TRUE(c.view.element("lock_badge").visible);

    // In a capture the lock badge and box frames go and both texts draw in black.
    c.set(f, /*modoEdicao=*/false);
    EXPECT_FALSE(c.view.element("lock_badge").visible);
    EXPECT_FALSE(c.view.element("contracapa_logo").framed);
    EXPECT_FALSE(c.view.element("contracapa_biografia").enabled);
    EXPECT_EQ(c.view.element("contracapa_biografia").color, QColor(Qt::black));
    EXPECT_EQ(c.view.element("contracapa_apoio").color, QColor(Qt::black));
}

TEST(ContraCapaWidget, EmptyPictureBoxesAreBlankInCapturesAndLabelledWhileEditing) {
    // Pictures named but not found: the boxes stay empty.
    const ContraCapaFields f = contraFields();
    Contra c(f);
    const QImage editing = c.view.capture(2, Qt::white);
    EXPECT_EQ(c.view.element("contracapa_logo").text, QStringLiteral("LOGO"));
    EXPECT_EQ(c.view.element("contracapa_apoio").text,
              QStringLiteral("CLIQUE PARA ADICIONAR APOIO/PATROCÍNIO"));
    c.set(f, /*modoEdicao=*/false);
    const QImage paper = c.view.capture(2, Qt::white);
    test::saveScreenshot(paper, QStringLiteral("contracapa_capture_empty_boxes"));
    for (const char* key : {"contracapa_logo", "contracapa_apoio"}) {
        const QRectF r = c.view.element(key).rect;
        // Element rects are in page units; doubling them matches the scale-2 captures.
        const QRect pixels(QRectF(r.topLeft() * 2, r.size() * 2).toRect());
        // While editing the labelled boxes show dark pixels; on paper they are blank and their
        // text is empty.
        EXPECT_GT(test::darkPixels(editing, pixels), 20) << key;
        EXPECT_EQ(test::darkPixels(paper, pixels), 0) << key;
        EXPECT_TRUE(c.view.element(key).text.isEmpty()) << key;
    }
}

TEST(ContraCapaWidget, PictureTapsAndCropButtons) {
    Contra c(contraFields(), true, /*positionMode=*/true);
    // In position mode taps only report focus; no picture callback fires.
    clickElement(c.view, "contracapa_logo");
    clickElement(c.view, "contracapa_apoio");
    EXPECT_EQ(c.focus, (QList<std::optional<QString>>{"logo", "apoio"}));
    EXPECT_TRUE(c.taps.isEmpty());

    c.set(contraFields(), true, false);
    c.focus.clear();
    clickElement(c.view, "contracapa_logo");
    // Outside position mode a logo tap reports focus as nullopt and then fires onLogoTap.
    EXPECT_EQ(c.focus, (QList<std::optional<QString>>{std::nullopt}));
    EXPECT_EQ(c.taps, QStringList({"logo"}));
    clickElement(c.view, "contracapa_apoio_crop");
    clickElement(c.view, "contracapa_logo_crop");
    // Each crop button fires only its own edit callback, in the order clicked.
    EXPECT_EQ(c.taps, QStringList({"logo", "editApoio", "editLogo"}));
}

TEST(ContraCapaWidget, NewInputsResyncAtOnceAndALongBiographyScrolls) {
    Contra c(contraFields());
    ContraCapaFields f = contraFields();
    // Forty lines overflow the biography band, so it must scroll.
    f.biografia = QString();
    for (int i = 0; i < 40; ++i)
        f.biografia += QStringLiteral("Linha %1 da biografia\n").arg(i);
    c.set(f);
    // The back cover resyncs its field at once, with no frame needed.
    EXPECT_EQ(c.view.field("contracapa_biografia")->text(), f.biografia);
    ASSERT_GT(c.view.biografiaMaxScroll(), 0);
    // The scroll starts at the top.
    EXPECT_EQ(c.view.biografiaScroll(), 0);
    // A scroll bar just right of the area shows that the text goes on below.
    const QRectF area = c.view.currentLayout().biografia.rect;
    // The scroll thumb lies right of the area, within 6 units, starting 1 below its top, and
    // shorter than the area less 2.
    const ElementInfo top = c.view.element("contracapa_biografia_rolagem");
    EXPECT_TRUE(top.visible);
    EXPECT_GE(top.rect.left(), area.right()) << "beside the area, over none of its letters";
    EXPECT_LT(top.rect.right(), area.right() + 6);
    EXPECT_NEAR(top.rect.top(), area.top() + 1, 0.01);
    EXPECT_LT(top.rect.height(), area.height() - 2) << "the thumb shows a part of the text";
    test::saveScreenshot(c.view.capture(2, Qt::white), QStringLiteral("back_cover_long_biography"));

    // Typing at the end brings the caret into view.
    clickElement(c.view, "contracapa_biografia");
    QTest::keyClick(&c.view, Qt::Key_End, Qt::ControlModifier);
    typeText(c.view, "fim");
    // Typing at the end scrolls to within 1 of the maximum, and the thumb follows to the area's
    // bottom.
    EXPECT_NEAR(c.view.biografiaScroll(), c.view.biografiaMaxScroll(), 1);
    EXPECT_NEAR(c.view.element("contracapa_biografia_rolagem").rect.bottom(), area.bottom() - 1, 1);
    test::saveScreenshot(c.view.capture(2, Qt::white), QStringLiteral("back_cover_biography_end"));
    // The area stays where it is; the text scrolls inside it.
    EXPECT_EQ(c.view.element("contracapa_biografia").rect, c.view.currentLayout().biografia.rect);

    // No bar for a text that fits, nor in the captured picture.
    c.set(contraFields());
    EXPECT_FALSE(c.view.element("contracapa_biografia_rolagem").visible);
    c.set(f, /*modoEdicao=*/false);
    EXPECT_FALSE(c.view.element("contracapa_biografia_rolagem").visible);
}

} // namespace
} // namespace trovaleza::pageviews
