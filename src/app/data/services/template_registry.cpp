/*
 * Keeps three process-wide template lists (covers, inner pages, back covers) behind one mutex.
 * Each list starts as a copy of its built-in list and is then replaced by the catalogue read from
 * the asset bundle. inicializar copies the shared lists under the lock, loads the catalogues into
 * that copy without the lock, and then swaps the copy in. Every static getter locks and then looks
 * up or copies from the shared lists. A lookup falls back from the requested id, to the list's
 * "…_modelo_1", to the first built-in template, so it always returns a template.
 */
#include "data/services/template_registry.h"

#include "core/assets/asset_bundle.h"
#include "core/errors/error_text.h"
#include "core/errors/errors.h"
#include "core/log/log.h"

#include <mutex>

namespace trovaleza {

namespace {

using json::Json;

// Converts the UTF-8 literals (for example "Página Modelo 1") to QString.
TemplateDefinition builtIn(const char* id, const char* nome, const char* tipo, Json config) {
    return TemplateDefinition(QString::fromUtf8(id), QString::fromUtf8(nome),
                              QString::fromUtf8(tipo), std::move(config));
}

// Builds a config object keeping the keys in the order given.
Json config(std::initializer_list<std::pair<const char*, Json>> entries) {
    // Keys are assigned in the order listed; a key given twice keeps its later value.
    Json out = Json::object();
    for (const auto& [key, value] : entries)
        out[key] = value;
    return out;
}

// Fills `list` from one catalogue; throws on the first failure, keeping what was read before it.
void loadCatalogue(const AssetBundle& bundle, const QString& asset,
                   QList<TemplateDefinition>& list) {
    const Json doc =
        json::parse(bundle.readBytes(asset), QStringLiteral("O catálogo %1").arg(asset));
    // A document that parses but is an object or a scalar is refused before the list is touched,
    // so the list keeps its previous contents.
    if (!doc.is_array())
        throw JsonError(QStringLiteral("o catálogo não é uma lista JSON"));
    // The list is cleared only once the document is known to be an array. An empty array therefore
    // empties the list, and lookups then fall back to the built-in entry. An entry that throws
    // leaves the list holding only the entries read before it; a failure at the third entry keeps
    // two.
    list.clear();
    for (const Json& entry : doc)
        list.append(TemplateDefinition::fromJson(entry));
}

// Catches every failure, so one bad catalogue never stops the next one from loading.
void loadKind(const AssetBundle& bundle, const char* file, QList<TemplateDefinition>& list) {
    const QString name = QString::fromUtf8(file);
    try {
        loadCatalogue(bundle, QStringLiteral("assets/templates/%1.json").arg(name), list);
    } catch (...) {
        QString error = errorLogText(std::current_exception());
        // Drops a trailing period so the error text fits inside the logged sentence. "X inválido."
        // becomes "X inválido: ... Usando fallbacks".
        if (error.endsWith(QLatin1Char('.')))
            error.chop(1);
        log::warning(QStringLiteral("Erro ao carregar %1.json dos assets: %2. Usando fallbacks em "
                                    "memória.")
                         .arg(name, error));
    }
}

// Makes two passes: the exact id first, then firstId. A list holding neither gives the first
// built-in template, not the list's own first entry. For example, getPagina("x") against a
// catalogue lacking both "x" and "pagina_modelo_1" returns the built-in "pagina_modelo_1".
TemplateDefinition lookup(const QList<TemplateDefinition>& list,
                          const QList<TemplateDefinition>& defaults, const QString& id,
                          const QString& firstId) {
    for (const TemplateDefinition& t : list)
        if (t.id() == id)
            return t;
    for (const TemplateDefinition& t : list)
        if (t.id() == firstId)
            return t;
    // first() needs a non-empty list; each built-in list holds two or three entries.
    return defaults.first();
}

// A function-local static is built on first use, and C++11 makes that construction thread-safe.
// The mutex and the lists therefore exist before any caller, whatever the order of static
// initialisation.
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

TemplateLists& registryLists() {
    // Starts out as the built-in templates through the TemplateLists constructor.
    static TemplateLists lists;
    return lists;
}

} // namespace

const QList<TemplateDefinition>& TemplateLists::defaultCapas() {
    static const QList<TemplateDefinition> list{
        builtIn("capa_modelo_1", "Capa Modelo 1", "capa",
                config({{"isFullScreenImage", false},
                        {"hasAutor", true},
                        {"hasTitulo", true},
                        {"hasRodape", true},
                        {"textColor", "#000000"},
                        {"hasTextShadow", false}})),
        builtIn("capa_modelo_2", "Capa Modelo 2", "capa",
                config({{"isFullScreenImage", true},
                        {"hasAutor", true},
                        {"hasTitulo", true},
                        {"hasRodape", true},
                        {"textColor", "#FFFFFF"},
                        {"hasTextShadow", true}})),
    };
    return list;
}

const QList<TemplateDefinition>& TemplateLists::defaultPaginas() {
    static const QList<TemplateDefinition> list{
        builtIn("pagina_modelo_1", "Página Modelo 1", "pagina",
                config({{"hasHeader", false},
                        {"hasImage", false},
                        {"imageHeight", 0.0},
                        {"hasDivider", false},
                        {"headerHeight", 0.0},
                        {"headerFontSize", 16.0}})),
        builtIn("pagina_modelo_2", "Página Modelo 2", "pagina",
                config({{"hasHeader", true},
                        {"hasImage", false},
                        {"imageHeight", 0.0},
                        {"hasDivider", true},
                        {"headerHeight", 120.0},
                        {"headerFontSize", 16.0}})),
        builtIn("pagina_modelo_3", "Página Modelo 3", "pagina",
                config({{"hasHeader", false},
                        {"hasImage", true},
                        {"imageHeight", 150.0},
                        {"hasDivider", false},
                        {"headerHeight", 0.0},
                        {"headerFontSize", 16.0}})),
    };
    return list;
}

const QList<TemplateDefinition>& TemplateLists::defaultContraCapas() {
    static const QList<TemplateDefinition> list{
        builtIn("contracapa_modelo_1", "Contra-Capa Modelo 1", "contracapa",
                config({{"hideImages", false}, {"biografiaFontSizeOffset", 0.0}})),
        builtIn("contracapa_modelo_2", "Contra-Capa Modelo 2", "contracapa",
                config({{"hideImages", true}, {"biografiaFontSizeOffset", 2.0}})),
    };
    return list;
}

TemplateLists::TemplateLists()
    : m_capas(defaultCapas()), m_paginas(defaultPaginas()), m_contracapas(defaultContraCapas()) {}

// The order is fixed: covers, inner pages, back covers. Each kind fails on its own.
void TemplateLists::carregar(const AssetBundle& bundle) {
    loadKind(bundle, "capas", m_capas);
    loadKind(bundle, "paginas", m_paginas);
    loadKind(bundle, "contracapas", m_contracapas);
}

TemplateDefinition TemplateLists::getCapa(const QString& id) const {
    return lookup(m_capas, defaultCapas(), id, QStringLiteral("capa_modelo_1"));
}
TemplateDefinition TemplateLists::getPagina(const QString& id) const {
    return lookup(m_paginas, defaultPaginas(), id, QStringLiteral("pagina_modelo_1"));
}
TemplateDefinition TemplateLists::getContraCapa(const QString& id) const {
    return lookup(m_contracapas, defaultContraCapas(), id, QStringLiteral("contracapa_modelo_1"));
}

QCoro::Task<> TemplateRegistry::inicializar(const AssetBundle& assets) {
    // Loaded into a copy and swapped in, so that lookups from other threads never see a list
    // half filled.
    TemplateLists loaded;
    {
        std::lock_guard lock(registryMutex());
        // Copying the current lists means a catalogue that fails keeps what an earlier call
        // loaded, instead of going back to the built-in templates.
        loaded = registryLists();
    }
    // Runs without the lock, so getters keep answering from the old lists while the assets are
    // read.
    loaded.carregar(assets);
    {
        std::lock_guard lock(registryMutex());
        // If two calls overlap, the later swap replaces whatever the earlier one stored.
        registryLists() = std::move(loaded);
    }
    // The body has no suspension point; all the loading happens before the task completes.
    co_return;
}

// Returns a copy made under the lock, so the caller's template stays valid after a later swap.
TemplateDefinition TemplateRegistry::getCapa(const QString& id) {
    std::lock_guard lock(registryMutex());
    return registryLists().getCapa(id);
}
TemplateDefinition TemplateRegistry::getPagina(const QString& id) {
    std::lock_guard lock(registryMutex());
    return registryLists().getPagina(id);
}
TemplateDefinition TemplateRegistry::getContraCapa(const QString& id) {
    std::lock_guard lock(registryMutex());
    return registryLists().getContraCapa(id);
}

// The whole list is copied under the lock; QList shares its data implicitly, so the copy is cheap.
QList<TemplateDefinition> TemplateRegistry::capas() {
    std::lock_guard lock(registryMutex());
    return registryLists().capas();
}
QList<TemplateDefinition> TemplateRegistry::paginas() {
    std::lock_guard lock(registryMutex());
    return registryLists().paginas();
}
QList<TemplateDefinition> TemplateRegistry::contracapas() {
    std::lock_guard lock(registryMutex());
    return registryLists().contracapas();
}

} // namespace trovaleza
