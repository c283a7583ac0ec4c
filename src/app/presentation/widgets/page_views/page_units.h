#pragma once

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

class QTextCursor;
class QTextDocument;

namespace trovaleza::pageviews {

// Every page view lays out in one booklet page: a quarter of an A4 sheet, in points.
inline constexpr double kPageWidth = 297.635;
inline constexpr double kPageHeight = 420.945;
inline const QSizeF kPageSize{kPageWidth, kPageHeight};

inline const QColor kText87{0, 0, 0, 222};     // black at 87 %
inline const QColor kFrameLine{0, 0, 0, 31};   // black at 12 %
inline const QColor kDividerLine{0, 0, 0, 97}; // black at 38 %
inline constexpr double kBadgeSize = 19;       // lock 13 + padding 3 on each side
inline constexpr double kBadgeInset = 6;

// A font whose glyphs are `units` page units tall: the point size is units × 72 / the logical
// text DPI Qt lays documents out at, so one document pixel is one page unit. Design metrics and
// no hinting keep what is measured equal to what is drawn at any zoom. The family goes through
// the font catalogue (registering shipped fonts); `fallbacks` follow it.
QFont pageFont(const QString& family, double units, bool bold, const QStringList& fallbacks = {});

// The same font at another size in page units.
QFont resizedPageFont(QFont font, double units);
// The size of a page font in page units.
double pageFontUnits(const QFont& font);

// The inner pages' fallback families, chosen by the exact family name: "Courier",
// "Times New Roman" and "Helvetica" have one, any other name none.
QStringList innerPageFallbacks(const QString& family);

// "left", "center", "right"; anything else is justified.
Qt::Alignment textAlignFrom(const QString& word);

// How a text field lays its text out, shared by the fields and by the layout's measurements so
// both break lines in the same places.
struct TextStyle {
    QFont font;
    Qt::Alignment alignment = Qt::AlignHCenter;
    // Fixed line height in page units (k × size); none: the font's own line spacing.
    std::optional<double> lineHeight;
    QColor color = Qt::black; // kept in the char format, so a disabled field keeps it too
};

// Formats a document for `style` at `width` (no margins, design metrics, wrapping at words or
// anywhere a word is wider than the line). Applies the style to the text already in it.
void applyTextStyle(QTextDocument& document, const TextStyle& style, double width);

// What Return does in a field: a new line with the format of the line it splits (and the
// selection replaced). Qt's own Return in an empty line whose format is not the default (an
// alignment, a line height) only resets that format, so the blank line between two stanzas
// would never appear.
void insertParagraph(QTextCursor& cursor);

// How much of a text a field shows and its layout measures: a beginning of at most `units` UTF-16
// code units, `colour` colour emoji and `lines` line breaks. Qt keeps no metrics of a colour
// emoji: each layout and each paint of its line decodes its picture again, so a few hundred of
// them already keep the window from answering; each line is a block of its own to lay out.
// Whatever lies past the beginning stays in the record, and in prints and exports, untouched.
struct ShownLimits {
    qsizetype units = 0;
    qsizetype colour = 0;
    qsizetype lines = 0;
};
// Fields that grow with their text or shrink to fit (no scrolling): past this they reach beyond
// the page at any size a field takes, so nothing of the rest could show.
inline constexpr ShownLimits kShownGrowing{12000, 64, 1000};
// Fields that scroll: pages and pages of scrolling, far more than a real page or biography holds
// (a page shows a few hundred words).
inline constexpr ShownLimits kShownScrolling{20000, 128, 2000};

// The length of the beginning of `text` within `limits`, cut between two characters as a reader
// sees them (never inside a joined emoji, a flag or an accented letter). Linear in that length.
qsizetype shownLength(const QString& text, ShownLimits limits);
// Whether the code point is drawn as a colour emoji, asks for one or joins two of them.
bool isColourEmoji(char32_t codePoint);

struct TextMeasure {
    double height = 0; // page units
    int lines = 0;
    bool whole = true; // the figures are the whole text's, not only its beginning's
};
// The laid-out height and line count of `text` in `style` at `width`. An empty text is measured
// as one empty line (what an empty field shows). The latest measures are kept, so a view that
// lays out again with the same texts does not break their lines again.
TextMeasure measureText(const QString& text, const TextStyle& style, double width);

// As measureText, but only the beginning a growing field shows (kShownGrowing) is measured, and
// a long text is laid out only as far as it takes to know that it is taller
// than `maxHeight` or wraps into more than `maxLines` lines (0: any number); the figures are
// then its beginning's (`whole` false), already past the limit. A beginning never has more or
// taller lines than the whole text, so a text within the limits is always measured whole.
TextMeasure measureTextWithin(const QString& text, const TextStyle& style, double width,
                              double maxHeight, int maxLines = 0);

} // namespace trovaleza::pageviews
