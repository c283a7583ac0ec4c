/*
 * Holds one layout template as three texts plus a raw JSON config object, converts it to and from
 * a catalogue entry, and reads each layout option out of the config on every call without caching.
 * fromJson checks the fields in a fixed order and throws JsonError at the first bad one. The typed
 * getters go through json::getBool, getReal and getString, each with a fixed default for its key.
 * The OrDefault twins wrap those same getters, so any exception becomes that default plus one
 * warning naming the template id.
 */
#include "data/services/template_definition.h"

#include "core/errors/error_text.h"
#include "core/errors/errors.h"
#include "core/log/log.h"

#include <utility>

namespace trovaleza {

namespace {

// A missing key and a value that is not text (a number, null, an object) both throw, with the key
// named in the message. fromJson calls this for id, nome and tipo in that order, so the first bad
// one of the three is the one reported.
QString requiredText(const json::Json& object, std::string_view key) {
    const auto it = object.find(std::string(key));
    if (it == object.end() || !it->is_string())
        throw JsonError(QStringLiteral("Template sem o texto obrigatório \"%1\"")
                            .arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
    // The is_string test above makes sure the value is a string before a reference to it is taken.
    return json::fromStd(it->get_ref<const std::string&>());
}

// Runs a throwing read; on a wrong type logs one line naming the template and gives `fallback`.
template <typename T, typename Read>
T orDefault(const TemplateDefinition& t, Read read, T fallback) noexcept {
    // catch (...) takes every exception that the read raises, not only JsonError. The noexcept of
    // the OrDefault members depends on that.
    try {
        return read();
    } catch (...) {
        // The message names t.id(), which is empty for a default-constructed template.
        log::warning(QStringLiteral("Configuração inválida no template %1: %2. Usando o padrão.")
                         .arg(t.id(), errorLogText(std::current_exception())));
        return fallback;
    }
}

} // namespace

// An empty object makes every getter find no key and return its default.
TemplateDefinition::TemplateDefinition() : m_config(json::Json::object()) {}

TemplateDefinition::TemplateDefinition(QString id, QString nome, QString tipo, json::Json config)
    : m_id(std::move(id)), m_nome(std::move(nome)), m_tipo(std::move(tipo)),
      m_config(std::move(config)) {
    // A config that is not an object (null, an array, a number) becomes an empty object, so the
    // getters only ever search an object. For example, passing the JSON value 5 leaves config {},
    // and hasTitulo() then returns true.
    if (!m_config.is_object())
        m_config = json::Json::object();
}

TemplateDefinition TemplateDefinition::fromJson(const json::Json& object) {
    // Checks run in order: the object itself, id, nome, tipo, then config. Nothing is built until
    // all of them pass.
    if (!object.is_object())
        throw JsonError(QStringLiteral("Entrada do catálogo de templates não é um objeto JSON"));
    QString id = requiredText(object, "id");
    QString nome = requiredText(object, "nome");
    QString tipo = requiredText(object, "tipo");
    const auto config = object.find("config");
    // An empty config object is accepted. Its option values are not type-checked here, so a
    // wrong-typed option only shows up when its getter is called.
    if (config == object.end() || !config->is_object())
        throw JsonError(QStringLiteral("Template %1 sem o objeto \"config\"").arg(id));
    return TemplateDefinition(std::move(id), std::move(nome), std::move(tipo), *config);
}

// Uses the same four keys that fromJson reads, so the output of this method is accepted by
// fromJson.
json::Json TemplateDefinition::toJson() const {
    json::Json out = json::Json::object();
    out["id"] = json::text(m_id);
    out["nome"] = json::text(m_nome);
    out["tipo"] = json::text(m_tipo);
    // The config is written back as stored, including keys that no getter reads, such as
    // "headerHeight" in the built-in inner pages.
    out["config"] = m_config;
    return out;
}

// Defaults across the getters: false for header, image, divider, full-screen image, text shadow
// and hiding images; 0.0 for image height and the biography offset; 16.0 for the header font size;
// "#000000" for the text colour.
bool TemplateDefinition::hasHeader() const { return json::getBool(m_config, "hasHeader", false); }
bool TemplateDefinition::hasImage() const { return json::getBool(m_config, "hasImage", false); }
double TemplateDefinition::imageHeight() const {
    return json::getReal(m_config, "imageHeight", 0.0);
}
bool TemplateDefinition::hasDivider() const {
    return json::getBool(m_config, "hasDivider", false);
}
double TemplateDefinition::headerFontSize() const {
    return json::getReal(m_config, "headerFontSize", 16.0);
}
bool TemplateDefinition::isFullScreenImage() const {
    return json::getBool(m_config, "isFullScreenImage", false);
}
// Title, author and footer default to true, so a config without these keys shows all three.
bool TemplateDefinition::hasTitulo() const { return json::getBool(m_config, "hasTitulo", true); }
bool TemplateDefinition::hasAutor() const { return json::getBool(m_config, "hasAutor", true); }
bool TemplateDefinition::hasRodape() const { return json::getBool(m_config, "hasRodape", true); }
QString TemplateDefinition::textColor() const {
    return json::getString(m_config, "textColor", QStringLiteral("#000000"));
}
bool TemplateDefinition::hasTextShadow() const {
    return json::getBool(m_config, "hasTextShadow", false);
}
bool TemplateDefinition::hideImages() const {
    return json::getBool(m_config, "hideImages", false);
}
double TemplateDefinition::biografiaFontSizeOffset() const {
    return json::getReal(m_config, "biografiaFontSizeOffset", 0.0);
}

// Each OrDefault passes the same default as its plain getter. A missing key and a wrong-typed
// value therefore give the same result, and only the wrong type writes a log line.
bool TemplateDefinition::hasHeaderOrDefault() const noexcept {
    return orDefault(*this, [this] { return hasHeader(); }, false);
}
bool TemplateDefinition::hasImageOrDefault() const noexcept {
    return orDefault(*this, [this] { return hasImage(); }, false);
}
double TemplateDefinition::imageHeightOrDefault() const noexcept {
    return orDefault(*this, [this] { return imageHeight(); }, 0.0);
}
bool TemplateDefinition::hasDividerOrDefault() const noexcept {
    return orDefault(*this, [this] { return hasDivider(); }, false);
}
double TemplateDefinition::headerFontSizeOrDefault() const noexcept {
    return orDefault(*this, [this] { return headerFontSize(); }, 16.0);
}
bool TemplateDefinition::isFullScreenImageOrDefault() const noexcept {
    return orDefault(*this, [this] { return isFullScreenImage(); }, false);
}
bool TemplateDefinition::hasTituloOrDefault() const noexcept {
    return orDefault(*this, [this] { return hasTitulo(); }, true);
}
bool TemplateDefinition::hasAutorOrDefault() const noexcept {
    return orDefault(*this, [this] { return hasAutor(); }, true);
}
bool TemplateDefinition::hasRodapeOrDefault() const noexcept {
    return orDefault(*this, [this] { return hasRodape(); }, true);
}
QString TemplateDefinition::textColorOrDefault() const noexcept {
    // The colour text is passed on unchecked, so any string stored under "textColor" is returned
    // as it is.
    return orDefault(*this, [this] { return textColor(); }, QStringLiteral("#000000"));
}
bool TemplateDefinition::hasTextShadowOrDefault() const noexcept {
    return orDefault(*this, [this] { return hasTextShadow(); }, false);
}
bool TemplateDefinition::hideImagesOrDefault() const noexcept {
    return orDefault(*this, [this] { return hideImages(); }, false);
}
double TemplateDefinition::biografiaFontSizeOffsetOrDefault() const noexcept {
    return orDefault(*this, [this] { return biografiaFontSizeOffset(); }, 0.0);
}

} // namespace trovaleza
