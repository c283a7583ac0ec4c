#pragma once

#include "logic/services/pdf/pdf_canvas.h"
#include "logic/services/pdf/pdf_document.h"

#include <QString>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// A small box layout in the manner of the usual widget toolkits: constraints go down, sizes come
// up, parents place children. Everything is laid out top-down (y grows downwards) and the canvas
// flips once into PDF user space when painting.
namespace trovaleza::pdf {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Size {
    double width = 0;
    double height = 0;
};

struct Offset {
    double x = 0;
    double y = 0;
};

struct EdgeInsets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    static EdgeInsets all(double v) { return {v, v, v, v}; }
    static EdgeInsets symmetric(double horizontal, double vertical) {
        return {horizontal, vertical, horizontal, vertical};
    }
};

// -1 is the left / top edge, 0 the centre, 1 the right / bottom edge.
struct Alignment {
    double x = 0;
    double y = 0;

    static Alignment topLeft() { return {-1, -1}; }
    static Alignment center() { return {0, 0}; }
    Offset place(const Size& outer, const Size& inner) const {
        return {(outer.width - inner.width) * (x + 1) / 2,
                (outer.height - inner.height) * (y + 1) / 2};
    }
};

struct BoxConstraints {
    double minWidth = 0;
    double maxWidth = kInfinity;
    double minHeight = 0;
    double maxHeight = kInfinity;

    static BoxConstraints tight(const Size& size) {
        return {size.width, size.width, size.height, size.height};
    }
    static BoxConstraints loose(const Size& size) { return {0, size.width, 0, size.height}; }

    bool boundedWidth() const { return maxWidth < kInfinity; }
    bool boundedHeight() const { return maxHeight < kInfinity; }
    Size biggest() const;
    Size constrain(const Size& size) const;
    BoxConstraints loosen() const { return {0, maxWidth, 0, maxHeight}; }
    BoxConstraints deflate(const EdgeInsets& insets) const;
    // Tightens the given axes, kept within these constraints.
    BoxConstraints tighten(std::optional<double> width, std::optional<double> height) const;
    // These constraints limited by `other`.
    BoxConstraints enforce(const BoxConstraints& other) const;
};

// The default and bold fonts of a page: text styles without a font of their own use them.
struct PageTheme {
    std::shared_ptr<PdfFont> font;
    std::shared_ptr<PdfFont> boldFont;
};

// The lines of tagged texts that a page leaves out, by tag: lines without room in their box, and
// lines laid out where the page's clipping hides them. Filled while the page is painted.
struct TextFitReport {
    std::map<QString, int> linesLeftOut;
};

struct LayoutContext {
    PageTheme theme;
    // Where tagged texts report what they leave out; none while only printing.
    TextFitReport* fitReport = nullptr;
};

class Widget {
public:
    virtual ~Widget() = default;
    Size layout(const BoxConstraints& constraints, const LayoutContext& context);
    // Paints at `offset`, the widget's top-left corner in page coordinates.
    virtual void paint(PdfCanvas& canvas, const Offset& offset) = 0;
    const Size& size() const { return m_size; }

protected:
    virtual Size performLayout(const BoxConstraints& constraints, const LayoutContext& context) = 0;

private:
    Size m_size;
};

using WidgetPtr = std::shared_ptr<Widget>;
using Widgets = std::vector<WidgetPtr>;

class Padding final : public Widget {
public:
    Padding(EdgeInsets padding, WidgetPtr child) : m_padding(padding), m_child(std::move(child)) {}
    void paint(PdfCanvas& canvas, const Offset& offset) override;

protected:
    Size performLayout(const BoxConstraints& constraints, const LayoutContext& context) override;

private:
    EdgeInsets m_padding;
    WidgetPtr m_child;
};

// A box of a fixed width and / or height (an absent value follows the child).
class SizedBox final : public Widget {
public:
    SizedBox(std::optional<double> width, std::optional<double> height, WidgetPtr child = nullptr)
        : m_width(width), m_height(height), m_child(std::move(child)) {}
    void paint(PdfCanvas& canvas, const Offset& offset) override;

protected:
    Size performLayout(const BoxConstraints& constraints, const LayoutContext& context) override;

private:
    std::optional<double> m_width;
    std::optional<double> m_height;
    WidgetPtr m_child;
};

