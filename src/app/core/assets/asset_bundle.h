#pragma once

#include "core/assets/shared_assets.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace trovaleza {

// The program's read-only assets, named "assets/…" as they stand in the source tree.
class AssetBundle {
public:
    virtual ~AssetBundle() = default;

    // Whole asset as bytes; throws AssetError when it is missing or unreadable.
    virtual QByteArray readBytes(const QString& name) const = 0;
    // Every asset name, sorted ("assets/templates/capas.json", …).
    virtual QStringList list() const = 0;
    virtual bool exists(const QString& name) const = 0;
    // The file the asset is kept in, for readers that map a file rather than hold its bytes;
    // empty when the asset is not a file of its own (or is missing).
    virtual QString localFile(const QString& /*name*/) const { return {}; }

    // Whole asset decoded as UTF-8; throws AssetError.
    QString readText(const QString& name) const;
};

// Assets kept as plain files under a root folder: the name "assets/x/y.png" is root/assets/x/y.png.
class FolderAssetBundle : public AssetBundle {
public:
    explicit FolderAssetBundle(QString root);

    QByteArray readBytes(const QString& name) const override;
    QStringList list() const override;
    bool exists(const QString& name) const override;
    QString localFile(const QString& name) const override;

    // Absolute file path of an asset, or an empty text for a name that is not an asset name
    // (absolute, or with a ".." segment).
    QString filePath(const QString& name) const;
    const QString& root() const { return m_root; }

    // data/app_assets beside the running executable.
    static QString defaultRoot();

private:
    QString m_root;
};

} // namespace trovaleza
