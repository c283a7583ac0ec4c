/*
 * Checks what a failed or interrupted save leaves on disk, and that damaged packages fail with
 * readable messages. FaultyRepository overrides the repository's checkpoint hook: each save step
 * first runs an optional action, which can damage the real file at that step, and then throws if
 * the step is in the failing set. The tests then check that the previous package survives byte for
 * byte, that working folders are removed and that only the expected leftovers stay. Further tests
 * flip random bytes in a package, plant leftovers of killed saves, run two saving processes at
 * once and block the ZIP file's path with a folder.
 */
#include "core/errors/errors.h"
#include "data/repositories/cordel_repository.h"
#include "data/repositories/repository_support.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>

#include <unistd.h>

using namespace trovaleza;
using test::folderNames;

namespace {

// The real repository on real files, with one or more save steps made to fail.
class FaultyRepository : public CordelRepository {
public:
    using CordelRepository::CordelRepository;
    using CordelRepository::SaveStep;

    // Steps whose checkpoint throws. It is a set so one case can fail several steps in one save,
    // for example moving the new package into place and then restoring the backup.
    std::set<SaveStep> failing;
    // Runs at each step before the injected failure; lets a test damage a real file.
    std::function<void(SaveStep, const QString&)> action;

protected:
    // The action runs before the failure check. A case can therefore damage the file at a step
    // that is not failing, and that step then carries on with the damaged file.
    void checkpoint(SaveStep step, const QString& path) override {
        if (action)
            action(step, path);
        if (failing.count(step))
            throw Error(QStringLiteral("falha injetada"));
    }
};

using Step = FaultyRepository::SaveStep;

// One scenario of the table below. It fixes which steps throw, what the action does to the files,
// which message is expected and which leftovers may stay.
struct FaultCase {
    const char* name;
    std::set<Step> failing;
    std::function<void(Step, const QString&)> action;
    // Either the exact message, or "*" when any non-empty message is accepted.
    QString message;
    bool tempLeftBeside; // a temporary package that failed verification stays
    // When set, the target itself is gone after the failed save, so the test opens it and expects
    // the open to bring the old package back from ".bak".
    bool restoredByOpen; // the old package survives only as ".bak"
};

// Truncates and rewrites a file in place. An ASSERT failure here returns only from this helper,
// not from the test that called it.
void overwrite(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// Runs every case against a fresh pair of folders. Each case saves an "Antigo" package, then tries
// to save a "Novo" one with its faults switched on.
TEST(SaveFaults, EveryFailingStepKeepsThePreviousPackageAndReportsTheError) {
    const QString injected = QStringLiteral("falha injetada");
    const std::vector<FaultCase> cases = {
        {"work folder", {Step::CreateWorkFolder}, {}, injected, false, false},
        {"picture copy", {Step::CopyPicture}, {}, injected, false, false},
        {"zip write", {Step::WriteZip}, {}, injected, false, false},
        {"verification", {Step::Verify}, {}, injected, true, false},
        {"empty temporary package",
         {},
         [](Step s, const QString& p) {
             // With no step failing, an empty temporary package at verification must be caught by
             // the check itself.
             if (s == Step::Verify)
                 overwrite(p, {});
         },
         "Falha ao gerar o arquivo temporário de compactação.",
         true,
         false},
        {"temporary package without booklet",
         {},
         [](Step s, const QString& p) {
             // Writes a valid ZIP that holds only a thumbnail, so verification finds no booklet.
             if (s == Step::Verify)
                 overwrite(p, zip::buildArchive({{"thumb.png", "x"}}));
         },
         "Pacote gerado inválido: projeto.json ausente.",
         true,
         false},
        {"damaged temporary package",
         {},
         [](Step s, const QString& p) {
             // Damages the new picture's bytes inside the temporary package. The picture is found
             // as plain text, which means it is stored uncompressed. The message depends on where
             // the check notices the damage, hence "*".
             if (s != Step::Verify)
                 return;
             QByteArray bytes = test::readFile(p);
             const int at = bytes.indexOf("imagem-nova-imagem-nova");
             // If the text were not found, at would be -1 and the write below would land outside
             // the picture, so the case stops here.
             ASSERT_GT(at, 0);
             bytes[at + 3] = 'X';
             overwrite(p, bytes);
         },
         "*",
         true,
         false},
        {"rename of the package to .bak", {Step::MoveTargetToBackup}, {}, injected, false, false},
        {"rename of the new package", {Step::MoveTempToTarget}, {}, injected, false, false},
        {"rename while the old package also has its .bak name",
         {Step::MoveTempToTarget, Step::RestoreBackup},
         {},
         injected,
         false,
         false},
        {"rename and restore on a disk without second names",
         {Step::LinkTargetToBackup, Step::MoveTempToTarget, Step::RestoreBackup},
         {},
         injected,
         false,
         true},
    };

    // Fresh folders per case, so a ".tmp" left by one case is not counted in the next.
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir, temp;
        FaultyRepository repo(test::sourceAssets(), temp.path());
        const QString target = dir.filePath("cordel.crd");
        // The first save, without faults, produces the package every case must leave untouched.
        ASSERT_TRUE(test::writeFile(dir.filePath("w/assets/velha.png"), "imagem-velha"));
        repo.salvarPacote(
            test::bookletWithCoverPicture(dir.filePath("w"), "assets/velha.png", "Antigo"), target,
            std::nullopt);
        const QByteArray before = test::readFile(target);
        ASSERT_FALSE(before.isEmpty());

        // The new picture is "imagem-nova-" repeated 50 times, 600 bytes, long enough for the
        // damaged-package case to find it.
        ASSERT_TRUE(
            test::writeFile(dir.filePath("nova.png"), QByteArray("imagem-nova-").repeated(50)));
        const CordelModel novo =
            test::bookletWithCoverPicture(dir.filePath("w"), dir.filePath("nova.png"), "Novo");
        // Faults are set only now, so they affect just the second save.
        repo.failing = c.failing;
        repo.action = c.action;
        QString error;
        try {
            repo.salvarPacote(novo, target, QByteArray("thumb"));
        } catch (const Error& e) {
            error = e.message();
        }
        // Cleared at once, so nothing injected reaches the open below.
        repo.failing.clear();
        repo.action = nullptr;

        EXPECT_FALSE(error.isEmpty());
        if (c.message != "*") {
            EXPECT_EQ(error, c.message);
        }
        // Whatever failed, the save's working folder under temp must be gone.
        EXPECT_TRUE(folderNames(temp.path()).isEmpty()) << "the save work folder is removed";
        // Only a temporary package that failed verification may stay beside the target. This gives
        // one ".tmp" for those cases and none for the others.
        const QStringList left = folderNames(dir.path()).filter(QRegularExpression(R"(\.tmp$)"));
        EXPECT_EQ(left.size(), c.tempLeftBeside ? 1 : 0);

        // When the disk keeps no second name and both the rename and the restore fail, the old
        // bytes survive only as ".bak". Opening the target must then restore them.
        if (c.restoredByOpen) {
            EXPECT_FALSE(QFileInfo::exists(target));
            EXPECT_EQ(test::readFile(target + ".bak"), before);
            EXPECT_EQ(repo.abrirArquivoCrd(target).capa->titulo, "Antigo");
        } else {
            EXPECT_FALSE(QFileInfo::exists(target + ".bak"));
        }
        // Holds in every case. In the restoredByOpen case it holds because the open above put the
        // old bytes back.
        EXPECT_EQ(test::readFile(target), before);
    }
}

// Makes 400 damaged copies of a real package and opens each one. Every open must either succeed or
// fail with a plain sentence, and nothing may be written outside the working folder.
TEST(CorruptedPackages, RandomByteFlipsFailCleanlyAndNeverWriteOutsideTheWorkingFolder) {
    QTemporaryDir root;
    const QString temp = root.filePath("tmp");
    const QString packages = root.filePath("pacotes");
    // The root must end up holding only base, pacotes and tmp. The test checks that layout after
    // each round.
    ASSERT_TRUE(QDir().mkpath(temp) && QDir().mkpath(packages));
    CordelRepository repo(test::sourceAssets(), temp);

    // A real package: deflated booklet, stored pictures, a sub-folder, a thumbnail.
    const QString base = root.filePath("base");
    // A compressible picture (800 bytes) and a sound (300 bytes) under a sub-folder, so the
    // package has several entry kinds to damage.
    ASSERT_TRUE(test::writeFile(base + "/assets/capa.png", QByteArray("capa").repeated(200)));
    ASSERT_TRUE(test::writeFile(base + "/audio_cache/a.mp3", QByteArray("som").repeated(100)));
    const QString source = root.filePath("fonte.crd");
    repo.salvarPacote(test::bookletWithCoverPicture(base, "assets/capa.png"), source,
                      QByteArray("png"));
    const QByteArray good = test::readFile(source);
    // The source is removed so that only the three folders remain in root for the layout check.
    ASSERT_TRUE(QFile::remove(source));
    const QString path = packages + "/c.crd";

    // A fixed seed makes a failing round repeat on every run.
    QRandomGenerator gen(20240611);
    int opened = 0, refused = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = good;
        // Between one and six flips per round.
        const int flips = 1 + int(gen.bounded(6));
        for (int f = 0; f < flips; ++f) {
            // Half of the flips hit the headers and central directory at the end.
            const int size = int(bytes.size());
            // For example, with size 2000, the second branch picks 1999 minus 0..399, that is
            // 1600..1999, where the ZIP end records sit.
            const int at = gen.bounded(2) ? int(gen.bounded(size))
                                          : size - 1 - int(gen.bounded(std::min(size, 400)));
            // XOR with a value from 1 to 255 changes the byte, unless a later flip in the same
            // round hits it again.
            bytes[at] = char(bytes[at] ^ char(1 + gen.bounded(255)));
        }
        ASSERT_TRUE(test::writeFile(path, bytes));
        try {
            // Flips in bytes the reader never checks can leave a package that still opens.
            repo.abrirArquivoCrd(path);
            ++opened;
        } catch (const Error& e) {
            ++refused;
            // A sentence for a poet: the libraries' and the system's own texts stay in the log.
            static const QRegularExpression jargon(
                "json\\.exception|parse_error|[Aa]rchive|zip_|CRC|Invalid argument|"
                "Is a directory|No such file|Not a directory|[Cc]ompressed data");
            // The message is shown to the user, so text from the JSON or ZIP libraries or from the
            // system must not leak into it.
            EXPECT_FALSE(jargon.match(e.message()).hasMatch()) << e.message().toStdString();
            EXPECT_TRUE(e.message().endsWith('.')) << e.message().toStdString();
        }
        // Called outside the try, so an Error thrown by peekCrdMetadata fails the test.
        repo.peekCrdMetadata(path);

        ASSERT_EQ(folderNames(root.path()), (QStringList{"base", "pacotes", "tmp"})) << round;
        ASSERT_EQ(folderNames(packages), QStringList{"c.crd"}) << round;
        // Only numbered working folders may appear under temp. An entry named from the package
        // would show that extraction escaped its folder.
        for (const QString& name : folderNames(temp))
            ASSERT_TRUE(QRegularExpression("^[0-9]+$").match(name).hasMatch())
                << name.toStdString();
        // No symbolic link may be extracted at any depth. Hidden and system entries are included
        // in the walk.
        QDirIterator it(temp, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo fi(it.next());
            ASSERT_FALSE(fi.isSymLink()) << fi.filePath().toStdString();
        }
        // Empties temp so each round starts without working folders.
        ASSERT_TRUE(QDir(temp).removeRecursively() && QDir().mkpath(temp));
    }
    // Both outcomes must occur; otherwise the flips never reached the paths being tested.
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
}

