#pragma once

#include "core/errors/errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace trovaleza::json {

// Keeps keys in insertion order: writers emit a fixed order and unknown objects round-trip.
using Json = nlohmann::ordered_json;

QString fromStd(const std::string& utf8);
std::string toStd(const QString& text);

// Deepest nesting of lists and objects a document may have; the root counts as level 1.
constexpr int kMaxDepth = 64;

// Parses UTF-8 JSON text; throws JsonError on bad syntax (kind Syntax, with line and column) or
// on lists and objects nested deeper than kMaxDepth levels (kind TooDeep), which is refused
// before any of the deep value is built: outside documents must not exhaust the stack of the
// code that later copies, compares or writes them.
Json parse(const QByteArray& utf8);
// As parse, and throws JsonError unless the document is an object.
Json parseObject(const QByteArray& utf8);

// The same failure told of one document: `subject` names it as a sentence starts ("O feed",
// "O arquivo projeto.json do pacote"), giving "O feed está corrompido (linha 1, coluna 12).".
JsonError inDocument(const JsonError& error, const QString& subject);
// parse() and parseObject() whose failures are told of `subject`.
Json parse(const QByteArray& utf8, const QString& subject);
Json parseObject(const QByteArray& utf8, const QString& subject);

// Compact text, keys in insertion order, UTF-8, reals always with a fraction ("18.0").
QByteArray dumpCompact(const Json& value);
// As dumpCompact but indented by two spaces.
QByteArray dumpIndented(const Json& value);

// A real for writing: a NaN or infinity would be written as null and silently reset on the next
// read, so it is replaced by `fallback` (with a log line naming `key`).
Json real(double value, double fallback, std::string_view key = {});
// A text, or null for none.
Json text(const QString& value);
Json text(const std::optional<QString>& value);
Json textList(const QStringList& values);

// Strict readers of one key of an object. A missing key or null gives nullopt (or the default);
// a value of another type throws JsonError. Integers are accepted for reals, but a real is never
// accepted for an integer. Throws JsonError too when `object` is not an object.
std::optional<QString> optString(const Json& object, std::string_view key);
std::optional<bool> optBool(const Json& object, std::string_view key);
std::optional<qint64> optInt(const Json& object, std::string_view key);
std::optional<double> optReal(const Json& object, std::string_view key);
// Pointers into `object`; nullptr when missing or null.
const Json* optObject(const Json& object, std::string_view key);
const Json* optArray(const Json& object, std::string_view key);
// A list of texts; every element must be a text.
std::optional<QStringList> optStringList(const Json& object, std::string_view key);

QString getString(const Json& object, std::string_view key, const QString& fallback);
bool getBool(const Json& object, std::string_view key, bool fallback);
qint64 getInt(const Json& object, std::string_view key, qint64 fallback);
double getReal(const Json& object, std::string_view key, double fallback);

// Throws JsonError unless `value` is an object; `what` names it in the message.
void requireObject(const Json& value, std::string_view what);

} // namespace trovaleza::json
