#include "host/linux/host_window.h"

#include "core/json/json.h"
#include "data/models/cordel_model.h"
#include "data/repositories/cordel_repository.h"
#include "data/services/zip/zip_archive.h"

#include "platform/launcher_plugin.h"
#include "platform/plugin_names.h"
#include "platform/plugin_registry.h"
#include "platform/printing_plugin.h"
#include "platform/window_manager_plugin.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

using namespace trovaleza;
using trovaleza::host::HostWindow;

TEST(HostArguments, ProgramNameLeftOutAndTextsThatAreNotUtf8BecomeEmpty) {
    const char* argv[] = {"/usr/bin/trovaleza", "Sertão.crd", "\xff\xfe.crd", "-platform",
                          "offscreen",          "",           "\xc3"};
    const std::vector<std::string> expected = {"Sertão.crd", "", "-platform", "offscreen", "", ""};
    EXPECT_EQ(host::collectEntryArguments(7, argv), expected);
    EXPECT_TRUE(host::collectEntryArguments(1, argv).empty());
    EXPECT_TRUE(host::collectEntryArguments(0, nullptr).empty());
}

TEST(HostWindow, HiddenUntilTheAppsFirstFrameThenShownWithTheViewAndTheSevenPlugins) {
    HostWindow window({"a.crd"}, QStringLiteral(TROVALEZA_FIXTURE_DATA_DIR));
    ASSERT_TRUE(window.create());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("trovaleza"));
    EXPECT_EQ(window.pos(), QPoint(10, 10));
    EXPECT_EQ(window.size(), QSize(1280, 720));
    EXPECT_FALSE(window.isVisible());
    QWidget* view = window.centralWidget();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->objectName(), QStringLiteral("TrovalezaEngineView"));

    ASSERT_TRUE(test::waitUntil([&] { return window.isVisible(); }));
    EXPECT_FALSE(view->property("windowVisibleAtEntry").toBool());
    EXPECT_EQ(view->property("entryArguments").toStringList(), QStringList{"a.crd"});
    QStringList expected;
    for (const char* name : kNativePluginNames)
        expected << QString::fromLatin1(name);
    expected.sort();
    EXPECT_EQ(view->property("pluginNames").toStringList(), expected);

    // The plug-ins are the host's own, and the window manager works on this window.
    TrovalezaEngineRef engine = trovaleza_view_controller_get_engine(window.controller());
    auto& registry = *static_cast<PluginRegistry*>(
        trovaleza_registrar_get_registry(trovaleza_engine_get_registrar(engine, "any")));
    EXPECT_NE(registry.get<PrintingPlugin>(), nullptr);
    EXPECT_NE(registry.get<LauncherPlugin>(), nullptr);
    auto windowManager = registry.get<WindowManagerPlugin>();
    ASSERT_NE(windowManager, nullptr);
    bool done = false;
    auto setTitle = [&]() -> QCoro::Task<> {
        co_await windowManager->setTitle(QStringLiteral("Trovaleza - Editor"));
        done = true;
    }();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Trovaleza - Editor"));
}

TEST(HostWindow, WithoutTheAppLibraryTheWindowIsNotMade) {
    QTemporaryDir empty;
    HostWindow window({}, empty.path());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(window.create());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to create view controller."),
              std::string::npos);
    EXPECT_FALSE(window.isVisible());
}

namespace {
// A copy of the host program with `library` (if any) as its data/app.so.
QString installHost(const QTemporaryDir& dir, const QString& library) {
    const QString exe = dir.filePath(QStringLiteral("trovaleza"));
    QFile::copy(QStringLiteral(TROVALEZA_HOST_EXECUTABLE), exe);
    if (!library.isEmpty()) {
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        QFile::copy(library, dir.filePath(QStringLiteral("data/app.so")));
    }
    return exe;
}
} // namespace

