#pragma once

#include "logic/services/pdf/pdf_value.h"
#include "logic/services/pdf/standard_font_metrics.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QIODevice;

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace trovaleza::pdf {

class PdfEncryption;
class PdfFont;
class PdfCanvas;
class PdfImage;

struct PageFormat {
    double width = 0;
    double height = 0;

    static PageFormat a4() { return {595.275590551181, 841.8897637795275}; }
    static PageFormat a5() { return {419.5275590551181, 595.275590551181}; }
};

struct DocumentInfo {
    QString author;
    QString creator;
    QString title;
    QString subject;
    QString keywords;
    QString producer;
    QDateTime creationDate;
};

// A PDF document written as it is built: classic cross-reference table, generation 0 everywhere,
// Flate streams, one optional encryption object and a fixed document identifier. Every object is
// written to the output once, when it is set; the document keeps only the offsets. Pictures are
// written when the document is finished, once each, at the resolution their largest drawing
// needs; fonts then too, subset to the glyphs used.
class PdfDocument {
public:
    // `output` (not owned, open for writing) receives the file; without one the document writes
    // into its own buffer, which save() returns.
    explicit PdfDocument(QIODevice* output = nullptr);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Takes the next object number.
    int reserveObject();
    // Writes an object now; each object number is set once. Throws trovaleza::Error when the
    // output refuses the bytes.
    void setObject(int objectNumber, const PdfValue& value);
    // A stream object; `data` is Flate-compressed here when `compress` is set.
    void setStream(int objectNumber, PdfValue dictionary, const QByteArray& data,
                   bool compress = true);

    void setInfo(const DocumentInfo& info);
    const std::optional<DocumentInfo>& info() const { return m_info; }

    // 32 random bytes made at the first call, then fixed; both elements of the trailer's /ID.
    const QByteArray& documentId();

    // Only before the first object is written, so that every string and stream goes through it.
    void setEncryption(std::unique_ptr<PdfEncryption> encryption);
    const PdfEncryption* encryption() const { return m_encryption.get(); }

    // Fonts and pictures, each written once however often pages use them.
    std::shared_ptr<PdfFont> standardFont(StandardFont font);
    // Embeds a TrueType font (glyph outlines); throws trovaleza::Error when it cannot.
    std::shared_ptr<PdfFont> trueTypeFont(const QByteArray& fontFile);
    // A picture (PNG, JPEG, ...) given as its bytes; throws trovaleza::Error when they are no
    // picture. The same bytes give the same picture.
    std::shared_ptr<PdfImage> image(const QByteArray& encoded);
    // A picture file, read again when the document is finished; throws trovaleza::Error when it
    // cannot be read or is no picture. The same content gives the same picture.
    std::shared_ptr<PdfImage> imageFile(const QString& path);

    // Appends a page of `format` showing what was painted on `canvas`.
    void addPage(const PageFormat& format, const PdfCanvas& canvas);
    int pageCount() const { return static_cast<int>(m_pages.size()); }

    // Writes the pictures, the fonts, the page tree, the information dictionary and the
    // cross-reference table, and ends the file. Later calls do nothing; nothing may be added
    // after it. Throws trovaleza::Error when a picture cannot be decoded or the output fails.
    void finish();
    bool isFinished() const { return m_finished; }
    // finish(), then the whole file when the document writes into its own buffer (empty when it
    // writes to an output device).
    QByteArray save();
    // Bytes written so far.
    qint64 size() const { return m_offset; }

private:
    void emitBytes(const QByteArray& bytes);
    void beginObject(int objectNumber);
    void requireOpen() const;
    std::shared_ptr<PdfImage> addImage(const QByteArray& key, std::shared_ptr<PdfImage> image);

    QIODevice* m_output;
    QByteArray m_bytes;
    qint64 m_offset = 0;
    std::vector<qint64> m_offsets;
    int m_nextObject = 1;
    int m_catalog;
    int m_pagesRoot;
    std::vector<int> m_pages;
    std::optional<DocumentInfo> m_info;
    QByteArray m_documentId;
    std::unique_ptr<PdfEncryption> m_encryption;
    std::map<StandardFont, std::shared_ptr<PdfFont>> m_standardFonts;
    std::map<QByteArray, std::shared_ptr<PdfFont>> m_trueTypeFonts;
    std::map<QByteArray, std::shared_ptr<PdfImage>> m_images;
    std::vector<std::shared_ptr<PdfFont>> m_fonts;
    std::vector<std::shared_ptr<PdfImage>> m_imageList;
    int m_nextResource = 1;
    bool m_finished = false;
    bool m_failed = false;
};

QByteArray deflate(const QByteArray& data);

} // namespace trovaleza::pdf
