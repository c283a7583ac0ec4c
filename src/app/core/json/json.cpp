/*
 * Wraps nlohmann's ordered JSON with the program's rules. parse turns the library's failures into
 * JsonError with a Portuguese message and a kind, plus a line and column for syntax errors.
 * inDocument rewords such an error so that it names one document. The typed readers look up one
 * key, treat a missing or null value as absent, and throw JsonError for any other type. A linear
 * prescan decides whether the slower depth-checking callback parse is needed. The writers keep key
 * order and replace non-finite reals before they are stored.
 */
#include "core/json/json.h"

#include "core/log/log.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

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

// Checks the container first, so every reader throws when given a non-object. A null value is
// reported as missing, which is why the readers give nullopt for it.
const Json* find(const Json& object, std::string_view key) {
    requireObject(object, "documento");
    const auto it = object.find(std::string(key));
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// The short constructor leaves the kind as Content, so inDocument later lowercases this message
// and appends it after the subject.
[[noreturn]] void wrongType(std::string_view key, const char* expected) {
    throw JsonError(QStringLiteral("Valor de tipo inválido na chave \"%1\": esperado %2")
                        .arg(keyText(key), QString::fromUtf8(expected)));
}
} // namespace

namespace {
// Raised by the parser's callback; never leaves parse().
struct TooDeep {};

// Line and column (from 1) of the reader's position `offset` (the count of bytes it had read, the
// end of the input counting as one more), as the reader itself counts them.
std::pair<int, int> lineAndColumn(const QByteArray& utf8, std::size_t offset) {
    // The offset is clamped so that the column computed below always fits an int.
    const qsizetype read = qsizetype(std::min<std::size_t>(offset, std::size_t(INT_MAX)));
    int line = 1;
    qsizetype lineStart = 0;
    // A newline that was the last byte read still belongs to the line it ends.
    for (qsizetype i = 0; i + 1 < std::min(read, utf8.size()); ++i) {
        if (utf8[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return {line, int(std::max<qsizetype>(1, read - lineStart))};
}
} // namespace

namespace {

// True when a list or object opens more than kMaxDepth levels deep, outside strings. Linear.
bool nestedBeyondLimit(const QByteArray& utf8) {
    // This scan does not check syntax: stray closers can drive depth below zero, and judging
    // validity is left to the parser.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : utf8) {
        // A backslash makes the next byte inert, so an escaped quote does not end the string, and
        // brackets inside strings are never counted.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // The root counts as level 1, so with kMaxDepth 64 the 65th nested opener returns true
            // and 64 levels pass.
            if (++depth > kMaxDepth)
                return true;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace

Json parse(const QByteArray& utf8) {
    // The callback sees each container as it opens, before its content is built: a document
    // nested beyond the limit is refused there, so no deep value ever exists.
    const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event, Json&) {
        // Only container start events can throw. Returning true keeps every value, so the callback
        // changes nothing else about the result.
        if ((event == Json::parse_event_t::object_start ||
             event == Json::parse_event_t::array_start) &&
            depth >= kMaxDepth)
            throw TooDeep{};
        return true;
    };
    try {
        // The reader's callback form takes time quadratic in the length of a list (it walks the
        // enclosing container after each value): it only reads documents that a scan finds
        // nested too deep, and stops at the same place as before.
        if (!nestedBeyondLimit(utf8))
            return Json::parse(utf8.constBegin(), utf8.constEnd());
        // Only reached when the scan saw too deep a nesting, so this is the one path where the
        // callback can throw TooDeep.
        return Json::parse(utf8.constBegin(), utf8.constEnd(), limitDepth);
    } catch (const TooDeep&) {
        // Has no position, so inDocument words this kind on its own. The English detail is kept
        // for the log line.
        throw JsonError(JsonError::Kind::TooDeep,
                        QStringLiteral("Os dados JSON têm listas ou objetos aninhados em mais de "
                                       "%1 níveis.")
                            .arg(kMaxDepth),
                        QStringLiteral("nesting deeper than %1 levels").arg(kMaxDepth));
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte is the library's count of bytes read at the failure, which lineAndColumn turns
        // into the position shown to the user.
        const auto [line, column] = lineAndColumn(utf8, e.byte);
        throw JsonError(JsonError::Kind::Syntax,
                        QStringLiteral("Os dados JSON estão corrompidos (linha %1, coluna %2).")
                            .arg(line)
                            .arg(column),
                        QString::fromUtf8(e.what()), line, column);
    } catch (const nlohmann::json::exception& e) {
        // Any other library exception carries no position here, so line and column stay 0 and
        // inDocument leaves them out.
        throw JsonError(JsonError::Kind::Syntax, QStringLiteral("Os dados JSON estão corrompidos."),
                        QString::fromUtf8(e.what()));
    }
}

// A valid document whose root is not an object throws a Content JsonError naming "documento".
Json parseObject(const QByteArray& utf8) {
    Json value = parse(utf8);
    requireObject(value, "documento");
    return value;
}

// Keeps the kind, detail and position of `e`, so callers can still branch on the kind after the
// rewording.
JsonError inDocument(const JsonError& e, const QString& subject) {
    const QString start = subject + QStringLiteral(" está corrompido");
    switch (e.kind()) {
    case JsonError::Kind::Syntax:
        if (e.line() > 0)
            return JsonError(
                e.kind(),
                start + QStringLiteral(" (linha %1, coluna %2).").arg(e.line()).arg(e.column()),
                e.detail(), e.line(), e.column());
        return JsonError(e.kind(), start + QLatin1Char('.'), e.detail());
    case JsonError::Kind::TooDeep:
        return JsonError(e.kind(),
                         start + QStringLiteral(": tem listas ou objetos aninhados em mais de "
                                                "%1 níveis.")
                                     .arg(kMaxDepth),
                         e.detail());
    case JsonError::Kind::Content:
        break;
    }
    // Content messages are appended as a clause. For subject "O feed" and "Valor de tipo inválido
    // na chave \"x\": esperado texto", the result is "O feed está corrompido: valor de tipo
    // inválido na chave \"x\": esperado texto.".
    QString why = e.message();
    if (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    // Guards the first-letter access for an empty message, which yields "… está corrompido: .".
    if (!why.isEmpty())
        why[0] = why[0].toLower();
    return JsonError(e.kind(), start + QStringLiteral(": ") + why + QLatin1Char('.'), e.detail());
}

Json parse(const QByteArray& utf8, const QString& subject) {
    try {
        return parse(utf8);
    } catch (const JsonError& e) {
        throw inDocument(e, subject);
    }
}

Json parseObject(const QByteArray& utf8, const QString& subject) {
    try {
        return parseObject(utf8);
    } catch (const JsonError& e) {
        throw inDocument(e, subject);
    }
}

QByteArray dumpCompact(const Json& value) {
    // An indent of -1 makes the library write everything on one line with no spaces.
    return dump(value, -1);
}
QByteArray dumpIndented(const Json& value) {
    return dump(value, 2);
}

// Integers and other finite values pass unchanged. `key` is only used for the warning line.
Json real(double value, double fallback, std::string_view key) {
    if (std::isfinite(value))
        return value;
    log::warning(QStringLiteral("Valor numérico inválido substituído pelo padrão"), keyText(key));
    return fallback;
}

Json text(const QString& value) {
    return toStd(value);
}

Json text(const std::optional<QString>& value) {
    // nullopt becomes JSON null, which the readers report as missing when the value is read back.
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
        throw JsonError(QStringLiteral("Esperado um objeto JSON em \"%1\"").arg(keyText(what)));
}

std::optional<QString> optString(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        wrongType(key, "texto");
    // get_ref reads the stored string in place rather than through a converting get.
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
    // An unsigned value above INT64_MAX, such as 9223372036854775808, cannot fit in qint64, so it
    // is refused as a type error instead of wrapping.
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
        wrongType(key, "inteiro de 64 bits");
    return v->get<qint64>();
}

std::optional<double> optReal(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    if (!v)
        return std::nullopt;
    // is_number also accepts integers, so a stored 3 reads as 3.0.
    if (!v->is_number())
        wrongType(key, "número");
    return v->get<double>();
}

const Json* optObject(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    // The pointer stays valid only while `object` lives and is not changed.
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
    // One element that is not a text rejects the whole list, and the message names the list's key,
    // not the element's position.
    for (const Json& item : *v) {
        if (!item.is_string())
            wrongType(key, "lista de textos");
        out << fromStd(item.get_ref<const std::string&>());
    }
    return out;
}

// The fallback covers only a missing or null value; a value of the wrong type still throws.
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
