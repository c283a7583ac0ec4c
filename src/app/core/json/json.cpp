#include "core/json/json.h"

#include "core/log/log.h"

#include <cmath>

namespace trovaleza::json {

QString fromStd(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string toStd(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

namespace {
QString keyText(std::string_view key) {
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

QByteArray dump(const Json& value, int indent) {
    // `replace` keeps invalid UTF-8 from throwing; QString::toUtf8 never produces any.
    const std::string out = value.dump(indent, ' ', false, Json::error_handler_t::replace);
    return QByteArray(out.data(), qsizetype(out.size()));
}

const Json* find(const Json& object, std::string_view key) {
    requireObject(object, "documento");
    const auto it = object.find(std::string(key));
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void wrongType(std::string_view key, const char* expected) {
    throw JsonError(QStringLiteral("Valor de tipo inválido na chave \"%1\": esperado %2")
                        .arg(keyText(key), QString::fromUtf8(expected)));
}
} // namespace

Json parse(const QByteArray& utf8) {
    try {
        return Json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const nlohmann::json::exception& e) {
        throw JsonError(QStringLiteral("JSON inválido: %1").arg(QString::fromUtf8(e.what())));
    }
}

Json parseObject(const QByteArray& utf8) {
    Json value = parse(utf8);
    requireObject(value, "documento");
    return value;
}

QByteArray dumpCompact(const Json& value) { return dump(value, -1); }
QByteArray dumpIndented(const Json& value) { return dump(value, 2); }

Json real(double value, double fallback, std::string_view key) {
    if (std::isfinite(value))
        return value;
    log::warning(QStringLiteral("Valor numérico inválido substituído pelo padrão"), keyText(key));
    return fallback;
}

Json text(const QString& value) { return toStd(value); }

Json text(const std::optional<QString>& value) {
    return value ? Json(toStd(*value)) : Json(nullptr);
}

Json textList(const QStringList& values) {
    Json list = Json::array();
    for (const QString& v : values)
        list.push_back(toStd(v));
    return list;
}

void requireObject(const Json& value, std::string_view what) {
    if (!value.is_object())
        throw JsonError(QStringLiteral("Esperado um objeto JSON em %1").arg(keyText(what)));
}

std::optional<QString> optString(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        wrongType(key, "texto");
    return fromStd(v->get_ref<const std::string&>());
}

std::optional<bool> optBool(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        wrongType(key, "booleano");
    return v->get<bool>();
}

std::optional<qint64> optInt(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number_integer())
        wrongType(key, "inteiro");
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
        wrongType(key, "inteiro de 64 bits");
    return v->get<qint64>();
}

std::optional<double> optReal(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        wrongType(key, "número");
    return v->get<double>();
}

const Json* optObject(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    if (v && !v->is_object())
        wrongType(key, "objeto");
    return v;
}

const Json* optArray(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    if (v && !v->is_array())
        wrongType(key, "lista");
    return v;
}

std::optional<QStringList> optStringList(const Json& object, std::string_view key) {
    const Json* v = optArray(object, key);
    if (!v)
        return std::nullopt;
    QStringList out;
    for (const Json& item : *v) {
        if (!item.is_string())
            wrongType(key, "lista de textos");
        out << fromStd(item.get_ref<const std::string&>());
    }
    return out;
}

QString getString(const Json& object, std::string_view key, const QString& fallback) {
    return optString(object, key).value_or(fallback);
}
bool getBool(const Json& object, std::string_view key, bool fallback) {
    return optBool(object, key).value_or(fallback);
}
qint64 getInt(const Json& object, std::string_view key, qint64 fallback) {
    return optInt(object, key).value_or(fallback);
}
double getReal(const Json& object, std::string_view key, double fallback) {
    return optReal(object, key).value_or(fallback);
}

} // namespace trovaleza::json
