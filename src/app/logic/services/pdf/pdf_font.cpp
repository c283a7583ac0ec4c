/*
 * Implements the two kinds of font the PDF writer draws text with. Standard fonts are measured
 * from built-in metric tables and encoded as WinAnsi single-byte strings. TrueType fonts are
 * loaded with HarfBuzz and encoded as two-byte glyph ids. During layout, advance() measures text
 * and encode() turns it into a content-stream string; the TrueType encode() also records every
 * glyph it emits. PdfDocument::finish() later calls write(), which for TrueType subsets the font
 * to the recorded glyphs and writes the font file, descriptor, CID font, ToUnicode map and Type0
 * font objects.
 */
#include "logic/services/pdf/pdf_font.h"

#include "core/errors/errors.h"
#include "logic/services/pdf/pdf_document.h"

#include <QCryptographicHash>

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <cmath>

namespace trovaleza::pdf {

// Sums the advances of the characters one by one, with no kerning or shaping. The result is in
// fractions of the font size, so multiplying by the point size gives page units.
double PdfFont::width(const std::u32string& text) const {
    double total = 0;
    for (char32_t c : text) {
        total += advance(c);
    }
    return total;
}

// ---------------------------------------------------------------------------------------------
// Standard fonts

namespace {

// Code points of WinAnsi codes 0x80..0x9F (0: unused code).
constexpr char32_t kWinAnsiHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

PdfStandardFont::PdfStandardFont(StandardFont font, int objectNumber, QByteArray resourceName)
    : PdfFont(objectNumber, std::move(resourceName)), m_metrics(standardFontMetrics(font)) {}

QString PdfStandardFont::name() const {
    return QString::fromLatin1(m_metrics.baseFont);
}

double PdfStandardFont::ascent() const {
    return m_metrics.ascender / 1000.0;
}

double PdfStandardFont::descent() const {
    return m_metrics.descender / 1000.0;
}

// Every returned code is 0x20 or higher. Printable ASCII and the upper Latin-1 half map to
// themselves, the table covers 0x80..0x9F, tab becomes a space, and everything else, newlines
// included, becomes '?'.
unsigned char PdfStandardFont::winAnsiCode(char32_t c) {
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<unsigned char>(c);
    }
    for (int i = 0; i < 32; ++i) {
        // The zero check keeps U+0000 from matching one of the unused codes.
        if (kWinAnsiHigh[i] != 0 && kWinAnsiHigh[i] == c) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    if (c == '\t') {
        return ' ';
    }
    return '?';
}

double PdfStandardFont::advance(char32_t codePoint) const {
    const unsigned char code = winAnsiCode(codePoint);
    // winAnsiCode() never returns less than 0x20, so the index is never negative. For example, 'A'
    // (0x41) reads widths[33], a value in thousandths of an em.
    return m_metrics.widths[code - 32] / 1000.0;
}

// Builds a literal string. Parentheses and backslashes are escaped, so "a(b" becomes "(a\(b)", and
// bytes from 0x80 up go in raw.
QByteArray PdfStandardFont::encode(const std::u32string& text) {
    QByteArray out("(");
    for (char32_t c : text) {
        const auto code = static_cast<char>(winAnsiCode(c));
        if (code == '(' || code == ')' || code == '\\') {
            out.append('\\');
        }
        out.append(code);
    }
    out.append(')');
    return out;
}

// Only the base font name and the encoding are written; no font program is embedded, so the viewer
// supplies the outlines.
void PdfStandardFont::write(PdfDocument& document) {
    PdfValue font = PdfValue::dictionary();
    font.set("Type", PdfValue::name("Font"))
        .set("Subtype", PdfValue::name("Type1"))
        .set("BaseFont", PdfValue::name(m_metrics.baseFont))
        .set("Encoding", PdfValue::name("WinAnsiEncoding"));
    document.setObject(objectNumber(), std::move(font));
}

// ---------------------------------------------------------------------------------------------
// TrueType fonts

namespace {

// Reads a big-endian signed 16-bit value, the byte order of TrueType tables.
int readInt16(const char* data) {
    return static_cast<int16_t>((static_cast<unsigned char>(data[0]) << 8) |
                                static_cast<unsigned char>(data[1]));
}

// Copies the table out of the face. A missing table gives an empty array, which the constructor
// uses to detect fonts that lack glyf.
QByteArray tableBytes(hb_face_t* face, hb_tag_t tag) {
    hb_blob_t* blob = hb_face_reference_table(face, tag);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    QByteArray bytes(data, static_cast<int>(length));
    hb_blob_destroy(blob);
    return bytes;
}

// Glyph ids are written as four lowercase hex digits, so glyph 42 becomes "002a".
QByteArray hex4(unsigned value) {
    return QByteArray::number(value, 16).rightJustified(4, '0');
}

// Code points above the BMP become a UTF-16 surrogate pair. U+1F600 gives v = 0xF600, so the high
// half is 0xD800 + 0x3D = d83d and the low half is 0xDC00 + 0x200 = de00.
QByteArray utf16Hex(char32_t c) {
    if (c < 0x10000) {
        return hex4(c);
    }
    const char32_t v = c - 0x10000;
    return hex4(0xD800 + (v >> 10)) + hex4(0xDC00 + (v & 0x3FF));
}

} // namespace

PdfTrueTypeFont::PdfTrueTypeFont(const QByteArray& fontFile, int objectNumber,
                                 QByteArray resourceName)
    : PdfFont(objectNumber, std::move(resourceName)), m_fontFile(fontFile) {
    // The read-only blob points into m_fontFile without copying, so that member must hold the
    // bytes as long as the face and the font exist.
    m_blob = hb_blob_create(m_fontFile.constData(), static_cast<unsigned>(m_fontFile.size()),
                            HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    m_face = hb_face_create(m_blob, 0);
    // HarfBuzz gives an empty face with no glyphs for data it cannot parse. The face and blob are
    // released by hand before the throw, because a destructor does not run when its constructor
    // throws.
    if (hb_face_get_glyph_count(m_face) == 0) {
        releaseFace();
        throw Error(QStringLiteral("O arquivo não é uma fonte TrueType válida"));
    }
    // Only glyf outlines are embedded, as FontFile2, so CFF-flavoured fonts are refused here.
    if (tableBytes(m_face, HB_TAG('g', 'l', 'y', 'f')).isEmpty()) {
        releaseFace();
        throw Error(QStringLiteral(
            "A fonte não tem contornos TrueType (fontes OpenType CFF não são suportadas)"));
    }
    m_font = hb_font_create(m_face);
    m_unitsPerEm = hb_face_get_upem(m_face);
    // With the scale equal to units per em, HarfBuzz reports positions and advances in font units.
    // The code then divides them by units per em to get fractions of the font size.
    hb_font_set_scale(m_font, static_cast<int>(m_unitsPerEm), static_cast<int>(m_unitsPerEm));

    hb_position_t value = 0;
    if (hb_ot_metrics_get_position(m_font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &value)) {
        m_ascent = value / m_unitsPerEm;
    }
    if (hb_ot_metrics_get_position(m_font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &value)) {
        m_descent = value / m_unitsPerEm;
    }
    // When the font gives no cap height, the ascent stands in for it.
    if (hb_ot_metrics_get_position(m_font, HB_OT_METRICS_TAG_CAP_HEIGHT, &value)) {
        m_capHeight = value / m_unitsPerEm;
    } else {
        m_capHeight = m_ascent;
    }
    const QByteArray head = tableBytes(m_face, HB_TAG('h', 'e', 'a', 'd'));
    // The head table stores xMin, yMin, xMax and yMax at offset 36 as four signed 16-bit values,
    // and each is scaled to 1000 units per em. For example, xMin -1100 at 2048 units per em gives
    // lround(-537.1) = -537. A shorter table leaves m_bbox as initialised.
    if (head.size() >= 44) {
        for (int i = 0; i < 4; ++i) {
            m_bbox[i] = static_cast<int>(
                std::lround(readInt16(head.constData() + 36 + 2 * i) * 1000.0 / m_unitsPerEm));
        }
    }

    char name[128] = {};
    unsigned size = sizeof name;
    hb_ot_name_get_utf8(m_face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
    // Only letters, digits, hyphen and underscore are kept, so the name can be used inside a PDF
    // name. A font with no usable characters is called "Font".
    for (char c : QByteArray(name)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_') {
            m_postScriptName.append(QLatin1Char(c));
        }
    }
    if (m_postScriptName.isEmpty()) {
        m_postScriptName = QStringLiteral("Font");
    }
}

PdfTrueTypeFont::~PdfTrueTypeFont() {
    hb_font_destroy(m_font);
    releaseFace();
}

// Nulls both pointers after destroying them, so the destructor's later call passes null instead of
// the freed handles.
void PdfTrueTypeFont::releaseFace() {
    hb_face_destroy(m_face);
    hb_blob_destroy(m_blob);
    m_face = nullptr;
    m_blob = nullptr;
}

unsigned PdfTrueTypeFont::glyphFor(char32_t codePoint) const {
    // Tab is measured and encoded as a space, the same as in the standard fonts.
    if (codePoint == '\t') {
        codePoint = ' ';
    }
    const auto found = m_glyphCache.find(codePoint);
    if (found != m_glyphCache.end()) {
        return found->second;
    }
    hb_codepoint_t glyph = 0;
    // A code point the font lacks maps to glyph 0. That result is cached too, so a missing
    // character is looked up only once.
    if (!hb_font_get_nominal_glyph(m_font, codePoint, &glyph)) {
        glyph = 0;
    }
    m_glyphCache.emplace(codePoint, glyph);
    return glyph;
}

double PdfTrueTypeFont::advance(char32_t codePoint) const {
    return hb_font_get_glyph_h_advance(m_font, glyphFor(codePoint)) / m_unitsPerEm;
}

QByteArray PdfTrueTypeFont::encode(const std::u32string& text) {
    QByteArray out("<");
    for (char32_t c : text) {
        // Each character becomes its glyph id in four hex digits, and Identity-H reads that id as
        // the CID. Glyph 0 is written but not recorded, so it gets no ToUnicode entry.
        const unsigned glyph = glyphFor(c);
        if (glyph != 0) {
            m_used.emplace(glyph, c == '\t' ? U' ' : c);
        }
        out.append(hex4(glyph));
    }
    out.append('>');
    return out;
}

void PdfTrueTypeFont::write(PdfDocument& document) {
    // Keep glyph ids, so the content streams written during layout stay valid.
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (input == nullptr) {
        throw Error(QStringLiteral("Falha ao preparar o subconjunto da fonte ") + m_postScriptName);
    }
    hb_set_t* glyphs = hb_subset_input_glyph_set(input);
    // Glyph 0 is always kept, even when no text used the font, so the subset still has a fallback
    // glyph.
    hb_set_add(glyphs, 0);
    for (const auto& [glyph, codePoint] : m_used) {
        hb_set_add(glyphs, glyph);
    }
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    hb_face_t* subset = hb_subset_or_fail(m_face, input);
    // The input is destroyed before the result is checked, so it is released whether or not
    // subsetting succeeded.
    hb_subset_input_destroy(input);
    if (subset == nullptr) {
        throw Error(QStringLiteral("Falha ao gerar o subconjunto da fonte ") + m_postScriptName);
    }
    hb_blob_t* subsetBlob = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char* data = hb_blob_get_data(subsetBlob, &length);
    const QByteArray fontData(data, static_cast<int>(length));
    hb_blob_destroy(subsetBlob);
    hb_face_destroy(subset);

    // Subset tag: six capitals derived from the glyph set, stable for the same content.
    QByteArray glyphList;
    for (const auto& entry : m_used) {
        glyphList.append(QByteArray::number(entry.first)).append(',');
    }
    const QByteArray digest =
        QCryptographicHash::hash(m_postScriptName.toLatin1() + glyphList, QCryptographicHash::Md5);
    QByteArray tag;
    for (int i = 0; i < 6; ++i) {
        // Each of the first six MD5 bytes, reduced mod 26, picks a capital letter. The tag and '+'
        // are put before the PostScript name, giving a name of the form ABCDEF+Name.
        tag.append(static_cast<char>('A' + static_cast<unsigned char>(digest[i]) % 26));
    }
    const QByteArray baseFont = tag + '+' + m_postScriptName.toLatin1();

    const int fontFileObject = document.reserveObject();
    PdfValue fontFileDict = PdfValue::dictionary();
    // /Length1 records the uncompressed font size. setStream() compresses the data and sets
    // /Length for the stored bytes.
    fontFileDict.set("Length1", PdfValue::integer(fontData.size()));
    document.setStream(fontFileObject, std::move(fontFileDict), fontData);

    const int descriptorObject = document.reserveObject();
    PdfValue descriptor = PdfValue::dictionary();
    descriptor.set("Type", PdfValue::name("FontDescriptor"))
        .set("FontName", PdfValue::name(baseFont))
        .set("Flags", PdfValue::integer(32))
        .set("FontBBox",
             PdfValue::numbers({static_cast<double>(m_bbox[0]), static_cast<double>(m_bbox[1]),
                                static_cast<double>(m_bbox[2]), static_cast<double>(m_bbox[3])}))
        .set("ItalicAngle", PdfValue::integer(0))
        .set("Ascent", PdfValue::real(std::round(m_ascent * 1000)))
        .set("Descent", PdfValue::real(std::round(m_descent * 1000)))
        .set("CapHeight", PdfValue::real(std::round(m_capHeight * 1000)))
        .set("StemV", PdfValue::integer(80))
        .set("FontFile2", PdfValue::reference(fontFileObject));
    document.setObject(descriptorObject, std::move(descriptor));

    PdfValue widths = PdfValue::array();
    for (const auto& [glyph, codePoint] : m_used) {
        // Widths are in thousandths of an em and written as "gid [w]" pairs. An advance of 1139 at
        // 2048 units per em gives 556.15, written as 556.
        const double w = hb_font_get_glyph_h_advance(m_font, glyph) * 1000.0 / m_unitsPerEm;
        widths.append(PdfValue::integer(glyph));
        widths.append(PdfValue::array({PdfValue::real(std::round(w))}));
    }
    const int cidFontObject = document.reserveObject();
    PdfValue systemInfo = PdfValue::dictionary();
    systemInfo.set("Registry", PdfValue::string("Adobe"))
        .set("Ordering", PdfValue::string("Identity"))
        .set("Supplement", PdfValue::integer(0));
    PdfValue cidFont = PdfValue::dictionary();
    // Because the subset keeps the original glyph ids, an Identity CIDToGIDMap makes each CID from
    // the content streams select the same glyph.
    cidFont.set("Type", PdfValue::name("Font"))
        .set("Subtype", PdfValue::name("CIDFontType2"))
        .set("BaseFont", PdfValue::name(baseFont))
        .set("CIDSystemInfo", std::move(systemInfo))
        .set("FontDescriptor", PdfValue::reference(descriptorObject))
        .set("W", std::move(widths))
        .set("CIDToGIDMap", PdfValue::name("Identity"));
    document.setObject(cidFontObject, std::move(cidFont));

    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<unsigned, char32_t>> entries(m_used.begin(), m_used.end());
    // The bfchar blocks hold at most 100 entries each, so 250 used glyphs give blocks of 100, 100
    // and 50. A font with no used glyphs gets no block.
    for (size_t start = 0; start < entries.size(); start += 100) {
        const size_t end = std::min(entries.size(), start + 100);
        cmap += QByteArray::number(static_cast<qulonglong>(end - start)) + " beginbfchar\n";
        for (size_t i = start; i < end; ++i) {
            cmap += '<' + hex4(entries[i].first) + "> <" + utf16Hex(entries[i].second) + ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const int toUnicodeObject = document.reserveObject();
    // The ToUnicode map turns each glyph id back into its code point, so text can be extracted
    // from the pages.
    document.setStream(toUnicodeObject, PdfValue::dictionary(), cmap);

    PdfValue font = PdfValue::dictionary();
    font.set("Type", PdfValue::name("Font"))
        .set("Subtype", PdfValue::name("Type0"))
        .set("BaseFont", PdfValue::name(baseFont))
        .set("Encoding", PdfValue::name("Identity-H"))
        .set("DescendantFonts", PdfValue::array({PdfValue::reference(cidFontObject)}))
        .set("ToUnicode", PdfValue::reference(toUnicodeObject));
    // The Type0 font takes the number reserved when the font was created, the number pages already
    // use in their resources.
    document.setObject(objectNumber(), std::move(font));
}

} // namespace trovaleza::pdf
