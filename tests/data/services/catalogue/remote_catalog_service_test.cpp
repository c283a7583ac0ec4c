/*
 * Runs the remote catalogue service end to end against loopback HTTP servers and checks the
 * results. The covered cases are syncing feeds into the "baixados" folder of a temporary storage
 * directory, refusing non-package downloads, oversized or deeply nested feeds, stalled transfers
 * and hostile names, plus direct checks of file-name choice, folder scanning and feed text. The
 * helpers build packages in memory (package, StreamedPackage), run a sync to completion through
 * QCoro::waitFor, record progress calls, and measure event-loop gaps and resident memory. The file
 * also replaces the process's unlink and close so that, while a SlowRemovals object lives, freeing
 * a file under "/baixados/" sleeps like a slow disk. CatalogueTest gives each test a fresh storage
 * directory and a shared server whose lifetimes outlast slow runs.
 */
#include "core/log/log.h"
#include "data/models/cordel_model.h"
#include "data/services/remote_catalog_service.h"
#include "data/services/zip/zip_archive.h"
#include "support/loopback_http_server.h"
#include "support/test_support.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#include <climits>
#include <cstdlib>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace trovaleza;
using test::LoopbackHttpServer;
using Service = CordelRemoteSourceService;

namespace {

// Milliseconds that freeing a download's temporary file takes while a test sets it.
std::atomic<int> slowRemovalMs{0};
// Set while the replaced unlink or close does its own checks, so the stat, opendir, readdir and
// close calls made by those checks pass straight through instead of re-entering the slow path; it
// is thread_local so a guarded call on one thread never hides another thread's call.
thread_local bool inStandIn = false;

// Open descriptors of this process on the file (`device`, `inode`), `except` left out.
int descriptorsOn(dev_t device, ino_t inode, int except) {
    // Counts by walking /proc/self/fd, so it works only on Linux; if that folder cannot be opened
    // the count stays 0 and the file is treated as unused.
    int count = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
        // The directory stream holds a descriptor of its own, which shows up in the listing and
        // must not be counted.
        const int own = dirfd(fds);
        while (const dirent* entry = readdir(fds)) {
            // The entries "." and ".." give 0 from atoi; the leading-dot test below keeps them
            // from being taken for descriptor 0.
            const int fd = std::atoi(entry->d_name);
            struct stat st {};
            // The file is matched by device and inode rather than by path, because an unlinked
            // file no longer has a path to compare.
            if (entry->d_name[0] != '.' && fd != own && fd != except && fstat(fd, &st) == 0 &&
                st.st_dev == device && st.st_ino == inode)
                ++count;
        }
        closedir(fds);
    }
    return count;
}

