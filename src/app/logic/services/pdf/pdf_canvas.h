#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace trovaleza::pdf {

class PdfFont;
class PdfImage;

struct PdfColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static PdfColor rgb(int r, int g, int b, int a = 255) {
        return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
    }
    static PdfColor black() { return {}; }
    static PdfColor white() { return {1, 1, 1, 1}; }
    bool operator==(const PdfColor&) const = default;
};

// The content stream of one page. Coordinates point downwards from the page's top-left corner:
// the stream starts with one flip of the PDF user space, and text and pictures are flipped back.
class PdfCanvas {
public:
    explicit PdfCanvas(double pageHeight);

    void saveState();
    void restoreState();
    void translate(double dx, double dy);
    // Clockwise on the page for a positive angle (degrees), around the current origin.
    void rotate(double degrees);

    void setFillColor(const PdfColor& color);
    void setStrokeColor(const PdfColor& color);
    void setLineWidth(double width);
    // An empty pattern draws solid lines.
    void setLineDash(const std::vector<double>& pattern, double phase = 0);

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void rect(double x, double y, double width, double height);
    void fill();
    void stroke();
    // Intersects the clipping region with the current path and ends the path.
    void clip();

    void drawImage(const std::shared_ptr<PdfImage>& image, double x, double y, double width,
                   double height);
    // Text on a baseline starting at (x, baseline).
    void drawText(const std::shared_ptr<PdfFont>& font, double size, const PdfColor& color,
                  double x, double baseline, const std::u32string& text);

    // The rows of the page that painting at the current origin can still reach, top and bottom in
    // page coordinates: the page narrowed by every clip rectangle since. None under a rotation,
    // whose clips the canvas does not follow.
    struct Rows {
        double top;
        double bottom;
    };
    std::optional<Rows> visibleRows() const;
    // The current origin's height in page coordinates (meaningful without a rotation).
    double originY() const { return m_track.originY; }

    const QByteArray& content() const { return m_content; }
    const std::vector<std::shared_ptr<PdfFont>>& fonts() const { return m_fonts; }
    const std::vector<std::shared_ptr<PdfImage>>& images() const { return m_images; }
    // Fill and stroke opacities used (ExtGState names "GaN"/"GAN" by value in thousandths).
    const std::set<int>& fillAlphas() const { return m_fillAlphas; }
    const std::set<int>& strokeAlphas() const { return m_strokeAlphas; }

private:
    void number(double value);
    void op(const char* text);
    void useFont(const std::shared_ptr<PdfFont>& font);
    void useImage(const std::shared_ptr<PdfImage>& image);

    // What the canvas follows of its graphics state to answer visibleRows().
    struct Track {
        double originY = 0;
        bool rotated = false;
        double clipTop = 0;
        double clipBottom = 0;
    };
    Track m_track;
    std::vector<Track> m_saved;
    std::optional<Rows> m_pathRect; // the last rectangle of the current path

    QByteArray m_content;
    std::vector<std::shared_ptr<PdfFont>> m_fonts;
    std::vector<std::shared_ptr<PdfImage>> m_images;
    std::set<int> m_fillAlphas;
    std::set<int> m_strokeAlphas;
};

} // namespace trovaleza::pdf
