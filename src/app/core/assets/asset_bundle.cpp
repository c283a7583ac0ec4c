/*
 * Maps asset names onto files under one root folder: filePath turns a name into root/name after
 * rejecting absolute names and any ".." segment, and exists, localFile and readBytes all go
 * through it, so a name that fails there is never read from disk. readText decodes what readBytes
 * returns, and list walks only the assets folder.
 */
#include "core/assets/asset_bundle.h"

#include "core/errors/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace trovaleza {

QString AssetBundle::readText(const QString& name) const {
    return QString::fromUtf8(readBytes(name));
}

FolderAssetBundle::FolderAssetBundle(QString root) : m_root(QDir::cleanPath(std::move(root))) {}

QString FolderAssetBundle::defaultRoot() {
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                               : QDir::currentPath();
    return dir + QStringLiteral("/data/") + QStringLiteral(TROVALEZA_ASSET_ROOT_NAME);
}

// Backslashes become slashes first, so a name such as "assets\..\x" is split and refused like
// "assets/../x".
QString FolderAssetBundle::filePath(const QString& name) const {
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(n))
        return {};
    const QStringList parts = n.split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral("..")))
        return {};
    return m_root + QLatin1Char('/') + n;
}

bool FolderAssetBundle::exists(const QString& name) const {
    const QString path = filePath(name);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString FolderAssetBundle::localFile(const QString& name) const {
    return exists(name) ? filePath(name) : QString();
}

// An invalid name and a file that cannot be opened throw different AssetError messages.
QByteArray FolderAssetBundle::readBytes(const QString& name) const {
    const QString path = filePath(name);
    if (path.isEmpty())
        throw AssetError(QStringLiteral("Nome de asset inválido: %1").arg(name));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AssetError(QStringLiteral("Asset não encontrado: %1").arg(name));
    return file.readAll();
}

QStringList FolderAssetBundle::list() const {
    QStringList names;
    const QDir root(m_root);
    // Every asset is named "assets/…": list that folder only, so a bundle rooted at a source
    // tree never lists its build folders as well.
    QDirIterator it(m_root + QStringLiteral("/assets"), QDir::Files, QDirIterator::Subdirectories);
    // Names come out relative to the root, so root/assets/a/b.png lists as "assets/a/b.png", the
    // form readBytes accepts.
    while (it.hasNext())
        names << root.relativeFilePath(it.next());
    names.sort();
    return names;
}

} // namespace trovaleza
