#pragma once

// Small helpers shared by the package tests: booklets with pictures and package inspection.

#include "data/models/cordel_model.h"
#include "data/services/zip/zip_archive.h"
#include "support/booklets.h"
#include "support/test_support.h"

#include <QDir>
#include <QStringList>

namespace trovaleza::test {

inline CordelModel bookletWithCoverPicture(const QString& baseDir, const QString& imagemUrl,
                                           const QString& titulo = QStringLiteral("Cordel")) {
    CordelModel cordel = CordelModel::vazio();
    return cordel.copyWith({
        .capa = cordel.capa->copyWith({.titulo = titulo, .imagemUrl = imagemUrl}),
        .paginas = PaginaList{test::pagina(
            PaginaFields{.numeroPagina = 1, .texto = QStringLiteral("Verso")})},
        .baseDir = baseDir,
    });
}

inline QStringList entryNames(const QString& packagePath) {
    QStringList names;
    for (const zip::EntryInfo& e : zip::ZipReader::fromFile(packagePath).entries())
        names << e.name;
    return names;
}

inline json::Json packageJson(const QString& packagePath) {
    const zip::ZipReader reader = zip::ZipReader::fromFile(packagePath);
    return json::parseObject(reader.read(reader.indexOf(QStringLiteral("projeto.json"))));
}

// Names directly in a folder, sorted.
inline QStringList folderNames(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

} // namespace trovaleza::test