// Adds constraints (for example a maximum height) to those of the parent.
class ConstrainedBox final : public Widget {
public:
    ConstrainedBox(BoxConstraints extra, WidgetPtr child)
        : m_extra(extra), m_child(std::move(child)) {}
    void paint(PdfCanvas& canvas, const Offset& offset) override;

protected:
    Size performLayout(const BoxConstraints& constraints, const LayoutContext& context) override;

private:
    BoxConstraints m_extra;
    WidgetPtr m_child;
};

// Takes all the room it is given (when bounded) and places its child by `alignment`.
class Align final : public Widget {
public:
    Align(Alignment alignment, WidgetPtr child)
        : m_alignment(alignment), m_child(std::move(child)) {}
    void paint(PdfCanvas& canvas, const Offset& offset) override;

protected:
    Size performLayout(const BoxConstraints& constraints, const LayoutContext& context) override;

private:
    Alignment m_alignment;
    WidgetPtr m_child;
    Offset m_childOffset;
};

enum class Axis { Horizontal, Vertical };
enum class MainAxisSize { Min, Max };
enum class MainAxisAlignment { Start, Center, End, SpaceBetween };
enum class CrossAxisAlignment { Start, Center, End, Stretch };

// A child of a row or column that shares the free room by `flex`; `tight` fills its share.
class Flexible final : public Widget {
public:
    Flexible(WidgetPtr child, int flex = 1, bool tight = true)
        : m_child(std::move(child)), m_flex(flex < 1 ? 1 : flex), m_tight(tight) {}
    void paint(PdfCanvas& canvas, const Offset& offset) override;
    int flex() const { return m_flex; }
    bool tight() const { return m_tight; }

protected:
    Size performLayout(const BoxConstraints& constraints, const LayoutContext& context) override;

private:
    WidgetPtr m_child;
    int m_flex;
    bool m_tight;
};

class Flex final : public Widget {
public:
    Flex(Axis axis, Widgets children, MainAxisSize mainSize = MainAxisSize::Max,
         MainAxisAlignment mainAlignment = MainAxisAlignment::Start,
         CrossAxisAlignment crossAlignment = CrossAxisAlignment::Center)
        : m_axis(axis), m_children(std::move(children)), m_mainSize(mainSize),
          m_mainAlignment(mainAlignment), m_crossAlignment(crossAlignment) {}
    void paint(PdfCanvas& canvas, const Offset& offset) override;

protected:
    Size performLayout(const BoxConstraints& constraints, const LayoutContext& context) override;

private:
    Axis m_axis;
    Widgets m_children;
    MainAxisSize m_mainSize;
    MainAxisAlignment m_mainAlignment;
    CrossAxisAlignment m_crossAlignment;
    std::vector<Offset> m_offsets;
};

// A child of a stack placed by its distances to the stack's edges.
class Positioned final : public Widget {
public:
    struct Place {
        std::optional<double> left, top, right, bottom, width, height;
    };
    Positioned(Place place, WidgetPtr child) : m_place(place), m_child(std::move(child)) {}
    static WidgetPtr fill(WidgetPtr child) {
        return std::make_shared<Positioned>(Place{0, 0, 0, 0, {}, {}}, std::move(child));
    }
    void paint(PdfCanvas& canvas, const Offset& offset) override;
    const Place& place() const { return m_place; }

protected:
    Size performLayout(const BoxConstraints& constraints, const LayoutContext& context) override;

private:
    Place m_place;
    WidgetPtr m_child;
};

enum class StackFit { Loose, Expand };

// Children painted in order, one over the other.
class Stack final : public Widget {
public:
    explicit Stack(Widgets children, Alignment alignment = Alignment::topLeft(),
                   StackFit fit = StackFit::Loose)
        : m_children(std::move(children)), m_alignment(alignment), m_fit(fit) {}
    void paint(PdfCanvas& canvas, const Offset& offset) override;

protected:
    Size performLayout(const BoxConstraints& constraints, const LayoutContext& context) override;

private:
    Widgets m_children;
    Alignment m_alignment;
    StackFit m_fit;
    std::vector<Offset> m_offsets;
};

