/*
 * Reads and writes catalogue feeds of downloadable packages. RemoteCordelFeed::fromJson accepts a
 * wrapping object or a bare array, passes each object element to RemoteCordelItem::fromJson, and
 * keeps only items with an address. toJson goes the other way and leaves out empty optional texts.
 * The local helpers turn any non-null JSON value into text, so a number or a boolean in a feed
 * becomes its written form instead of failing the read.
 */
#include "data/models/remote_cordel_feed.h"

#include "core/errors/errors.h"
#include "data/models/model_json_helpers.h"

namespace trovaleza {

namespace {

// The name given to a feed that has none: a bare array, a value of any other type, or an object
// without "nome".
const QString kFonteExterna = QStringLiteral("Fonte Externa");

// The text form of a key's value, or none when the key is missing or null.
std::optional<QString> textOf(const json::Json& object, std::string_view key) {
    const auto found = object.find(key);
    // A null counts as missing, so "local": null reads as the fallback and not as the text of
    // null.
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return model_json::textualForm(*found);
}

QString textOr(const json::Json& object, std::string_view key, const QString& fallback) {
    return textOf(object, key).value_or(fallback);
}

// An empty text and a missing key both read back as empty through textOr, so leaving the key out
// keeps a round trip equal.
void putIfNotEmpty(json::Json& object, const char* key, const QString& value) {
    if (!value.isEmpty())
        object[key] = json::toStd(value);
}

} // namespace

RemoteCordelItem RemoteCordelItem::fromJson(const json::Json& object) {
    json::requireObject(object, "item do feed");
    RemoteCordelItem item;
    item.id = textOr(object, "id", QString());
    item.titulo = textOr(object, "titulo", QStringLiteral("Sem título"));
    const auto autores = object.find("autores");
    // A "autores" array wins, and each entry becomes text, so [1, "Ana"] gives "1" and "Ana".
    // "autor" is used only when "autores" is missing or not an array.
    if (autores != object.end() && autores->is_array()) {
        for (const json::Json& autor : *autores)
            item.autores.append(model_json::textualForm(autor));
    } else if (const auto autor = textOf(object, "autor")) {
        item.autores.append(*autor);
    }
    item.local = textOr(object, "local", QString());
    item.data = textOr(object, "data", QString());
    item.genero = textOr(object, "genero", QString());
    item.url = textOr(object, "url", QString());
    return item;
}

json::Json RemoteCordelItem::toJson() const {
    json::Json o = json::Json::object();
    putIfNotEmpty(o, "id", id);
    o["titulo"] = json::toStd(titulo);
    if (!autores.isEmpty())
        o["autores"] = json::textList(autores);
    putIfNotEmpty(o, "local", local);
    putIfNotEmpty(o, "data", data);
    putIfNotEmpty(o, "genero", genero);
    o["url"] = json::toStd(url);
    return o;
}

RemoteCordelFeed RemoteCordelFeed::fromJson(const json::Json& value) {
    RemoteCordelFeed feed;
    feed.nome = kFonteExterna;
    // Stays null when the value is neither object nor array, or the object has no usable
    // "cordeis"; the feed then has no items.
    const json::Json* items = nullptr;
    if (value.is_object()) {
        feed.nome = textOr(value, "nome", kFonteExterna);
        feed.descricao = textOr(value, "descricao", QString());
        const auto cordeis = value.find("cordeis");
        // A null "cordeis" counts as absent; any other value that is not an array stops the whole
        // read.
        if (cordeis != value.end() && !cordeis->is_null()) {
            if (!cordeis->is_array())
                throw JsonError(QStringLiteral("O valor de \"cordeis\" no feed não é uma lista."));
            items = &*cordeis;
        }
    } else if (value.is_array()) {
        items = &value;
    }
    if (items) {
        feed.cordeis.reserve(qsizetype(items->size()));
        for (const json::Json& element : *items) {
            // Skipping non-objects keeps one bad element from failing the feed, since
            // RemoteCordelItem::fromJson would throw on it.
            if (!element.is_object())
                continue;
            RemoteCordelItem item = RemoteCordelItem::fromJson(element);
            // An item without a url is dropped: three objects, one lacking "url", give two items.
            if (!item.url.isEmpty())
                feed.cordeis.append(std::move(item));
        }
    }
    return feed;
}

// Always writes "cordeis", even when empty, so the output reads back through the object branch
// with its name kept.
json::Json RemoteCordelFeed::toJson() const {
    json::Json o = json::Json::object();
    o["nome"] = json::toStd(nome);
    putIfNotEmpty(o, "descricao", descricao);
    json::Json list = json::Json::array();
    for (const RemoteCordelItem& item : cordeis)
        list.push_back(item.toJson());
    o["cordeis"] = std::move(list);
    return o;
}

} // namespace trovaleza
