/*
 * Turns the booklet's copied texts into the EPUB's documents and then into the ordered list of
 * container entries. prepareBook fills the metadata, gives every page a unique file name and id,
 * and reads each page picture once from the working folder. The picture entry names it chooses are
 * the ones that paginaXhtml and the manifest refer to later. containerEntries then lists every
 * file in archive order, with "mimetype" first and stored, so both calls must work on the same
 * PreparedBook.
 */
#include "logic/services/epub/epub_book.h"

#include "core/log/log.h"
#include "logic/services/epub/epub_pictures.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace trovaleza::epub {

namespace {

// Uses the cover author first, then the document authors joined with ", ", and "Autor
// Desconhecido" only when both are empty.
QString authorOf(const BookSource& source) {
    if (!source.autor.isEmpty()) {
        return source.autor;
    }
    return source.docAutores.isEmpty() ? QStringLiteral("Autor Desconhecido")
                                       : source.docAutores.join(QStringLiteral(", "));
}

// A file that cannot be opened is logged and gives empty bytes, which are then handed on to
// preparePicture like any other content.
QByteArray readPicture(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log::warning(QStringLiteral("Não foi possível ler a imagem da página"), path);
        return {};
    }
    return file.readAll();
}

} // namespace

PreparedBook prepareBook(const BookSource& source, const QString& version, const QDateTime& now) {
    PreparedBook book;
    BookDocument& doc = book.document;
    // The package title falls back to the document title. The NCX title keeps the cover title even
    // when that title is empty.
    doc.title = source.titulo.isEmpty() ? source.docTitulo : source.titulo;
    doc.ncxTitle = source.titulo;
    doc.author = authorOf(source);
    // Derived from the cover title alone, so two exports of the same title share one identifier.
    doc.identifier = identifierFor(source.titulo);
    doc.genre = source.docGenero;
    doc.description = source.biografia;
    doc.date = source.docData;
    doc.version = version;
    doc.modified = now.toUTC();
    doc.today = now.toLocalTime().date();

    // The cover pictures own their names; every page picture gets a name of its own, and one
    // file shown on several pages is packed once.
    QSet<QString> takenNames{QStringLiteral("cover.png"), QStringLiteral("backcover.png")};
    // Maps a resolved picture file to its entry name, so a picture shown on several pages is read
    // and packed only once. Entry names are tracked case-folded in takenNames.
    QHash<QString, QString> entryOfFile;
    QSet<QString> takenPages;
    for (const PageSource& page : source.pages) {
        PageDocument pageDoc;
        pageDoc.numero = page.numeroPagina;
        pageDoc.tituloPagina = page.tituloPagina;
        pageDoc.texto = page.texto;
        pageDoc.bold = page.bold;

        // Page numbers are normally distinct; a repeated one still needs its own document.
        const QString number = QString::number(page.numeroPagina);
        QString suffix;
        // Adds _2, _3 and so on until the name is free. For example, pages numbered 3, 3, 3 become
        // pagina_3, pagina_3_2 and pagina_3_3, with the matching page ids.
        for (int k = 2; takenPages.contains(number + suffix); ++k) {
            suffix = u'_' + QString::number(k);
        }
        takenPages.insert(number + suffix);
        pageDoc.name = QStringLiteral("pagina_") + number + suffix;
        pageDoc.id = QStringLiteral("page_") + number + suffix;

        // An empty result means the page has no picture file to read.
        const QString file = pictureFileInside(source.baseDir, page.imagemUrl);
        if (!file.isEmpty()) {
            if (const auto known = entryOfFile.constFind(file); known != entryOfFile.cend()) {
                pageDoc.pictureEntry = *known;
            } else if (const auto picture = preparePicture(readPicture(file))) {
                // The entry name comes from the last '/' segment of the picture path. A converted
                // picture gets a .png extension: "foto.jpeg" becomes "foto.png", and "foto"
                // becomes "foto.png".
                QString name = safeEntryName(page.imagemUrl.section(u'/', -1));
                if (picture->convertedToPng) {
                    const qsizetype dot = name.lastIndexOf(u'.');
                    name = (dot > 0 ? name.left(dot) : name) + QStringLiteral(".png");
                }
                // distinctName keeps the name clear of the two cover names and of every earlier
                // picture.
                name = distinctName(name, takenNames);
                takenNames.insert(name.toCaseFolded());
                entryOfFile.insert(file, name);
                // doc.pictures and book.pictures grow together, so index k names the same picture
                // in the manifest and in the archive.
                doc.pictures.push_back({name, picture->mediaType});
                book.pictures.push_back({name, picture->bytes});
                pageDoc.pictureEntry = name;
            } else {
                // A picture that cannot be prepared leaves the page without one; its text is still
                // written.
                log::warning(QStringLiteral("Imagem da página ignorada no EPUB"), page.imagemUrl);
            }
        }
        doc.pages.push_back(std::move(pageDoc));
    }
    return book;
}

std::vector<Entry> containerEntries(const PreparedBook& book, const QByteArray& coverPng,
                                    const QByteArray& backCoverPng) {
    const BookDocument& doc = book.document;
    std::vector<Entry> entries;
    // The mimetype entry comes first and is the only one marked stored.
    entries.push_back(
        {QStringLiteral("mimetype"), QByteArrayLiteral("application/epub+zip"), true});
    entries.push_back({QStringLiteral("META-INF/container.xml"), containerXml()});
    entries.push_back({QStringLiteral("OEBPS/styles/style.css"), styleCss()});
    // Both cover entries are always written, even when the editor sent empty bytes, because the
    // cover and back-cover pages and the manifest always refer to them.
    entries.push_back({QStringLiteral("OEBPS/images/cover.png"), coverPng});
    entries.push_back({QStringLiteral("OEBPS/images/backcover.png"), backCoverPng});
    for (const Picture& picture : book.pictures) {
        entries.push_back({QStringLiteral("OEBPS/images/") + picture.entryName, picture.bytes});
    }
    // Page documents follow the cover page in booklet order; the tables and the package document
    // come last.
    entries.push_back({QStringLiteral("OEBPS/content/capa.xhtml"), capaXhtml()});
    for (const PageDocument& page : doc.pages) {
        entries.push_back(
            {QStringLiteral("OEBPS/content/") + page.name + ".xhtml", paginaXhtml(page)});
    }
    entries.push_back({QStringLiteral("OEBPS/content/contracapa.xhtml"), contracapaXhtml()});
    entries.push_back({QStringLiteral("OEBPS/toc.ncx"), tocNcx(doc)});
    entries.push_back({QStringLiteral("OEBPS/nav.xhtml"), navXhtml(doc)});
    entries.push_back({QStringLiteral("OEBPS/content.opf"), contentOpf(doc)});
    return entries;
}

} // namespace trovaleza::epub