struct BorderSide {
    PdfColor color;
    double width = 1;
};

// Fills its box with a colour and / or frames it; the frame lies inside the box.
class DecoratedBox final : public Widget {
public:
    DecoratedBox(std::optional<PdfColor> color, std::optional<BorderSide> border, WidgetPtr child)
        : m_color(color), m_border(border), m_child(std::move(child)) {}
    void paint(PdfCanvas& canvas, const Offset& offset) override;

protected:
    Size performLayout(const BoxConstraints& constraints, const LayoutContext& context) override;

private:
    std::optional<PdfColor> m_color;
    std::optional<BorderSide> m_border;
    WidgetPtr m_child;
};

enum class BoxFit { Contain, Fill };

class Image final : public Widget {
public:
    Image(std::shared_ptr<PdfImage> image, BoxFit fit = BoxFit::Contain,
          Alignment alignment = Alignment::center())
        : m_image(std::move(image)), m_fit(fit), m_alignment(alignment) {}
    void paint(PdfCanvas& canvas, const Offset& offset) override;

protected:
    Size performLayout(const BoxConstraints& constraints, const LayoutContext& context) override;

private:
    std::shared_ptr<PdfImage> m_image;
    BoxFit m_fit;
    Alignment m_alignment;
};

struct TextStyle {
    // No font: the page theme's font (its bold font when `bold`).
    std::shared_ptr<PdfFont> font;
    bool bold = false;
    double fontSize = 12;
    std::optional<PdfColor> color;
    // Extra space between successive lines, in points.
    double lineSpacing = 0;
};

struct TextSpan {
    QString text;
    TextStyle style;
};

enum class TextAlign { Left, Center, Right, Justify };

// Wrapped, aligned text of one or more styled spans. Justified lines place each word
// explicitly, which works for every font kind. Lines that do not fit the height are left out
// (the first line is always kept) and the overflow handler is called.
class RichText final : public Widget {
public:
    RichText(std::vector<TextSpan> spans, TextAlign align = TextAlign::Left, bool clip = false)
        : m_spans(std::move(spans)), m_align(align), m_clip(clip) {}
    void setOverflowHandler(std::function<void()> handler) { m_onOverflow = std::move(handler); }
    bool overflowed() const { return m_overflowed; }
    // Names this text in the page's fit report (see TextFitReport).
    void setFitTag(QString tag) { m_fitTag = std::move(tag); }
    // Lines of the last layout that had no room in the box.
    int droppedLines() const { return m_dropped; }
    // The text of the lines kept by the last layout, one line per entry.
    QStringList lines() const;
    void paint(PdfCanvas& canvas, const Offset& offset) override;

protected:
    Size performLayout(const BoxConstraints& constraints, const LayoutContext& context) override;

private:
    struct Item {
        char32_t c;
        int style;
        double advance;
    };
    struct Resolved {
        std::shared_ptr<PdfFont> font;
        double size;
        PdfColor color;
    };
    struct Line {
        int begin;
        int end;
        double width;
        double ascent;
        double descent;
        bool justify;
    };

    std::vector<TextSpan> m_spans;
    TextAlign m_align;
    bool m_clip;
    std::function<void()> m_onOverflow;
    bool m_overflowed = false;
    QString m_fitTag;
    TextFitReport* m_fitReport = nullptr;
    int m_dropped = 0;
    std::vector<Resolved> m_styles;
    std::vector<Item> m_items;
    std::vector<Line> m_lines;
    double m_lineSpacing = 0;
};

WidgetPtr text(const QString& text, const TextStyle& style, TextAlign align = TextAlign::Left);

// A band `height` high with a horizontal rule of `thickness` across its middle.
class Divider final : public Widget {
public:
    Divider(double height, double thickness, PdfColor color = PdfColor::black())
        : m_height(height), m_thickness(thickness), m_color(color) {}
    void paint(PdfCanvas& canvas, const Offset& offset) override;

protected:
    Size performLayout(const BoxConstraints& constraints, const LayoutContext& context) override;

private:
    double m_height;
    double m_thickness;
    PdfColor m_color;
};

