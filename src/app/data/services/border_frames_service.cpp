/*
 * Lists the border-frame images among an asset bundle's files, ordered by frame number, and keeps
 * that list for each bundle. getAvailableBorderAssets finds or makes the BorderFramesCache of the
 * given bundle in a process-wide table held by weak pointers. BorderFramesCache::get then filters
 * the bundle's listing through filterAndSortBorderAssets once and keeps the result, falling back
 * to fallbackBorderAssets when the listing fails or holds no frame. extractNumber supplies the
 * numeric sort key.
 */
#include "data/services/border_frames_service.h"

#include "core/assets/asset_bundle.h"
#include "core/errors/error_text.h"
#include "core/log/log.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

namespace trovaleza {

QStringList BorderFramesCache::get(const AssetBundle& bundle) {
    std::lock_guard lock(m_mutex);
    // The stored list is never empty (the fallback sees to that), so a non-empty list means the
    // work is done; the check runs under the mutex, so two first callers never both list the
    // bundle.
    if (!m_frames.isEmpty())
        return m_frames;
    QStringList frames;
    try {
        frames = BorderFramesService::filterAndSortBorderAssets(bundle.list());
    } catch (...) {
        log::warning(QStringLiteral("Erro ao listar as molduras"),
                     errorLogText(std::current_exception()));
    }
    if (frames.isEmpty())
        frames = BorderFramesService::fallbackBorderAssets();
    m_frames = frames;
    return m_frames;
}

QCoro::Task<QStringList> BorderFramesService::getAvailableBorderAssets(SharedAssets assets) {
    // One cache per bundle, dropped with its bundle.
    static std::mutex mutex;
    static std::vector<
        std::pair<std::weak_ptr<const AssetBundle>, std::shared_ptr<BorderFramesCache>>>
        caches;
    std::shared_ptr<BorderFramesCache> cache;
    {
        std::lock_guard lock(mutex);
        // Entries whose bundle has been destroyed are dropped on every call, so the table does not
        // grow with bundles that are gone.
        std::erase_if(caches, [](const auto& entry) { return entry.first.expired(); });
        // Matched by pointer identity: two SharedAssets over the same bundle share one cache.
        for (const auto& [bundle, kept] : caches)
            if (bundle.lock() == assets.shared())
                cache = kept;
        if (!cache) {
            cache = std::make_shared<BorderFramesCache>();
            caches.emplace_back(assets.shared(), cache);
        }
    }
    // The table lock is released before get, so one bundle's slow listing holds only that bundle's
    // own mutex.
    co_return cache->get(*assets);
}

std::optional<qint64> BorderFramesService::extractNumber(const QString& path) {
    // Unanchored and case-sensitive; for more digits than a qint64 holds, such as twenty nines,
    // toLongLong fails and no number is returned.
    static const QRegularExpression number(QStringLiteral(R"(borda_cordel_(\d+))"));
    const QRegularExpressionMatch m = number.match(path);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = m.captured(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QStringList BorderFramesService::filterAndSortBorderAssets(const QStringList& paths) {
    // Matched against a lower-cased, "/"-separated copy, so "Borda_Cordel_3.PNG" passes, but
    // extractNumber searches the original text, finds no lower-case "borda_cordel_" and the path
    // lands among the unnumbered ones.
    static const QRegularExpression frame(QStringLiteral(R"(borda_cordel_\d+\.png\z)"));
    struct Entry {
        QString path;
        std::optional<qint64> number;
    };
    QList<Entry> numbered;
    QList<Entry> others;
    for (const QString& path : paths) {
        QString normal = path;
        normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!frame.match(normal.toLower()).hasMatch())
            continue;
        Entry e{path, extractNumber(path)};
        (e.number ? numbered : others).append(std::move(e));
    }
    // Comparing by number where both paths have one and by text otherwise is not a consistent
    // order for every mix (it can form a cycle). Numbered paths are ordered by number, the rest
    // by text, and the two runs merged by text: the same result wherever that comparison is
    // consistent, and a well-defined one where it is not.
    std::sort(numbered.begin(), numbered.end(), [](const Entry& a, const Entry& b) {
        // Equal numbers fall back to text, e.g. "a/borda_cordel_02.png" before
        // "b/borda_cordel_2.png", both being 2.
        return *a.number != *b.number ? *a.number < *b.number : a.path < b.path;
    });
    std::sort(others.begin(), others.end(),
              [](const Entry& a, const Entry& b) { return a.path < b.path; });
    QStringList out;
    out.reserve(numbered.size() + others.size());
    qsizetype n = 0;
    qsizetype o = 0;
    // Merge of the two sorted runs: an unnumbered path is taken while it sorts before the next
    // numbered one by text, or once the numbered run is used up.
    while (n < numbered.size() || o < others.size()) {
        const bool takeOther =
            n == numbered.size() || (o < others.size() && others[o].path < numbered[n].path);
        out.append(takeOther ? others[o++].path : numbered[n++].path);
    }
    return out;
}

QStringList BorderFramesService::fallbackBorderAssets() {
    QStringList out;
    // Eleven paths, numbered 1 to 11, already in the order the numeric sort would give.
    for (int i = 1; i <= 11; ++i)
        out.append(QStringLiteral("assets/images/frames/borda_cordel_%1.png").arg(i));
    return out;
}

} // namespace trovaleza
