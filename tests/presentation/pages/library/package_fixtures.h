#pragma once

// Real booklet packages for the library, settings and feed-generator screen tests.

#include "data/models/cordel_model.h"
#include "data/services/zip/zip_archive.h"
#include "support/test_pictures.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace trovaleza::test {

struct PackageSpec {
    QString titulo = QStringLiteral("Cordel");
    QString autor = QStringLiteral("Autor");
    bool isTemplate = false;
    QString genero;
    QColor thumbColor; // a thumbnail of this colour when valid
};

inline QByteArray packageBytes(const PackageSpec& spec) {
    json::Json doc = CordelModel::vazio().toJson();
    doc["Capa"]["Titulo"] = spec.titulo.toStdString();
    doc["Capa"]["Autor"] = spec.autor.toStdString();
    doc["IsTemplate"] = spec.isTemplate;
    doc["DocTitulo"] = spec.titulo.toStdString();
    doc["DocAutores"] =
        spec.autor.isEmpty() ? json::Json::array() : json::Json::array({spec.autor.toStdString()});
    doc["DocGenero"] = spec.genero.toStdString();
    std::vector<zip::MemoryEntry> entries{{.name = "projeto.json", .data = json::dumpCompact(doc)}};
    if (spec.thumbColor.isValid())
        entries.push_back({.name = "thumb.png", .data = pngOf(spec.thumbColor, {120, 170})});
    return zip::buildArchive(entries);
}

// Writes a package at `path` (folders made as needed); returns the path.
inline QString writePackage(const QString& path, const PackageSpec& spec = {}) {
    if (!writeFile(path, packageBytes(spec)))
        qFatal("could not write a test package");
    return path;
}

// Every visible label's text below `root`, for "is this text shown" checks.
// New children of a shown widget appear one event-loop pass later: that pass runs first.
inline QStringList visibleTexts(const QWidget* root) {
    QCoreApplication::processEvents();
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

} // namespace trovaleza::test