// Paints its child moved by (dx, dy) without changing the layout.
class Translate final : public Widget {
public:
    Translate(double dx, double dy, WidgetPtr child)
        : m_dx(dx), m_dy(dy), m_child(std::move(child)) {}
    void paint(PdfCanvas& canvas, const Offset& offset) override;

protected:
    Size performLayout(const BoxConstraints& constraints, const LayoutContext& context) override;

private:
    double m_dx;
    double m_dy;
    WidgetPtr m_child;
};

// Paints its child turned by `degrees` (clockwise on the page) around the child's centre,
// without changing the layout.
class Rotate final : public Widget {
public:
    Rotate(double degrees, WidgetPtr child) : m_degrees(degrees), m_child(std::move(child)) {}
    void paint(PdfCanvas& canvas, const Offset& offset) override;

protected:
    Size performLayout(const BoxConstraints& constraints, const LayoutContext& context) override;

private:
    double m_degrees;
    WidgetPtr m_child;
};

// Turns its child by quarter turns clockwise, the layout box turned with it.
class RotatedBox final : public Widget {
public:
    RotatedBox(int quarterTurns, WidgetPtr child)
        : m_turns(((quarterTurns % 4) + 4) % 4), m_child(std::move(child)) {}
    void paint(PdfCanvas& canvas, const Offset& offset) override;

protected:
    Size performLayout(const BoxConstraints& constraints, const LayoutContext& context) override;

private:
    int m_turns;
    WidgetPtr m_child;
};

class ClipRect final : public Widget {
public:
    explicit ClipRect(WidgetPtr child) : m_child(std::move(child)) {}
    void paint(PdfCanvas& canvas, const Offset& offset) override;

protected:
    Size performLayout(const BoxConstraints& constraints, const LayoutContext& context) override;

private:
    WidgetPtr m_child;
};

// Paints with a function: the canvas origin is the box's top-left corner. Takes its child's
// size, or all the room it is given when it has none.
class CustomPaint final : public Widget {
public:
    using Painter = std::function<void(PdfCanvas&, const Size&)>;
    CustomPaint(Painter painter, WidgetPtr child = nullptr)
        : m_painter(std::move(painter)), m_child(std::move(child)) {}
    void paint(PdfCanvas& canvas, const Offset& offset) override;

protected:
    Size performLayout(const BoxConstraints& constraints, const LayoutContext& context) override;

private:
    Painter m_painter;
    WidgetPtr m_child;
};

// Lays out `root` on a page of `format`, paints it and adds the page to `document`. A theme
// without fonts takes Helvetica and Helvetica-Bold.
void layoutPage(PdfDocument& document, const PageFormat& format, const WidgetPtr& root,
                const PageTheme& theme = {}, TextFitReport* fitReport = nullptr);
// The same layout and painting without adding a page anywhere: what the page's tagged texts
// leave out.
TextFitReport measureFit(const PageFormat& format, const WidgetPtr& root, const PageTheme& theme);

// Shorthands.
inline WidgetPtr column(Widgets children, CrossAxisAlignment cross = CrossAxisAlignment::Center,
                        MainAxisSize size = MainAxisSize::Max,
                        MainAxisAlignment main = MainAxisAlignment::Start) {
    return std::make_shared<Flex>(Axis::Vertical, std::move(children), size, main, cross);
}
inline WidgetPtr row(Widgets children, CrossAxisAlignment cross = CrossAxisAlignment::Center,
                     MainAxisSize size = MainAxisSize::Max,
                     MainAxisAlignment main = MainAxisAlignment::Start) {
    return std::make_shared<Flex>(Axis::Horizontal, std::move(children), size, main, cross);
}
inline WidgetPtr expanded(WidgetPtr child, int flex = 1) {
    return std::make_shared<Flexible>(std::move(child), flex, true);
}
inline WidgetPtr center(WidgetPtr child) {
    return std::make_shared<Align>(Alignment::center(), std::move(child));
}
inline WidgetPtr padding(EdgeInsets insets, WidgetPtr child) {
    return std::make_shared<Padding>(insets, std::move(child));
}
inline WidgetPtr sized(std::optional<double> width, std::optional<double> height,
                       WidgetPtr child = nullptr) {
    return std::make_shared<SizedBox>(width, height, std::move(child));
}

} // namespace trovaleza::pdf
