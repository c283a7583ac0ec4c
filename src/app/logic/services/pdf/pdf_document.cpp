/*
 * Writes a PDF file incrementally: each object is serialized and sent to the output device or to
 * an internal buffer as soon as it is set, and only its byte offset is kept for the
 * cross-reference table. reserveObject() hands out numbers before anything is written, so pages
 * can refer to fonts, pictures and the page tree that finish() writes later. Fonts and pictures
 * are deduplicated by content hash, and they draw their resource names from one shared counter.
 * finish() must come last: it writes the pictures a page drew, every font, the page tree, the
 * catalog, the information and encryption dictionaries, then the table and the trailer.
 */
#include "logic/services/pdf/pdf_document.h"

#include "core/errors/error_text.h"
#include "core/errors/errors.h"
#include "core/log/log.h"
#include "logic/services/pdf/pdf_canvas.h"
#include "logic/services/pdf/pdf_encryption.h"
#include "logic/services/pdf/pdf_font.h"
#include "logic/services/pdf/pdf_image.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <QRandomGenerator>
#include <QTimeZone>

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace trovaleza::pdf {

// Compresses with zlib's one-shot API into a buffer of the worst-case size that compressBound
// reports, then shrinks it to the length compress2 wrote back into `size`. Any zlib failure
// becomes an Error instead of a truncated stream.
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

// The encryption object takes its number when it is constructed, so the number already exists when
// setEncryption() checks that nothing has been written.
PdfEncryption::PdfEncryption(PdfDocument& document) : m_objectNumber(document.reserveObject()) {}

// Reserving before anything else gives the catalog object 1 and the page tree object 2. The
// trailer and every page's /Parent can use these numbers before finish() writes them. The second
// header line is a comment of bytes above 127, which marks the file as binary.
PdfDocument::PdfDocument(QIODevice* output) : m_output(output) {
    m_catalog = reserveObject();
    m_pagesRoot = reserveObject();
    emitBytes(QByteArray("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"));
}

PdfDocument::~PdfDocument() = default;

// Both paths advance m_offset, so the offsets that beginObject() records count the header too. A
// short write throws before the offset moves.
void PdfDocument::emitBytes(const QByteArray& bytes) {
    if (!m_output) {
        m_bytes.append(bytes);
    } else if (m_output->write(bytes) != bytes.size()) {
        log::warning(QStringLiteral("Falha ao gravar o PDF"), m_output->errorString());
        const auto* file = qobject_cast<const QFileDevice*>(m_output);
        throw Error(QStringLiteral("Não foi possível gravar o PDF: ") +
                    (file ? fileErrorText(*file) : QStringLiteral("o destino recusou os dados")) +
                    QLatin1Char('.'));
    }
    m_offset += bytes.size();
}

void PdfDocument::requireOpen() const {
    if (m_finished) {
        throw std::logic_error("PDF document already finished");
    }
}

// m_offsets holds one slot per number, with object n at index n-1. A value of -1 marks a number
// that is reserved but not yet written, and finish() lists it as a free entry.
int PdfDocument::reserveObject() {
    m_offsets.push_back(-1);
    return m_nextObject++;
}

// Records where the object starts. The checks reject an unreserved number or a second write,
// either of which would put a wrong or duplicate offset into the cross-reference table.
void PdfDocument::beginObject(int objectNumber) {
    if (objectNumber < 1 || objectNumber >= m_nextObject) {
        throw std::logic_error("PDF object number was never reserved");
    }
    qint64& offset = m_offsets[static_cast<size_t>(objectNumber - 1)];
    if (offset >= 0) {
        throw std::logic_error("PDF object written twice");
    }
    offset = m_offset;
}

void PdfDocument::setObject(int objectNumber, const PdfValue& value) {
    beginObject(objectNumber);
    // The encryption dictionary itself is written in clear.
    const PdfEncryption* encryption =
        m_encryption && objectNumber != m_encryption->objectNumber() ? m_encryption.get() : nullptr;
    QByteArray out = QByteArray::number(objectNumber) + " 0 obj\n";
    // The object number goes along with the encryption, because encrypt() takes it for every
    // string inside this object.
    value.write(out, objectNumber, encryption);
    out.append("\nendobj\n");
    emitBytes(out);
}

void PdfDocument::setStream(int objectNumber, PdfValue dictionary, const QByteArray& data,
                            bool compress) {
    beginObject(objectNumber);
    // Compression comes before encryption, because encrypted bytes no longer compress. /Length is
    // set only after both steps, so it counts the bytes actually written between stream and
    // endstream.
    QByteArray body = compress ? deflate(data) : data;
    if (compress) {
        dictionary.set("Filter", PdfValue::name("FlateDecode"));
    }
    if (m_encryption) {
        body = m_encryption->encrypt(body, objectNumber);
    }
    dictionary.set("Length", PdfValue::integer(body.size()));
    QByteArray head = QByteArray::number(objectNumber) + " 0 obj\n";
    // The dictionary is written with the encryption too, so any strings in it are encrypted for
    // this object.
    dictionary.write(head, objectNumber, m_encryption.get());
    head.append("\nstream\n");
    emitBytes(head);
    emitBytes(body);
    emitBytes(QByteArray("\nendstream\nendobj\n"));
}

void PdfDocument::setInfo(const DocumentInfo& info) {
    m_info = info;
}

// The bytes are filled once from the system random generator. Later calls, including the one in
// finish() for the trailer, return the same 32 bytes.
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
    // Only written objects count here. The header bytes from the constructor and numbers that are
    // merely reserved do not block installing encryption.
    if (std::any_of(m_offsets.begin(), m_offsets.end(), [](qint64 o) { return o >= 0; })) {
        throw std::logic_error("PDF encryption installed after objects were written");
    }
    m_encryption = std::move(encryption);
}

