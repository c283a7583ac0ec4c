/*
 * Decides how a page picture enters the EPUB. mediaTypeOf recognises the three formats from their
 * leading bytes, and preparePicture keeps those bytes untouched or re-encodes any other decodable
 * image as PNG. pictureFileInside confines a picture lookup to the working folder. safeEntryName
 * and distinctName turn a file name into a container entry that does not clash, ignoring letter
 * case, with names already taken; distinctName only reads the caller's set and never adds to it.
 */
#include "logic/services/epub/epub_pictures.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace trovaleza::epub {

QString mediaTypeOf(const QByteArray& bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        return QStringLiteral("image/png");
    }
    if (bytes.startsWith("\xff\xd8\xff")) {
        return QStringLiteral("image/jpeg");
    }
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) {
        return QStringLiteral("image/gif");
    }
    return {};
}

std::optional<PreparedPicture> preparePicture(const QByteArray& bytes) {
    const QString mediaType = mediaTypeOf(bytes);
    if (!mediaType.isEmpty()) {
        // Recognised formats are passed on byte for byte, so they are never re-encoded.
        return PreparedPicture{bytes, mediaType, false};
    }
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        return std::nullopt;
    }
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer writes straight into `png`; a failed PNG encoding gives no picture rather than an
    // empty one.
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return std::nullopt;
    }
    return PreparedPicture{png, QStringLiteral("image/png"), true};
}

QString pictureFileInside(const QString& baseDir, const QString& imagemUrl) {
    // canonicalFilePath is empty for a folder that does not exist, so a missing working folder
    // never yields a file.
    const QString root = QFileInfo(baseDir).canonicalFilePath();
    if (root.isEmpty() || imagemUrl.isEmpty()) {
        return {};
    }
    const QFileInfo file(QDir::cleanPath(baseDir + u'/' + imagemUrl));
    // The canonical path has links and ".." resolved, so the prefix test below checks where the
    // file really lies.
    const QString canonical = file.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile()) {
        return {};
    }
    // The trailing "/" keeps a sibling folder from passing: with root "/books/a",
    // "/books/ab/x.png" is refused.
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    return canonical.startsWith(prefix) ? canonical : QString();
}

QString safeEntryName(const QString& fileName) {
    // NFC first, so a composed letter such as "ç" is one letter QChar and survives; "minha
    // foto.png" becomes "minha_foto.png".
    QString result = fileName.normalized(QString::NormalizationForm_C);
    for (QChar& c : result) {
        if (!c.isLetterOrNumber() && c != u'.' && c != u'_' && c != u'-') {
            c = u'_';
        }
    }
    // An empty name becomes "_", and "capa." becomes "capa._".
    if (result.isEmpty() || result.endsWith(u'.')) {
        result += u'_';
    }
    return result;
}

QString distinctName(const QString& name, const QSet<QString>& takenFolded) {
    if (!takenFolded.contains(name.toCaseFolded())) {
        return name;
    }
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only a dot after the first character splits off a suffix: "foto.png" gives "foto_2.png",
    // while ".png" gives ".png_2".
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    for (int k = 2;; ++k) {
        const QString candidate = stem + u'_' + QString::number(k) + suffix;
        if (!takenFolded.contains(candidate.toCaseFolded())) {
            return candidate;
        }
    }
}

} // namespace trovaleza::epub
