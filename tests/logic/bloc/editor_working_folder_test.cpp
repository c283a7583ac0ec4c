// The editor store owns the working folder of the booklet it shows, on real packages: another
// booklet or the end of the store removes it, but never while a save of it still runs.

#include "logic/bloc/editor_cordel_bloc.h"

#include "data/models/cordel_model.h"
#include "data/repositories/cordel_repository.h"
#include "support/bloc_test_support.h"
#include "support/booklets.h"
#include "support/gate.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace trovaleza::test {
namespace {

// The real repository, whose saves can be held on the worker by a gate.
class HeldSaveRepository final : public CordelRepositoryInterface {
public:
    // The real repository takes its assets from the test sources and creates its temporary working
    // folders under tempRoot, which the fixture passes as m_temp's path.
    explicit HeldSaveRepository(const QString& tempRoot) : m_real(test::sourceAssets(), tempRoot) {}
    std::shared_ptr<Gate> gate;

    // The gate is read on each call, so setting it after a package is open holds only the saves
    // that start later; gate->wait blocks the calling worker until release().
    void salvarPacote(const CordelModel& cordel, const QString& target,
                      const std::optional<QByteArray>& thumbnail) override {
        if (gate)
            gate->wait();
        m_real.salvarPacote(cordel, target, thumbnail);
    }
    CordelModel abrirArquivoCrd(const QString& arquivo) override {
        return m_real.abrirArquivoCrd(arquivo);
    }
    CordelModel abrirCrdDosAssets() override { return m_real.abrirCrdDosAssets(); }

private:
    CordelRepository m_real;
};

// m_books holds the packages and the files the tests write; m_temp is the repository's temporary
// root, which must end empty once the store is gone.
class EditorWorkingFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // Two packages with a cover picture each, written by the real repository.
        for (const char* name : {"a", "b"}) {
            const QString base = m_books.filePath(QStringLiteral("origem_%1").arg(name));
            // The cover picture lives in the source folder's assets, where imagemUrl points, so
            // salvarPacote packs it into the package.
            ASSERT_TRUE(writeFile(base + "/assets/capa.png", QByteArray("capa ") + name));
            CordelModel c = CordelModel::vazio();
            c = c.copyWith(
                {.capa = c.capa->copyWith({.titulo = QString::fromLatin1(name),
                                           .imagemUrl = QStringLiteral("assets/capa.png")}),
                 .paginas = PaginaList{test::pagina(
                     PaginaFields{.numeroPagina = 1, .texto = QStringLiteral("v")})},
                 .baseDir = base});
            // A separate repository over m_temp writes each package; the check below shows it left
            // nothing behind, so later emptiness checks reflect only the store's own folders.
            CordelRepository(test::sourceAssets(), m_temp.path())
                .salvarPacote(c, book(name), std::nullopt);
        }
        ASSERT_TRUE(QDir(m_temp.path()).isEmpty());
        bloc = std::make_unique<EditorCordelBloc>(repo);
    }
    QString book(const char* name) const {
        return m_books.filePath(QStringLiteral("%1.crd").arg(name));
    }
    // Opens a package and returns its working folder.
    QString open(const char* name) {
        // The state may still show the previous booklet, so this waits until the shown title is
        // the one asked for before reading baseDir.
        bloc->add(AbrirArquivoCrd{.arquivo = book(name)});
        EXPECT_TRUE(waitUntil([&] { return shown() == QString::fromLatin1(name); }));
        return *bloc->stateAs<EditorCarregado>()->cordel->baseDir;
    }
    QString shown() const {
        auto s = bloc->stateAs<EditorCarregado>();
        // An empty title stands for "nothing loaded", which never equals "a" or "b".
        return s ? s->cordel->capa->titulo : QString();
    }

    QTemporaryDir m_books;
    QTemporaryDir m_temp; // the repository's temporary folder
    // Declared after m_temp, so m_temp.path() is valid here; bloc, declared last, is destroyed
    // first, before the repository and the temporary folders.
    std::shared_ptr<HeldSaveRepository> repo = std::make_shared<HeldSaveRepository>(m_temp.path());
    std::unique_ptr<EditorCordelBloc> bloc;
};

