/*
 * Writes a PDF page content stream as text in m_content, using a top-left origin with y growing
 * downward. Alongside the operators, m_track follows the vertical origin and the band of page rows
 * left visible by rectangular clips, so visibleRows can report which rows may show. saveState and
 * restoreState mirror q/Q with a stack of these tracks. The canvas also records the fonts and
 * images it used and the fill and stroke alpha keys, whose /GaN and /GAN graphics states the page
 * resources must define.
 */
#include "logic/services/pdf/pdf_canvas.h"

#include "logic/services/pdf/pdf_font.h"
#include "logic/services/pdf/pdf_image.h"
#include "logic/services/pdf/pdf_value.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace trovaleza::pdf {

// The flip matrix "1 0 0 -1 0 h" maps y to h − y, so y = 0 is the top edge and the visible band
// starts out reaching the page height.
PdfCanvas::PdfCanvas(double pageHeight) {
    m_track.clipBottom = pageHeight;
    op("1 0 0 -1 0 ");
    number(pageHeight);
    op("cm\n");
}

void PdfCanvas::number(double value) {
    m_content.append(formatNumber(value));
    m_content.append(' ');
}

void PdfCanvas::op(const char* text) {
    m_content.append(text);
}

void PdfCanvas::saveState() {
    m_saved.push_back(m_track);
    op("q\n");
}

void PdfCanvas::restoreState() {
    // The tracked state is popped only when a save exists; Q is written either way.
    if (!m_saved.empty()) {
        m_track = m_saved.back();
        m_saved.pop_back();
    }
    op("Q\n");
}

std::optional<PdfCanvas::Rows> PdfCanvas::visibleRows() const {
    // After any real rotation the clip can no longer be expressed as a band of rows, so no answer
    // is given.
    if (m_track.rotated) {
        return std::nullopt;
    }
    return Rows{m_track.clipTop, m_track.clipBottom};
}

void PdfCanvas::translate(double dx, double dy) {
    // A zero move writes nothing.
    if (dx == 0 && dy == 0) {
        return;
    }
    // Only the vertical offset is tracked, because only rows are reported; rect adds it to turn
    // local y into page rows.
    m_track.originY += dy;
    op("1 0 0 1 ");
    number(dx);
    number(dy);
    op("cm\n");
}

void PdfCanvas::rotate(double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    // Whole turns leave row tracking intact: 360 keeps it, while 90 or 450 disable it.
    if (std::fmod(degrees, 360.0) != 0) {
        m_track.rotated = true;
    }
    // With the downward y axis this matrix turns clockwise on the page.
    number(c);
    number(s);
    number(-s);
    number(c);
    op("0 0 cm\n");
}

namespace {
int alphaKey(double alpha) {
    // Alpha becomes thousandths after clamping to 0..1: 0.5 gives 500, 1.2 gives 1000.
    return static_cast<int>(std::lround(std::clamp(alpha, 0.0, 1.0) * 1000));
}
} // namespace

void PdfCanvas::setFillColor(const PdfColor& color) {
    number(color.red);
    number(color.green);
    number(color.blue);
    op("rg\n");
    const int key = alphaKey(color.alpha);
    // Opaque colours add no graphics state until a translucent one has been used; after that, key
    // 1000 must be set too, or the earlier alpha would persist.
    if (key != 1000 || !m_fillAlphas.empty()) {
        m_fillAlphas.insert(key);
        m_content.append("/Ga" + QByteArray::number(key) + " gs\n");
    }
}

void PdfCanvas::setStrokeColor(const PdfColor& color) {
    number(color.red);
    number(color.green);
    number(color.blue);
    op("RG\n");
    const int key = alphaKey(color.alpha);
    if (key != 1000 || !m_strokeAlphas.empty()) {
        m_strokeAlphas.insert(key);
        m_content.append("/GA" + QByteArray::number(key) + " gs\n");
    }
}

void PdfCanvas::setLineWidth(double width) {
    number(width);
    op("w\n");
}

void PdfCanvas::setLineDash(const std::vector<double>& pattern, double phase) {
    // Numbers are space-separated inside the brackets: pattern {3, 2}, phase 0 writes "[3 2] 0 d".
    op("[");
    for (size_t i = 0; i < pattern.size(); ++i) {
        m_content.append(formatNumber(pattern[i]));
        if (i + 1 < pattern.size()) {
            op(" ");
        }
    }
    op("] ");
    number(phase);
    op("d\n");
}

void PdfCanvas::moveTo(double x, double y) {
    number(x);
    number(y);
    op("m\n");
}

void PdfCanvas::lineTo(double x, double y) {
    number(x);
    number(y);
    op("l\n");
}

void PdfCanvas::rect(double x, double y, double width, double height) {
    // The band is stored in page rows whatever the sign of the height: origin 100, y 20, height
    // −10 gives rows 110 to 120.
    const double top = m_track.originY + std::min(y, y + height);
    m_pathRect = Rows{top, top + std::abs(height)};
    number(x);
    number(y);
    number(width);
    number(height);
    op("re\n");
}

void PdfCanvas::fill() {
    // Painting consumes the path, so a later clip cannot reuse this rectangle.
    m_pathRect.reset();
    op("f\n");
}

void PdfCanvas::stroke() {
    m_pathRect.reset();
    op("S\n");
}

void PdfCanvas::clip() {
    // The band narrows only when the clipped path was a rectangle on an unrotated canvas;
    // otherwise it stays unchanged. "W n" clips without painting.
    if (m_pathRect && !m_track.rotated) {
        m_track.clipTop = std::max(m_track.clipTop, m_pathRect->top);
        m_track.clipBottom = std::min(m_track.clipBottom, m_pathRect->bottom);
    }
    m_pathRect.reset();
    op("W n\n");
}

void PdfCanvas::useFont(const std::shared_ptr<PdfFont>& font) {
    // Fonts and images are kept once each, compared by pointer.
    if (std::find(m_fonts.begin(), m_fonts.end(), font) == m_fonts.end()) {
        m_fonts.push_back(font);
    }
}

void PdfCanvas::useImage(const std::shared_ptr<PdfImage>& image) {
    if (std::find(m_images.begin(), m_images.end(), image) == m_images.end()) {
        m_images.push_back(image);
    }
}

void PdfCanvas::drawImage(const std::shared_ptr<PdfImage>& image, double x, double y, double width,
                          double height) {
    useImage(image);
    image->noteDrawn(width, height);
    op("q\n");
    // The picture's unit square, flipped back upright.
    number(width);
    op("0 0 ");
    number(-height);
    number(x);
    number(y + height);
    op("cm\n/");
    m_content.append(image->resourceName());
    op(" Do\nQ\n");
}

void PdfCanvas::drawText(const std::shared_ptr<PdfFont>& font, double size, const PdfColor& color,
                         double x, double baseline, const std::u32string& text) {
    // Empty text writes nothing and does not register the font.
    if (text.empty()) {
        return;
    }
    useFont(font);
    op("BT\n/");
    m_content.append(font->resourceName());
    op(" ");
    number(size);
    op("Tf\n");
    setFillColor(color);
    // The −1 in the text matrix cancels the page flip, so glyphs are drawn upright with their
    // baseline at `baseline`.
    op("1 0 0 -1 ");
    number(x);
    number(baseline);
    op("Tm\n");
    m_content.append(font->encode(text));
    op(" Tj\nET\n");
}

} // namespace trovaleza::pdf
