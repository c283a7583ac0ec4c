#include "core/errors/errors.h"
#include "data/repositories/cordel_repository.h"
#include "data/repositories/repository_support.h"
#include "support/test_support.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace trovaleza;
using test::folderNames;

namespace {

// The real repository on real files, with one or more save steps made to fail.
class FaultyRepository : public CordelRepository {
public:
    using CordelRepository::CordelRepository;
    using CordelRepository::SaveStep;

    std::set<SaveStep> failing;
    // Runs at each step before the injected failure; lets a test damage a real file.
    std::function<void(SaveStep, const QString&)> action;

protected:
    void checkpoint(SaveStep step, const QString& path) override {
        if (action)
            action(step, path);
        if (failing.count(step))
            throw Error(QStringLiteral("falha injetada"));
    }
};

using Step = FaultyRepository::SaveStep;

struct FaultCase {
    const char* name;
    std::set<Step> failing;
    std::function<void(Step, const QString&)> action;
    QString message;
    bool tempLeftBeside; // a temporary package that failed verification stays
    bool restoredByOpen; // the old package survives only as ".bak"
};

void overwrite(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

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
             if (s == Step::Verify)
                 overwrite(p, {});
         },
         "Falha ao gerar o arquivo temporário de compactação.",
         true,
         false},
        {"temporary package without booklet",
         {},
         [](Step s, const QString& p) {
             if (s == Step::Verify)
                 overwrite(p, zip::buildArchive({{"thumb.png", "x"}}));
         },
         "Pacote gerado inválido: projeto.json ausente.",
         true,
         false},
        {"damaged temporary package",
         {},
         [](Step s, const QString& p) {
             if (s != Step::Verify)
                 return;
             QByteArray bytes = test::readFile(p);
             const int at = bytes.indexOf("imagem-nova-imagem-nova");
             ASSERT_GT(at, 0);
             bytes[at + 3] = 'X';
             overwrite(p, bytes);
         },
         "*",
         true,
         false},
        {"rename of the package to .bak", {Step::MoveTargetToBackup}, {}, injected, false, false},
        {"rename of the new package", {Step::MoveTempToTarget}, {}, injected, false, false},
        {"rename and restore",
         {Step::MoveTempToTarget, Step::RestoreBackup},
         {},
         injected,
         false,
         true},
    };

    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir, temp;
        FaultyRepository repo(test::sourceAssets(), temp.path());
        const QString target = dir.filePath("cordel.crd");
        ASSERT_TRUE(test::writeFile(dir.filePath("w/assets/velha.png"), "imagem-velha"));
        repo.salvarPacote(
            test::bookletWithCoverPicture(dir.filePath("w"), "assets/velha.png", "Antigo"), target,
            std::nullopt);
        const QByteArray before = test::readFile(target);
        ASSERT_FALSE(before.isEmpty());

        ASSERT_TRUE(
            test::writeFile(dir.filePath("nova.png"), QByteArray("imagem-nova-").repeated(50)));
        const CordelModel novo =
            test::bookletWithCoverPicture(dir.filePath("w"), dir.filePath("nova.png"), "Novo");
        repo.failing = c.failing;
        repo.action = c.action;
        QString error;
        try {
            repo.salvarPacote(novo, target, QByteArray("thumb"));
        } catch (const Error& e) {
            error = e.message();
        }
        repo.failing.clear();
        repo.action = nullptr;

        EXPECT_FALSE(error.isEmpty());
        if (c.message != "*") {
            EXPECT_EQ(error, c.message);
        }
        EXPECT_TRUE(folderNames(temp.path()).isEmpty()) << "the save work folder is removed";
        const QStringList left = folderNames(dir.path()).filter(QRegularExpression(R"(\.tmp$)"));
        EXPECT_EQ(left.size(), c.tempLeftBeside ? 1 : 0);

        if (c.restoredByOpen) {
            EXPECT_FALSE(QFileInfo::exists(target));
            EXPECT_EQ(test::readFile(target + ".bak"), before);
            EXPECT_EQ(repo.abrirArquivoCrd(target).capa->titulo, "Antigo");
        } else {
            EXPECT_FALSE(QFileInfo::exists(target + ".bak"));
        }
        EXPECT_EQ(test::readFile(target), before);
    }
}

