/*
 * Helpers for the records' JSON readers: picture paths with normalised separators, ids read as
 * text with a unique time-based fallback, and a check that a value is a list of objects.
 */
#include "data/models/model_json_helpers.h"

#include <chrono>

#include <atomic>

namespace trovaleza::model_json {

std::optional<QString> readPicturePath(const json::Json& object, std::string_view key) {
    std::optional<QString> path = json::optString(object, key);
    if (path)
        path->replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

qint64 nowMicros() {
    // QDateTime has millisecond resolution only; std::chrono's system clock gives microseconds.
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QString readIdFallback() {
    // The last fallback id handed out, shared by every thread.
    static std::atomic<qint64> last{0};
    qint64 candidate = nowMicros();
    qint64 previous = last.load();
    for (;;) {
        // If the clock has not passed the last id, the next number is used: last 1000 and clock
        // 1000 give 1001. A failed exchange reloads previous, and the choice is made again.
        const qint64 next = candidate > previous ? candidate : previous + 1;
        if (last.compare_exchange_weak(previous, next))
            return QString::number(next);
    }
}

QString textualForm(const json::Json& value) {
    if (value.is_string())
        return json::fromStd(value.get_ref<const std::string&>());
    // Other values become compact JSON text, so the number 7 reads as "7".
    return QString::fromUtf8(json::dumpCompact(value));
}

QString readId(const json::Json& object, std::string_view key) {
    json::requireObject(object, "registro");
    const auto it = object.find(std::string(key));
    // A missing or null id gets a fresh fallback id instead of failing.
    if (it == object.end() || it->is_null())
        return readIdFallback();
    return textualForm(*it);
}

void requireObjectArray(const json::Json& value, std::string_view what) {
    if (!value.is_array())
        throw JsonError(QStringLiteral("Esperada uma lista em \"%1\"")
                            .arg(QString::fromUtf8(what.data(), qsizetype(what.size()))));
    for (const json::Json& item : value)
        json::requireObject(item, what);
}

} // namespace trovaleza::model_json