std::shared_ptr<PdfFont> PdfDocument::standardFont(StandardFont font) {
    // operator[] creates an empty slot on the first lookup. Each standard font therefore gets
    // exactly one object and one resource name, however often it is requested.
    auto& slot = m_standardFonts[font];
    if (!slot) {
        slot = std::make_shared<PdfStandardFont>(font, reserveObject(),
                                                 "F" + QByteArray::number(m_nextResource++));
        m_fonts.push_back(slot);
    }
    return slot;
}

std::shared_ptr<PdfFont> PdfDocument::trueTypeFont(const QByteArray& fontFile) {
    // The key is the SHA-256 of the file bytes, so loading the same font twice returns the first
    // object.
    const QByteArray key = QCryptographicHash::hash(fontFile, QCryptographicHash::Sha256);
    auto found = m_trueTypeFonts.find(key);
    if (found != m_trueTypeFonts.end()) {
        return found->second;
    }
    // Construct before taking an object number, so a rejected file leaves no gap.
    auto font = std::make_shared<PdfTrueTypeFont>(fontFile, m_nextObject,
                                                  "F" + QByteArray::number(m_nextResource));
    // The constructor above was given m_nextObject, so this reservation hands out exactly that
    // number. Resource names share one counter with pictures, so a first font and a later picture
    // become, for example, "F1" and "Im2".
    reserveObject();
    ++m_nextResource;
    m_trueTypeFonts.emplace(key, font);
    m_fonts.push_back(font);
    return font;
}

std::shared_ptr<PdfImage> PdfDocument::addImage(const QByteArray& key,
                                                std::shared_ptr<PdfImage> picture) {
    // The map answers later lookups by content. The list keeps insertion order for finish(), which
    // writes the pictures in that order.
    m_images.emplace(key, picture);
    m_imageList.push_back(picture);
    return picture;
}

std::shared_ptr<PdfImage> PdfDocument::image(const QByteArray& encoded) {
    requireOpen();
    const QByteArray key = QCryptographicHash::hash(encoded, QCryptographicHash::Sha256);
    auto found = m_images.find(key);
    if (found != m_images.end()) {
        return found->second;
    }
    // Read before taking an object number, so a rejected picture leaves no gap.
    auto picture = std::make_shared<PdfImage>(PdfImage::Source{encoded, {}}, m_nextObject,
                                              "Im" + QByteArray::number(m_nextResource));
    reserveObject();
    ++m_nextResource;
    return addImage(key, std::move(picture));
}

std::shared_ptr<PdfImage> PdfDocument::imageFile(const QString& path) {
    requireOpen();
    QFile file(path);
    // The hash covers the file's contents, not its path, so two paths to identical bytes share one
    // picture. image() puts SHA-256 keys into the same map, so the same bytes given as data also
    // match.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        log::warning(QStringLiteral("Imagem não lida: ") + path, file.errorString());
        throw Error(QStringLiteral("Não foi possível ler a imagem ") + path + QStringLiteral(": ") +
                    fileErrorText(file) + QLatin1Char('.'));
    }
    const QByteArray key = hash.result();
    auto found = m_images.find(key);
    if (found != m_images.end()) {
        return found->second;
    }
    // Only the path is stored; finish() reads the file again when it writes the picture.
    auto picture = std::make_shared<PdfImage>(PdfImage::Source{{}, path}, m_nextObject,
                                              "Im" + QByteArray::number(m_nextResource));
    reserveObject();
    ++m_nextResource;
    return addImage(key, std::move(picture));
}

