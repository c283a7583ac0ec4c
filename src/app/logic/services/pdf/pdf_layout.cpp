/*
 * A small box layout engine that places widgets on a PDF page in two passes. In the first pass, a
 * parent gives each widget's layout a BoxConstraints; layout calls performLayout, clamps the
 * result and stores it as the widget's size. In the second pass, paint draws onto a PdfCanvas at a
 * page offset, using the sizes and child offsets saved during layout, so paint must follow a
 * layout with the same constraints. RichText breaks its spans into lines and adds the lines it
 * leaves out to an optional TextFitReport. layoutPage lays out and paints one page into the
 * document; measureFit runs the same passes on a throwaway canvas only to fill the report.
 */
#include "logic/services/pdf/pdf_layout.h"

#include "logic/services/pdf/pdf_font.h"
#include "logic/services/pdf/pdf_image.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace trovaleza::pdf {

namespace {
// This is the tolerance for comparing summed widths and heights with the room, so a line that fits
// up to rounding is neither wrapped nor dropped.
constexpr double kEpsilon = 1e-6;

// max is applied last, so when low exceeds high the result is low.
double clampTo(double value, double low, double high) {
    return std::max(low, std::min(value, high));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Constraints

Size BoxConstraints::biggest() const {
    // On a side that boundedWidth or boundedHeight calls unbounded, the minimum is returned in
    // place of the maximum.
    return {boundedWidth() ? maxWidth : minWidth, boundedHeight() ? maxHeight : minHeight};
}

Size BoxConstraints::constrain(const Size& size) const {
    return {clampTo(size.width, minWidth, maxWidth), clampTo(size.height, minHeight, maxHeight)};
}

// Shrinks both limits by the insets, never below zero, and keeps max at least min. With min 0, max
// 10 and 8 + 8 of horizontal insets, the result is 0..0.
BoxConstraints BoxConstraints::deflate(const EdgeInsets& insets) const {
    const double horizontal = insets.left + insets.right;
    const double vertical = insets.top + insets.bottom;
    const double minW = std::max(0.0, minWidth - horizontal);
    const double minH = std::max(0.0, minHeight - vertical);
    return {minW, std::max(minW, maxWidth - horizontal), minH,
            std::max(minH, maxHeight - vertical)};
}

// Fixes a side to the requested value clamped into the current range, so a fixed size cannot leave
// the parent's limits: width 500 within 0..400 becomes 400..400.
BoxConstraints BoxConstraints::tighten(std::optional<double> width,
                                       std::optional<double> height) const {
    BoxConstraints result = *this;
    if (width) {
        result.minWidth = result.maxWidth = clampTo(*width, minWidth, maxWidth);
    }
    if (height) {
        result.minHeight = result.maxHeight = clampTo(*height, minHeight, maxHeight);
    }
    return result;
}

// Clamps each of this box's limits into other's range, so the result always lies within other:
// tighter extra limits win, and looser ones are cut back to the parent's.
BoxConstraints BoxConstraints::enforce(const BoxConstraints& other) const {
    return {clampTo(minWidth, other.minWidth, other.maxWidth),
            clampTo(maxWidth, other.minWidth, other.maxWidth),
            clampTo(minHeight, other.minHeight, other.maxHeight),
            clampTo(maxHeight, other.minHeight, other.maxHeight)};
}

// performLayout may return any size; clamping here keeps the stored size within the parent's
// constraints. paint later reads this value through size().
Size Widget::layout(const BoxConstraints& constraints, const LayoutContext& context) {
    m_size = constraints.constrain(performLayout(constraints, context));
    return m_size;
}

// ---------------------------------------------------------------------------------------------
// Single-child boxes

Size Padding::performLayout(const BoxConstraints& constraints, const LayoutContext& context) {
    // With no child, the padding alone is the size, and layout clamps it afterwards.
    const double horizontal = m_padding.left + m_padding.right;
    const double vertical = m_padding.top + m_padding.bottom;
    if (!m_child) {
        return {horizontal, vertical};
    }
    // The child lays out in the room left inside the padding, and the padding is then added back
    // around its size.
    const Size child = m_child->layout(constraints.deflate(m_padding), context);
    return {child.width + horizontal, child.height + vertical};
}

void Padding::paint(PdfCanvas& canvas, const Offset& offset) {
    if (m_child) {
        m_child->paint(canvas, {offset.x + m_padding.left, offset.y + m_padding.top});
    }
}

// A missing side is left as the parent gave it. Without a child, that side asks for 0, which
// constrain raises to the minimum.
Size SizedBox::performLayout(const BoxConstraints& constraints, const LayoutContext& context) {
    const BoxConstraints inner = constraints.tighten(m_width, m_height);
    if (m_child) {
        return m_child->layout(inner, context);
    }
    return inner.constrain({m_width.value_or(0), m_height.value_or(0)});
}

void SizedBox::paint(PdfCanvas& canvas, const Offset& offset) {
    if (m_child) {
        m_child->paint(canvas, offset);
    }
}

Size ConstrainedBox::performLayout(const BoxConstraints& constraints,
                                   const LayoutContext& context) {
    // The extra limits are first kept inside the parent's range, and only then passed to the
    // child.
    const BoxConstraints inner = m_extra.enforce(constraints);
    if (m_child) {
        return m_child->layout(inner, context);
    }
    return inner.constrain({0, 0});
}

void ConstrainedBox::paint(PdfCanvas& canvas, const Offset& offset) {
    if (m_child) {
        m_child->paint(canvas, offset);
    }
}

Size Align::performLayout(const BoxConstraints& constraints, const LayoutContext& context) {
    Size child;
    if (m_child) {
        // The child may take any size up to the maximums. Align fills every bounded side and
        // matches the child on an unbounded one; place() then computes where the child sits in
        // that size.
        child = m_child->layout(constraints.loosen(), context);
    }
    const Size own{constraints.boundedWidth() ? constraints.maxWidth : child.width,
                   constraints.boundedHeight() ? constraints.maxHeight : child.height};
    const Size size = constraints.constrain(own);
    m_childOffset = m_alignment.place(size, child);
    return size;
}

void Align::paint(PdfCanvas& canvas, const Offset& offset) {
    if (m_child) {
        m_child->paint(canvas, {offset.x + m_childOffset.x, offset.y + m_childOffset.y});
    }
}

// ---------------------------------------------------------------------------------------------
// Rows and columns

Size Flexible::performLayout(const BoxConstraints& constraints, const LayoutContext& context) {
    if (m_child) {
        return m_child->layout(constraints, context);
    }
    return constraints.constrain({0, 0});
}

void Flexible::paint(PdfCanvas& canvas, const Offset& offset) {
    if (m_child) {
        m_child->paint(canvas, offset);
    }
}

// Lays the children along the main axis in two rounds. First, every child that is not Flexible
// gets its natural main size, with the main axis unbounded; when the main axis itself is
// unbounded, every child goes this way. Then the Flexible children share what is left in
// proportion to their flex. In a 300-point row with fixed children of 60 and 40 and flex values 1
// and 3, the free space is 200 and the shares are 50 and 150.
Size Flex::performLayout(const BoxConstraints& constraints, const LayoutContext& context) {
    const bool vertical = m_axis == Axis::Vertical;
    const double mainMax = vertical ? constraints.maxHeight : constraints.maxWidth;
    const double crossMax = vertical ? constraints.maxWidth : constraints.maxHeight;
    // Stretch applies only to a bounded cross axis, because a child cannot be forced to an
    // infinite size.
    const bool stretch = m_crossAlignment == CrossAxisAlignment::Stretch && crossMax < kInfinity;

    auto childConstraints = [&](double mainMin, double mainLimit) {
        const double crossMin = stretch ? crossMax : 0;
        return vertical ? BoxConstraints{crossMin, crossMax, mainMin, mainLimit}
                        : BoxConstraints{mainMin, mainLimit, crossMin, crossMax};
    };
    auto mainOf = [&](const Size& s) { return vertical ? s.height : s.width; };
    auto crossOf = [&](const Size& s) { return vertical ? s.width : s.height; };

    std::vector<Size> sizes(m_children.size());
    int totalFlex = 0;
    double allocated = 0;
    for (size_t i = 0; i < m_children.size(); ++i) {
        auto* flexible = dynamic_cast<Flexible*>(m_children[i].get());
        // With an unbounded main axis there is nothing to share, so Flexible children are laid out
        // like any other child.
        if (flexible && mainMax < kInfinity) {
            totalFlex += flexible->flex();
            continue;
        }
        sizes[i] = m_children[i]->layout(childConstraints(0, kInfinity), context);
        allocated += mainOf(sizes[i]);
    }
    // Free space is never negative: when the fixed children overflow, the Flexible ones get shares
    // of zero.
    const double freeSpace = std::max(0.0, (mainMax < kInfinity ? mainMax : 0) - allocated);
    double flexAllocated = 0;
    if (totalFlex > 0) {
        for (size_t i = 0; i < m_children.size(); ++i) {
            auto* flexible = dynamic_cast<Flexible*>(m_children[i].get());
            if (!flexible) {
                continue;
            }
            // A tight Flexible must fill its share exactly, while a loose one gets anything up to
            // it.
            const double share = freeSpace * flexible->flex() / totalFlex;
            sizes[i] = m_children[i]->layout(childConstraints(flexible->tight() ? share : 0, share),
                                             context);
            flexAllocated += mainOf(sizes[i]);
        }
    }

    double crossSize = stretch ? crossMax : 0;
    for (const Size& s : sizes) {
        crossSize = std::max(crossSize, crossOf(s));
    }
    const double used = allocated + flexAllocated;
    // MainAxisSize::Max fills a bounded main axis; otherwise the flex is as long as its children.
    // The size after constrain is the room the alignment works in.
    double mainSize = m_mainSize == MainAxisSize::Max && mainMax < kInfinity ? mainMax : used;
    const Size own =
        constraints.constrain(vertical ? Size{crossSize, mainSize} : Size{mainSize, crossSize});
    mainSize = mainOf(own);
    crossSize = crossOf(own);

    // remaining is never negative, so overflowing children still start at 0 and are not shifted
    // backwards.
    const double remaining = std::max(0.0, mainSize - used);
    double position = 0;
    double between = 0;
    switch (m_mainAlignment) {
    case MainAxisAlignment::Start:
        break;
    case MainAxisAlignment::Center:
        position = remaining / 2;
        break;
    case MainAxisAlignment::End:
        position = remaining;
        break;
    case MainAxisAlignment::SpaceBetween:
        // SpaceBetween with a single child leaves that child at the start.
        between =
            m_children.size() > 1 ? remaining / static_cast<double>(m_children.size() - 1) : 0;
        break;
    }
    m_offsets.assign(m_children.size(), {});
    for (size_t i = 0; i < m_children.size(); ++i) {
        double cross = 0;
        switch (m_crossAlignment) {
        case CrossAxisAlignment::Start:
        case CrossAxisAlignment::Stretch:
            break;
        case CrossAxisAlignment::Center:
            cross = (crossSize - crossOf(sizes[i])) / 2;
            break;
        case CrossAxisAlignment::End:
            cross = crossSize - crossOf(sizes[i]);
            break;
        }
        m_offsets[i] = vertical ? Offset{cross, position} : Offset{position, cross};
        position += mainOf(sizes[i]) + between;
    }
    return own;
}

void Flex::paint(PdfCanvas& canvas, const Offset& offset) {
    for (size_t i = 0; i < m_children.size(); ++i) {
        m_children[i]->paint(canvas, {offset.x + m_offsets[i].x, offset.y + m_offsets[i].y});
    }
}

// ---------------------------------------------------------------------------------------------
// Stacks

Size Positioned::performLayout(const BoxConstraints& constraints, const LayoutContext& context) {
    if (m_child) {
        return m_child->layout(constraints, context);
    }
    return constraints.constrain({0, 0});
}

void Positioned::paint(PdfCanvas& canvas, const Offset& offset) {
    if (m_child) {
        m_child->paint(canvas, offset);
    }
}

// Children that are not Positioned are laid out first, with loosened constraints, or tight to the
// biggest size under StackFit::Expand, and the stack takes the largest of them. When there are
// none, it fills the biggest size allowed. Positioned children come afterwards, so their insets
// can refer to the stack's final size.
Size Stack::performLayout(const BoxConstraints& constraints, const LayoutContext& context) {
    const BoxConstraints childConstraints = m_fit == StackFit::Expand
                                                ? BoxConstraints::tight(constraints.biggest())
                                                : constraints.loosen();
    Size size;
    bool anyFlowing = false;
    for (const auto& child : m_children) {
        if (dynamic_cast<Positioned*>(child.get())) {
            continue;
        }
        const Size s = child->layout(childConstraints, context);
        size.width = std::max(size.width, s.width);
        size.height = std::max(size.height, s.height);
        anyFlowing = true;
    }
    // Only this stack's own constraints bound its size. Expand children are already tight to
    // biggest, so their size equals it.
    size = anyFlowing ? constraints.constrain(size) : constraints.biggest();

    m_offsets.assign(m_children.size(), {});
    for (size_t i = 0; i < m_children.size(); ++i) {
        auto* positioned = dynamic_cast<Positioned*>(m_children[i].get());
        if (!positioned) {
            m_offsets[i] = m_alignment.place(size, m_children[i]->size());
            continue;
        }
        const Positioned::Place& p = positioned->place();
        BoxConstraints c{0, kInfinity, 0, kInfinity};
        // When both opposite insets are given, they fix the size between them: in a 200-wide
        // stack, left 20 and right 30 make the child exactly 150 wide. Otherwise an explicit width
        // fixes it, and without one it is free.
        if (p.left && p.right) {
            c.minWidth = c.maxWidth = std::max(0.0, size.width - *p.left - *p.right);
        } else if (p.width) {
            c.minWidth = c.maxWidth = *p.width;
        }
        if (p.top && p.bottom) {
            c.minHeight = c.maxHeight = std::max(0.0, size.height - *p.top - *p.bottom);
        } else if (p.height) {
            c.minHeight = c.maxHeight = *p.height;
        }
        // A Positioned child is not held to the stack's constraints and may extend past it.
        const Size s = positioned->layout(c, context);
        const Offset aligned = m_alignment.place(size, s);
        // left wins over right. With only right, the child's right edge lies right points in from
        // the stack's right edge. With neither, the stack's alignment places the child.
        m_offsets[i].x = p.left ? *p.left : p.right ? size.width - *p.right - s.width : aligned.x;
        m_offsets[i].y = p.top ? *p.top : p.bottom ? size.height - *p.bottom - s.height : aligned.y;
    }
    return size;
}

void Stack::paint(PdfCanvas& canvas, const Offset& offset) {
    for (size_t i = 0; i < m_children.size(); ++i) {
        m_children[i]->paint(canvas, {offset.x + m_offsets[i].x, offset.y + m_offsets[i].y});
    }
}

// ---------------------------------------------------------------------------------------------
// Decoration and pictures

Size DecoratedBox::performLayout(const BoxConstraints& constraints, const LayoutContext& context) {
    if (m_child) {
        return m_child->layout(constraints, context);
    }
    // Without a child, the box fills the biggest allowed size so the colour has an area to cover.
    return constraints.biggest();
}

// The fill goes under the child and the border over it, so a child never hides the border.
void DecoratedBox::paint(PdfCanvas& canvas, const Offset& offset) {
    const Size& s = size();
    if (m_color) {
        canvas.saveState();
        canvas.setFillColor(*m_color);
        canvas.rect(offset.x, offset.y, s.width, s.height);
        canvas.fill();
        canvas.restoreState();
    }
    if (m_child) {
        m_child->paint(canvas, offset);
    }
    // A stroke is centred on its path, so the rectangle is inset by half the line width to keep
    // the whole border inside the box. A width of 2 on a 100x50 box strokes a 98x48 rectangle that
    // starts 1 point in.
    if (m_border && m_border->width > 0) {
        const double half = m_border->width / 2;
        canvas.saveState();
        canvas.setStrokeColor(m_border->color);
        canvas.setLineWidth(m_border->width);
        canvas.rect(offset.x + half, offset.y + half, std::max(0.0, s.width - m_border->width),
                    std::max(0.0, s.height - m_border->width));
        canvas.stroke();
        canvas.restoreState();
    }
}

// When both sides are bounded, the image fills the room, and paint applies the fit. With one
// bounded side, the other side follows the picture's ratio: a 400x300 picture in a width of 200
// asks for 200x150. With neither, the size is the pixel size in points. max(1, …) keeps a zero
// pixel size from dividing by zero.
Size Image::performLayout(const BoxConstraints& constraints, const LayoutContext&) {
    const double w = std::max(1, m_image->pixelWidth());
    const double h = std::max(1, m_image->pixelHeight());
    if (constraints.boundedWidth() && constraints.boundedHeight()) {
        return constraints.biggest();
    }
    if (constraints.boundedWidth()) {
        return constraints.constrain({constraints.maxWidth, constraints.maxWidth * h / w});
    }
    if (constraints.boundedHeight()) {
        return constraints.constrain({constraints.maxHeight * w / h, constraints.maxHeight});
    }
    return constraints.constrain({w, h});
}

void Image::paint(PdfCanvas& canvas, const Offset& offset) {
    const Size& box = size();
    if (box.width <= 0 || box.height <= 0) {
        return;
    }
    Size drawn = box;
    // Contain scales the picture to fit inside the box while keeping its ratio; any other fit
    // stretches it over the whole box.
    if (m_fit == BoxFit::Contain) {
        const double w = std::max(1, m_image->pixelWidth());
        const double h = std::max(1, m_image->pixelHeight());
        const double scale = std::min(box.width / w, box.height / h);
        drawn = {w * scale, h * scale};
    }
    const Offset at = m_alignment.place(box, drawn);
    canvas.drawImage(m_image, offset.x + at.x, offset.y + at.y, drawn.width, drawn.height);
}

// ---------------------------------------------------------------------------------------------
// Text

WidgetPtr text(const QString& text, const TextStyle& style, TextAlign align) {
    return std::make_shared<RichText>(std::vector<TextSpan>{{text, style}}, align);
}

namespace {
bool isSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000 || (c >= 0x2000 && c <= 0x200A);
}
} // namespace

// Flattens the spans into items of one code point each, every item carrying its style index and
// its advance in points. It splits the items into paragraphs at '\n' and each paragraph into lines
// at spaces, then keeps the lines that fit maxHeight. Every call clears the stored styles, items
// and lines first, so a repeated layout starts fresh; paint then reads these results.
Size RichText::performLayout(const BoxConstraints& constraints, const LayoutContext& context) {
    m_styles.clear();
    m_items.clear();
    m_lines.clear();
    m_overflowed = false;
    m_dropped = 0;
    // Only a text with a fit tag reports to the context's TextFitReport.
    m_fitReport = m_fitTag.isEmpty() ? nullptr : context.fitReport;
    m_lineSpacing = 0;
    for (const TextSpan& span : m_spans) {
        Resolved resolved;
        // A font set on the style wins; otherwise bold picks between the theme's two fonts.
        resolved.font = span.style.font
                            ? span.style.font
                            : (span.style.bold ? context.theme.boldFont : context.theme.font);
        resolved.size = std::max(0.0, span.style.fontSize);
        resolved.color = span.style.color.value_or(PdfColor::black());
        // The whole text uses one line spacing: the largest that any span asks for.
        m_lineSpacing = std::max(m_lineSpacing, span.style.lineSpacing);
        const int style = static_cast<int>(m_styles.size());
        m_styles.push_back(resolved);
        for (char32_t c : span.text.toStdU32String()) {
            // Carriage returns are dropped, so "\r\n" breaks exactly like "\n".
            if (c == '\r') {
                continue;
            }
            // A newline keeps its item, as the paragraph break, but it takes no width.
            const double advance = c == '\n' ? 0 : resolved.font->advance(c) * resolved.size;
            m_items.push_back({c, style, advance});
        }
    }
    // No spans at all means no lines. A span with empty text still adds a style, and so gives one
    // empty line of that style's height.
    if (m_styles.empty()) {
        return constraints.constrain({0, 0});
    }

    const double maxWidth = constraints.maxWidth;
    // Measures the visible width and the tallest ascent and descent over the line's items. For an
    // empty line (begin == end), the loop still runs once, with fallbackStyle, so a blank line
    // keeps a real height.
    auto addLine = [&](int begin, int end, bool justify, int fallbackStyle) {
        // Trailing spaces take no room.
        int visibleEnd = end;
        while (visibleEnd > begin && isSpace(m_items[visibleEnd - 1].c)) {
            --visibleEnd;
        }
        Line line{begin, visibleEnd, 0, 0, 0, justify};
        for (int i = begin; i < visibleEnd; ++i) {
            line.width += m_items[i].advance;
        }
        const int first = begin < end ? begin : -1;
        for (int i = begin; i < std::max(end, begin + 1); ++i) {
            const int style = first >= 0 && i < end ? m_items[i].style : fallbackStyle;
            const Resolved& r = m_styles[style];
            line.ascent = std::max(line.ascent, r.font->ascent() * r.size);
            line.descent = std::max(line.descent, -r.font->descent() * r.size);
        }
        m_lines.push_back(line);
    };

    int paragraphStart = 0;
    const int count = static_cast<int>(m_items.size());
    int lastStyle = 0;
    // The condition is <= count, so text that ends in '\n' gets a final empty paragraph, and empty
    // text gets one paragraph.
    while (paragraphStart <= count) {
        int paragraphEnd = paragraphStart;
        while (paragraphEnd < count && m_items[paragraphEnd].c != '\n') {
            ++paragraphEnd;
        }
        // An empty paragraph takes the style of the newline that ends it; the last paragraph,
        // which has no newline, takes the previous newline's style.
        const int fallback = paragraphEnd < count ? m_items[paragraphEnd].style : lastStyle;
        if (paragraphStart == paragraphEnd) {
            addLine(paragraphStart, paragraphEnd, false, fallback);
        }
        int lineStart = paragraphStart;
        while (lineStart < paragraphEnd) {
            double width = 0;
            int i = lineStart;
            bool anyWord = false;
            while (i < paragraphEnd) {
                const bool space = isSpace(m_items[i].c);
                if (space) {
                    width += m_items[i].advance;
                    ++i;
                    continue;
                }
                // A word: measure it whole.
                int wordEnd = i;
                double wordWidth = 0;
                while (wordEnd < paragraphEnd && !isSpace(m_items[wordEnd].c)) {
                    wordWidth += m_items[wordEnd].advance;
                    ++wordEnd;
                }
                // A word is added only whole, together with the spaces counted before it.
                if (width + wordWidth <= maxWidth + kEpsilon) {
                    width += wordWidth;
                    i = wordEnd;
                    anyWord = true;
                    continue;
                }
                // A word that does not fit moves to the next line, unless nothing has been placed
                // on this line yet.
                if (anyWord) {
                    break;
                }
                // A word wider than the line: cut it, keeping at least one character.
                int cut = i;
                double cutWidth = width;
                // The test cut == i forces in the first character even when it alone is wider than
                // the line, so each pass moves forward and the loop ends. A 10-character word at 7
                // points per character in a 50-point line takes 7 characters (49 points); the
                // other 3 go to the next line.
                while (cut < wordEnd &&
                       (cut == i || cutWidth + m_items[cut].advance <= maxWidth + kEpsilon)) {
                    cutWidth += m_items[cut].advance;
                    ++cut;
                }
                i = cut;
                break;
            }
            const int end = i;
            // Only the last line of a paragraph stays unjustified.
            const bool last = end >= paragraphEnd;
            addLine(lineStart, end, !last, fallback);
            // Spaces where a line wraps are dropped.
            lineStart = end;
            while (lineStart < paragraphEnd && isSpace(m_items[lineStart].c)) {
                ++lineStart;
            }
        }
        if (paragraphEnd < count) {
            lastStyle = m_items[paragraphEnd].style;
        }
        paragraphStart = paragraphEnd + 1;
    }

    // Keep the lines that fit the height; the first line always stays.
    double height = 0;
    double widest = 0;
    size_t kept = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const double lineHeight = m_lines[i].ascent + m_lines[i].descent;
        const double next = height + (i > 0 ? m_lineSpacing : 0) + lineHeight;
        // A later line that would cross maxHeight stops the loop, and it and every line after it
        // are dropped. The first line is kept even when it alone is too tall, but it still marks
        // the text as overflowed.
        if (i > 0 && next > constraints.maxHeight + kEpsilon) {
            m_overflowed = true;
            break;
        }
        if (i == 0 && next > constraints.maxHeight + kEpsilon) {
            m_overflowed = true;
        }
        height = next;
        widest = std::max(widest, m_lines[i].width);
        kept = i + 1;
    }
    if (kept < m_lines.size()) {
        m_dropped = static_cast<int>(m_lines.size() - kept);
        m_lines.resize(kept);
    }
    // The callback runs during layout, before any paint.
    if (m_overflowed && m_onOverflow) {
        m_onOverflow();
    }
    return constraints.constrain({widest, height});
}