TEST(HostProgram, ExitsWithZeroWhenItsWindowClosesAndOneWithoutAView) {
    QTemporaryDir dir;
    const QString exe = installHost(dir, QStringLiteral(TROVALEZA_FIXTURE_DATA_DIR "/app.so"));
    QProcess run;
    // "-platform offscreen" is Qt's, yet the app gets it too: arguments are copied first.
    run.start(exe, {QStringLiteral("--quit-after-first-frame"), QStringLiteral("-platform"),
                    QStringLiteral("offscreen")});
    ASSERT_TRUE(run.waitForFinished(20000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_EQ(run.readAllStandardOutput(),
              QByteArray("arg:--quit-after-first-frame\narg:-platform\narg:offscreen\n"));

    QTemporaryDir bare;
    QProcess failing;
    failing.start(installHost(bare, {}),
                  {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    ASSERT_TRUE(failing.waitForFinished(20000));
    EXPECT_EQ(failing.exitCode(), 1);
    EXPECT_TRUE(failing.readAllStandardError().contains("Failed to create view controller."));
}

TEST(HostInstall, PutsTheProgramItsDataTheDesktopEntryAndTheIconUnderThePrefix) {
    QTemporaryDir prefix;
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(TROVALEZA_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(TROVALEZA_BINARY_DIR),
                   QStringLiteral("--prefix"), prefix.path()});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const QDir root(prefix.path());
    // The command in bin leads to the program, which finds data/ beside its own file.
    const QFileInfo command(root.filePath(QStringLiteral("bin/trovaleza")));
    EXPECT_TRUE(command.isSymLink());
    const QFileInfo program(command.canonicalFilePath());
    EXPECT_TRUE(program.isExecutable());
    const QDir data(program.absolutePath() + QStringLiteral("/data"));
    EXPECT_TRUE(data.exists(QStringLiteral("app.so")));
    EXPECT_TRUE(data.exists(QStringLiteral("app_assets/assets/config.json")));
    EXPECT_TRUE(data.exists(QStringLiteral("app_assets/assets/images/logo_splash.png")));

    const QString entry = QString::fromUtf8(
        test::readFile(root.filePath(QStringLiteral("share/applications/trovaleza.desktop"))));
    const QStringList lines = entry.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), QStringLiteral("[Desktop Entry]"));
    for (const char* line : {"Type=Application", "Name=Trovaleza", "Exec=trovaleza %f",
                             "Icon=trovaleza", "Categories=Office;Publishing;"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line;
    EXPECT_TRUE(entry.contains(QStringLiteral("\nComment=")));
    EXPECT_TRUE(root.exists(QStringLiteral("share/icons/hicolor/scalable/apps/trovaleza.svg")));
}

namespace {

// A package whose cover names a large picture, so that saving it takes a while.
QString packageWithLargePicture(const QString& path) {
    json::Json doc = CordelModel::vazio().toJson();
    doc["Capa"]["ImagemUrl"] = "assets/capa.jpg";
    QByteArray picture(48 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(picture.data()), picture.size() / 4);
    test::writeFile(path,
                    zip::buildArchive({
                        {.name = QStringLiteral("projeto.json"), .data = json::dumpCompact(doc)},
                        {.name = QStringLiteral("assets/capa.jpg"),
                         .data = picture,
                         .compression = zip::Compression::Store},
                    }));
    return path;
}

// The working folders (digits only) directly under `folder`.
QStringList workingFolders(const QString& folder) {
    QStringList found;
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!name.isEmpty() &&
            std::all_of(name.begin(), name.end(), [](QChar c) { return c.isDigit(); }))
            found << name;
    return found;
}

// A copy of the shipped new-booklet package in `user`, for the real program to open.
QString copyOfNewBooklet(const QTemporaryDir& user) {
    const QString livro = user.filePath(QStringLiteral("livro.crd"));
    QFile::copy(QStringLiteral(TROVALEZA_SOURCE_DIR "/assets/templates/Novo_Cordel.crd"), livro);
    return livro;
}

// The real program's environment: `temp` as its temporary folder and `user` as its home, with
// its configuration and data inside, on the offscreen platform.
QProcessEnvironment programEnvironment(const QTemporaryDir& temp, const QTemporaryDir& user) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    env.insert(QStringLiteral("HOME"), user.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), user.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), user.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

} // namespace

TEST(HostProgram, TerminationSignalLetsTheSaveFinishThenRemovesTheWorkingFolder) {
    QTemporaryDir dir;
    QTemporaryDir temp; // the program's temporary folder
    const QString exe = installHost(dir, QStringLiteral(TROVALEZA_SAVE_FIXTURE_DIR "/app.so"));
    const QString source = packageWithLargePicture(dir.filePath(QStringLiteral("livro.crd")));
    const QString target = dir.filePath(QStringLiteral("copia.crd"));

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    run.setProcessEnvironment(env);
    run.start(exe, {source, target});
    QByteArray out;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            run.waitForReadyRead(50);
            out += run.readAllStandardOutput();
            return out.contains("saving\n");
        },
        30000))
        << out.toStdString() << run.readAllStandardError().toStdString();
    const QString workingFolder =
        QString::fromUtf8(out.mid(out.indexOf("open:") + 5).split('\n').first());
    ASSERT_TRUE(QFileInfo(workingFolder).isDir());
    EXPECT_TRUE(workingFolder.startsWith(temp.path()));

    ::kill(pid_t(run.processId()), SIGTERM);
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    // The save ran to its end: the copy opens with its picture whole.
    CordelRepository repository(test::sourceAssets());
    const CordelModel copia = repository.abrirArquivoCrd(target);
    EXPECT_EQ(QFileInfo(*copia.baseDir + QStringLiteral("/assets/capa.jpg")).size(),
              48 * 1024 * 1024);
    // Nothing of the program is left in its temporary folder.
    EXPECT_FALSE(QFileInfo::exists(workingFolder));
    EXPECT_TRUE(workingFolders(temp.path()).isEmpty())
        << workingFolders(temp.path()).join(' ').toStdString();
}

