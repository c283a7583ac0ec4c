#pragma once

// The text documents of an EPUB 3 booklet, built from plain data so they can be checked alone.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace trovaleza::epub {

// `text` escaped for XML content ("&", "<", ">"), and inside attribute values also the
// quotation mark; characters that XML 1.0 forbids (control characters, lone surrogates) are
// dropped so a pasted verse cannot break the document.
QString escapeXml(const QString& text, bool attribute = false);

// The stanzas of a page text: pieces between blank lines ("\n\n"), blank pieces skipped, each
// stanza cut into its lines at every "\n" (lines are kept untrimmed).
std::vector<QStringList> stanzas(const QString& texto);

// "urn:uuid:" and a name-based (version 5) UUID of the title: the same title always gives the
// same identifier, in every run.
QString identifierFor(const QString& titulo);

struct PageDocument {
    qint64 numero = 0;    // the number shown on the page
    QString name;         // document name without ".xhtml", distinct: "pagina_3"
    QString id;           // manifest id, distinct: "page_3"
    QString tituloPagina; // empty: no heading
    QString pictureEntry; // file name under images/, empty when the page shows no picture
    QString texto;
    bool bold = false;
};

struct PictureDocument {
    QString entryName; // file name under images/
    QString mediaType;
};

struct BookDocument {
    QString title;    // dc:title
    QString ncxTitle; // NCX docTitle: the cover title as it stands
    QString author;
    QString identifier;
    QString genre;       // may be empty
    QString description; // may be empty
    QString date;        // may be empty
    QString version;     // version text of the generator meta
    QDateTime modified;  // UTC
    QDate today;         // local date used when `date` is empty
    std::vector<PageDocument> pages;
    std::vector<PictureDocument> pictures; // in packing order
};

QByteArray containerXml();
QByteArray styleCss();
QByteArray capaXhtml();
QByteArray contracapaXhtml();
QByteArray paginaXhtml(const PageDocument& page);
QByteArray tocNcx(const BookDocument& book);
QByteArray navXhtml(const BookDocument& book);
QByteArray contentOpf(const BookDocument& book);
// The booklet's date as the package's dc:date: a real day written dd/mm/yyyy becomes yyyy-mm-dd
// (the form readers and checkers expect); any other text is kept as it is.
QString epubDate(const QString& docData);

} // namespace trovaleza::epub
