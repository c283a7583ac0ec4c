/*
 * Checks the PDF layout widgets by laying widget trees out under fixed constraints, then comparing
 * sizes, paint offsets, wrapped lines and the text positions written to a canvas. Every test
 * builds a Fixture whose theme uses the Courier faces, so each character has a known width. Layout
 * must run before paint. Probe captures the offset that paint hands it, and text alignment is read
 * back from the x operand of each text matrix in the canvas content stream.
 */
#include "logic/services/pdf/pdf_document.h"
#include "logic/services/pdf/pdf_font.h"
#include "logic/services/pdf/pdf_layout.h"

#include <gtest/gtest.h>

using namespace trovaleza::pdf;

namespace {

// Pairs a document with a layout context whose regular and bold theme fonts are that document's
// Courier faces.
struct Fixture {
    PdfDocument document;
    LayoutContext context;
    Fixture() {
        context.theme.font = document.standardFont(StandardFont::Courier);
        context.theme.boldFont = document.standardFont(StandardFont::CourierBold);
    }
    // Courier: every character is 0.6 em wide, so widths are easy to count.
    TextStyle courier(double size = 10) const {
        // Only the size is set and the font stays unset, so text measured with this style relies
        // on the theme's Courier.
        TextStyle style;
        style.fontSize = size;
        return style;
    }
};

// Records the size it was given.
class Probe final : public Widget {
public:
    // Keeps the offset its parent passes at paint time, so a test can read where the probe was
    // placed.
    void paint(PdfCanvas&, const Offset& offset) override { painted = offset; }
    Offset painted;

protected:
    // Takes the largest size the constraints allow, so its size shows how much room the parent
    // handed it.
    Size performLayout(const BoxConstraints& constraints, const LayoutContext&) override {
        return constraints.biggest();
    }
};

} // namespace

TEST(PdfLayout, FlexSharesFreeRoomAndPlacesChildren) {
    Fixture f;
    auto a = std::make_shared<Probe>();
    auto b = std::make_shared<Probe>();
    auto c = std::make_shared<Probe>();
    // The column is 200 tall with fixed children of 50 and 30, so the expanded probe gets 200 − 50
    // − 30 = 120. Stretch widens it to 100, and c starts at 50 + 120 = 170.
    auto root = column({sized({}, 50), expanded(a), sized({}, 30, c)}, CrossAxisAlignment::Stretch);
    root->layout(BoxConstraints::tight({100, 200}), f.context);
    PdfCanvas canvas(200);
    root->paint(canvas, {0, 0});
    EXPECT_DOUBLE_EQ(a->size().height, 120);
    EXPECT_DOUBLE_EQ(a->size().width, 100);
    EXPECT_DOUBLE_EQ(c->painted.y, 170);

    // Probe a is reused in a new tree. Of 308 − 8 = 300 free points, flex factors 1 and 2 give 100
    // and 200, and b starts at the offset 10 plus 100 plus the 8-point gap, which is 118.
    auto rowRoot = row({expanded(a, 1), sized(8, {}), expanded(b, 2)});
    rowRoot->layout(BoxConstraints::tight({308, 40}), f.context);
    rowRoot->paint(canvas, {10, 0});
    EXPECT_DOUBLE_EQ(a->size().width, 100);
    EXPECT_DOUBLE_EQ(b->size().width, 200);
    EXPECT_DOUBLE_EQ(b->painted.x, 118);

    // A column only as tall as its children, centred in its parent.
    auto shortColumn = center(
        column({sized(20, 10), sized(40, 10)}, CrossAxisAlignment::Center, MainAxisSize::Min));
    // The centre takes the whole tight box, whatever the column's own 20-point height.
    shortColumn->layout(BoxConstraints::tight({100, 100}), f.context);
    EXPECT_DOUBLE_EQ(shortColumn->size().height, 100);
}

TEST(PdfLayout, StackPlacesByEdgesAndRotatedBoxTurnsItsBox) {
    Fixture f;
    auto probe = std::make_shared<Probe>();
    // The checks below give 168 = 200 − 2 − 30 and 70 = 100 − 10 − 20. So the probe is 30 by 20,
    // set 2 from the right edge and 10 from the bottom.
    auto stack = std::make_shared<Stack>(
        Widgets{std::make_shared<Positioned>(Positioned::Place{{}, {}, 2, 10, 30, 20}, probe)});
    stack->layout(BoxConstraints::tight({200, 100}), f.context);
    PdfCanvas canvas(100);
    stack->paint(canvas, {0, 0});
    EXPECT_DOUBLE_EQ(probe->painted.x, 168);
    EXPECT_DOUBLE_EQ(probe->painted.y, 70);

    // One turn swaps the child's 60 by 10 into a 10 by 60 box.
    auto turned = std::make_shared<RotatedBox>(1, sized(60, 10));
    turned->layout(BoxConstraints::loose({200, 200}), f.context);
    EXPECT_DOUBLE_EQ(turned->size().width, 10);
    EXPECT_DOUBLE_EQ(turned->size().height, 60);
}

