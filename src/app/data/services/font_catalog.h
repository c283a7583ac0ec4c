#pragma once

#include "core/assets/shared_assets.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace trovaleza {

// The font families the program offers and the font file of each, in one place for the settings
// screen, the adjustments toolbar, the page views and the PDF writer.
struct FontCatalog {
    // One family of the font table and its asset; the same file serves regular and bold.
    struct Entry {
        QString family;
        QString assetPath;
    };

    // The families offered for choice, in the order shown.
    static const QStringList& fontesDisponiveis();

    // Every family that maps to a font file among the assets, in table order.
    static const QList<Entry>& tabela();

    // The asset of a family of the table (exact, case-sensitive name), or none.
    static std::optional<QString> assetPath(const QString& family);

    // "Helvetica", "Times New Roman" and "Courier": the PDF's standard fonts, which have no file.
    static bool isPdfStandardFamily(const QString& family);

    // The bundle the font files are read from, given once at start-up before the first screen
    // (Qt's font database, which the fonts go into, is one per process). A later call replaces
    // it for the fonts not registered yet.
    static void inicializar(SharedAssets assets);

    // The family name under which Qt knows the family's font, registering its asset with the
    // application's font database on first use. The standard families and unknown names come
    // back unchanged (Qt substitutes a system font); a font file that cannot be loaded too,
    // with one log line, and every family before `inicializar`. Needs the QGuiApplication.
    static QString qtFamily(const QString& family);
};

} // namespace trovaleza
