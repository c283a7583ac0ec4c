/*
 * Keeps the fixed list of offered font families and the table from family to font file, and
 * registers font files with Qt's application font database when first asked for. inicializar
 * stores the asset bundle in one process-wide record; qtFamily finds a family's asset through
 * assetPath, then returns the Qt family already recorded for that asset or loads the asset from
 * the bundle once and records the outcome. One mutex serialises registration and lookups across
 * threads. isPdfStandardFamily tells apart the families that have no file.
 */
#include "data/services/font_catalog.h"

#include "core/assets/asset_bundle.h"
#include "core/errors/error_text.h"
#include "core/log/log.h"

#include <QFontDatabase>
#include <QHash>

#include <mutex>

namespace trovaleza {

const QStringList& FontCatalog::fontesDisponiveis() {
    // Built once on the first call (function-local static) and valid for the rest of the run;
    // "Helvetica" and "Times New Roman" have no table entry, so qtFamily returns them unchanged.
    static const QStringList list{
        QStringLiteral("Trovaleza"),      QStringLiteral("Helvetica"),
        QStringLiteral("Times New Roman"), QStringLiteral("Zaruvevid"),
        QStringLiteral("Dazize"),         QStringLiteral("CourierPrime"),
        QStringLiteral("BagelFatOne"),    QStringLiteral("BlakaHollow"),
        QStringLiteral("Bungee"),         QStringLiteral("BungeeInline"),
        QStringLiteral("BungeeShade"),    QStringLiteral("Butcherman"),
        QStringLiteral("Chango"),         QStringLiteral("Danfo"),
        QStringLiteral("Fredoka"),        QStringLiteral("Kavoon"),
        QStringLiteral("Metamorphous"),   QStringLiteral("Oswald"),
        QStringLiteral("PasseroOne"),     QStringLiteral("RubikGemstones"),
        QStringLiteral("VampiroOne"),
    };
    return list;
}

const QList<FontCatalog::Entry>& FontCatalog::tabela() {
    // "Zaruvevid" and "ZaruvevidTTF" share one file; since registrations are recorded by asset
    // path, the file is added to Qt once and both names get the same Qt family. "TavosCordel" is
    // in the table but not in the offered list.
    static const QList<Entry> table{
        {QStringLiteral("Zaruvevid"), QStringLiteral("assets/fonts/zaruvevid.ttf")},
        {QStringLiteral("ZaruvevidTTF"), QStringLiteral("assets/fonts/zaruvevid.ttf")},
        {QStringLiteral("Trovaleza"), QStringLiteral("assets/fonts/Trovaleza-Regular.ttf")},
        {QStringLiteral("Dazize"), QStringLiteral("assets/fonts/dazize_.ttf")},
        {QStringLiteral("TavosCordel"), QStringLiteral("assets/fonts/TavosCordel-Demo.otf")},
        {QStringLiteral("BagelFatOne"),
         QStringLiteral("assets/fonts/Bagel_Fat_One/BagelFatOne-Regular.ttf")},
        {QStringLiteral("CourierPrime"),
         QStringLiteral("assets/fonts/Courier_Prime/CourierPrime-Regular.ttf")},
        {QStringLiteral("BlakaHollow"),
         QStringLiteral("assets/fonts/Blaka_Hollow/BlakaHollow-Regular.ttf")},
        {QStringLiteral("Bungee"), QStringLiteral("assets/fonts/Bungee/Bungee-Regular.ttf")},
        {QStringLiteral("BungeeInline"),
         QStringLiteral("assets/fonts/Bungee_Inline/BungeeInline-Regular.ttf")},
        {QStringLiteral("BungeeShade"),
         QStringLiteral("assets/fonts/Bungee_Shade/BungeeShade-Regular.ttf")},
        {QStringLiteral("Butcherman"),
         QStringLiteral("assets/fonts/Butcherman/Butcherman-Regular.ttf")},
        {QStringLiteral("Chango"), QStringLiteral("assets/fonts/Chango/Chango-Regular.ttf")},
        {QStringLiteral("Danfo"),
         QStringLiteral("assets/fonts/Danfo/Danfo-Regular-VariableFont_ELSH.ttf")},
        {QStringLiteral("Fredoka"), QStringLiteral("assets/fonts/Fredoka/Fredoka-Medium.ttf")},
        {QStringLiteral("Kavoon"), QStringLiteral("assets/fonts/Kavoon/Kavoon-Regular.ttf")},
        {QStringLiteral("Metamorphous"),
         QStringLiteral("assets/fonts/Metamorphous/Metamorphous-Regular.ttf")},
        {QStringLiteral("Oswald"), QStringLiteral("assets/fonts/Oswald/Oswald-Medium.ttf")},
        {QStringLiteral("PasseroOne"),
         QStringLiteral("assets/fonts/Passero_One/PasseroOne-Regular.ttf")},
        {QStringLiteral("RubikGemstones"),
         QStringLiteral("assets/fonts/Rubik_Gemstones/RubikGemstones-Regular.ttf")},
        {QStringLiteral("VampiroOne"),
         QStringLiteral("assets/fonts/Vampiro_One/VampiroOne-Regular.ttf")},
    };
    return table;
}

std::optional<QString> FontCatalog::assetPath(const QString& family) {
    // Linear scan, first exact match wins.
    for (const Entry& e : tabela())
        if (e.family == family)
            return e.assetPath;
    return std::nullopt;
}

bool FontCatalog::isPdfStandardFamily(const QString& family) {
    // Plain "Courier" only; "CourierPrime" is a different family with its own file.
    return family == QLatin1String("Helvetica") || family == QLatin1String("Times New Roman") ||
           family == QLatin1String("Courier");
}

namespace {

// Process-wide registration state; `families` is keyed by asset path, not by the requested name,
// so aliases of one file share an entry.
struct Registered {
    std::mutex mutex;
    std::shared_ptr<const AssetBundle> assets;
    QHash<QString, QString> families; // asset path -> Qt family
};

Registered& registered() {
    static Registered r;
    return r;
}

} // namespace

void FontCatalog::inicializar(SharedAssets assets) {
    Registered& r = registered();
    std::lock_guard lock(r.mutex);
    // Done under the mutex, so a concurrent qtFamily sees either the old bundle or the new one;
    // what `families` already records stays as it is.
    r.assets = assets.shared();
}

QString FontCatalog::qtFamily(const QString& family) {
    const std::optional<QString> asset = assetPath(family);
    // Names outside the table return before taking the lock.
    if (!asset)
        return family;

    Registered& r = registered();
    // The lock is held through the whole load, so two threads asking for the same new font never
    // register it twice; every other qtFamily call waits meanwhile.
    std::lock_guard lock(r.mutex);
    const auto it = r.families.constFind(*asset);
    if (it != r.families.constEnd())
        return it.value();
    // Nothing is recorded before inicializar, so the same family is loaded properly once a bundle
    // is given.
    if (!r.assets)
        return family;

    QString result = family;
    try {
        // A font file is read where it lies, its pages mapped as they are used; the bytes of a
        // font held in memory would stay there as long as the program runs.
        const QString file = r.assets->localFile(*asset);
        // With a path on disk Qt reads the file there; when localFile gives none, the asset's
        // bytes are read and handed over instead. A failed load gives id -1, for which
        // applicationFontFamilies returns an empty list.
        const int id = !file.isEmpty()
                           ? QFontDatabase::addApplicationFont(file)
                           : QFontDatabase::addApplicationFontFromData(r.assets->readBytes(*asset));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (id < 0 || families.isEmpty())
            log::warning(QStringLiteral("Fonte inválida"), *asset);
        else
            result = families.first();
    } catch (...) {
        // On an exception `result` still holds the requested name, which is recorded below like a
        // failed load.
        log::warning(QStringLiteral("Erro ao carregar fonte %1 (%2): %3")
                         .arg(family, *asset, errorLogText(std::current_exception())));
    }
    // Remembered either way: a broken asset is reported once, not on every repaint.
    r.families.insert(*asset, result);
    return result;
}

} // namespace trovaleza