// Returns each kept line's text without the trailing spaces that addLine cut off and without the
// spaces dropped at wraps.
QStringList RichText::lines() const {
    QStringList result;
    for (const Line& line : m_lines) {
        std::u32string text;
        for (int i = line.begin; i < line.end; ++i) {
            text.push_back(m_items[i].c);
        }
        result.append(QString::fromStdU32String(text));
    }
    return result;
}

void RichText::paint(PdfCanvas& canvas, const Offset& offset) {
    const Size& box = size();
    if (m_clip) {
        canvas.saveState();
        canvas.rect(offset.x, offset.y, box.width, box.height);
        canvas.clip();
    }
    // A line is left out when it had no room, or lies where the page's clipping hides it.
    const std::optional<PdfCanvas::Rows> visible =
        m_fitReport ? canvas.visibleRows() : std::nullopt;
    int hidden = 0;
    double top = offset.y;
    for (size_t index = 0; index < m_lines.size(); ++index) {
        const Line& line = m_lines[index];
        if (index > 0) {
            top += m_lineSpacing;
        }
        if (visible) {
            // Adds the canvas's originY to the line's top to get page coordinates. A line only
            // partly inside the visible rows counts as hidden, with a tolerance of 0.001.
            const double pageTop = canvas.originY() + top;
            const double pageBottom = pageTop + line.ascent + line.descent;
            if (pageTop < visible->top - 1e-3 || pageBottom > visible->bottom + 1e-3) {
                // A hidden line is still drawn; it is only counted.
                ++hidden;
            }
        }
        const double baseline = top + line.ascent;
        double x = offset.x;
        double gap = 0;
        const double slack = box.width - line.width;
        switch (m_align) {
        case TextAlign::Left:
            break;
        case TextAlign::Center:
            x += slack / 2;
            break;
        case TextAlign::Right:
            x += slack;
            break;
        case TextAlign::Justify:
            // A justified line spreads its slack evenly over its inner spaces: 20 points of slack
            // over 4 spaces widens each space by 5. Trailing spaces already lie beyond line.end
            // and get none.
            if (line.justify && slack > 0) {
                int spaces = 0;
                for (int i = line.begin; i < line.end; ++i) {
                    spaces += isSpace(m_items[i].c) ? 1 : 0;
                }
                gap = spaces > 0 ? slack / spaces : 0;
            }
            break;
        }
        // Runs of one style; with justification every word is placed on its own.
        int i = line.begin;
        while (i < line.end) {
            // With a gap, each space moves x by its own advance plus the gap and is not drawn, so
            // every word becomes a run of its own.
            if (gap > 0 && isSpace(m_items[i].c)) {
                x += m_items[i].advance + gap;
                ++i;
                continue;
            }
            const Resolved& style = m_styles[m_items[i].style];
            std::u32string run;
            double runWidth = 0;
            int j = i;
            // A run ends where the font, size or colour changes, so every drawText call uses one
            // style.
            while (j < line.end) {
                const Resolved& other = m_styles[m_items[j].style];
                if (other.font != style.font || other.size != style.size ||
                    !(other.color == style.color)) {
                    break;
                }
                if (gap > 0 && isSpace(m_items[j].c)) {
                    break;
                }
                // A tab is drawn as a space but keeps the advance its tab was measured with.
                run.push_back(m_items[j].c == '\t' ? U' ' : m_items[j].c);
                runWidth += m_items[j].advance;
                ++j;
            }
            canvas.drawText(style.font, style.size, style.color, x, baseline, run);
            x += runWidth;
            i = j;
        }
        top += line.ascent + line.descent;
    }
    if (m_clip) {
        canvas.restoreState();
    }
    // Lines dropped at layout and lines hidden by clipping both add to the tag's count. Each paint
    // adds its own count.
    if (m_fitReport && (m_dropped > 0 || hidden > 0)) {
        m_fitReport->linesLeftOut[m_fitTag] += m_dropped + hidden;
    }
}

