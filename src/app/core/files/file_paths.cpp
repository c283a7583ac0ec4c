/*
 * Converts paths between QString and std::filesystem::path in both directions. It uses UTF-16 on
 * Windows and Qt's encodeName/decodeName bytes elsewhere, so the two forms round-trip.
 */
#include "core/files/file_paths.h"

#include <QFile>

namespace trovaleza::files {

std::filesystem::path toFsPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString fromFsPath(const std::filesystem::path& path) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

} // namespace trovaleza::files