TEST_F(EditorWorkingFolders, AnotherBookletAndTheEndOfTheStoreRemoveTheFolder) {
    const QString a = open("a");
    EXPECT_TRUE(QFileInfo::exists(a + "/assets/capa.png"));
    bloc->add(AtualizarTextoPagina{.indice = 0, .texto = QStringLiteral("editado")});
    ASSERT_TRUE(waitForIdle(*bloc));
    // The undo history still holds the first booklet, yet opening "b" below is expected to remove
    // its folder anyway.
    ASSERT_TRUE(bloc->canUndo()) << "an undo step refers to the folder too";

    const QString b = open("b");
    ASSERT_TRUE(waitForIdle(*bloc));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b + "/assets/capa.png"));

    // Destroying the store must remove the folder of the booklet it shows, leaving m_temp empty.
    bloc.reset(); // the program ends
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(QDir(m_temp.path()).isEmpty());
}

TEST_F(EditorWorkingFolders, ASaveStillRunningKeepsTheFolderOfTheBookletItSaves) {
    const QString a = open("a");
    // The gate is set only after "a" is open, so the open itself is not held and only the save
    // below stops.
    repo->gate = std::make_shared<Gate>();
    const QString copia = m_books.filePath("copia.crd");
    bloc->add(AbrirSalvarCrd{.arquivo = copia, .cordel = bloc->stateAs<EditorCarregado>()->cordel});
    ASSERT_TRUE(waitUntil([&] { return repo->gate->reached(); }));

    const QString b = open("b");
    // "b" is already shown while the held save still needs a's picture, so a's folder must outlive
    // the switch.
    EXPECT_TRUE(QFileInfo::exists(a + "/assets/capa.png")) << "the save still reads it";

    repo->gate->release();
    ASSERT_TRUE(waitForIdle(*bloc));
    // Once the save ends, the deferred removal of a's folder has happened, while b's folder stays.
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_EQ(shown(), "b");
    // A fresh repository reads the copy back; its cover still names the picture, which shows the
    // held save packed it from a's folder.
    EXPECT_EQ(CordelRepository(test::sourceAssets(), m_temp.path())
                  .abrirArquivoCrd(copia)
                  .capa->imagemUrl,
              "assets/capa.png")
        << "the save carried the picture";
}

TEST_F(EditorWorkingFolders, APictureForABookletWithoutAFolderGetsAnOwnedOne) {
    repo->gate.reset();
    bloc->add(AbrirArquivoCrd{.arquivo = book("a")});
    ASSERT_TRUE(waitForIdle(*bloc));
    // A booklet built in memory, with no working folder.
    bloc->add(AtualizarCordelTotal{.cordel = std::make_shared<const CordelModel>(
                                       CordelModel::vazio().copyWith({.baseDir = QString()}))});
    ASSERT_TRUE(waitForIdle(*bloc));
    const QString foto = m_books.filePath("foto.png");
    ASSERT_TRUE(writeFile(foto, "foto"));
    bloc->add(AtualizarImagemCapa{.arquivo = foto});
    ASSERT_TRUE(waitForIdle(*bloc));
    const QString pasta = *bloc->stateAs<EditorCarregado>()->cordel->baseDir;
    // The folder the store creates sits directly in the system temporary folder, not under m_temp.
    EXPECT_TRUE(QFileInfo(pasta).absolutePath() == QDir::tempPath());
    EXPECT_TRUE(QFileInfo::exists(pasta + "/assets"));
    bloc.reset();
    // That created folder is owned by the store and removed with it.
    EXPECT_FALSE(QFileInfo::exists(pasta));
}

} // namespace
} // namespace trovaleza::test