// ---------------------------------------------------------------------------------------------
// Rules, transforms, clipping, custom painting

Size Divider::performLayout(const BoxConstraints& constraints, const LayoutContext&) {
    // Fills a bounded width and is m_height tall. paint draws a bar m_thickness thick, centred
    // vertically: with a height of 9 and a thickness of 1 the bar runs from 4 to 5.
    return constraints.constrain({constraints.boundedWidth() ? constraints.maxWidth : 0, m_height});
}

void Divider::paint(PdfCanvas& canvas, const Offset& offset) {
    const Size& s = size();
    canvas.saveState();
    canvas.setFillColor(m_color);
    canvas.rect(offset.x, offset.y + (s.height - m_thickness) / 2, s.width, m_thickness);
    canvas.fill();
    canvas.restoreState();
}

Size Translate::performLayout(const BoxConstraints& constraints, const LayoutContext& context) {
    return m_child ? m_child->layout(constraints, context) : constraints.constrain({0, 0});
}

// Only the paint offset moves. Layout and size are the child's, so neighbours are placed as if
// nothing had moved.
void Translate::paint(PdfCanvas& canvas, const Offset& offset) {
    if (m_child) {
        m_child->paint(canvas, {offset.x + m_dx, offset.y + m_dy});
    }
}

Size Rotate::performLayout(const BoxConstraints& constraints, const LayoutContext& context) {
    return m_child ? m_child->layout(constraints, context) : constraints.constrain({0, 0});
}

