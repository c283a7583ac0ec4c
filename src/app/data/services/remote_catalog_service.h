#pragma once

#include "core/errors/errors.h"
#include "data/models/remote_cordel_feed.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace trovaleza {

// A feed could not be read, or the download folder could not be made.
class RemoteCatalogError : public Error {
public:
    using Error::Error;
};

// Reads catalogue feeds over HTTP(S), downloads the packages they list into "baixados" below the
// storage folder, and builds feeds from a folder of packages.
//
// Feeds are outside input: packages are fetched only from http and https addresses (redirects
// included), each lands under a plain ".crd" name directly inside "baixados", and a download is
// written to a temporary file that replaces the target only once it is complete and opens as a
// package. Requests run one after another from the caller's (UI) thread, each given up when the
// server falls silent for its deadline and with a bounded read buffer; bodies go to temporary
// files as they arrive, a body longer than its limit is refused as soon as that shows (from
// Content-Length when the server sends it), feeds are parsed, merged and turned into a download
// list on worker threads, and refused bodies are removed there too.
class CordelRemoteSourceService {
public:
    struct Limits {
        // How long a feed or a package transfer may go without a byte arriving (waiting for the
        // answer included) before it is given up. A transfer that keeps moving is never cut; the
        // size limits below bound it.
        std::chrono::milliseconds feedTimeout{15000};
        std::chrono::milliseconds downloadTimeout{30000};
        // Largest feed read: a real catalogue takes kilobytes, so this only stops a wrong or
        // hostile address before its body is parsed.
        qint64 maxFeedBytes = 32LL * 1024 * 1024;
        // Largest package accepted; it bounds the disk one listed address can fill.
        qint64 maxPackageBytes = 1024LL * 1024 * 1024;
    };
    using ProgressCallback = std::function<void(const QString& message, double fraction)>;

    // `client` carries every request; a new one is made when it is null.
    explicit CordelRemoteSourceService(std::shared_ptr<QNetworkAccessManager> client = nullptr);
    CordelRemoteSourceService(std::shared_ptr<QNetworkAccessManager> client, Limits limits);

    // One feed. Throws RemoteCatalogError (network failure, time-out, status outside 200..299,
    // malformed UTF-8) or JsonError (bad JSON, "cordeis" not a list).
    QCoro::Task<RemoteCordelFeed> fetchFeed(QString address) const;

    // Reads every valid feed address, then downloads each listed package that is not already in
    // "baixados" as a package. Failed feeds and packages become warnings (the items whose address
    // is not http or https one warning together); only a download folder that cannot be made
    // throws (RemoteCatalogError). `onProgress` may be empty.
    QCoro::Task<SyncResult> sincronizarFontes(QString storageFolder, QStringList addresses,
                                              ProgressCallback onProgress) const;

    // One item per readable ".crd" file directly inside `folder`, by file name; the address of
    // each is `baseAddress` (with a "/" added) followed by the file name. Unreadable packages are
    // logged and left out. Runs on a worker thread.
    QCoro::Task<QList<RemoteCordelItem>> scanFolderForCrdFiles(QString folder,
                                                               QString baseAddress) const;
    // The same scan, blocking the calling thread.
    static QList<RemoteCordelItem> scanFolder(const QString& folder, const QString& baseAddress);

    // The feed text, indented by two spaces; an empty `nome` becomes "Minha Coleção de Cordéis".
    static QString generateFeedJson(const QList<RemoteCordelItem>& items, const QString& nome,
                                    const QString& descricao);

    // Name of the file an item is saved under, `position` counted from 0 in the merged list:
    // the address's last path segment, percent-decoded, when it ends in ".crd", else
    // "<id>.crd", else "cordel_<position+1>.crd". A name that is not a safe plain file name once
    // decoded (or not UTF-8) gives the last form; a safe name longer than `kMaxNameBytes` is
    // shortened, keeping its start, a short digest of the whole name and its extension.
    static QString targetFileName(const RemoteCordelItem& item, qsizetype position);
    // True for a plain file name ending in ".crd" that is safe on every system: no separators,
    // drive colon, characters Windows refuses, control characters, ".." or leading dot (a hidden
    // file), no device name such as "CON" or "LPT1" before its first dot, and at most
    // `kMaxNameBytes` bytes in UTF-8.
    static bool isSafeDownloadName(const QString& name);
    // Longest file name most file systems take (bytes on Linux, UTF-16 units on Windows; a name of
    // this many UTF-8 bytes fits both).
    static constexpr qsizetype kMaxNameBytes = 255;

private:
    std::shared_ptr<QNetworkAccessManager> m_client;
    Limits m_limits;
};

} // namespace trovaleza
