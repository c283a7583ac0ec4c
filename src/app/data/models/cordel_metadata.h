#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace trovaleza {

// One card of the project library: what a package shows without being opened.
class CordelMetadata {
public:
    CordelMetadata(QString path, QString titulo, QString autor, bool isTemplate, bool isDownloaded,
                   std::optional<QByteArray> thumbnail)
        : m_path(std::move(path)), m_titulo(std::move(titulo)), m_autor(std::move(autor)),
          m_isTemplate(isTemplate), m_isDownloaded(isDownloaded),
          m_thumbnail(std::move(thumbnail)) {}

    // Path of the ".crd" file.
    const QString& path() const { return m_path; }
    // The stored cover title, else the file name without its extension.
    const QString& titulo() const { return m_titulo; }
    // The stored cover author, else "Desconhecido".
    const QString& autor() const { return m_autor; }
    bool isTemplate() const { return m_isTemplate; }
    // The package lies in the "baixados" sub-folder.
    bool isDownloaded() const { return m_isDownloaded; }
    // A copy of the package's thumbnail PNG.
    const std::optional<QByteArray>& thumbnail() const { return m_thumbnail; }

private:
    QString m_path;
    QString m_titulo;
    QString m_autor;
    bool m_isTemplate;
    bool m_isDownloaded;
    std::optional<QByteArray> m_thumbnail;
};

} // namespace trovaleza