// Turns about the box's centre: the origin moves to the centre, the canvas rotates by m_degrees,
// and the child paints centred on that point. The laid-out size stays unrotated.
void Rotate::paint(PdfCanvas& canvas, const Offset& offset) {
    if (!m_child) {
        return;
    }
    const Size& s = size();
    canvas.saveState();
    canvas.translate(offset.x + s.width / 2, offset.y + s.height / 2);
    canvas.rotate(m_degrees);
    m_child->paint(canvas, {-s.width / 2, -s.height / 2});
    canvas.restoreState();
}

Size RotatedBox::performLayout(const BoxConstraints& constraints, const LayoutContext& context) {
    if (!m_child) {
        return constraints.constrain({0, 0});
    }
    // Odd quarter turns swap the constraints' axes for the child and swap its size back, so a
    // child 100 wide and 40 high turned once takes up 40x100.
    const bool swap = m_turns % 2 == 1;
    const BoxConstraints inner = swap ? BoxConstraints{constraints.minHeight, constraints.maxHeight,
                                                       constraints.minWidth, constraints.maxWidth}
                                      : constraints;
    const Size child = m_child->layout(inner, context);
    return swap ? Size{child.height, child.width} : child;
}

void RotatedBox::paint(PdfCanvas& canvas, const Offset& offset) {
    if (!m_child) {
        return;
    }
    const Size& c = m_child->size();
    canvas.saveState();
    // Each case moves the origin so that the child, once rotated by 90 degrees times m_turns,
    // covers the box at offset. The child then paints at 0,0 in the turned frame.
    switch (m_turns) {
    case 0:
        break;
    case 1:
        canvas.translate(offset.x + c.height, offset.y);
        break;
    case 2:
        canvas.translate(offset.x + c.width, offset.y + c.height);
        break;
    case 3:
        canvas.translate(offset.x, offset.y + c.width);
        break;
    }
    if (m_turns == 0) {
        m_child->paint(canvas, offset);
    } else {
        canvas.rotate(90.0 * m_turns);
        m_child->paint(canvas, {0, 0});
    }
    canvas.restoreState();
}

