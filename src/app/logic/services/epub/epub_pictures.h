#pragma once

// Page pictures of an EPUB: where they may be read from, what they are, how they are named.

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

namespace trovaleza::epub {

// "image/png", "image/jpeg" or "image/gif" from the picture's first bytes; empty otherwise.
QString mediaTypeOf(const QByteArray& bytes);

struct PreparedPicture {
    QByteArray bytes;
    QString mediaType;
    bool convertedToPng = false;
};

// PNG, JPEG and GIF as they are; any other picture Qt can decode converted to PNG (readers are
// only required to show those three). None when the bytes are no picture at all.
std::optional<PreparedPicture> preparePicture(const QByteArray& bytes);

// The file that `imagemUrl` names inside the working folder, as a canonical path; empty when
// it does not exist, is no regular file or lies outside the folder (".." or a link out of it).
QString pictureFileInside(const QString& baseDir, const QString& imagemUrl);

// `fileName` usable as a container entry and as a link target: every character other than a
// letter, a digit, ".", "_" or "-" becomes "_", and a name ending in "." gets a final "_".
QString safeEntryName(const QString& fileName);

// `name`, or the first of "stem_2.ext", "stem_3.ext"… whose case-folded form is not in
// `takenFolded` (container names must differ regardless of letter case).
QString distinctName(const QString& name, const QSet<QString>& takenFolded);

} // namespace trovaleza::epub