TEST(HostProgram, TheRealProgramRemovesTheOpenBookletsWorkingFolderOnTermination) {
    QTemporaryDir temp;
    QTemporaryDir user;
    const QString livro = copyOfNewBooklet(user);
    ASSERT_TRUE(QFileInfo::exists(livro));
    QProcess run;
    run.setProcessEnvironment(programEnvironment(temp, user));
    run.start(QStringLiteral(TROVALEZA_HOST_EXECUTABLE), {livro});
    ASSERT_TRUE(test::waitUntil([&] { return !workingFolders(temp.path()).isEmpty(); }, 30000))
        << run.readAllStandardError().toStdString();
    QTest::qWait(300);

    ::kill(pid_t(run.processId()), SIGTERM);
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_TRUE(workingFolders(temp.path()).isEmpty())
        << workingFolders(temp.path()).join(' ').toStdString();
}

namespace {

// CRC-32 of a ZIP entry.
quint32 crc32Of(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A sound package whose opening extracts a gigabyte: a booklet and a thousand pictures of 1 MiB
// that deflate to a few hundred bytes each. Written by hand, so that the test deflates one
// picture and not a gigabyte.
QByteArray packageThatTakesLongToOpen() {
    struct Entry {
        QByteArray name, data;
        quint16 method;
        quint32 crc, size;
    };
    const QByteArray booklet = R"({"Capa":{"Titulo":"Grande"}})";
    const QByteArray picture(1024 * 1024, '\0');
    // qCompress gives a length, then a zlib stream: its deflate data lies between a 2-byte
    // header and a 4-byte checksum.
    const QByteArray deflated = qCompress(picture, 9).mid(4 + 2).chopped(4);
    std::vector<Entry> entries = {
        {"projeto.json", booklet, 0, crc32Of(booklet), quint32(booklet.size())}};
    const quint32 pictureCrc = crc32Of(picture);
    for (int i = 0; i < 1000; ++i)
        entries.push_back({QStringLiteral("assets/capa_%1.png").arg(i).toUtf8(), deflated, 8,
                           pictureCrc, quint32(picture.size())});
    QByteArray out, directory;
    auto put = [](QByteArray& to, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            to.append(char((value >> (8 * i)) & 0xFF));
    };
    for (const Entry& e : entries) {
        const quint32 offset = quint32(out.size());
        // Local header, then the central directory's record of the same entry.
        put(out, 0x04034B50, 4);
        for (QByteArray* to : {&out, &directory}) {
            if (to == &directory) {
                put(directory, 0x02014B50, 4);
                put(directory, 20, 2); // made by
            }
            put(*to, 20, 2); // needed to extract
            put(*to, 0, 2);  // flags
            put(*to, e.method, 2);
            put(*to, 0, 2);      // time
            put(*to, 0x5A21, 2); // date (2025-01-01)
            put(*to, e.crc, 4);
            put(*to, quint32(e.data.size()), 4);
            put(*to, e.size, 4);
            put(*to, quint32(e.name.size()), 2);
            put(*to, 0, 2); // extra field
            if (to == &directory) {
                put(directory, 0, 2); // comment
                put(directory, 0, 2); // disk
                put(directory, 0, 2); // internal attributes
                put(directory, 0, 4); // external attributes
                put(directory, offset, 4);
                directory += e.name;
            }
        }
        out += e.name;
        out += e.data;
    }
    const quint32 directoryAt = quint32(out.size());
    out += directory;
    put(out, 0x06054B50, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, quint32(entries.size()), 2);
    put(out, quint32(entries.size()), 2);
    put(out, quint32(directory.size()), 4);
    put(out, directoryAt, 4);
    put(out, 0, 2);
    return out;
}

} // namespace

// SIGTERM while a large package is being opened: the read gives up instead of running to its
// end, and the program ends as quitting does, leaving nothing in its temporary folder.
TEST(HostProgram, ATerminationWhileAPackageIsBeingOpenedEndsTheRead) {
    QTemporaryDir temp;
    QTemporaryDir user;
    const QString livro = user.filePath(QStringLiteral("grande.crd"));
    ASSERT_TRUE(test::writeFile(livro, packageThatTakesLongToOpen()));
    QProcess run;
    run.setProcessEnvironment(programEnvironment(temp, user));
    run.start(QStringLiteral(TROVALEZA_HOST_EXECUTABLE), {livro});
    // The first pictures are in the working folder: the open is extracting.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const QStringList folders = workingFolders(temp.path());
            return std::any_of(folders.begin(), folders.end(), [&](const QString& folder) {
                return QFileInfo::exists(temp.filePath(folder + QStringLiteral("/assets")));
            });
        },
        60000))
        << run.readAllStandardError().toStdString();

    ::kill(pid_t(run.processId()), SIGTERM);
    ASSERT_TRUE(run.waitForFinished(60000));
    const QByteArray err = run.readAllStandardError();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("A leitura do pacote foi interrompida")) << err.toStdString();
    EXPECT_TRUE(workingFolders(temp.path()).isEmpty())
        << workingFolders(temp.path()).join(' ').toStdString();
}

