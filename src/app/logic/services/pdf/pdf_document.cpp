#include "logic/services/pdf/pdf_document.h"

#include "core/errors/errors.h"
#include "logic/services/pdf/pdf_canvas.h"
#include "logic/services/pdf/pdf_encryption.h"
#include "logic/services/pdf/pdf_font.h"
#include "logic/services/pdf/pdf_image.h"
#include "logic/services/pdf/pdf_layout.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTimeZone>

#include <zlib.h>

namespace trovaleza::pdf {

QByteArray deflate(const QByteArray& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    const int result = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                                 reinterpret_cast<const Bytef*>(data.constData()),
                                 static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION);
    if (result != Z_OK) {
        throw Error(QStringLiteral("Falha ao comprimir dados do PDF"));
    }
    out.resize(static_cast<qsizetype>(size));
    return out;
}

PdfEncryption::PdfEncryption(PdfDocument& document) : m_objectNumber(document.reserveObject()) {}

PdfDocument::PdfDocument() {
    m_catalog = reserveObject();
    m_pagesRoot = reserveObject();
}

PdfDocument::~PdfDocument() = default;

int PdfDocument::reserveObject() {
    return m_nextObject++;
}

void PdfDocument::setObject(int objectNumber, PdfValue value) {
    StoredObject& object = m_objects[objectNumber];
    object.value = std::move(value);
    object.isStream = false;
    object.streamData.clear();
}

void PdfDocument::setStream(int objectNumber, PdfValue dictionary, const QByteArray& data,
                            bool compress) {
    StoredObject& object = m_objects[objectNumber];
    if (compress) {
        object.streamData = deflate(data);
        dictionary.set("Filter", PdfValue::name("FlateDecode"));
    } else {
        object.streamData = data;
    }
    object.value = std::move(dictionary);
    object.isStream = true;
}

void PdfDocument::setInfo(const DocumentInfo& info) {
    m_info = info;
}

