#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>
#include <string_view>

// Reading helpers shared by the booklet records; not part of their public surface.
namespace trovaleza::model_json {

// A stored picture path: every "\" becomes "/"; an empty text stays empty; missing or null is none.
std::optional<QString> readPicturePath(const json::Json& object, std::string_view key);

// A stored row or block id. A string is taken as it is, any other non-null value in its JSON text
// form; a missing or null id gets a new digits-only id from readIdFallback().
QString readId(const json::Json& object, std::string_view key);

// Digits-only id for a stored row or block that has none: the current time in microseconds since
// 1970, raised where needed so that every id handed out in this process is greater than the one
// before (two rows read in the same microsecond must not share an id). Thread-safe.
QString readIdFallback();

// Microseconds since 1970-01-01 UTC.
qint64 nowMicros();

// Textual form of any JSON value: a string as it is, anything else as its compact JSON text.
QString textualForm(const json::Json& value);

// copyWith's rule for one field: an absent change keeps the field as it is.
template <typename T, typename U> void apply(T& field, const std::optional<U>& change) {
    if (change)
        field = *change;
}

// Throws JsonError unless `value` is an array whose every entry is an object.
void requireObjectArray(const json::Json& value, std::string_view what);

} // namespace trovaleza::model_json
