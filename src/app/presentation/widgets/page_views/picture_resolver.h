#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace trovaleza {
class AssetBundle;
}

namespace trovaleza::pageviews {

// The file a picture path of a record names: none for no or an empty path; an absolute path as
// it is; a relative one inside the working folder only (none without one, or when it climbs out
// of it with ".."). Backslashes of a path written on Windows count as separators.
std::optional<QString> resolvePicturePath(const std::optional<QString>& path,
                                          const std::optional<QString>& baseDir);

// The picture of a file, turned upright by its orientation tag; null when the file is missing or
// not a picture.
QImage loadPicture(const QString& file);

// The largest rectangle of `size`'s shape that fits inside `box`, centred in it.
QRectF containRect(const QSizeF& size, const QRectF& box);

// The border frame of a cover or back cover: none unless `mostrarBorda` and a non-empty
// `bordaUrl`; "assets/…" is read from `assets` (no working folder needed); any other path is the
// file baseDir + "/" + bordaUrl, none without a working folder or that file.
QImage loadBorder(const AssetBundle& assets, bool mostrarBorda,
                  const std::optional<QString>& bordaUrl, const std::optional<QString>& baseDir);

} // namespace trovaleza::pageviews