const QByteArray& PdfDocument::documentId() {
    if (m_documentId.isEmpty()) {
        m_documentId.resize(32);
        for (int i = 0; i < 32; ++i) {
            m_documentId[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
        }
    }
    return m_documentId;
}

void PdfDocument::setEncryption(std::unique_ptr<PdfEncryption> encryption) {
    m_encryption = std::move(encryption);
}

std::shared_ptr<PdfFont> PdfDocument::standardFont(StandardFont font) {
    auto& slot = m_standardFonts[font];
    if (!slot) {
        slot = std::make_shared<PdfStandardFont>(font, reserveObject(),
                                                 "F" + QByteArray::number(m_nextResource++));
        m_fonts.push_back(slot);
    }
    return slot;
}

std::shared_ptr<PdfFont> PdfDocument::trueTypeFont(const QByteArray& fontFile) {
    const QByteArray key = QCryptographicHash::hash(fontFile, QCryptographicHash::Sha256);
    auto found = m_trueTypeFonts.find(key);
    if (found != m_trueTypeFonts.end()) {
        return found->second;
    }
    // Construct before taking an object number, so a rejected file leaves no gap.
    auto font = std::make_shared<PdfTrueTypeFont>(fontFile, m_nextObject,
                                                  "F" + QByteArray::number(m_nextResource));
    reserveObject();
    ++m_nextResource;
    m_trueTypeFonts.emplace(key, font);
    m_fonts.push_back(font);
    return font;
}

std::shared_ptr<PdfImage> PdfDocument::image(const QByteArray& encoded) {
    const QByteArray key = QCryptographicHash::hash(encoded, QCryptographicHash::Sha256);
    auto found = m_images.find(key);
    if (found != m_images.end()) {
        return found->second;
    }
    auto picture =
        std::make_shared<PdfImage>(*this, encoded, "Im" + QByteArray::number(m_nextResource++));
    m_images.emplace(key, picture);
    m_imageList.push_back(picture);
    return picture;
}

void PdfDocument::addPage(const PageFormat& format, const std::shared_ptr<Widget>& root,
                          const PageTheme& theme) {
    LayoutContext context;
    context.theme = theme;
    if (!context.theme.font) {
        context.theme.font = standardFont(StandardFont::Helvetica);
    }
    if (!context.theme.boldFont) {
        context.theme.boldFont = standardFont(StandardFont::HelveticaBold);
    }
    PdfCanvas canvas(format.height);
    if (root) {
        root->layout(BoxConstraints::tight({format.width, format.height}), context);
        root->paint(canvas, {0, 0});
    }

    const int contentObject = reserveObject();
    setStream(contentObject, PdfValue::dictionary(), canvas.content());

    PdfValue fonts = PdfValue::dictionary();
    for (const auto& font : canvas.fonts()) {
        fonts.set(font->resourceName(), PdfValue::reference(font->objectNumber()));
    }
    PdfValue images = PdfValue::dictionary();
    for (const auto& picture : canvas.images()) {
        images.set(picture->resourceName(), PdfValue::reference(picture->objectNumber()));
    }
    PdfValue states = PdfValue::dictionary();
    for (int alpha : canvas.fillAlphas()) {
        PdfValue state = PdfValue::dictionary();
        state.set("Type", PdfValue::name("ExtGState")).set("ca", PdfValue::real(alpha / 1000.0));
        states.set("Ga" + QByteArray::number(alpha), std::move(state));
    }
    for (int alpha : canvas.strokeAlphas()) {
        PdfValue state = PdfValue::dictionary();
        state.set("Type", PdfValue::name("ExtGState")).set("CA", PdfValue::real(alpha / 1000.0));
        states.set("GA" + QByteArray::number(alpha), std::move(state));
    }
    PdfValue resources = PdfValue::dictionary();
    resources.set("ProcSet", PdfValue::array({PdfValue::name("PDF"), PdfValue::name("Text"),
                                              PdfValue::name("ImageB"), PdfValue::name("ImageC")}));
    if (!fonts.keys().empty()) {
        resources.set("Font", std::move(fonts));
    }
    if (!images.keys().empty()) {
        resources.set("XObject", std::move(images));
    }
    if (!states.keys().empty()) {
        resources.set("ExtGState", std::move(states));
    }

    const int pageObject = reserveObject();
    PdfValue page = PdfValue::dictionary();
    page.set("Type", PdfValue::name("Page"))
        .set("Parent", PdfValue::reference(m_pagesRoot))
        .set("MediaBox", PdfValue::numbers({0, 0, format.width, format.height}))
        .set("Resources", std::move(resources))
        .set("Contents", PdfValue::reference(contentObject));
    setObject(pageObject, std::move(page));
    m_pages.push_back(pageObject);
}

namespace {

QString pdfDate(const QDateTime& local) {
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    QString zone = offset == 0 ? QStringLiteral("Z")
                               : QStringLiteral("%1%2'%3'")
                                     .arg(offset > 0 ? QLatin1Char('+') : QLatin1Char('-'))
                                     .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                                     .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("D:") + local.toString(QStringLiteral("yyyyMMddHHmmss")) + zone;
}

} // namespace

QByteArray PdfDocument::save() {
    if (!m_saved.isEmpty()) {
        return m_saved;
    }
    for (const auto& font : m_fonts) {
        font->write(*this);
    }

    PdfValue kids = PdfValue::array();
    for (int page : m_pages) {
        kids.append(PdfValue::reference(page));
    }
    PdfValue pages = PdfValue::dictionary();
    pages.set("Type", PdfValue::name("Pages"))
        .set("Kids", std::move(kids))
        .set("Count", PdfValue::integer(static_cast<qint64>(m_pages.size())));
    setObject(m_pagesRoot, std::move(pages));

    PdfValue catalog = PdfValue::dictionary();
    catalog.set("Type", PdfValue::name("Catalog")).set("Pages", PdfValue::reference(m_pagesRoot));
    setObject(m_catalog, std::move(catalog));

    int infoObject = 0;
    if (m_info) {
        infoObject = reserveObject();
        PdfValue info = PdfValue::dictionary();
        info.set("Author", PdfValue::text(m_info->author))
            .set("Creator", PdfValue::text(m_info->creator))
            .set("Title", PdfValue::text(m_info->title))
            .set("Subject", PdfValue::text(m_info->subject))
            .set("Keywords", PdfValue::text(m_info->keywords))
            .set("Producer", PdfValue::text(m_info->producer))
            .set("CreationDate", PdfValue::text(pdfDate(m_info->creationDate.isValid()
                                                            ? m_info->creationDate
                                                            : QDateTime::currentDateTime())));
        setObject(infoObject, std::move(info));
    }
    if (m_encryption) {
        setObject(m_encryption->objectNumber(), m_encryption->dictionary());
    }
    const QByteArray id = documentId();

    QByteArray out("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    std::vector<qint64> offsets(static_cast<size_t>(m_nextObject), -1);
    for (const auto& [number, object] : m_objects) {
        offsets[static_cast<size_t>(number)] = out.size();
        out.append(QByteArray::number(number));
        out.append(" 0 obj\n");
        // The encryption dictionary itself is written in clear.
        const PdfEncryption* encryption =
            m_encryption && number != m_encryption->objectNumber() ? m_encryption.get() : nullptr;
        if (object.isStream) {
            const QByteArray data =
                encryption ? encryption->encrypt(object.streamData, number) : object.streamData;
            PdfValue dictionary = object.value;
            dictionary.set("Length", PdfValue::integer(data.size()));
            dictionary.write(out, number, encryption);
            out.append("\nstream\n");
            out.append(data);
            out.append("\nendstream");
        } else {
            object.value.write(out, number, encryption);
        }
        out.append("\nendobj\n");
    }

    const qint64 xref = out.size();
    out.append("xref\n0 ");
    out.append(QByteArray::number(m_nextObject));
    out.append("\n0000000000 65535 f \n");
    for (int number = 1; number < m_nextObject; ++number) {
        const qint64 offset = offsets[static_cast<size_t>(number)];
        if (offset < 0) {
            out.append("0000000000 65535 f \n");
        } else {
            out.append(QByteArray::number(offset).rightJustified(10, '0'));
            out.append(" 00000 n \n");
        }
    }
    PdfValue trailer = PdfValue::dictionary();
    trailer.set("Size", PdfValue::integer(m_nextObject))
        .set("Root", PdfValue::reference(m_catalog));
    if (infoObject != 0) {
        trailer.set("Info", PdfValue::reference(infoObject));
    }
    if (m_encryption) {
        trailer.set("Encrypt", PdfValue::reference(m_encryption->objectNumber()));
    }
    trailer.set("ID", PdfValue::array(
                          {PdfValue::string(id, false, true), PdfValue::string(id, false, true)}));
    out.append("trailer\n");
    trailer.write(out, 0, nullptr);
    out.append("\nstartxref\n");
    out.append(QByteArray::number(xref));
    out.append("\n%%EOF\n");
    m_saved = out;
    return out;
}

} // namespace trovaleza::pdf
