#include "core/files/working_folder.h"

#include "core/files/folder_errors.h"

#include "core/errors/error_text.h"
#include "core/errors/errors.h"
#include "core/log/log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace trovaleza::files {

const QString WorkingFolder::kLockFileName = QStringLiteral(".trovaleza.lock");

namespace {

const QString kSaveFolderPrefix = QStringLiteral("Trovaleza_");

QString rootOrTemp(const QString& root) {
    return root.isEmpty() ? QDir::tempPath() : root;
}

// 0 on success, EEXIST when the name is taken, another error number otherwise. The folder is
// created exclusively and readable by its owner only.
int createPrivateFolder(const QString& path) {
#ifdef Q_OS_WIN
    if (QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return 0;
    const QFileInfo info(path);
    return info.exists() || info.isSymLink() ? EEXIST : EIO;
#else
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
        return 0;
    return errno;
#endif
}

std::unique_ptr<QLockFile> makeLock(const QString& folder) {
    auto lock =
        std::make_unique<QLockFile>(folder + QLatin1Char('/') + WorkingFolder::kLockFileName);
    // Only a lock whose process is gone is stale: a booklet may stay open for weeks.
    lock->setStaleLockTime(0);
    return lock;
}

// Why no lock file could be written into `folder`, as an error number (0 when the write works):
// QLockFile reports a failed write (a full disk, say) only as an unknown error, so a write of the
// same small size is tried once more to learn the system's reason.
int lockWriteError(const QString& folder) {
    const QString probe = folder + QStringLiteral("/.trovaleza.probe");
#ifdef Q_OS_WIN
    QFile file(probe);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                         file.write(QByteArray(256, '\0')) == 256 && file.flush();
    file.close();
    QFile::remove(probe);
    return written ? 0 : EIO;
#else
    const QByteArray name = QFile::encodeName(probe);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return errno;
    const char bytes[256] = {};
    int code = 0;
    if (::write(fd, bytes, sizeof bytes) != ssize_t(sizeof bytes))
        code = errno != 0 ? errno : EIO;
    ::close(fd);
    ::unlink(name.constData());
    return code;
#endif
}

bool ownedByThisUser(const QFileInfo& info) {
#ifdef Q_OS_WIN
    Q_UNUSED(info)
    return true; // the temporary folder is the user's own
#else
    return info.ownerId() == ::getuid();
#endif
}

} // namespace

qint64 uniqueMilliseconds() {
    static std::atomic<qint64> last{0};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 previous = last.load();
    qint64 next = 0;
    do {
        next = std::max(previous + 1, now);
    } while (!last.compare_exchange_weak(previous, next));
    return next;
}

namespace {

// The folders this process made and still holds. Whatever is left when the program ends (held by
// a wait that never resumed, a dialog torn down with the window) goes then, so that a normal end
// never leaves a working folder behind.
class LiveFolders {
public:
    void add(const QString& path) {
        const std::lock_guard lock(m_mutex);
        m_paths.insert(QFile::encodeName(path).toStdString());
    }
    void remove(const QString& path) {
        const std::lock_guard lock(m_mutex);
        m_paths.erase(QFile::encodeName(path).toStdString());
    }
    ~LiveFolders() {
        for (const std::string& path : m_paths) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }

private:
    std::mutex m_mutex;
    std::set<std::string> m_paths;
};

LiveFolders& liveFolders() {
    static LiveFolders folders;
    return folders;
}

} // namespace

WorkingFolder::WorkingFolder(QString path, std::unique_ptr<QLockFile> lock)
    : m_path(std::move(path)), m_lock(std::move(lock)) {
    liveFolders().add(m_path);
}

std::shared_ptr<const WorkingFolder> WorkingFolder::create(const QString& root,
                                                           const QString& prefix) {
    const QString base = rootOrTemp(root);
    if (!QDir().mkpath(base))
        throw Error(QStringLiteral("Não foi possível criar a pasta temporária %1.").arg(base));
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const QString path =
            base + QLatin1Char('/') + prefix + QString::number(uniqueMilliseconds());
        const int code = createPrivateFolder(path);
        if (code == EEXIST)
            continue;
        if (code != 0)
            throw Error(QStringLiteral("Não foi possível criar a pasta %1: %2.")
                            .arg(path, systemErrorText(code)));
        std::unique_ptr<QLockFile> lock = makeLock(path);
        if (!lock->tryLock(0)) {
            int reason = 0;
            switch (lock->error()) {
            case QLockFile::LockFailedError:
                reason = EBUSY;
                break;
            case QLockFile::PermissionError:
                reason = EACCES;
                break;
            default:
                reason = lockWriteError(path);
                break;
            }
            QDir(path).removeRecursively();
            throw Error(reservationFailure(path, reason));
        }
        return std::shared_ptr<const WorkingFolder>(new WorkingFolder(path, std::move(lock)));
    }
    throw Error(QStringLiteral("Não foi possível criar uma pasta temporária em %1.").arg(base));
}