TEST(PdfLayout, TextWrapsAtWordsKeepsLineBreaksAndCutsLongWords) {
    Fixture f;
    // 10 characters of Courier at 10 pt = 60 pt.
    struct Case {
        QString text;
        double width;
        QStringList lines;
    };
    // Width 48 holds eight 6-point characters, so "aaa bbb" (42) fits and "ccc" wraps. The empty
    // line between two breaks is kept, and empty text still gives one empty line. Width 30 cuts a
    // ten-letter word after five, and the run of spaces at a wrap is dropped.
    const std::vector<Case> cases = {
        {QStringLiteral("aaa bbb ccc"), 48, {QStringLiteral("aaa bbb"), QStringLiteral("ccc")}},
        {QStringLiteral("aaa\n\nbbb"),
         600,
         {QStringLiteral("aaa"), QString(), QStringLiteral("bbb")}},
        {QString(), 600, {QString()}},
        {QStringLiteral("abcdefghij"), 30, {QStringLiteral("abcde"), QStringLiteral("fghij")}},
        {QStringLiteral("aa    bb"), 24, {QStringLiteral("aa"), QStringLiteral("bb")}},
    };
    for (const Case& c : cases) {
        RichText text({{c.text, f.courier()}});
        text.layout(BoxConstraints::loose({c.width, 1000}), f.context);
        EXPECT_EQ(text.lines(), c.lines) << c.text.toStdString();
    }
}

TEST(PdfLayout, TextHeightSpacingAndOverflow) {
    Fixture f;
    TextStyle style = f.courier(10);
    style.lineSpacing = 2.5;
    // A line's height is the font's ascent minus its descent, scaled by the 10-point size.
    const double lineHeight =
        (f.context.theme.font->ascent() - f.context.theme.font->descent()) * 10;
    RichText three({{QStringLiteral("a\nb\nc"), style}});
    three.layout(BoxConstraints::loose({100, 1000}), f.context);
    // Three lines with the 2.5 spacing only between them, so two gaps and none after the last
    // line.
    EXPECT_NEAR(three.size().height, 3 * lineHeight + 2 * 2.5, 1e-9);
    EXPECT_FALSE(three.overflowed());

    bool reported = false;
    RichText cut({{QStringLiteral("a\nb\nc"), style}});
    cut.setOverflowHandler([&] { reported = true; });
    // Two lines and one gap need 2·lineHeight + 2.5, which fits under 2·lineHeight + 3. The third
    // line does not fit, so it is dropped and the handler runs.
    cut.layout(BoxConstraints::loose({100, 2 * lineHeight + 3}), f.context);
    EXPECT_TRUE(reported);
    EXPECT_EQ(cut.lines(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_LE(cut.size().height, 2 * lineHeight + 3);
}

namespace {
// The x of every "Tm" in a content stream, in order.
std::vector<double> textPositions(const QByteArray& content) {
    std::vector<double> xs;
    for (const QByteArray& line : content.split('\n')) {
        if (line.endsWith(" Tm")) {
            // A Tm line holds six operands before the operator, and index 4 is the horizontal
            // translation.
            xs.push_back(line.split(' ').at(4).toDouble());
        }
    }
    return xs;
}
} // namespace

TEST(PdfLayout, JustifiedLinesPlaceEachWordAndAlignmentsShiftTheLine) {
    Fixture f;
    // Courier 10 pt: 6 pt a character. "aa bb cc" is 48 pt; the box is 60 pt wide, so "dd"
    // wraps to the paragraph's last line.
    const QString words = QStringLiteral("aa bb cc dd");
    struct Case {
        TextAlign align;
        std::vector<double> xs;
    };
    // Justify writes one Tm per word: the 12 spare points split into two gaps of 6, so the words
    // start at 0, 24 and 48. The other alignments write one Tm per line. Centred lines start at
    // (60 − 48) / 2 = 6 and (60 − 12) / 2 = 24, and right-aligned lines at 12 and 48.
    const std::vector<Case> cases = {
        {TextAlign::Justify, {0, 24, 48, 0}}, // the paragraph's last line stays left
        {TextAlign::Left, {0, 0}},
        {TextAlign::Center, {6, 24}},
        {TextAlign::Right, {12, 48}},
    };
    for (const Case& c : cases) {
        auto text =
            std::make_shared<RichText>(std::vector<TextSpan>{{words, f.courier()}}, c.align);
        auto box = sized(60, {}, text);
        box->layout(BoxConstraints::loose({200, 200}), f.context);
        PdfCanvas canvas(200);
        box->paint(canvas, {0, 0});
        const auto xs = textPositions(canvas.content());
        // ASSERT ends the whole test on a count mismatch, so the loop below never indexes past the
        // expected positions.
        ASSERT_EQ(xs.size(), c.xs.size()) << canvas.content().toStdString();
        for (size_t i = 0; i < xs.size(); ++i) {
            EXPECT_NEAR(xs[i], c.xs[i], 1e-6) << static_cast<int>(c.align) << " " << i;
        }
    }
}