// Plants leftovers of killed saves next to the target and checks that a successful save removes
// only those that no running save can still be writing.
TEST(InterruptedSaves, ASuccessfulSaveRemovesOnlyLeftoversNoRunningSaveIsWriting) {
    QTemporaryDir dir, temp;
    CordelRepository repo(test::sourceAssets(), temp.path());
    const QString target = dir.filePath("cordel.crd");
    repo.salvarPacote(test::bookletWithCoverPicture({}, {}, "Antigo"), target, std::nullopt);
    const QByteArray package = test::readFile(target);

    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Three process ids: this test's own, one of a process that has already exited, and the
    // parent's, which is alive while the test runs.
    const qint64 self = QCoreApplication::applicationPid();
    QProcess ended;
    ended.start("true", {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const qint64 running = ::getppid();
    // Builds leftover names of the form "<target>.new_<ms>_<pid>.tmp", or "<target>.new_<ms>.tmp"
    // when no process id is given.
    auto named = [&](qint64 ms, std::optional<qint64> pid) {
        return pid ? QStringLiteral("%1.new_%2_%3.tmp").arg(target).arg(ms).arg(*pid)
                   : QStringLiteral("%1.new_%2.tmp").arg(target).arg(ms);
    };
    const qint64 minute = 60000;
    const qint64 hour = 60 * minute;

    // Saves of this package that were killed, each with its temporary package and some with the
    // ZIP library's own temporary file of it: this process's earlier ones, those of a process
    // that has gone and those of older versions (no process id) when named long enough ago.
    QStringList killed = {named(now - minute, self), named(now - minute, self) + ".a1B2c3",
                          named(now - hour, gone), named(now - hour, gone) + ".Zz9yX8"};
    // Unnumbered leftovers named one, two and three hours ago. All of them are old enough to count
    // as killed.
    for (int k = 1; k <= 3; ++k)
        killed << named(now - k * hour, std::nullopt);
    // What a running save may be writing: another process's, however old its name; a gone
    // process's or an older version's named a moment ago (it may run on another computer sharing
    // the folder); one named after this save started. Then another package's leftovers and
    // names that only look alike.
    const QStringList kept = {
        named(now - hour, running),
        named(now - hour, running) + ".q1W2e3",
        named(now - minute, gone),
        named(now - minute, std::nullopt),
        named(now + hour, self),
        dir.filePath("outro.crd.new_%1.tmp").arg(now - hour),
        dir.filePath("outro.crd.new_%1_%2.tmp.a1B2c3").arg(now - hour).arg(self),
        dir.filePath("cordel.crd2.new_%1.tmp").arg(now - hour),
        target + ".new_antigo.tmp",
        target + ".bak.tmp",
    };
    // Each leftover holds the first 100 bytes of a real package, so it looks like a package.
    for (const QString& path : killed + kept)
        ASSERT_TRUE(test::writeFile(path, package.left(100)));

    repo.salvarPacote(test::bookletWithCoverPicture({}, {}, "Novo"), target, std::nullopt);

    EXPECT_EQ(repo.abrirArquivoCrd(target).capa->titulo, "Novo");
    for (const QString& path : killed)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : kept)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // The folder holds every kept name plus the target, and nothing else.
    EXPECT_EQ(folderNames(dir.path()).size(), kept.size() + 1);

    // A failed save removes nothing.
    const QString another = named(now - hour, std::nullopt);
    ASSERT_TRUE(test::writeFile(another, "x"));
    FaultyRepository faulty(test::sourceAssets(), temp.path());
    faulty.failing = {Step::MoveTempToTarget};
    EXPECT_THROW(faulty.salvarPacote(test::bookletWithCoverPicture({}, {}), target, std::nullopt),
                 Error);
    EXPECT_TRUE(QFileInfo::exists(another));
}

// Two windows of the program saving one booklet: neither takes the other's temporary package
// for a leftover or its ".bak" for its own, and the package is whole after every save.
TEST(InterruptedSaves, TwoProcessesSavingOnePackageBothSucceedEveryTime) {
    // Runs a helper tool twice at once. Each run saves the same target 20 times under its own
    // title.
    QTemporaryDir dir, temp;
    const QString target = dir.filePath("peleja.crd");
    const int saves = 20;
    std::vector<std::unique_ptr<QProcess>> savers;
    for (const char* title : {"Primeiro", "Segundo"}) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(TROVALEZA_CONCURRENT_SAVE_TOOL,
                       {target, temp.path(), QString::number(saves), title});
        savers.push_back(std::move(process));
    }
    for (const auto& process : savers) {
        // Allows each process up to 120 seconds. Merged output is printed when the exit code is
        // not zero.
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0) << process->readAll().toStdString();
    }
    // No ".bak" and no ".tmp" remain after both runs.
    EXPECT_EQ(folderNames(dir.path()), QStringList{"peleja.crd"});
    CordelRepository repo(test::sourceAssets(), temp.path());
    const QString title = repo.abrirArquivoCrd(target).capa->titulo;
    // Whichever process saved last wins, and the package must still open whole.
    EXPECT_TRUE(title == "Primeiro 20" || title == "Segundo 20") << title.toStdString();
}

// A save the folder refuses names the booklet's file, never the temporary package it was
// writing (here a folder is in the way of that name: the ZIP library cannot put its file there).
TEST(SaveFaults, AFolderThatRefusesTheSaveIsToldByTheBookletsName) {
    QTemporaryDir dir, temp;
    FaultyRepository repo(test::sourceAssets(), temp.path());
    const QString target = dir.filePath("peleja-ro.crd");
    // mkpath turns the path handed to WriteZip into a folder with a child, so no file can be
    // created under that name.
    repo.action = [](Step step, const QString& path) {
        if (step == Step::WriteZip)
            QDir().mkpath(path + "/bloqueio");
    };
    QString message;
    try {
        repo.salvarPacote(test::bookletWithCoverPicture({}, {}, "Peleja"), target, std::nullopt);
    } catch (const Error& e) {
        message = e.message();
    }
    // The message names the target and then gives the reason after ": ".
    EXPECT_TRUE(message.startsWith("Não foi possível gravar o arquivo " + target + ": "))
        << message.toStdString();
    EXPECT_FALSE(message.contains(".tmp")) << message.toStdString();
    // The failed first save must not leave a target behind.
    EXPECT_FALSE(QFileInfo::exists(target));
}