QString reservationFailure(const QString& folder, int systemCode) {
    if (systemCode == 0)
        return QStringLiteral("Não foi possível reservar a pasta %1.").arg(folder);
    return QStringLiteral("Não foi possível reservar a pasta %1: %2.")
        .arg(folder, systemErrorText(systemCode));
}

WorkingFolder::~WorkingFolder() {
    // Unlocked first: a lock file held open cannot be removed on every system.
    m_lock->unlock();
    if (!QDir(m_path).removeRecursively())
        log::warning(QStringLiteral("Falha ao remover a pasta de trabalho"), m_path);
    liveFolders().remove(m_path);
}

bool WorkingFolder::isLockEntry(const QString& relativeName) {
    // QLockFile also makes "<lock>.rmlock" while it clears a stale lock.
    return relativeName.startsWith(kLockFileName);
}

bool WorkingFolder::hasSchemeName(const QString& folderName) {
    static const QRegularExpression scheme(QStringLiteral("^(Trovaleza_)?[0-9]{1,19}$"));
    return scheme.match(folderName).hasMatch();
}

int WorkingFolder::removeStale(const QString& root, std::chrono::hours maxAge) {
    const QDir base(rootOrTemp(root));
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(
        -std::chrono::duration_cast<std::chrono::seconds>(maxAge).count());
    int removed = 0;
    const QFileInfoList entries =
        base.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& folder : entries) {
        const QString name = folder.fileName();
        if (folder.isSymLink() || !folder.isDir() || !hasSchemeName(name) ||
            !ownedByThisUser(folder))
            continue;
        const QString lockPath = folder.filePath() + QLatin1Char('/') + kLockFileName;
        // Digits alone are a common name: such a folder is ours only when it holds our lock.
        // "Trovaleza_…" also names the save folders of versions that made no lock.
        if (!name.startsWith(kSaveFolderPrefix) && !QFileInfo(lockPath).isFile())
            continue;
        if (folder.lastModified().toUTC() >= limit)
            continue;
        std::unique_ptr<QLockFile> lock = makeLock(folder.filePath());
        if (!lock->tryLock(0))
            continue; // a running instance still uses it
        // Let go before removing, as the folder's owner does: nothing locks an old folder again.
        lock->unlock();
        if (QDir(folder.filePath()).removeRecursively()) {
            ++removed;
        } else {
            log::warning(QStringLiteral("Falha ao remover a pasta de trabalho antiga"),
                         folder.filePath());
        }
    }
    return removed;
}

void startStaleWorkingFolderSweep() {
    QThreadPool::globalInstance()->start([] {
        const int removed = WorkingFolder::removeStale();
        if (removed > 0)
            log::info(QStringLiteral("Pastas de trabalho antigas removidas"),
                      QString::number(removed));
    });
}

} // namespace trovaleza::files
