/*
 * Turns picture and border paths of a record into files confined to the working folder, loads them
 * as images, and fits a picture's shape into a box. Relative paths in both resolvePicturePath and
 * loadBorder go through insideFolder, which rejects any that leave the folder once cleaned.
 * Failures give nullopt or a null image, and a warning is logged when a file exists but cannot be
 * read or an asset is missing.
 */
#include "presentation/widgets/page_views/picture_resolver.h"

#include "core/assets/asset_bundle.h"
#include "core/errors/error_text.h"
#include "core/log/log.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace trovaleza::pageviews {

namespace {

// `relative` joined to `baseDir`, when the result stays inside it.
std::optional<QString> insideFolder(const QString& baseDir, QString relative) {
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString root = QDir::cleanPath(QDir(baseDir).absolutePath());
    const QString joined = QDir::cleanPath(root + QLatin1Char('/') + relative);
    // Requiring root plus "/" keeps a sibling folder out: with root "/w", "/w2/x" starts with "/w"
    // but not "/w/"; "../x" cleans to "/x" and is rejected too.
    if (joined != root && !joined.startsWith(root + QLatin1Char('/')))
        return std::nullopt;
    return joined;
}

} // namespace

std::optional<QString> resolvePicturePath(const std::optional<QString>& path,
                                          const std::optional<QString>& baseDir) {
    if (!path || path->isEmpty())
        return std::nullopt;
    if (QDir::isAbsolutePath(*path))
        return *path;
    if (!baseDir || baseDir->isEmpty())
        return std::nullopt;
    return insideFolder(*baseDir, *path);
}

QImage loadPicture(const QString& file) {
    if (!QFileInfo(file).isFile())
        return {};
    QImageReader reader(file);
    // Applies the image's EXIF orientation so photos appear upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        log::warning(QStringLiteral("Imagem ilegível: %1 (%2)").arg(file, reader.errorString()));
    return image;
}

QRectF containRect(const QSizeF& size, const QRectF& box) {
    // Empty input gives a zero-size rectangle at the box's centre, so callers still get a position
    // but draw nothing.
    if (size.isEmpty() || box.isEmpty())
        return QRectF(box.center(), QSizeF(0, 0));
    // Example: size 200 × 100 into a 100 × 100 box gives 100 × 50, centred with 25 above and
    // below.
    const QSizeF fitted = size.scaled(box.size(), Qt::KeepAspectRatio);
    QRectF r(QPointF(0, 0), fitted);
    r.moveCenter(box.center());
    return r;
}

QImage loadBorder(const AssetBundle& assets, bool mostrarBorda,
                  const std::optional<QString>& bordaUrl, const std::optional<QString>& baseDir) {
    if (!mostrarBorda || !bordaUrl || bordaUrl->isEmpty())
        return {};
    // Checked before the working folder, so bundled borders load even when baseDir is absent.
    if (bordaUrl->startsWith(QLatin1String("assets/"))) {
        try {
            return QImage::fromData(assets.readBytes(*bordaUrl));
        } catch (...) {
            log::warning(QStringLiteral("Moldura não encontrada nos assets: %1 (%2)")
                             .arg(*bordaUrl, errorLogText(std::current_exception())));
            return {};
        }
    }
    if (!baseDir || baseDir->isEmpty())
        return {};
    const std::optional<QString> file = insideFolder(*baseDir, *bordaUrl);
    return file ? loadPicture(*file) : QImage();
}

} // namespace trovaleza::pageviews
