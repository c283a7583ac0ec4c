/*
 * Turns a BookSource into a finished EPUB file. buildEpub prepares the book with the application's
 * version and `now`, then copies each container entry into a zip memory entry stamped with `now`
 * and packs them. writeEpub builds the bytes first and only then creates the "ebook" folder and
 * writes the file, reporting every failure as a trovaleza::Error.
 */
#include "logic/services/epub/epub_writer.h"

#include "core/constants/app_info.h"
#include "core/errors/errors.h"
#include "data/services/zip/zip_archive.h"
#include "logic/utils/clean_title.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace trovaleza::epub {

QByteArray buildEpub(const BookSource& source, const QByteArray& coverPng,
                     const QByteArray& backCoverPng, const QDateTime& now) {
    const PreparedBook book = prepareBook(source, AppInfo::formattedVersion(), now);
    std::vector<zip::MemoryEntry> entries;
    // Entries keep the order containerEntries gives them; their data is moved, not copied, since
    // the list is a temporary.
    for (Entry& entry : containerEntries(book, coverPng, backCoverPng)) {
        zip::MemoryEntry out;
        out.name = entry.name;
        out.data = std::move(entry.data);
        out.modified = now;
        // Only entries flagged `stored` are written uncompressed with mode 0644; all others keep
        // MemoryEntry's default compression and mode.
        if (entry.stored) {
            out.compression = zip::Compression::Store;
            out.unixMode = 0644;
        }
        entries.push_back(std::move(out));
    }
    return zip::buildArchive(entries);
}

QString writeEpub(const BookSource& source, const QString& packagePath, const QByteArray& coverPng,
                  const QByteArray& backCoverPng, const QDateTime& now) {
    const QByteArray bytes = buildEpub(source, coverPng, backCoverPng, now);
    const QString folder = QFileInfo(packagePath).absolutePath() + QStringLiteral("/ebook");
    if (!QDir().mkpath(folder)) {
        throw Error(QStringLiteral("Não foi possível criar a pasta do EPUB: ") +
                    QDir::toNativeSeparators(folder));
    }
    // The file name depends only on the cleaned title, so exporting the same title again replaces
    // the earlier file.
    const QString path = folder + u'/' + cleanTitle(source.titulo) + QStringLiteral("_ebook.epub");
    QSaveFile file(path);
    // QSaveFile keeps the old file until commit. A failed open, a short write or a failed commit
    // all throw, and without a commit no partial file replaces the old one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw Error(QStringLiteral("Não foi possível gravar o EPUB %1: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    return QDir::toNativeSeparators(path);
}

} // namespace trovaleza::epub
