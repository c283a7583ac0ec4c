/*
 * Implements FeatureFlags as an ordered list of named switches and drives SettingsModel's copy,
 * read and write from the one TROVALEZA_SETTINGS_FIELDS table. Each table row expands, through a
 * local macro, into one statement per field, so a new row reaches copyWith, fromJson and toJson
 * together. fromJson chooses a readValue specialization by the row's type and passes the
 * missing-key default. toJson chooses a writeValue overload and passes the constructor default.
 * Rows expand in table order, which lets a missing-key default use fields already read.
 */
#include "data/models/settings_model.h"

#include "core/errors/errors.h"
#include "data/models/model_json_helpers.h"

#include <algorithm>
#include <climits>
#include <string_view>

namespace trovaleza {

// Goes through set, so a repeated name keeps its first position and takes its last value: {"a",
// true} then {"a", false} leave one entry, off.
FeatureFlags::FeatureFlags(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries)
        set(e.first, e.second);
}

// The constructor default of featureFlags; a config.json that lacks the key gets an empty set
// instead, in which every switch reads off.
FeatureFlags FeatureFlags::defaults() {
    return {
        {QStringLiteral("exclusao_rapida_thumbs"), true},
        {QStringLiteral("trocar_moldura"), false},
        {QStringLiteral("tts_cordel"), false},
        {QStringLiteral("mudar_fonte"), true},
        {QStringLiteral("editar_margens"), true},
        {QStringLiteral("modo_papiro"), false},
        {QStringLiteral("mobile_abrir"), false},
        {QStringLiteral("mobile_salvar_como"), false},
        {QStringLiteral("diagramacao_capa"), false},
        {QStringLiteral("posicao_manual_elementos"), false},
        {QStringLiteral("bloqueio_edicao"), false},
    };
}

// An absent name and a name stored as false both give false.
bool FeatureFlags::value(const QString& name) const {
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const Entry& e) { return e.first == name; });
    return it != m_entries.end() && it->second;
}

bool FeatureFlags::contains(const QString& name) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const Entry& e) { return e.first == name; });
}

// Keeps names unique and in their first-insertion order; each call scans the whole list.
void FeatureFlags::set(const QString& name, bool on) {
    for (Entry& e : m_entries) {
        if (e.first == name) {
            e.second = on;
            return;
        }
    }
    m_entries.emplace_back(name, on);
}

namespace {

using json::Json;

// Keys are UTF-8 text, turned into QString only for error messages.
QString keyText(std::string_view key) {
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

[[noreturn]] void wrongType(std::string_view key, const QString& expected) {
    throw JsonError(QStringLiteral("Valor de tipo inválido na chave \"%1\": esperado %2")
                        .arg(keyText(key), expected));
}

// One reader per field type; `missing` is the value for an absent key or null.
template <class T> T readValue(const Json& object, std::string_view key, const T& missing);

template <>
double readValue<double>(const Json& object, std::string_view key, const double& missing) {
    return json::optReal(object, key).value_or(missing);
}

template <> bool readValue<bool>(const Json& object, std::string_view key, const bool& missing) {
    return json::optBool(object, key).value_or(missing);
}

template <>
QString readValue<QString>(const Json& object, std::string_view key, const QString& missing) {
    return json::optString(object, key).value_or(missing);
}

// Read as 64 bits first, so a value beyond int range is reported as a wrong type instead of
// wrapping: 3000000000 throws, while 30 reads as 30.
template <> int readValue<int>(const Json& object, std::string_view key, const int& missing) {
    const std::optional<qint64> value = json::optInt(object, key);
    if (!value)
        return missing;
    if (*value < INT_MIN || *value > INT_MAX)
        wrongType(key, QStringLiteral("inteiro de 32 bits"));
    return int(*value);
}

// Lists keep every element; one that is not a text is kept as its JSON text (5 -> "5").
template <>
QStringList readValue<QStringList>(const Json& object, std::string_view key,
                                   const QStringList& missing) {
    const Json* list = json::optArray(object, key);
    if (!list)
        return missing;
    // Example: ["a", 5, true] gives "a", "5" and "true".
    QStringList out;
    for (const Json& item : *list)
        out << model_json::textualForm(item);
    return out;
}

template <>
FeatureFlags readValue<FeatureFlags>(const Json& object, std::string_view key,
                                     const FeatureFlags& missing) {
    const Json* map = json::optObject(object, key);
    if (!map)
        return missing;
    // Starts empty rather than from `missing` or the defaults, so only switches present in the
    // file exist afterwards; one non-boolean value, such as 1, throws for the whole key.
    FeatureFlags out;
    for (const auto& [name, value] : map->items()) {
        if (!value.is_boolean())
            wrongType(key, QStringLiteral("objeto de booleanos"));
        out.set(json::fromStd(name), value.get<bool>());
    }
    return out;
}

// One writer per field type; `fallback` replaces a real that JSON cannot hold.
Json writeValue(double value, double fallback, std::string_view key) {
    return json::real(value, fallback, key);
}
// Only reals can hold a value that JSON cannot, so the other types ignore the fallback.
Json writeValue(bool value, bool, std::string_view) {
    return value;
}
Json writeValue(int value, int, std::string_view) {
    return value;
}
Json writeValue(const QString& value, const QString&, std::string_view) {
    return json::text(value);
}
Json writeValue(const QStringList& value, const QStringList&, std::string_view) {
    return json::textList(value);
}
Json writeValue(const FeatureFlags& value, const FeatureFlags&, std::string_view) {
    Json map = Json::object();
    for (const auto& [name, on] : value.entries())
        map[json::toStd(name)] = on;
    return map;
}

} // namespace

SettingsModel SettingsModel::copyWith(const Changes& changes) const {
    SettingsModel copy = *this;
#define TROVALEZA_SETTINGS_APPLY(type, field, key, constructorDefault, missingDefault)             \
    if (changes.field)                                                                             \
        copy.field = *changes.field;
    // Each row becomes one conditional assignment, so a field with no change keeps this record's
    // value.
    TROVALEZA_SETTINGS_FIELDS(TROVALEZA_SETTINGS_APPLY)
#undef TROVALEZA_SETTINGS_APPLY
    return copy;
}

SettingsModel SettingsModel::fromJson(const json::Json& object) {
    json::requireObject(object, "config.json");
    // Starts at the constructor defaults, but every field is overwritten below, so the defaults
    // that matter here are the missing-key ones.
    SettingsModel read;
#define TROVALEZA_SETTINGS_READ(type, field, key, constructorDefault, missingDefault)              \
    read.field = readValue<type>(object, key, missingDefault);
    // Rows run in table order. storagePathDefinido's missing-key default reads read.storagePath,
    // which is already set because StoragePath comes earlier: a file with only StoragePath
    // "cordeis" reads StoragePathDefinido as true.
    TROVALEZA_SETTINGS_FIELDS(TROVALEZA_SETTINGS_READ)
#undef TROVALEZA_SETTINGS_READ
    return read;
}

json::Json SettingsModel::toJson() const {
    Json object = Json::object();
// type(constructorDefault) is the fallback for a real that JSON cannot hold: such a ttsSpeed is
// written as 0.5.
#define TROVALEZA_SETTINGS_WRITE(type, field, key, constructorDefault, missingDefault)             \
    object[key] = writeValue(field, type(constructorDefault), key);
    TROVALEZA_SETTINGS_FIELDS(TROVALEZA_SETTINGS_WRITE)
#undef TROVALEZA_SETTINGS_WRITE
    return object;
}

} // namespace trovaleza