Size ClipRect::performLayout(const BoxConstraints& constraints, const LayoutContext& context) {
    return m_child ? m_child->layout(constraints, context) : constraints.constrain({0, 0});
}

void ClipRect::paint(PdfCanvas& canvas, const Offset& offset) {
    if (!m_child) {
        return;
    }
    canvas.saveState();
    canvas.rect(offset.x, offset.y, size().width, size().height);
    canvas.clip();
    m_child->paint(canvas, offset);
    canvas.restoreState();
}

Size CustomPaint::performLayout(const BoxConstraints& constraints, const LayoutContext& context) {
    if (m_child) {
        return m_child->layout(constraints, context);
    }
    return constraints.biggest();
}

// The painter is called after the child, so it draws over it. The translated origin makes its
// coordinates local to the box, and it receives the laid-out size.
void CustomPaint::paint(PdfCanvas& canvas, const Offset& offset) {
    if (m_child) {
        m_child->paint(canvas, offset);
    }
    canvas.saveState();
    canvas.translate(offset.x, offset.y);
    m_painter(canvas, size());
    canvas.restoreState();
}

// Fills any missing theme font with the document's Helvetica or Helvetica-Bold, lays the root out
// tight to the page format, and paints from the top-left corner. The page is added even without a
// root, as a blank page.
void layoutPage(PdfDocument& document, const PageFormat& format, const WidgetPtr& root,
                const PageTheme& theme, TextFitReport* fitReport) {
    LayoutContext context;
    context.theme = theme;
    context.fitReport = fitReport;
    if (!context.theme.font) {
        context.theme.font = document.standardFont(StandardFont::Helvetica);
    }
    if (!context.theme.boldFont) {
        context.theme.boldFont = document.standardFont(StandardFont::HelveticaBold);
    }
    PdfCanvas canvas(format.height);
    if (root) {
        root->layout(BoxConstraints::tight({format.width, format.height}), context);
        root->paint(canvas, {0, 0});
    }
    document.addPage(format, canvas);
}

// Runs the same passes without a document: no page is added and the canvas is discarded. Missing
// theme fonts are not filled in here, so every text must get its fonts from the theme or from its
// style.
TextFitReport measureFit(const PageFormat& format, const WidgetPtr& root, const PageTheme& theme) {
    TextFitReport report;
    LayoutContext context;
    context.theme = theme;
    context.fitReport = &report;
    if (root) {
        PdfCanvas canvas(format.height);
        root->layout(BoxConstraints::tight({format.width, format.height}), context);
        root->paint(canvas, {0, 0});
    }
    return report;
}

} // namespace trovaleza::pdf
