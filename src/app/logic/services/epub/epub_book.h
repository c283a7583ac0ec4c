#pragma once

// From the booklet's texts to the ordered entries of the EPUB container.

#include "logic/services/epub/epub_documents.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace trovaleza::epub {

// What the EPUB takes from one inner page.
struct PageSource {
    qint64 numeroPagina = 0;
    QString tituloPagina; // empty when none
    QString imagemUrl;    // empty when none
    QString texto;
    bool bold = false;
};

// What the EPUB takes from the booklet, copied on the UI thread before any file work.
struct BookSource {
    QString titulo; // cover title
    QString autor;  // cover author
    QString docTitulo;
    QStringList docAutores;
    QString docGenero;
    QString docData;
    QString biografia;
    QString baseDir; // working folder
    std::vector<PageSource> pages;
};

struct Picture {
    QString entryName;
    QByteArray bytes;
};

struct PreparedBook {
    BookDocument document;
    std::vector<Picture> pictures; // same order as document.pictures
};

// Reads the page pictures from the working folder and fills every text of the documents.
// `now` gives dcterms:modified (UTC) and, when the booklet has no date, today's local date.
PreparedBook prepareBook(const BookSource& source, const QString& version, const QDateTime& now);

struct Entry {
    QString name;
    QByteArray data;
    bool stored = false; // only "mimetype"
};

// Every container entry in its order: "mimetype" first, then the documents and pictures.
std::vector<Entry> containerEntries(const PreparedBook& book, const QByteArray& coverPng,
                                    const QByteArray& backCoverPng);

} // namespace trovaleza::epub
