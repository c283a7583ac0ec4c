#pragma once

#include "logic/services/pdf/pdf_value.h"
#include "logic/services/pdf/standard_font_metrics.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace trovaleza::pdf {

class PdfEncryption;
class PdfFont;
class PdfImage;
class Widget;

struct PageFormat {
    double width = 0;
    double height = 0;

    static PageFormat a4() { return {595.275590551181, 841.8897637795275}; }
    static PageFormat a5() { return {419.5275590551181, 595.275590551181}; }
};

// The default and bold fonts of a page: text styles without a font of their own use them.
struct PageTheme {
    std::shared_ptr<PdfFont> font;
    std::shared_ptr<PdfFont> boldFont;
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

// A PDF document built in memory: classic cross-reference table, generation 0 everywhere, Flate
// streams, one optional encryption object and a fixed document identifier.
class PdfDocument {
public:
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Takes the next object number.
    int reserveObject();
    void setObject(int objectNumber, PdfValue value);
    // A stream object; `data` is Flate-compressed here when `compress` is set.
    void setStream(int objectNumber, PdfValue dictionary, const QByteArray& data,
                   bool compress = true);

    void setInfo(const DocumentInfo& info);
    const std::optional<DocumentInfo>& info() const { return m_info; }

    // 32 random bytes made at the first call, then fixed; both elements of the trailer's /ID.
    const QByteArray& documentId();

    void setEncryption(std::unique_ptr<PdfEncryption> encryption);
    const PdfEncryption* encryption() const { return m_encryption.get(); }

    // Fonts and pictures, each written once however often pages use them.
    std::shared_ptr<PdfFont> standardFont(StandardFont font);
    // Embeds a TrueType font (glyph outlines); throws trovaleza::Error when it cannot.
    std::shared_ptr<PdfFont> trueTypeFont(const QByteArray& fontFile);
    // Decodes a picture (PNG, JPEG, ...); throws trovaleza::Error when it cannot.
    std::shared_ptr<PdfImage> image(const QByteArray& encoded);

    // Lays out `root` on a page of `format` and paints it.
    void addPage(const PageFormat& format, const std::shared_ptr<Widget>& root,
                 const PageTheme& theme = {});
    int pageCount() const { return static_cast<int>(m_pages.size()); }

    // The whole file; fonts are subset here. Later calls return the same bytes.
    QByteArray save();

private:
    struct StoredObject {
        PdfValue value;
        bool isStream = false;
        QByteArray streamData;
        bool written = false;
    };

    std::map<int, StoredObject> m_objects;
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
    QByteArray m_saved;
};

QByteArray deflate(const QByteArray& data);

} // namespace trovaleza::pdf
