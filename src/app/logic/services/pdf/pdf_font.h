#pragma once

#include "logic/services/pdf/standard_font_metrics.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <string>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace trovaleza::pdf {

class PdfDocument;

// A font as pages use it: metrics for layout, and the bytes that show a text in a content stream.
// Metrics are fractions of the font size (1.0 = one em).
class PdfFont {
public:
    virtual ~PdfFont() = default;
    PdfFont(const PdfFont&) = delete;
    PdfFont& operator=(const PdfFont&) = delete;

    int objectNumber() const { return m_objectNumber; }
    // Name in the page resources ("F1").
    const QByteArray& resourceName() const { return m_resourceName; }

    virtual QString name() const = 0;
    virtual bool isEmbedded() const = 0;
    virtual double ascent() const = 0;
    // Below the baseline: negative.
    virtual double descent() const = 0;
    virtual double advance(char32_t codePoint) const = 0;
    double width(const std::u32string& text) const;

    // The string operand (with its delimiters) that shows `text`; records the glyphs used.
    virtual QByteArray encode(const std::u32string& text) = 0;
    // Writes the font's objects; called once when the document is saved.
    virtual void write(PdfDocument& document) = 0;

protected:
    PdfFont(int objectNumber, QByteArray resourceName)
        : m_objectNumber(objectNumber), m_resourceName(std::move(resourceName)) {}

private:
    int m_objectNumber;
    QByteArray m_resourceName;
};

// One of the standard Type 1 fonts, not embedded, WinAnsi encoding.
class PdfStandardFont final : public PdfFont {
public:
    PdfStandardFont(StandardFont font, int objectNumber, QByteArray resourceName);

    QString name() const override;
    bool isEmbedded() const override { return false; }
    double ascent() const override;
    double descent() const override;
    double advance(char32_t codePoint) const override;
    QByteArray encode(const std::u32string& text) override;
    void write(PdfDocument& document) override;

    // WinAnsi code of a code point; '?' for characters the encoding lacks.
    static unsigned char winAnsiCode(char32_t codePoint);

private:
    const StandardFontMetrics& m_metrics;
};

// A TrueType font embedded as Type0 / CIDFontType2 (Identity-H, glyph ids as CIDs) with a
// /ToUnicode map, subset to the glyphs used when the document is saved.
class PdfTrueTypeFont final : public PdfFont {
public:
    // Throws trovaleza::Error when the bytes are not a font with TrueType outlines.
    PdfTrueTypeFont(const QByteArray& fontFile, int objectNumber, QByteArray resourceName);
    ~PdfTrueTypeFont() override;

    QString name() const override { return m_postScriptName; }
    bool isEmbedded() const override { return true; }
    double ascent() const override { return m_ascent; }
    double descent() const override { return m_descent; }
    double advance(char32_t codePoint) const override;
    QByteArray encode(const std::u32string& text) override;
    void write(PdfDocument& document) override;

private:
    unsigned glyphFor(char32_t codePoint) const;
    void releaseFace();

    QByteArray m_fontFile;
    hb_blob_t* m_blob = nullptr;
    hb_face_t* m_face = nullptr;
    hb_font_t* m_font = nullptr;
    double m_unitsPerEm = 1000;
    double m_ascent = 0.8;
    double m_descent = -0.2;
    double m_capHeight = 0.7;
    int m_bbox[4] = {0, 0, 1000, 1000};
    QString m_postScriptName;
    mutable std::map<char32_t, unsigned> m_glyphCache;
    // glyph id -> the code point it was first used for (for /ToUnicode).
    std::map<unsigned, char32_t> m_used;
};

} // namespace trovaleza::pdf
