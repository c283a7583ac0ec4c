#include "presentation/widgets/page_views/page_units.h"

#include "data/services/font_catalog.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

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
    document.setDefaultFont(style.font);
    QTextOption option = document.defaultTextOption();
    option.setAlignment(style.alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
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

void insertParagraph(QTextCursor& cursor) {
    cursor.insertBlock(cursor.blockFormat(), cursor.charFormat());
}

TextMeasure measureText(const QString& text, const TextStyle& style, double width) {
    QTextDocument document;
    document.setPlainText(text);
    applyTextStyle(document, style, width);
    TextMeasure measure;
    measure.height = document.documentLayout()->documentSize().height();
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        measure.lines += std::max(1, b.layout()->lineCount());
    return measure;
}

} // namespace trovaleza::pageviews
