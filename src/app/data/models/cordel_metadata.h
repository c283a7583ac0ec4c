#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace trovaleza {

// One card of the project library: what a package shows without being opened.
class CordelMetadata {
public:
    // `thumbnailInPackage`: the card was read without copying the thumbnail, which the package
    // holds (not empty) and gives on request (CordelRepository::readThumbnail).
    CordelMetadata(QString path, QString titulo, QString autor, bool isTemplate, bool isDownloaded,
                   std::optional<QByteArray> thumbnail, bool thumbnailInPackage = false)
        : m_path(std::move(path)), m_titulo(std::move(titulo)), m_autor(std::move(autor)),
          m_isTemplate(isTemplate), m_isDownloaded(isDownloaded),
          m_thumbnail(std::move(thumbnail)), m_thumbnailInPackage(thumbnailInPackage) {}

    // Path of the ".crd" file.
    const QString& path() const { return m_path; }
    // The stored cover title, else the file name without its extension.
    const QString& titulo() const { return m_titulo; }
    // The stored cover author, else "Desconhecido".
    const QString& autor() const { return m_autor; }
    bool isTemplate() const { return m_isTemplate; }
    // The package lies in the "baixados" sub-folder.
    bool isDownloaded() const { return m_isDownloaded; }
    // A copy of the package's thumbnail PNG; none too when it was left in the package.
    const std::optional<QByteArray>& thumbnail() const { return m_thumbnail; }
    // The package's thumbnail was not copied and is read from the package when it is shown.
    bool thumbnailInPackage() const { return m_thumbnailInPackage; }
    // There are thumbnail bytes to show, copied or left in the package.
    bool hasThumbnail() const {
        return m_thumbnailInPackage || (m_thumbnail && !m_thumbnail->isEmpty());
    }

private:
    QString m_path;
    QString m_titulo;
    QString m_autor;
    bool m_isTemplate;
    bool m_isDownloaded;
    std::optional<QByteArray> m_thumbnail;
    bool m_thumbnailInPackage = false;
};

} // namespace trovaleza
