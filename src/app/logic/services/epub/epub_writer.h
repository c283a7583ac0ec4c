#pragma once

#include "logic/services/epub/epub_book.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace trovaleza::epub {

// The whole EPUB container in memory, entries in their fixed order.
QByteArray buildEpub(const BookSource& source, const QByteArray& coverPng,
                     const QByteArray& backCoverPng, const QDateTime& now);

// Builds the EPUB and writes it as "ebook/<clean title>_ebook.epub" in the folder that holds
// `packagePath`, replacing an older file only once the new one is complete. Returns the file's
// full path; throws trovaleza::Error with a Portuguese message when building or writing fails.
QString writeEpub(const BookSource& source, const QString& packagePath, const QByteArray& coverPng,
                  const QByteArray& backCoverPng, const QDateTime& now);

} // namespace trovaleza::epub