// As a disk does with a big file, a file of the download folder takes `slowRemovalMs` to free
// when its last name and its last descriptor are gone, by whichever call lets go of the last.
void freeingTakesTime(const struct stat& st, int except) {
    // Reads the setting once so the check and the sleep agree even if a test resets it meanwhile.
    const int ms = slowRemovalMs.load();
    // Sleeps only in the call that drops the last reference. Example: a temporary file is open
    // once and then unlinked, so unlink sees one link but one descriptor and does not sleep; the
    // later close sees zero links and no other descriptor (its own is `except`) and sleeps.
    if (ms > 0 && st.st_nlink <= 1 && descriptorsOn(st.st_dev, st.st_ino, except) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// RTLD_NEXT finds the next definition after this program's own, that is the C library's, so each
// wrapper can forward to the real call.
template <typename F>
F realCall(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

// Every unlink and close of this program pass here.
extern "C" int unlink(const char* path) noexcept {
    // Resolved on first use; a function-local static is initialised once even when several threads
    // call at the same time.
    static const auto real = realCall<int (*)(const char*)>("unlink");
    // Only paths containing "/baixados/" are slowed, only while a test has turned slowing on, and
    // never from inside the checks themselves.
    if (slowRemovalMs.load() > 0 && !inStandIn && std::strstr(path, "/baixados/")) {
        inStandIn = true;
        struct stat st {};
        // The file has to be looked at before the real unlink, because after it the name is gone;
        // if stat fails there is no delay.
        if (stat(path, &st) == 0)
            freeingTakesTime(st, -1);
        inStandIn = false;
    }
    // The sleep happens before forwarding, so whichever thread removes the file bears the delay,
    // which is what the event-loop gap tests measure.
    return real(path);
}

extern "C" int close(int fd) {
    static const auto real = realCall<int (*)(int)>("close");
    // Unlike unlink, close is checked for every descriptor, and the folder test follows from the
    // descriptor's link target.
    if (slowRemovalMs.load() > 0 && !inStandIn) {
        inStandIn = true;
        // The buffer starts zeroed and readlink may fill at most one byte less, so the last zero
        // ends the string, since readlink adds no terminator.
        char link[PATH_MAX] = {};
        struct stat st {};
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        // A temporary file made unnamed shows as "<folder>/#<inode>" whatever its later name.
        if (readlink(self.c_str(), link, sizeof link - 1) > 0 && std::strstr(link, "/baixados/") &&
            fstat(fd, &st) == 0 && st.st_nlink == 0)
            freeingTakesTime(st, fd);
        // Cleared before forwarding, so the real close below runs unguarded like any other close.
        inStandIn = false;
    }
    // Always forwards, whether or not a delay was taken, so the descriptor is closed in every
    // case.
    return real(fd);
}

namespace trovaleza {
// Lets GoogleTest print RemoteCordelItem values in failure messages as compact JSON instead of raw
// bytes.
void PrintTo(const RemoteCordelItem& item, std::ostream* out) {
    *out << json::dumpCompact(item.toJson()).toStdString();
}
} // namespace trovaleza

namespace {

// A real package: projeto.json of the empty booklet, changed by `edit`.
QByteArray package(const std::function<void(json::Json&)>& edit = {}) {
    // Starts from the empty booklet's JSON, so an unedited package matches what CordelModel itself
    // writes.
    json::Json doc = CordelModel::vazio().toJson();
    if (edit)
        edit(doc);
    // Two entries: projeto.json, which makes the archive a package, and a small second file.
    return zip::buildArchive({{.name = "projeto.json", .data = json::dumpCompact(doc)},
                              {.name = "thumb.png", .data = QByteArray("png")}});
}

// The feed is named "Feed" and has an empty description, which generateFeedJson leaves out of the
// text, as the feed-text test shows.
QByteArray feedText(const QList<RemoteCordelItem>& items) {
    return Service::generateFeedJson(items, "Feed", "").toUtf8();
}

Service service(Service::Limits limits = {}) {
    auto client = std::make_shared<QNetworkAccessManager>();
    client->setProxy(QNetworkProxy::NoProxy);
    return Service(client, limits);
}

// Records every progress call in order; the callback captures this, so the Progress must outlive
// the sync it is passed to.
struct Progress {
    QStringList messages;
    QList<double> fractions;
    Service::ProgressCallback callback() {
        return [this](const QString& message, double fraction) {
            messages.append(message);
            fractions.append(fraction);
        };
    }
};

// waitFor runs an event loop until the task ends, so the loopback servers living on this same
// thread keep answering while the test blocks.
SyncResult sync(const Service& s, const QString& storage, const QStringList& addresses,
                Progress* progress = nullptr) {
    return QCoro::waitFor(
        s.sincronizarFontes(storage, addresses, progress ? progress->callback() : nullptr));
}

// QCoro::waitFor never returns when the task throws: catch inside a coroutine instead.
QCoro::Task<QString> syncFailure(const Service& s, QString storage, QStringList addresses) {
    // Returns an empty string when the run finishes without throwing.
    try {
        co_await s.sincronizarFontes(storage, addresses, nullptr);
    } catch (const Error& e) {
        co_return e.message();
    }
    co_return QString();
}

// Every entry below `folder`, hidden ones included, as paths relative to it.
QStringList allEntries(const QString& folder) {
    QStringList names;
    QDir dir(folder);
    // Hidden entries are included so leftover temporary files would show up; sorting by name makes
    // the lists comparable with fixed expectations.
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        names.append(info.fileName());
    return names;
}

// Counts the longest time the event loop went without a turn while it runs `work`.
template <typename Work>
qint64 longestGapWhile(Work&& work) {
    // A 5 ms timer notes the time between its ticks; a gap much longer than 5 ms means the loop
    // was blocked. Example: ticks at 5 and 10 ms, a block until 810 ms, then a tick gives a gap of
    // 800.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    tick.start(5);
    work();
    tick.stop();
    // The stretch after the last tick counts too, so a block at the very end of `work` is not
    // missed.
    return std::max(longest, clock.elapsed() - last);
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed blocks resident in its quarantine (256 MiB unless set otherwise)
// before it reuses them.
constexpr qint64 kQuarantineMiB = 256;
#else
// Without AddressSanitizer no extra memory is allowed for freed blocks.
constexpr qint64 kQuarantineMiB = 0;
#endif

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM").
qint64 statusMiB(const std::string& key) {
    // Values in this file are in kB: "VmRSS:   123456 kB" gives stoll 123456, which divided by
    // 1024 is 120 MiB. A key that is not found gives -1.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // rfind from position 0 is a starts-with test, and the colon keeps one key from matching a
        // longer key that begins with it.
        if (line.rfind(key + ":", 0) == 0)
            return std::stoll(line.substr(key.size() + 1)) / 1024;
    }
    return -1;
}

// A stored ZIP made while it is sent: the empty booklet's projeto.json, then one picture of
// `size` bytes of a repeating pattern. A package of any size costs a few MiB and no fixture.
struct StreamedPackage {
    // The bytes before the big entry's data: the local header and data of projeto.json, then the
    // big entry's local header.
    QByteArray head;
    // One MiB of pattern, repeated to make up the big entry's `size` bytes when the package is
    // streamed.
    QByteArray block;
    qint64 size = 0;
    // The central directory followed by the end record.
    QByteArray tail;

    explicit StreamedPackage(qint64 bytes) : block(1 << 20, Qt::Uninitialized), size(bytes) {
        // A fixed pattern, so the CRC below and the bytes served later describe the same data.
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char((i * 7 + 3) & 0xff);
        // The CRC runs over the block repeated, with the last pass cut to what is left. For
        // 600,000,000 bytes that is 572 whole MiB blocks, then 214,528 bytes.
        uLong crc = crc32(0, nullptr, 0);
        for (qint64 left = size; left > 0; left -= block.size())
            crc = crc32(crc, reinterpret_cast<const Bytef*>(block.constData()),
                        uInt(std::min<qint64>(left, block.size())));
        const QByteArray doc = json::dumpCompact(CordelModel::vazio().toJson());
        QByteArray central;
        // Takes the local header's offset before appending it, then writes the matching central
        // header, with that offset split into two 16-bit halves.
        const auto entry = [&](const QByteArray& name, quint32 entryCrc, quint32 length) {
            const quint32 offset = quint32(head.size());
            // Version needed 20, no flags and method 0 (stored), so the data is copied as is and
            // both sizes are equal.
            head += header(0x04034b50, {20, 0, 0, 0, 0x21}, entryCrc, length, name, {});
            central += header(0x02014b50, {20, 20, 0, 0, 0, 0x21}, entryCrc, length, name,
                              {0, 0, 0, 0, 0, quint16(offset), quint16(offset >> 16)});
        };
        // projeto.json's CRC is taken over its exact bytes, which are appended right after its
        // local header.
        entry("projeto.json", quint32(::crc32(0, reinterpret_cast<const Bytef*>(doc.constData()),
                                                uInt(doc.size()))),
              quint32(doc.size()));
        head += doc;
        // Only the big entry's header goes into `head`; its data comes from `block` while
        // streaming. All sizes and offsets use 32-bit fields, so the package must stay under 4
        // GiB, and 600 MB fits.
        entry("assets/grande.bin", quint32(crc), quint32(size));
        // The central directory starts right after the big entry's data, and the end record points
        // at this offset.
        const quint32 dataEnd = quint32(head.size() + size);
        // End record: no disks, two entries, the directory's size and offset, no comment.
        tail = central + le(0x06054b50, 4) + le(0, 2) + le(0, 2) + le(2, 2) + le(2, 2) +
               le(quint64(central.size()), 4) + le(dataEnd, 4) + le(0, 2);
    }
    // Writes the lowest `bytes` bytes of `value`, lowest byte first, as ZIP requires.
    static QByteArray le(quint64 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xff);
        return out;
    }
    // A local or central header: signature, the 16-bit fields before the CRC, CRC, both sizes,
    // name length, then (central only) the 16-bit fields after it, then the name.
    static QByteArray header(quint32 signature, std::initializer_list<quint16> before,
                             quint32 crc, quint32 length, const QByteArray& name,
                             std::initializer_list<quint16> after) {
        QByteArray out = le(signature, 4);
        for (quint16 v : before)
            out += le(v, 2);
        // The CRC is followed by the compressed and uncompressed sizes, both `length` because the
        // data is stored.
        out += le(crc, 4) + le(length, 4) + le(length, 4) + le(quint64(name.size()), 2);
        out += le(0, 2); // no extra field
        for (quint16 v : after)
            out += le(v, 2);
        return out + name;
    }
    // The whole package size, which is both the declared length and the size the saved file must
    // reach.
    qint64 length() const { return head.size() + size + tail.size(); }
    // The lambda captures this, so the StreamedPackage must outlive every use of the stream. Each
    // piece comes from one region only (head, data or tail) and never crosses into the next.
    LoopbackHttpServer::Stream stream() const {
        return {.length = length(), .piece = [this](qint64 at, qint64 most) {
                    if (at < head.size())
                        return head.mid(at, most);
                    at -= head.size();
                    if (at < size) {
                        // Example: 1,048,580 bytes into the data gives inBlock 4, so at most
                        // 1,048,572 bytes come back, never beyond the end of the block or of the
                        // data.
                        const qint64 inBlock = at % block.size();
                        return block.mid(inBlock, std::min({most, qint64(block.size()) - inBlock,
                                                            size - at}));
                    }
                    // Past the data, the offset into the tail is what is left after the head and
                    // the data.
                    return tail.mid(at - size, most);
                }};
    }
};

// Makes the removals of downloads' temporary files slow while it lives.
struct SlowRemovals {
    // The counter is shared across threads, so a removal running elsewhere sees the change.
    explicit SlowRemovals(int ms) { slowRemovalMs = ms; }
    ~SlowRemovals() { slowRemovalMs = 0; }
    // Not copyable, so a single destructor turns the slowing off exactly once.
    SlowRemovals(const SlowRemovals&) = delete;
    SlowRemovals& operator=(const SlowRemovals&) = delete;
};

class CatalogueTest : public ::testing::Test {
protected:
    QTemporaryDir storage;
    // Long server and connection lifetimes keep the shared server from cutting slow runs short.
    LoopbackHttpServer server{{}, {.lifetimeMs = 120000, .connectionLifetimeMs = 60000}};
    // The download folder the service creates inside the storage path.
    QString baixados() const { return storage.filePath("baixados"); }
};

} // namespace

TEST_F(CatalogueTest, DownloadsEveryListedPackageThenReportsThemAsPresent) {
    const QByteArray first = package();
    const QByteArray second = package([](json::Json& d) { d["DocTitulo"] = "Segundo"; });
    // No id is given for "/a.crd", so its file is named after the address; "/baixar" has no .crd
    // name, so the item with id "seg" is saved as seg.crd.
    server.serve("/a.crd", first);
    server.serve("/baixar", second);
    server.serve("/feed.json",
                 feedText({{.titulo = "Primeiro", .url = server.url("/a.crd")},
                           {.id = "seg", .titulo = "Segundo", .url = server.url("/baixar")}}));
    const Service s = service();

    Progress progress;
    // The address is padded with spaces to show that it is trimmed before use.
    const SyncResult run =
        sync(s, storage.path(), {"  " + server.url("/feed.json") + " "}, &progress);
    EXPECT_EQ(run.downloadedCount, 2);
    EXPECT_EQ(run.existingCount, 0);
    EXPECT_TRUE(run.warnings.isEmpty()) << run.warnings.join('\n').toStdString();
    EXPECT_EQ(allEntries(baixados()), QStringList({"a.crd", "seg.crd"}));
    EXPECT_EQ(test::readFile(baixados() + "/a.crd"), first);
    EXPECT_EQ(test::readFile(baixados() + "/seg.crd"), second);
    EXPECT_EQ(progress.messages,
              QStringList({"Lendo fonte 1/1...", "Baixando: Primeiro (1/2)...",
                           "Baixando: Segundo (2/2)...", "Sincronização concluída!"}));
    // Reading feeds covers 0 to 0.3 and downloads cover the remaining 0.7 by position: item 1 of 2
    // gives 0.3 + 0/2 × 0.7 = 0.3, and item 2 gives 0.3 + 1/2 × 0.7 = 0.65.
    const QList<double> fractions{0.0, 0.3, 0.65, 1.0};
    ASSERT_EQ(progress.fractions.size(), fractions.size());
    for (qsizetype i = 0; i < fractions.size(); ++i)
        EXPECT_DOUBLE_EQ(progress.fractions[i], fractions[i]);

    // A package already there counts as present; an empty or torn leftover is fetched again.
    for (const QByteArray& leftover : {QByteArray(), QByteArray("PK\x03\x04 torn"),
                                       first.left(first.size() - 10)}) {
        // Each leftover is an empty file, a torn ZIP start, or the right package missing its last
        // 10 bytes, and none of them may count as present.
        ASSERT_TRUE(test::writeFile(baixados() + "/a.crd", leftover));
        // Only the requests of this run are compared below.
        const qsizetype requestsBefore = server.requested().size();
        progress = {};
        const SyncResult again = sync(s, storage.path(), {server.url("/feed.json")}, &progress);
        EXPECT_EQ(again.downloadedCount, 1);
        EXPECT_EQ(again.existingCount, 1);
        EXPECT_EQ(test::readFile(baixados() + "/a.crd"), first);
        EXPECT_EQ(test::readFile(baixados() + "/seg.crd"), second);
        // seg.crd is intact, so only the feed and a.crd are fetched again.
        EXPECT_EQ(server.requested().mid(requestsBefore), QStringList({"/feed.json", "/a.crd"}));
        // Right after "Lendo fonte" and the download of Primeiro comes the report that Segundo is
        // already there.
        EXPECT_EQ(progress.messages[2], "Cordel já existe: Segundo");
    }
}

// What arrives is kept only when it opens as a package; the next run asks again.
TEST_F(CatalogueTest, DownloadsThatAreNotPackagesAreRefusedAndFetchedAgainNextTime) {
    const QByteArray good = package();
    struct Case {
        const char* path;
        LoopbackHttpServer::Response route;
    };
    // Each response is complete as HTTP but not a package: an empty body, an HTML page, half a
    // ZIP, a ZIP without projeto.json, and a redirect to the feed, whose JSON is no package
    // either.
    const Case cases[] = {
        {"/vazio.crd", {.body = {}}},
        {"/pagina.crd", {.body = "<html><body>Página não encontrada</body></html>",
                         .headers = {{"Content-Type", "text/html"}}}},
        {"/cortado.crd", {.body = good.left(good.size() / 2)}}, // complete as HTTP, not as ZIP
        {"/sem-projeto.crd", {.body = zip::buildArchive({{.name = "thumb.png", .data = "png"}})}},
        {"/desvio.crd", {.status = 302, .headers = {{"Location", "/feed.json"}}}},
    };
    QList<RemoteCordelItem> items;
    for (const Case& c : cases) {
        server.route(c.path, c.route);
        // Titles are the paths, so each warning names its case.
        items.append({.titulo = QString::fromLatin1(c.path), .url = server.url(c.path)});
    }
    server.serve("/feed.json", feedText(items));

    const SyncResult run = sync(service(), storage.path(), {server.url("/feed.json")});
    EXPECT_EQ(run.downloadedCount, 0);
    // One warning for each case, in feed order.
    ASSERT_EQ(run.warnings.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < run.warnings.size(); ++i)
        EXPECT_EQ(run.warnings[i], QStringLiteral("Erro ao baixar \"%1\": o arquivo recebido não "
                                                  "é um pacote de cordel (.crd)")
                                       .arg(QString::fromLatin1(cases[i].path)));
    // Refused bodies leave nothing in the folder, no file and no temporary leftover.
    EXPECT_TRUE(allEntries(baixados()).isEmpty()) << allEntries(baixados()).join(' ').toStdString();

    // Serving a path again replaces its earlier route, so every case now answers with a good
    // package.
    for (const Case& c : cases)
        server.serve(c.path, good);
    const SyncResult again = sync(service(), storage.path(), {server.url("/feed.json")});
    EXPECT_EQ(again.downloadedCount, qsizetype(std::size(cases)));
    EXPECT_TRUE(again.warnings.isEmpty()) << again.warnings.join('\n').toStdString();
}

// Two feeds of half a million items each: merged and planned without stalling the window, the
// items it cannot fetch summed up in one warning, and the one it can fetch counted in the merged
// list.
TEST_F(CatalogueTest, AMillionItemsAreMergedOffTheWindowThread) {
    for (int half = 0; half < 2; ++half) {
        QByteArray body = "{\"nome\": \"Metade\", \"cordeis\": [";
        // Room for the whole body up front, so appending half a million items does not keep
        // regrowing it.
        body.reserve(30 * 1024 * 1024);
        // Lean items (the first alone has a title): the test is about their number.
        if (half == 0)
            body += "{\"titulo\": \"Cordel 0\", \"url\": \"ftp://e/0.crd\"},\n";
        // The first half covers 1 to 499,999 after item 0, which is 500,000 items; the second
        // covers 500,000 to 999,998 plus "Último", also 500,000. The million includes 999,999 ftp
        // items that are ignored and one http item.
        for (int i = half * 500000 + 1 - half; i < (half + 1) * 500000 - half; ++i)
            body += "{\"url\": \"ftp://e/" + QByteArray::number(i) + ".crd\"},\n";
        if (half == 1)
            body += "{\"titulo\": \"Último\", \"url\": \"" + server.url("/falta.crd").toUtf8() +
                    "\"},";
        // Drops the separator after the last item so the list is valid JSON: ",\n" in the first
        // half, "," in the second.
        body.chop(body.endsWith(",\n") ? 2 : 1);
        server.serve(QStringLiteral("/metade%1.json").arg(half), body + "]}");
    }
    const Service s = service();

    SyncResult run;
    Progress progress;
    // The whole sync runs inside the gap measurement, so merging a million items must not block
    // the loop.
    const qint64 longest = longestGapWhile([&] {
        run = sync(s, storage.path(), {server.url("/metade0.json"), server.url("/metade1.json")},
                   &progress);
    });
    // The download error comes first, then one summary for all the ignored items, naming the first
    // of them.
    EXPECT_EQ(run.warnings,
              QStringList({"Erro ao baixar \"Último\": HTTP 404",
                           "999999 cordéis do feed foram ignorados: endereço não suportado (use "
                           "http ou https). O primeiro é \"Cordel 0\"."}));
    // The only download is counted at its position in the merged list, after the 999,999 ignored
    // items.
    EXPECT_EQ(progress.messages,
              QStringList({"Lendo fonte 1/2...", "Lendo fonte 2/2...",
                           "Baixando: Último (1000000/1000000)...", "Sincronização concluída!"}));
    // Position 999,999 of 1,000,000 gives 0.999999 × 0.7 + 0.3.
    EXPECT_DOUBLE_EQ(progress.fractions[2], 999999.0 / 1000000 * 0.7 + 0.3);
    EXPECT_LT(longest, 1000) << "the event loop stood still for " << longest << " ms";
    // Stores the measured gap in GoogleTest's XML report.
    RecordProperty("longest_gap_ms", int(longest));
    // "Último" answers 404, so nothing is saved.
    EXPECT_TRUE(allEntries(baixados()).isEmpty());
}

// A feed far over its limit, with and without a declared length: refused with a Portuguese
// warning after at most the limit's worth of body, never parsed, and the run goes on.
TEST_F(CatalogueTest, AFeedOverItsLimitIsRefusedBeforeItIsRead) {
    const QByteArray item =
        R"({"titulo": "Cordel", "autores": ["Autora"], "url": "https://e/cordel.crd"},)" "\n";
    // Offset 0 gets the opening of the list; any other piece is whole items that stay under
    // `most`, or spaces when not even one item fits.
    const auto feedPiece = [item](qint64 at, qint64 most) {
        if (at == 0)
            return QByteArray("{\"cordeis\": [\n");
        QByteArray piece;
        while (piece.size() < most - item.size())
            piece += item;
        return piece.isEmpty() ? QByteArray(most, ' ') : piece;
    };
    // The feed limit, 32 MiB, as the warning below states.
    constexpr qint64 kLimit = 32LL * 1024 * 1024;
    struct Case {
        bool declared;
        qint64 mostSent; // bytes of body the server may have handed over before the refusal
    };
    // Without a declared length the server's count also holds what fills the loopback socket's
    // buffers and what arrives while the refusal reaches the network thread, more on a busy
    // machine: well short of the whole 192 MB body all the same.
    for (const Case c : {Case{true, 16 * 1024 * 1024}, Case{false, kLimit + 64 * 1024 * 1024}}) {
        SCOPED_TRACE(c.declared ? "with Content-Length" : "without Content-Length");
        // Each case gets its own server, so bodyBytesSent counts only that case's transfer.
        LoopbackHttpServer big({}, {.connectionLifetimeMs = 30000});
        big.route("/enorme.json",
                  {.stream = {.length = 192LL * 1000 * 1000,
                              .piece = feedPiece,
                              .declareLength = c.declared}});
        // The second source must still be read and its package fetched after the first one is
        // refused.
        server.serve("/ok.json", feedText({{.titulo = "Bom", .url = server.url("/bom.crd")}}));
        server.serve("/bom.crd", package());
        const QString address = big.url("/enorme.json");

        QElapsedTimer clock;
        clock.start();
        const SyncResult run = sync(service(), storage.path(), {address, server.url("/ok.json")});
        const qint64 took = clock.elapsed();
        ASSERT_EQ(run.warnings.size(), 1) << run.warnings.join('\n').toStdString();
        EXPECT_EQ(run.warnings[0], "Erro na fonte " + address + ": Falha ao obter feed (" +
                                       address +
                                       "): o feed excede o limite de 32 MiB e não foi lido (um "
                                       "catálogo comum tem poucos kilobytes)");
        // In the first pass bom.crd is downloaded; in the second it is already there, so the sum
        // is 1 either way.
        EXPECT_EQ(run.downloadedCount + run.existingCount, 1);
        // With a declared length the refusal must come before 16 MiB, half the limit, has been
        // sent.
        EXPECT_LT(big.bodyBytesSent(), c.mostSent);
        // Refusing must not wait for the 192 MB body.
        EXPECT_LT(took, 5000);
        RecordProperty("refused_after_ms", int(took));
    }
}

// A package of 600 MB streams to disk: the resident memory grows by a few MiB, not by the body.
// However long a slow machine takes for it, the transfer keeps moving and is never cut.
TEST_F(CatalogueTest, ABigPackageIsWrittenToDiskAsItArrivesWithBoundedMemory) {
    // 600,000,000 bytes of data, served from one MiB block.
    const StreamedPackage big(600LL * 1000 * 1000);
    // Lifetimes just under five minutes, so a slow machine is not cut off by the server itself.
    LoopbackHttpServer patient({}, {.lifetimeMs = 290000, .connectionLifetimeMs = 290000});
    patient.route("/grande.crd",
                  {.contentType = "application/octet-stream", .stream = big.stream()});
    patient.serve("/feed.json",
                  feedText({{.titulo = "Grande", .url = patient.url("/grande.crd")}}));
    const Service s = service();

    // Starts the peak count from here.
    std::ofstream("/proc/self/clear_refs") << "5";
    // Resident memory before the run, the baseline for the growth check.
    const qint64 before = statusMiB("VmRSS");
    SyncResult run;
    const qint64 longest =
        longestGapWhile([&] { run = sync(s, storage.path(), {patient.url("/feed.json")}); });
    // The highest resident memory since the reset above, covering the whole download.
    const qint64 peak = statusMiB("VmHWM");
    EXPECT_TRUE(run.warnings.isEmpty()) << run.warnings.join('\n').toStdString();
    EXPECT_EQ(run.downloadedCount, 1);
    // The saved file is the whole stream: head, 600 MB of data and tail.
    EXPECT_EQ(QFileInfo(baixados() + "/grande.crd").size(), big.length());
    // Allows 100 MiB of growth, plus AddressSanitizer's quarantine when it is in use.
    EXPECT_LT(peak - before, 100 + kQuarantineMiB)
        << "resident memory grew from " << before << " to " << peak << " MiB";
    EXPECT_LT(longest, 1000) << "the event loop stood still for " << longest << " ms";
    RecordProperty("peak_growth_mib", int(peak - before));
}

TEST_F(CatalogueTest, AFeedNestedTooDeepIsRefusedWithAPortugueseWarning) {
    // 100,000 nested lists, far past the 64 levels named in the warning.
    server.serve("/fundo.json",
                 "{\"cordeis\": " + QByteArray(100000, '[') + QByteArray(100000, ']') + "}");
    const SyncResult run = sync(service(), storage.path(), {server.url("/fundo.json")});
    ASSERT_EQ(run.warnings.size(), 1);
    EXPECT_EQ(run.warnings[0], "Erro na fonte " + server.url("/fundo.json") +
                                   ": O feed está corrompido: tem listas ou objetos aninhados em "
                                   "mais de 64 níveis.");
}

TEST_F(CatalogueTest, MergesFeedsInOrderAndTurnsEachFailureIntoAWarning) {
    server.serve("/ok.json", feedText({{.titulo = "Bom", .url = server.url("/bom.crd")},
                                       {.titulo = "Sumido", .url = server.url("/sumido.crd")}}));
    server.serve("/bom.crd", package());
    server.serve("/broken.json", "{\"nome\": ");
    server.serve("/notalist.json", R"({"cordeis": {"a": 1}})");
    // These bytes are not valid UTF-8.
    server.serve("/latin1.json", "{\"nome\": \"Cora\xe7\xe3o\"}");
    server.route("/erro.json", {.status = 500, .body = "{}"});
    // Never served, so the server answers 404.
    const QString missing = server.url("/missing.json");
    const Service s = service();

    log::Capture log;
    Progress progress;
    // Nine addresses, of which the blank, ftp and upper-case "HTTP" ones are dropped without a
    // warning, leaving six sources.
    const SyncResult run =
        sync(s, storage.path(),
             {server.url("/broken.json"), "", "ftp://x/feed.json", "HTTP://x/feed.json",
              " " + missing + " ", server.url("/notalist.json"), server.url("/latin1.json"),
              server.url("/erro.json"), server.url("/ok.json")},
             &progress);
    EXPECT_EQ(run.downloadedCount, 1);
    // Five failing sources plus the missing "Sumido" download.
    ASSERT_EQ(run.warnings.size(), 6) << run.warnings.join('\n').toStdString();
    EXPECT_TRUE(run.warnings[0].startsWith("Erro na fonte " + server.url("/broken.json") +
                                           ": O feed está corrompido (linha 1, coluna "));
    EXPECT_EQ(run.warnings[1],
              "Erro na fonte " + missing + ": Falha ao obter feed (" + missing + "): Código 404");
    EXPECT_TRUE(run.warnings[2].contains("cordeis"));
    EXPECT_TRUE(run.warnings[3].endsWith(": O feed não está em UTF-8 válido."));
    EXPECT_TRUE(run.warnings[4].endsWith("Código 500"));
    EXPECT_EQ(run.warnings[5], "Erro ao baixar \"Sumido\": HTTP 404");
    EXPECT_EQ(progress.messages.first(), "Lendo fonte 1/6...");
    EXPECT_EQ(progress.messages[5], "Lendo fonte 6/6...");
    // Reading source 6 of 6 starts at 5/6 × 0.3 = 0.25.
    EXPECT_DOUBLE_EQ(progress.fractions[5], 5.0 / 6 * 0.3);
    for (const QString& warning : run.warnings)
        EXPECT_TRUE(log.contains(warning));
    EXPECT_EQ(allEntries(baixados()), QStringList({"bom.crd"}));
}

TEST_F(CatalogueTest, NoValidAddressWarnsAtOnceAndCreatesNothing) {
    Progress progress;
    const SyncResult run =
        sync(service(), storage.path(), {"   ", "ftp://example.org/feed.json"}, &progress);
    EXPECT_EQ(run.downloadedCount, 0);
    EXPECT_EQ(run.existingCount, 0);
    // A single warning comes back, with no progress calls and no folder made.
    EXPECT_EQ(run.warnings, QStringList({"Nenhuma URL de fonte válida informada."}));
    EXPECT_TRUE(progress.messages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(baixados()));
}

TEST_F(CatalogueTest, DownloadFolderThatCannotBeMadeEndsTheRun) {
    // A plain file named "baixados" blocks the folder from being created.
    ASSERT_TRUE(test::writeFile(baixados(), "a file in the way"));
    const Service s = service();
    // This failure ends the run by throwing rather than as a warning, so the run goes through
    // syncFailure.
    EXPECT_EQ(QCoro::waitFor(syncFailure(s, storage.path(), {server.url("/feed.json")})),
              "Não foi possível criar a pasta de downloads: " + baixados());
}

// The deadlines measure silence. A feed and a package that keep arriving for two to four times
// the deadline are read whole; transfers that stop, before their answer or half-way through the
// body, are given up once the deadline passes without a byte, and leave no file.
TEST_F(CatalogueTest, OnlyATransferThatStopsIsGivenUp) {
    // One-second deadlines for both feeds and packages, so the paced transfers last two to four
    // times the deadline.
    const Service s = service({.feedTimeout = std::chrono::milliseconds(1000),
                               .downloadTimeout = std::chrono::milliseconds(1000)});
    const QByteArray good = package();
    // 100 to 200 pieces, 20 ms apart.
    const auto paced = [](const QByteArray& body) {
        return LoopbackHttpServer::Response{
            .body = body,
            .behaviour = LoopbackHttpServer::Behaviour::Paced,
            .pace = {.intervalMs = 20, .bytes = std::max<qsizetype>(1, body.size() / 100)}};
    };
    // The package and its feed are both paced, so the run is at least two slow transfers long.
    server.route("/lento.crd", paced(good));
    server.route("/lento.json",
                 paced(feedText({{.titulo = "Lento", .url = server.url("/lento.crd")}})));
    QElapsedTimer clock;
    clock.start();
    const SyncResult slow = sync(s, storage.path(), {server.url("/lento.json")});
    EXPECT_TRUE(slow.warnings.isEmpty()) << slow.warnings.join('\n').toStdString();
    EXPECT_EQ(slow.downloadedCount, 1);
    EXPECT_EQ(test::readFile(baixados() + "/lento.crd"), good);
    // The server's pacing makes each transfer outlast the deadline.
    EXPECT_GT(clock.elapsed(), 3000);

    // Two items, each served with one of the two kinds of stop, as the feeds below are as well.
    const QByteArray feed = feedText({{.titulo = "Parado", .url = server.url("/parado.crd")},
                                      {.titulo = "Mudo", .url = server.url("/mudo.crd")}});
    server.route("/parado.json",
                 {.body = feed, .behaviour = LoopbackHttpServer::Behaviour::Stalled});
    server.route("/mudo.json", {.behaviour = LoopbackHttpServer::Behaviour::Silent});
    server.route("/parado.crd",
                 {.body = good, .behaviour = LoopbackHttpServer::Behaviour::Stalled});
    server.route("/mudo.crd", {.behaviour = LoopbackHttpServer::Behaviour::Silent});
    // The same feed served normally, so the two stopping downloads are tried.
    server.serve("/feed.json", feed);
    // "1 s" comes from the 1000 ms deadline.
    const QString silent = QStringLiteral("o servidor ficou 1 s sem enviar dados");
    const SyncResult stopped =
        sync(s, storage.path(),
             {server.url("/parado.json"), server.url("/mudo.json"), server.url("/feed.json")});
    EXPECT_EQ(stopped.downloadedCount, 0);
    EXPECT_EQ(stopped.warnings,
              QStringList(
                  {"Erro na fonte " + server.url("/parado.json") + ": Falha ao obter feed (" +
                       server.url("/parado.json") + "): " + silent,
                   "Erro na fonte " + server.url("/mudo.json") + ": Falha ao obter feed (" +
                       server.url("/mudo.json") + "): " + silent,
                   "Erro ao baixar \"Parado\": " + silent, "Erro ao baixar \"Mudo\": " + silent}));
    // Only the earlier slow download stays; the stopped ones leave no file.
    EXPECT_EQ(allEntries(baixados()), QStringList({"lento.crd"}));

    // Whatever the stopped transfers still have queued runs now, with nothing to resume.
    QTest::qWait(100);
    // "/parado.crd" now answers normally while "/mudo.crd" still stops, so only Mudo fails again.
    server.serve("/parado.crd", good);
    const SyncResult again = sync(s, storage.path(), {server.url("/feed.json")});
    EXPECT_EQ(again.downloadedCount, 1);
    EXPECT_EQ(again.warnings, QStringList({"Erro ao baixar \"Mudo\": " + silent}));
}

// A refused download's file is removed off the window's thread. The disk here takes a second
// and a half to free it, as one freeing the blocks of a big file may; the event loop never waits
// for that, and the file is gone when the run ends.
TEST_F(CatalogueTest, ARefusedDownloadIsRemovedWithoutHoldingTheWindow) {
    server.serve("/pagina.crd", "<html><body>Página não encontrada</body></html>");
    server.serve("/feed.json", feedText({{.titulo = "Página", .url = server.url("/pagina.crd")}}));
    const Service s = service();

    SyncResult run;
    qint64 longest = 0;
    {
        // The slowing is scoped, so it ends before the checks touch the folder.
        const SlowRemovals slow(1500);
        longest = longestGapWhile([&] {
            run = sync(s, storage.path(), {server.url("/feed.json")});
            // What the run let go of is destroyed now, still watched.
            QTest::qWait(300);
        });
    }
    EXPECT_EQ(run.warnings, QStringList({"Erro ao baixar \"Página\": o arquivo recebido não é "
                                         "um pacote de cordel (.crd)"}));
    EXPECT_TRUE(allEntries(baixados()).isEmpty()) << allEntries(baixados()).join(' ').toStdString();
    // The 1.5 s removal ran off the event loop, which never stood still for a second.
    EXPECT_LT(longest, 1000) << "the event loop stood still for " << longest << " ms";
}

TEST_F(CatalogueTest, FailedDownloadsLeaveNothingThatCountsAsPresent) {
    // Bigger than the 2000-byte limit set below; the second run, with default limits, accepts it.
    const QByteArray big = package() + QByteArray(4000, 'x');
    server.route("/cut.crd",
                 {.body = package(), .behaviour = LoopbackHttpServer::Behaviour::Truncated});
    server.serve("/big.crd", big);
    server.serve("/feed.json", feedText({{.titulo = "Cortado", .url = server.url("/cut.crd")},
                                         {.titulo = "Grande", .url = server.url("/big.crd")}}));
    Service::Limits limits;
    limits.maxPackageBytes = 2000;
    const Service s = service(limits);

    const SyncResult run = sync(s, storage.path(), {server.url("/feed.json")});
    EXPECT_EQ(run.downloadedCount, 0);
    ASSERT_EQ(run.warnings.size(), 2);
    // Qt's own text stays in the log; the poet reads Portuguese.
    EXPECT_EQ(run.warnings[0],
              "Erro ao baixar \"Cortado\": o servidor encerrou a conexão antes do fim");
    EXPECT_EQ(run.warnings[1],
              "Erro ao baixar \"Grande\": o arquivo excede o limite de 2000 bytes");
    EXPECT_TRUE(allEntries(baixados()).isEmpty());

    // The next run tries again instead of counting a partial file as present.
    const SyncResult again = sync(service(), storage.path(), {server.url("/feed.json")});
    // Neither failed download left anything that counts as present; only big.crd is fetched, since
    // cut.crd is still cut short.
    EXPECT_EQ(again.existingCount, 0);
    EXPECT_EQ(again.downloadedCount, 1);
    EXPECT_EQ(test::readFile(baixados() + "/big.crd"), big);
}

TEST_F(CatalogueTest, HostileItemsWriteNothingOutsideTheDownloadFolder) {
    // A file beside the download folder that no item may reach or change.
    const QString secret = storage.filePath("segredo.crd");
    ASSERT_TRUE(test::writeFile(secret, "local file"));
    server.serve("/pkg.crd", package());
    server.route("/para-pacote",
                 {.status = 302, .headers = {{"Location", server.url("/pkg2.crd").toUtf8()}}});
    server.serve("/pkg2.crd", package());
    server.route(
        "/para-arquivo.crd",
        {.status = 302, .headers = {{"Location", QUrl::fromLocalFile(secret).toEncoded()}}});
    // The file and data addresses are unsupported, Desvio is refused, and the others are saved:
    // "../../subida.crd" decodes to a name with slashes and gets cordel_5 (position 4); the id
    // "../../fora" gets cordel_6; the fragment is ignored for "/pkg.crd#CON.crd", giving pkg.crd;
    // Seguido takes its id.
    server.serve("/feed.json",
                 feedText({
                     {.titulo = "Local", .url = QUrl::fromLocalFile(secret).toString()},
                     {.titulo = "Dados", .url = "data:application/octet-stream;base64,eA=="},
                     {.titulo = "Desvio", .url = server.url("/para-arquivo.crd")},
                     {.id = "seguido", .titulo = "Seguido", .url = server.url("/para-pacote")},
                     {.titulo = "Subida", .url = server.url("/pkg.crd/..%2F..%2Fsubida.crd")},
                     {.id = "../../fora", .titulo = "Id", .url = server.url("/baixar-id?x")},
                     {.titulo = "Dispositivo", .url = server.url("/pkg.crd#CON.crd")},
                 }));
    server.serve("/pkg.crd/..%2F..%2Fsubida.crd", package());
    server.serve("/CON.crd", package());
    server.serve("/baixar-id", package());
    // The second feed's item is position 7 in the merged list, and CON is a reserved name, so it
    // is saved as cordel_8.crd.
    server.serve("/feed2.json",
                 feedText({{.titulo = "Dispositivo", .url = server.url("/CON.crd")}}));

    const SyncResult run =
        sync(service(), storage.path(), {server.url("/feed.json"), server.url("/feed2.json")});
    ASSERT_EQ(run.warnings.size(), 2) << run.warnings.join('\n').toStdString();
    // Qt itself refuses to follow a redirect to a local file; an http one is followed.
    EXPECT_EQ(run.warnings[0], "Erro ao baixar \"Desvio\": o endereço redireciona para " +
                                   QUrl::fromLocalFile(secret).toString() +
                                   ", que não pode ser seguido (HTTP 302)");
    EXPECT_EQ(run.warnings[1], "2 cordéis do feed foram ignorados: endereço não suportado (use "
                               "http ou https). O primeiro é \"Local\".");
    EXPECT_EQ(run.downloadedCount, 5);
    EXPECT_EQ(allEntries(baixados()), QStringList({"cordel_5.crd", "cordel_6.crd", "cordel_8.crd",
                                                   "pkg.crd", "seguido.crd"}));
    // Nothing was written into storage outside "baixados", and the local file is unchanged.
    EXPECT_EQ(allEntries(storage.path()), QStringList({"baixados", "segredo.crd"}));
    EXPECT_EQ(test::readFile(secret), "local file");
}

// Names from the addresses land as a poet would read them, a long one shortened.
TEST_F(CatalogueTest, LongAndAccentedNamesFromTheFeedAreKept) {
    struct Case {
        QString path; // as requested, escaped
        QString titulo;
        QString file; // what it is saved as; empty: shortened
    };
    // 296 letters plus ".crd" is 300 bytes, over the 255 a file name may have.
    const QString longName = QString(296, u'b') + ".crd";
    const Case cases[] = {
        {"/S%C3%A3o_Jo%C3%A3o.crd", "São João", "São_João.crd"},
        {"/Peleja%20do%20Cego.crd", "Peleja", "Peleja do Cego.crd"},
        {"/" + longName, "Longo", ""},
        {"/" + QString(296, u'c') + ".crd", "Outro longo", ""},
    };
    const QByteArray bytes = package();
    QList<RemoteCordelItem> items;
    for (const Case& c : cases) {
        server.serve(c.path, bytes);
        items.append({.titulo = c.titulo, .url = server.url(c.path)});
    }
    server.serve("/feed.json", feedText(items));
    const SyncResult run = sync(service(), storage.path(), {server.url("/feed.json")});
    EXPECT_TRUE(run.warnings.isEmpty()) << run.warnings.join('\n').toStdString();
    EXPECT_EQ(run.downloadedCount, 4);
    const QStringList saved = allEntries(baixados());
    ASSERT_EQ(saved.size(), 4) << saved.join(' ').toStdString();
    for (qsizetype i = 0; i < 4; ++i) {
        // For the long names the service's own choice is expected; the exact cut is checked in
        // ShortensNamesTooLongForTheFileSystem.
        const QString expected = cases[i].file.isEmpty()
                                     ? Service::targetFileName(items[i], i)
                                     : cases[i].file;
        EXPECT_TRUE(saved.contains(expected)) << expected.toStdString();
    }
    // The escaped name is saved decoded, as UTF-8 on disk.
    EXPECT_EQ(test::readFile(baixados() + "/São_João.crd"), bytes);
}

// When the address or id gives no usable name, the fallback is cordel_ followed by the position
// plus one, so position 4 gives cordel_5.crd.
TEST(CatalogueFileName, ChoosesASafePlainName) {
    struct Case {
        RemoteCordelItem item;
        int position;
        QString expected;
    };
    const Case cases[] = {
        // Escapes are decoded, then the rules apply to what they decode to.
        {{.url = "https://h/x/Cordel%20Novo.CRD"}, 0, "Cordel Novo.CRD"},
        {{.url = "https://h/x/Cordel Novo.crd"}, 0, "Cordel Novo.crd"},
        {{.url = "https://h/x/S%C3%A3o_Jo%C3%A3o.crd"}, 0, "São_João.crd"},
        {{.url = "https://h/x/São_João.crd"}, 0, "São_João.crd"},
        {{.url = "https://h/acervo/São João.crd"}, 0, "São João.crd"}, // as the generator writes
        {{.url = "https://h/x/Cora%C3%A7%C3%A3o%2Ecrd"}, 0, "Coração.crd"},
        {{.url = "https://h/a%2Fb.crd"}, 0, "cordel_1.crd"},
        {{.url = "https://h/a%5Cb.crd"}, 0, "cordel_1.crd"},
        {{.url = "https://h/%2E%2E%2Fx.crd"}, 0, "cordel_1.crd"},
        {{.url = "https://h/%2Ecrd"}, 0, "cordel_1.crd"},
        {{.url = "https://h/a%00b.crd"}, 0, "cordel_1.crd"},
        {{.url = "https://h/a%0Ab.crd"}, 0, "cordel_1.crd"},
        {{.url = "https://h/a%C2%85b.crd"}, 0, "cordel_1.crd"}, // a C1 control
        {{.url = "https://h/a%FFb.crd"}, 0, "cordel_1.crd"},    // not UTF-8
        {{.url = "https://h/C%4FN.crd"}, 0, "cordel_1.crd"},
        {{.id = "abc", .url = "https://h/baixar"}, 4, "abc.crd"},
        {{.url = "https://h/baixar"}, 4, "cordel_5.crd"},
        {{.url = "https://h/"}, 0, "cordel_1.crd"},
        {{.id = "a/b", .url = "https://h/baixar"}, 2, "cordel_3.crd"},
        {{.id = "a\\b", .url = "https://h/baixar"}, 2, "cordel_3.crd"},
        {{.id = "C:x", .url = "https://h/baixar"}, 2, "cordel_3.crd"},
        {{.id = "..", .url = "https://h/baixar"}, 2, "cordel_3.crd"},
        {{.id = "a?b", .url = "https://h/baixar"}, 0, "cordel_1.crd"},
        {{.id = "tab\tb", .url = "https://h/baixar"}, 0, "cordel_1.crd"},
        {{.url = "https://h/..%2Fx.crd"}, 0, "cordel_1.crd"},
        {{.url = "https://h/CON.crd"}, 0, "cordel_1.crd"},
        {{.url = "https://h/con.backup.crd"}, 0, "cordel_1.crd"},
        {{.id = "lpt1", .url = "https://h/baixar"}, 0, "cordel_1.crd"},
        {{.id = "Console", .url = "https://h/baixar"}, 0, "Console.crd"},
        {{.url = "https://h/x/.crd"}, 3, "cordel_4.crd"}, // would be a hidden file
        {{.id = ".oculto", .url = "https://h/baixar"}, 0, "cordel_1.crd"},
        {{.id = "7", .url = "::not an address::"}, 0, "7.crd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Service::targetFileName(c.item, c.position), c.expected)
            << c.item.url.toStdString() << " " << c.item.id.toStdString();
}

// Names longer than a file system takes keep their start and their extension, stay apart from
// each other, and never cut a letter from its accent.
TEST(CatalogueFileName, ShortensNamesTooLongForTheFileSystem) {
    const QString a296(296, u'a');
    // 140 letters of 2 bytes each, plus "o" and ".CRD", is 285 bytes.
    const QString accented = QString(140, u'\u00e3') + QStringLiteral("o");        // "ã": 2 bytes
    // 100 pairs of a one-byte "a" and a two-byte combining tilde, 300 bytes in all.
    const QString combining = QString("a\u0303").repeated(100); // "a" and a combining tilde
    struct Case {
        const char* what;
        RemoteCordelItem item;
        QString start; // what the shortened name begins with
    };
    const Case cases[] = {
        {"300 bytes", {.url = "https://h/" + a296 + ".crd"}, a296.left(200)},
        {"300 bytes, another end",
         {.url = "https://h/" + a296.chopped(1) + "b.crd"},
         a296.left(200)},
        {"escaped accents", {.url = "https://h/" + QUrl::toPercentEncoding(accented) + ".CRD"},
         accented.left(100)},
        {"combining accents", {.url = "https://h/" + combining + ".crd"}, combining.left(100)},
        {"long id", {.id = QString(296, u'd'), .url = "https://h/baixar"}, QString(200, u'd')},
    };
    QStringList names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = Service::targetFileName(c.item, 0);
        // Shortened names fit in 255 bytes yet keep most of that room.
        EXPECT_LE(name.toUtf8().size(), 255);
        EXPECT_GE(name.toUtf8().size(), 240);
        EXPECT_TRUE(name.startsWith(c.start)) << name.toStdString();
        EXPECT_TRUE(name.endsWith(".crd", Qt::CaseInsensitive));
        EXPECT_TRUE(Service::isSafeDownloadName(name));
        // The position makes no difference, so the same item always gets the same name.
        EXPECT_EQ(name, Service::targetFileName(c.item, 7)); // the same name every time
        names.append(name);
    }
    // The first two names differ only in their last letter before ".crd", so shortening must still
    // keep them apart.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    // The cut falls between whole letters: the tilde stays with its "a".
    EXPECT_FALSE(names[3].contains(QStringLiteral("a-"))) << names[3].toStdString();
    // 300 bytes is too long; 251 letters plus ".crd" is exactly 255 bytes and is allowed.
    EXPECT_FALSE(Service::isSafeDownloadName(a296 + ".crd"));
    EXPECT_TRUE(Service::isSafeDownloadName(QString(251, u'a') + ".crd"));
}

TEST(CatalogueScan, ListsThePackagesOfAFolderAndReadsThemBackFromTheFeed) {
    QTemporaryDir dir;
    // ASSERT_TRUE inside the lambda returns only from the lambda, but it still marks the test as
    // failed.
    const auto put = [&dir](const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(test::writeFile(dir.filePath(name), bytes));
    };
    // Full metadata; the number 3 among the authors comes back as the text "3".
    put("b_completo.crd", package([](json::Json& d) {
            d["DocTitulo"] = "Peleja";
            d["DocAutores"] = json::Json::array({"Ana", 3});
            d["DocLocal"] = "Recife";
            d["DocData"] = "1950";
            d["DocGenero"] = "Peleja";
        }));
    // With no Doc fields the cover fields are used; the upper-case ".CRD" is still scanned, and
    // the id is the name without its last extension.
    put("a.capa.CRD", package([](json::Json& d) {
            d.erase("DocTitulo");
            d.erase("DocAutores");
            d.erase("DocLocal");
            d.erase("DocGenero");
            d["Capa"]["Titulo"] = "Da capa";
            d["Capa"]["Autor"] = "Zé";
            d["Capa"]["Local"] = "Caruaru";
        }));
    // An archive without projeto.json is listed, with its file name as the title.
    put("c_sem_documento.crd", zip::buildArchive({{.name = "thumb.png", .data = "png"}}));
    put("d_quebrado.crd", QByteArray("not a zip"));
    // A title that is not text makes the file unreadable, unlike a number among the authors.
    put("e_tipo_errado.crd", package([](json::Json& d) { d["DocTitulo"] = 5; }));
    put("f_json_ruim.crd", zip::buildArchive({{.name = "projeto.json", .data = "{"}}));
    // A .txt file and a folder named "sub.crd" are not listed.
    put("g_leia.txt", package());
    ASSERT_TRUE(QDir(dir.path()).mkpath("sub.crd"));

    log::Capture log;
    const Service s = service();
    const QList<RemoteCordelItem> items =
        QCoro::waitFor(s.scanFolderForCrdFiles(dir.path(), " https://h/acervo "));
    const QList<RemoteCordelItem> expected{
        {.id = "a.capa",
         .titulo = "Da capa",
         .autores = {"Zé"},
         .local = "Caruaru",
         .url = "https://h/acervo/a.capa.CRD"},
        {.id = "b_completo",
         .titulo = "Peleja",
         .autores = {"Ana", "3"},
         .local = "Recife",
         .data = "1950",
         .genero = "Peleja",
         .url = "https://h/acervo/b_completo.crd"},
        {.id = "c_sem_documento",
         .titulo = "c_sem_documento",
         .url = "https://h/acervo/c_sem_documento.crd"},
    };
    // Only the three readable archives are listed, in file-name order.
    EXPECT_EQ(items, expected);
    for (const char* bad : {"d_quebrado.crd", "e_tipo_errado.crd", "f_json_ruim.crd"})
        EXPECT_TRUE(log.contains("Erro ao ler .crd para feed (" + dir.filePath(bad) + "): "))
            << bad;

    // An empty base leaves the bare file name; a base ending in a slash gets no second slash.
    EXPECT_EQ(Service::scanFolder(dir.path(), "")[0].url, "a.capa.CRD");
    EXPECT_EQ(Service::scanFolder(dir.path(), "https://h/")[0].url, "https://h/a.capa.CRD");
    EXPECT_TRUE(Service::scanFolder(dir.filePath("nao-existe"), "https://h/").isEmpty());

    // An empty name is replaced by the default collection name, while the description is kept.
    const QString text = Service::generateFeedJson(items, "", "Acervo");
    const RemoteCordelFeed back = RemoteCordelFeed::fromJson(json::parse(text.toUtf8()));
    EXPECT_EQ(back.nome, "Minha Coleção de Cordéis");
    EXPECT_EQ(back.descricao, "Acervo");
    EXPECT_EQ(back.cordeis, expected);
}

TEST(CatalogueFeedText, IsIndentedByTwoSpacesWithLettersAsThemselves) {
    const QString text = Service::generateFeedJson(
        {{.titulo = "Coração", .autores = {"Zé"}, .url = "u"}}, "Cordéis", "");
    EXPECT_EQ(text, "{\n"
                    "  \"nome\": \"Cordéis\",\n"
                    "  \"cordeis\": [\n"
                    "    {\n"
                    "      \"titulo\": \"Coração\",\n"
                    "      \"autores\": [\n"
                    "        \"Zé\"\n"
                    "      ],\n"
                    "      \"url\": \"u\"\n"
                    "    }\n"
                    "  ]\n"
                    "}");
    // An empty list still writes "cordeis", and a non-empty description appears between the name
    // and the list.
    EXPECT_EQ(Service::generateFeedJson({}, "N", "D"),
              "{\n  \"nome\": \"N\",\n  \"descricao\": \"D\",\n  \"cordeis\": []\n}");
}
