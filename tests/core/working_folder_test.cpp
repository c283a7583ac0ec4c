#include "core/errors/errors.h"
#include "core/files/folder_errors.h"
#include "core/files/working_folder.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>

#include <sys/resource.h>

using namespace trovaleza;
using files::WorkingFolder;

namespace {

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdString());
}

void backdate(const QString& path, std::chrono::hours age) {
    std::filesystem::last_write_time(fsPath(path),
                                     std::filesystem::file_time_type::clock::now() - age);
}

// The lock an instance that was killed leaves: Qt's own lock file, naming a process that ended.
void leaveLockOfAKilledInstance(const QString& folder) {
    const QString path = folder + "/" + WorkingFolder::kLockFileName;
    QByteArray content;
    {
        QLockFile lock(path);
        ASSERT_TRUE(lock.tryLock(0));
        content = test::readFile(path);
    }
    QProcess ended;
    ended.start("true", {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 pid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    content = QByteArray::number(pid) + content.mid(content.indexOf('\n'));
    ASSERT_TRUE(test::writeFile(path, content));
}

} // namespace

TEST(WorkingFolder, LivesAsLongAsAHandleAndIsPrivateAndLocked) {
    QTemporaryDir root;
    QString path;
    {
        const files::WorkingFolderPtr folder = WorkingFolder::create(root.path());
        path = folder->path();
        EXPECT_TRUE(WorkingFolder::hasSchemeName(QFileInfo(path).fileName()));
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
        ASSERT_TRUE(test::writeFile(path + "/assets/capa.png", "x"));
        const files::WorkingFolderPtr copy = folder; // a worker's share
        QLockFile other(path + "/" + WorkingFolder::kLockFileName);
        other.setStaleLockTime(0);
        EXPECT_FALSE(other.tryLock(0)) << "another instance sees it in use";
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_NE(WorkingFolder::create(root.path(), "Trovaleza_")->path(), path);
}

TEST(WorkingFolder, StartUpSweepRemovesOnlyStaleUnlockedFoldersOfOurScheme) {
    QTemporaryDir root, elsewhere;
    const auto week = std::chrono::hours(24 * 7);
    const auto old = week + std::chrono::hours(24);
    auto folder = [&](const QString& name, bool killedLock, std::chrono::hours age) {
        const QString path = root.filePath(name);
        EXPECT_TRUE(test::writeFile(path + "/assets/capa.png", "x"));
        if (killedLock)
            leaveLockOfAKilledInstance(path);
        backdate(path, age);
        return path;
    };
    const QString stale = folder("1700000000000", true, old);
    const QString staleSave = folder("Trovaleza_1700000000001", true, old);
    const QString oldSaveWithoutLock = folder("Trovaleza_1700000000002", false, old);
    const QString fresh = folder("1700000000003", true, std::chrono::hours(1));
    const QString digitsWithoutLock = folder("1700000000004", false, old);
    const QString otherName = folder("fotos_1700000000005", true, old);
    const QString ourNameInside = folder("x/1700000000006", true, old);

    // The booklet on screen, in a running instance, unchanged for more than a week.
    const files::WorkingFolderPtr onScreen = WorkingFolder::create(root.path());
    backdate(onScreen->path(), old);

    // A link of our scheme to a folder elsewhere, and a file of our scheme.
    const QString target = elsewhere.filePath("alvo");
    ASSERT_TRUE(test::writeFile(target + "/foto.png", "x"));
    leaveLockOfAKilledInstance(target);
    backdate(target, old);
    ASSERT_TRUE(QFile::link(target, root.filePath("1700000000007")));
    ASSERT_TRUE(test::writeFile(root.filePath("1700000000008"), "arquivo"));

    EXPECT_EQ(WorkingFolder::removeStale(root.path(), week), 3);

    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_FALSE(QFileInfo::exists(staleSave));
    EXPECT_FALSE(QFileInfo::exists(oldSaveWithoutLock)) << "save folders of older versions";
    for (const QString& kept :
         {fresh, digitsWithoutLock, otherName, ourNameInside, onScreen->path(),
          target + "/foto.png", root.filePath("1700000000008")})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    EXPECT_TRUE(QFileInfo(root.filePath("1700000000007")).isSymLink());
}

// Qt's lock file tells a failed write only as an unknown error: the reason a poet reads comes
// from the system's error number of the same write.
TEST(WorkingFolder, AFolderWhoseLockCannotBeWrittenSaysWhy) {
    EXPECT_EQ(files::reservationFailure("/tmp/Trovaleza_1", ENOSPC),
              "Não foi possível reservar a pasta /tmp/Trovaleza_1: o disco está cheio.");
    EXPECT_EQ(files::reservationFailure("/tmp/Trovaleza_1", 0),
              "Não foi possível reservar a pasta /tmp/Trovaleza_1.");

    // A real write that fails: with a file-size limit of 0 bytes the folder is made but no byte
    // of its lock can be written (the system says EFBIG, as a full disk says ENOSPC).
    QTemporaryDir root;
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = before;
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    QString message;
    try {
        WorkingFolder::create(root.path(), "Trovaleza_");
    } catch (const Error& e) {
        message = e.message();
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(message.startsWith("Não foi possível reservar a pasta " + root.path() +
                                   "/Trovaleza_"))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(": o arquivo é grande demais.")) << message.toStdString();
    EXPECT_TRUE(QDir(root.path()).isEmpty()) << "the folder made for it went";
}