void PdfDocument::addPage(const PageFormat& format, const PdfCanvas& canvas) {
    requireOpen();
    // The content stream is written at once. Fonts and pictures are referenced only by number
    // here, and their objects follow in finish().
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
    // Each opacity, in thousandths, becomes a named graphics state. A fill alpha of 500 gives
    // /Ga500 with /ca 0.5, and a stroke alpha of 500 gives /GA500 with /CA 0.5.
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
    // Empty categories are left out of the resources instead of being written as empty
    // dictionaries.
    if (!fonts.keys().empty()) {
        resources.set("Font", std::move(fonts));
    }
    if (!images.keys().empty()) {
        resources.set("XObject", std::move(images));
    }
    if (!states.keys().empty()) {
        resources.set("ExtGState", std::move(states));
    }

    // The page is reserved right after its content stream, so a page's number is always one more
    // than its contents' number.
    const int pageObject = reserveObject();
    PdfValue page = PdfValue::dictionary();
    page.set("Type", PdfValue::name("Page"))
        .set("Parent", PdfValue::reference(m_pagesRoot))
        .set("MediaBox", PdfValue::numbers({0, 0, format.width, format.height}))
        .set("Resources", std::move(resources))
        .set("Contents", PdfValue::reference(contentObject));
    setObject(pageObject, page);
    m_pages.push_back(pageObject);
}

namespace {

// Produces "D:", then yyyyMMddHHmmss in local time, then the zone. An offset of -10800 seconds
// gives 180 minutes, which is written as "-03'00'"; an offset of zero gives "Z".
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

void PdfDocument::finish() {
    if (m_finished) {
        return;
    }
    if (m_failed) {
        throw Error(QStringLiteral("O PDF não pôde ser concluído"));
    }
    // A failure part-way leaves a file that cannot be completed any more.
    m_failed = true;
    // One picture decoded at a time, and only those a page shows.
    for (const auto& picture : m_imageList) {
        // Pictures that no page drew are skipped. Their reserved numbers stay -1 and become free
        // entries in the table.
        if (picture->isDrawn()) {
            picture->write(*this);
        }
    }
    // Clearing drops the document's own references to the pictures once they are written.
    m_imageList.clear();
    m_images.clear();
    // Every requested font is written, including fonts that no page used.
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
    setObject(m_pagesRoot, pages);

    PdfValue catalog = PdfValue::dictionary();
    catalog.set("Type", PdfValue::name("Catalog")).set("Pages", PdfValue::reference(m_pagesRoot));
    setObject(m_catalog, catalog);

    // A number is reserved only when information was set. Without it, the document takes no extra
    // number and the trailer omits /Info.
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
        setObject(infoObject, info);
    }
    if (m_encryption) {
        // The encryption dictionary goes through setObject(), which writes it in clear, and it is
        // written after all other objects.
        setObject(m_encryption->objectNumber(), m_encryption->dictionary());
    }
    const QByteArray id = documentId();

    // The table starts at the current offset, which startxref reports at the end.
    const qint64 xref = m_offset;
    // The subsection covers objects 0 to m_nextObject-1. With 12 numbers reserved, m_nextObject is
    // 13 and the line reads "0 13". Object 0 is the head of the free list, with generation 65535.
    QByteArray out("xref\n0 ");
    out.append(QByteArray::number(m_nextObject));
    out.append("\n0000000000 65535 f \n");
    // Each entry is exactly 20 bytes: a ten-digit offset, a space, a five-digit generation, a
    // space, the type, a space and a newline.
    for (const qint64 offset : m_offsets) {
        if (offset < 0) {
            out.append("0000000000 65535 f \n");
        } else {
            out.append(QByteArray::number(offset).rightJustified(10, '0'));
            out.append(" 00000 n \n");
        }
    }
    PdfValue trailer = PdfValue::dictionary();
    // /Size counts object 0 too, so it equals m_nextObject.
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
    // The trailer is written without encryption, so the /ID strings stay in clear.
    trailer.write(out, 0, nullptr);
    out.append("\nstartxref\n");
    out.append(QByteArray::number(xref));
    out.append("\n%%EOF\n");
    emitBytes(out);
    // The failure mark is cleared only after the last byte is out.
    m_failed = false;
    m_finished = true;
}

QByteArray PdfDocument::save() {
    finish();
    // The buffer stays empty when an output device received the file.
    return m_bytes;
}

} // namespace trovaleza::pdf