namespace {

// How a run of the real program with its driver ends.
struct WayOut {
    int signal = 0;           // the signal sent; 0: the driver closes the window
    int delayMs = 10;         // after the driver's "clicked"
    bool autosave = false;    // the setting, with its tick far away
    bool clickSave = true;    // the driver clicks "Salvar" after adding the page
};

// The real program with a driver: it opens `livro`, adds a page, clicks "Salvar" (unless told
// not to) and prints "clicked"; the way out follows. Checks that the program ends as quitting
// does: exit code 0, the page in the package, nothing left in its temporary folder.
void endsLikeQuitting(const WayOut& way) {
    QTemporaryDir temp;
    QTemporaryDir user;
    const QString livro = copyOfNewBooklet(user);
    ASSERT_TRUE(QFileInfo::exists(livro));
    QFile::setPermissions(livro, QFile::ReadOwner | QFile::WriteOwner);
    CordelRepository repository(test::sourceAssets());
    const qsizetype antes = repository.abrirArquivoCrd(livro).paginas->size();
    // No first-run dialog; an autosave that never ticks during the run.
    const QString storage = user.filePath(QStringLiteral("Trovaleza"));
    ASSERT_TRUE(QDir().mkpath(storage));
    ASSERT_TRUE(test::writeFile(
        user.filePath(QStringLiteral("config/trovaleza/config.json")),
        QStringLiteral("{\"StoragePath\": \"%1\", \"StoragePathDefinido\": true, "
                       "\"AutosaveEnabled\": %2, \"AutosaveIntervalSeconds\": 3600, "
                       "\"IniciarMaximizado\": false}")
            .arg(storage, way.autosave ? QStringLiteral("true") : QStringLiteral("false"))
            .toUtf8()));

    QStringList arguments{livro};
    if (!way.clickSave)
        arguments << QStringLiteral("--sem-salvar");
    if (way.signal == 0)
        arguments << QStringLiteral("--fechar");
    QProcess run;
    run.setProcessEnvironment(programEnvironment(temp, user));
    run.start(QStringLiteral(TROVALEZA_QUIT_PROBE), arguments);
    QByteArray out;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            run.waitForReadyRead(5);
            out += run.readAllStandardOutput();
            return out.contains("clicked\n");
        },
        60000))
        << out.toStdString() << run.readAllStandardError().toStdString();
    if (way.signal != 0) {
        if (way.delayMs > 0)
            QTest::qWait(way.delayMs);
        ::kill(pid_t(run.processId()), way.signal);
    }
    ASSERT_TRUE(run.waitForFinished(60000));
    const QByteArray err = run.readAllStandardError();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << err.toStdString();

    // The page added before the way out is in the package.
    EXPECT_EQ(repository.abrirArquivoCrd(livro).paginas->size(), antes + 1) << err.toStdString();
    EXPECT_TRUE(workingFolders(temp.path()).isEmpty())
        << workingFolders(temp.path()).join(' ').toStdString();
    const QStringList saveFolders =
        QDir(temp.path()).entryList({QStringLiteral("Trovaleza_*")}, QDir::Dirs);
    EXPECT_TRUE(saveFolders.isEmpty()) << saveFolders.join(' ').toStdString();
}

void endsLikeQuittingOn(int signal, int delayMs) {
    endsLikeQuitting({.signal = signal, .delayMs = delayMs});
}

} // namespace

TEST(HostProgram, CtrlCInTheTerminalEndsTheProgramAsQuittingDoes) {
    endsLikeQuittingOn(SIGINT, 10);
}

TEST(HostProgram, TheTerminalClosingEndsTheProgramAsQuittingDoes) {
    endsLikeQuittingOn(SIGHUP, 10);
}

TEST(HostProgram, ATerminationRightAfterSalvarWaitsForThatSave) {
    // The save is still capturing the cover thumbnail: the store has not been asked yet.
    endsLikeQuittingOn(SIGTERM, 10);
}

TEST(HostProgram, WithAutosaveOnEveryWayOutWritesTheEditNoSaveHasWrittenThenQuits) {
    // An edit and no "Salvar": the window's X, logging out, Ctrl+C and the terminal closing.
    const struct {
        const char* name;
        int signal;
    } ways[] = {{"window closed", 0}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        endsLikeQuitting(
            {.signal = way.signal, .delayMs = 300, .autosave = true, .clickSave = false});
    }
}
