#include "presentation/widgets/page_views/page_units.h"

#include "data/services/font_catalog.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <deque>

namespace trovaleza::pageviews {

namespace {

// The DPI a QTextDocument without a paint device lays out at: the primary screen's logical DPI
// (96 offscreen and on a plain desktop).
double textDpi() {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return 96.0;
}

} // namespace

QFont pageFont(const QString& family, double units, bool bold, const QStringList& fallbacks) {
    QFont font;
    QStringList families{FontCatalog::qtFamily(family)};
    for (const QString& f : fallbacks)
        if (!families.contains(f))
            families << f;
    font.setFamilies(families);
    font = resizedPageFont(font, units);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

QFont resizedPageFont(QFont font, double units) {
    font.setPointSizeF(std::max(units, 0.01) * 72.0 / textDpi());
    return font;
}

double pageFontUnits(const QFont& font) {
    return font.pointSizeF() * textDpi() / 72.0;
}

QStringList innerPageFallbacks(const QString& family) {
    if (family == QLatin1String("Courier"))
        return {QStringLiteral("Courier New"), QStringLiteral("Courier"),
                QStringLiteral("monospace")};
    if (family == QLatin1String("Times New Roman"))
        return {QStringLiteral("Times"), QStringLiteral("Times New Roman"),
                QStringLiteral("serif")};
    if (family == QLatin1String("Helvetica"))
        return {QStringLiteral("Arial"), QStringLiteral("Helvetica"), QStringLiteral("sans-serif")};
    return {};
}

Qt::Alignment textAlignFrom(const QString& word) {
    if (word == QLatin1String("left"))
        return Qt::AlignLeft;
    if (word == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (word == QLatin1String("right"))
        return Qt::AlignRight;
    return Qt::AlignJustify;
}

void applyTextStyle(QTextDocument& document, const TextStyle& style, double width) {
    document.setUseDesignMetrics(true);
    document.setDocumentMargin(0);
    // Each of these lays a laid-out document out again, even when nothing changes.
    if (document.defaultFont() != style.font)
        document.setDefaultFont(style.font);
    QTextOption option = document.defaultTextOption();
    option.setAlignment(style.alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    if (option.alignment() != document.defaultTextOption().alignment() ||
        option.wrapMode() != document.defaultTextOption().wrapMode())
        document.setDefaultTextOption(option);
    if (document.textWidth() != std::max(width, 1.0))
        document.setTextWidth(std::max(width, 1.0));

    QTextBlockFormat block;
    block.setAlignment(style.alignment);
    if (style.lineHeight)
        block.setLineHeight(*style.lineHeight, QTextBlockFormat::FixedHeight);
    else
        block.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
    QTextCharFormat chars;
    chars.setFont(style.font, QTextCharFormat::FontPropertiesAll);
    chars.setForeground(style.color);

    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(block);
    cursor.mergeCharFormat(chars);
    cursor.mergeBlockCharFormat(chars);
}

bool isColourEmoji(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF) || // pictographs, faces, flags' letters, symbols
           (c >= 0x2300 && c <= 0x23FF) ||   // watch, hourglass, media keys
           (c >= 0x2600 && c <= 0x27BF) ||   // weather, hearts, dingbats
           (c >= 0x2B00 && c <= 0x2BFF) ||   // stars, squares, arrows
           c == 0xFE0F ||                    // asks for the colour form of what precedes it
           c == 0x200D;                      // joins two emoji into one picture
}

qsizetype shownLength(const QString& text, ShownLimits limits) {
    const qsizetype n = text.size();
    if (n == 0)
        return 0;
    qsizetype colour = 0;
    qsizetype lines = 0;
    qsizetype i = 0;
    const qsizetype units = std::min(n, limits.units);
    while (i < units) {
        char32_t c = text.at(i).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        if (i + width > units)
            break;
        if (isColourEmoji(c) && ++colour > limits.colour)
            break;
        if (c == '\n' && ++lines > limits.lines)
            break;
        i += width;
    }
    if (i >= n)
        return n;
    // Back to the start of the character the cut falls in. Characters as a reader sees them are
    // short; a window before the cut finds the boundary.
    const qsizetype from = std::max<qsizetype>(0, i - 256);
    const QString window = text.mid(from, std::min<qsizetype>(n, i + 64) - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(int(i - from));
    if (!finder.isAtBoundary() && finder.toPreviousBoundary() < 0)
        return from;
    return from + finder.position();
}

void insertParagraph(QTextCursor& cursor) {
    cursor.insertBlock(cursor.blockFormat(), cursor.charFormat());
}

namespace {

TextMeasure layOutAndMeasure(const QString& text, const TextStyle& style, double width) {
    QTextDocument document;
    document.setPlainText(text);
    applyTextStyle(document, style, width);
    TextMeasure measure;
    measure.height = document.documentLayout()->documentSize().height();
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        measure.lines += std::max(1, b.layout()->lineCount());
    return measure;
}

// The measures taken last. The colour plays no part in them. A view lays out its page again on
// every change of state, with mostly the same texts; a few entries cover a page's fields and the
// sizes a shrinking title tries.
struct MeasureKey {
    QString text;
    QFont font;
    Qt::Alignment alignment;
    std::optional<double> lineHeight;
    double width = 0;
    bool operator==(const MeasureKey& o) const {
        return width == o.width && alignment == o.alignment && lineHeight == o.lineHeight &&
               text.size() == o.text.size() && font == o.font && text == o.text;
    }
};

std::deque<std::pair<MeasureKey, TextMeasure>>& recentMeasures() {
    thread_local std::deque<std::pair<MeasureKey, TextMeasure>> recent;
    return recent;
}

// A long text's beginnings are laid out from this many characters (and colour emoji) on, four
// times as many at each try; anything shorter is measured whole at once.
constexpr ShownLimits kFirstBeginning{4096, 32, 256};

} // namespace

TextMeasure measureText(const QString& text, const TextStyle& style, double width) {
    MeasureKey key{text, style.font, style.alignment, style.lineHeight, width};
    auto& recent = recentMeasures();
    for (auto it = recent.begin(); it != recent.end(); ++it)
        if (it->first == key) {
            auto hit = std::move(*it);
            recent.erase(it);
            recent.push_front(std::move(hit));
            return recent.front().second;
        }
    const TextMeasure measure = layOutAndMeasure(text, style, width);
    constexpr size_t kKept = 48;
    recent.emplace_front(std::move(key), measure);
    if (recent.size() > kKept)
        recent.pop_back();
    return measure;
}

TextMeasure measureTextWithin(const QString& text, const TextStyle& style, double width,
                              double maxHeight, int maxLines) {
    const auto past = [&](const TextMeasure& m) {
        return m.height > maxHeight || (maxLines > 0 && m.lines > maxLines);
    };
    const qsizetype shown = shownLength(text, kShownGrowing);
    for (ShownLimits b = kFirstBeginning;; b = {b.units * 4, b.colour * 4, b.lines * 4}) {
        const qsizetype cut = shownLength(text, b);
        if (cut >= shown)
            break;
        TextMeasure m = measureText(text.left(cut), style, width);
        if (past(m)) {
            m.whole = false;
            return m;
        }
    }
    TextMeasure m = measureText(shown == text.size() ? text : text.left(shown), style, width);
    m.whole = shown == text.size();
    return m;
}

} // namespace trovaleza::pageviews
