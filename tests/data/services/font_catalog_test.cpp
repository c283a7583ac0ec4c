/*
 * Checks the font catalog against the fonts the program ships. Every table entry must exist in the
 * source tree's asset folder, load as a valid font and cover Portuguese accented letters. Every
 * offered family must resolve to a shipped file or to a standard PDF family. Registering a family
 * with Qt must return the same name each time.
 */
#include "core/assets/asset_bundle.h"
#include "data/services/font_catalog.h"

#include <QFontDatabase>
#include <QRawFont>
#include <QSet>

#include <gtest/gtest.h>

using namespace trovaleza;

TEST(FontCatalog, EveryFontFileIsShippedAndCoversPortuguese) {
    const FolderAssetBundle shipped(QStringLiteral(TROVALEZA_SOURCE_DIR));
    const QString portuguese = QStringLiteral("ãçéêõúÃÇÉ");
    // SCOPED_TRACE tags every failure below with the asset path, so a missing glyph names the font
    // file it came from.
    for (const FontCatalog::Entry& e : FontCatalog::tabela()) {
        SCOPED_TRACE(e.assetPath.toStdString());
        ASSERT_TRUE(shipped.exists(e.assetPath));
        const QRawFont font(shipped.readBytes(e.assetPath), 12);
        ASSERT_TRUE(font.isValid());
        for (const QChar c : portuguese)
            EXPECT_TRUE(font.supportsCharacter(c)) << QString(c).toStdString();
    }
}

TEST(FontCatalog, EveryOfferedFamilyHasAFontAndNamesMatchExactly) {
    const QStringList& offered = FontCatalog::fontesDisponiveis();
    EXPECT_EQ(offered.size(), 21);
    EXPECT_EQ(QSet<QString>(offered.begin(), offered.end()).size(), offered.size());
    EXPECT_EQ(offered.first(), QStringLiteral("Trovaleza"));
    for (const QString& family : offered)
        EXPECT_TRUE(FontCatalog::assetPath(family) || FontCatalog::isPdfStandardFamily(family))
            << family.toStdString();

    EXPECT_EQ(FontCatalog::assetPath("ZaruvevidTTF"), FontCatalog::assetPath("Zaruvevid"));
    EXPECT_EQ(FontCatalog::assetPath("TavosCordel"),
              std::optional<QString>("assets/fonts/TavosCordel-Demo.otf"));
    // Lookups are case-sensitive. The first offered family written in lower case has no asset, and
    // Courier counts as a standard PDF family only when capitalised exactly.
    EXPECT_FALSE(FontCatalog::assetPath("trovaleza"));
    EXPECT_FALSE(FontCatalog::assetPath("Courier"));
    EXPECT_TRUE(FontCatalog::isPdfStandardFamily("Courier"));
    EXPECT_FALSE(FontCatalog::isPdfStandardFamily("courier"));
}

TEST(FontCatalog, QtFamilyRegistersTheShippedFontOnce) {
    const QString family = FontCatalog::qtFamily("Bungee");
    EXPECT_TRUE(QFontDatabase::families().contains(family)) << family.toStdString();
    EXPECT_EQ(FontCatalog::qtFamily("Bungee"), family);
    EXPECT_EQ(FontCatalog::qtFamily("Times New Roman"), QStringLiteral("Times New Roman"));
    EXPECT_EQ(FontCatalog::qtFamily("Desconhecida"), QStringLiteral("Desconhecida"));
}