TEST(CorruptedPackages, RandomByteFlipsFailCleanlyAndNeverWriteOutsideTheWorkingFolder) {
    QTemporaryDir root;
    const QString temp = root.filePath("tmp");
    const QString packages = root.filePath("pacotes");
    ASSERT_TRUE(QDir().mkpath(temp) && QDir().mkpath(packages));
    CordelRepository repo(test::sourceAssets(), temp);

    // A real package: deflated booklet, stored pictures, a sub-folder, a thumbnail.
    const QString base = root.filePath("base");
    ASSERT_TRUE(test::writeFile(base + "/assets/capa.png", QByteArray("capa").repeated(200)));
    ASSERT_TRUE(test::writeFile(base + "/audio_cache/a.mp3", QByteArray("som").repeated(100)));
    const QString source = root.filePath("fonte.crd");
    repo.salvarPacote(test::bookletWithCoverPicture(base, "assets/capa.png"), source,
                      QByteArray("png"));
    const QByteArray good = test::readFile(source);
    ASSERT_TRUE(QFile::remove(source));
    const QString path = packages + "/c.crd";

    QRandomGenerator gen(20240611);
    int opened = 0, refused = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = good;
        const int flips = 1 + int(gen.bounded(6));
        for (int f = 0; f < flips; ++f) {
            // Half of the flips hit the headers and central directory at the end.
            const int size = int(bytes.size());
            const int at = gen.bounded(2) ? int(gen.bounded(size))
                                          : size - 1 - int(gen.bounded(std::min(size, 400)));
            bytes[at] = char(bytes[at] ^ char(1 + gen.bounded(255)));
        }
        ASSERT_TRUE(test::writeFile(path, bytes));
        try {
            repo.abrirArquivoCrd(path);
            ++opened;
        } catch (const Error& e) {
            ++refused;
            // A sentence for a poet: the libraries' and the system's own texts stay in the log.
            static const QRegularExpression jargon(
                "json\\.exception|parse_error|[Aa]rchive|zip_|CRC|Invalid argument|"
                "Is a directory|No such file|Not a directory|[Cc]ompressed data");
            EXPECT_FALSE(jargon.match(e.message()).hasMatch()) << e.message().toStdString();
            EXPECT_TRUE(e.message().endsWith('.')) << e.message().toStdString();
        }
        repo.peekCrdMetadata(path);

        ASSERT_EQ(folderNames(root.path()), (QStringList{"base", "pacotes", "tmp"})) << round;
        ASSERT_EQ(folderNames(packages), QStringList{"c.crd"}) << round;
        for (const QString& name : folderNames(temp))
            ASSERT_TRUE(QRegularExpression("^[0-9]+$").match(name).hasMatch())
                << name.toStdString();
        QDirIterator it(temp, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo fi(it.next());
            ASSERT_FALSE(fi.isSymLink()) << fi.filePath().toStdString();
        }
        ASSERT_TRUE(QDir(temp).removeRecursively() && QDir().mkpath(temp));
    }
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
}

TEST(InterruptedSaves, ASuccessfulSaveRemovesThisPackagesOlderLeftoversOnly) {
    QTemporaryDir dir, temp;
    CordelRepository repo(test::sourceAssets(), temp.path());
    const QString target = dir.filePath("cordel.crd");
    repo.salvarPacote(test::bookletWithCoverPicture({}, {}, "Antigo"), target, std::nullopt);
    const QByteArray package = test::readFile(target);

    // What three killed saves of this package left beside it: each its temporary package, two
    // of them also the ZIP library's own temporary file of it.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QStringList killed;
    for (int k = 1; k <= 3; ++k) {
        const QString tmp = QStringLiteral("%1.new_%2.tmp").arg(target).arg(now - k * 60000);
        killed << tmp;
        if (k != 2)
            killed << tmp + (k == 1 ? ".a1B2c3" : ".Zz9yX8");
    }
    // Another package's leftovers, one of a save that started after this one, and names that
    // only look alike.
    const QStringList kept = {
        dir.filePath("outro.crd.new_%1.tmp").arg(now - 60000),
        dir.filePath("outro.crd.new_%1.tmp.a1B2c3").arg(now - 60000),
        dir.filePath("cordel.crd2.new_%1.tmp").arg(now - 60000),
        QStringLiteral("%1.new_%2.tmp").arg(target).arg(now + 3600000),
        target + ".new_antigo.tmp",
        target + ".bak.tmp",
    };
    for (const QString& path : killed + kept)
        ASSERT_TRUE(test::writeFile(path, package.left(100)));

    repo.salvarPacote(test::bookletWithCoverPicture({}, {}, "Novo"), target, std::nullopt);

    EXPECT_EQ(repo.abrirArquivoCrd(target).capa->titulo, "Novo");
    for (const QString& path : killed)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : kept)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_EQ(folderNames(dir.path()).size(), kept.size() + 1);

    // A failed save removes nothing.
    const QString another = QStringLiteral("%1.new_%2.tmp").arg(target).arg(now - 1000);
    ASSERT_TRUE(test::writeFile(another, "x"));
    FaultyRepository faulty(test::sourceAssets(), temp.path());
    faulty.failing = {Step::MoveTempToTarget};
    EXPECT_THROW(faulty.salvarPacote(test::bookletWithCoverPicture({}, {}), target, std::nullopt),
                 Error);
    EXPECT_TRUE(QFileInfo::exists(another));
}
