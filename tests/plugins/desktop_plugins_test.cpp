/*
 * Checks the desktop plugins against Qt's own machinery: the launcher, the screen geometry report,
 * the window manager and mail sharing. Links, files and folders reach the desktop through
 * QDesktopServices, so UrlCatcher stands in for the desktop's handlers and records what arrives.
 * Screen geometry is read in a child probe process started on an offscreen configuration. Sharing
 * runs a fake xdg-email, found through a replaced PATH.
 */
#include "plugins/launcher/launcher_plugin_qt.h"
#include "plugins/screen_geometry/screen_geometry_plugin_qt.h"
#include "plugins/sharing/sharing_plugin_xdg.h"
#include "plugins/window_manager/window_manager_plugin_qt.h"

#include "support/task_wait.h"
#include "support/test_support.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

using namespace trovaleza;

namespace {

// Receives what QDesktopServices hands to the handler of a scheme while it lives.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Registers this object's take slot as the handler for each scheme. The destructor removes
    // them, so URLs reach this object only while it lives, and later tests see the normal
    // handlers.
    explicit UrlCatcher(QStringList schemes) : m_schemes(std::move(schemes)) {
        for (const QString& scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "take");
    }
    ~UrlCatcher() override {
        for (const QString& scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Every URL received, in arrival order.
    QList<QUrl> urls;

public slots:
    void take(const QUrl& url) { urls << url; }

private:
    QStringList m_schemes;
};

} // namespace

TEST(LauncherPlugin, HandsLinksFilesAndFoldersToTheDefaultHandler) {
    UrlCatcher catcher({QStringLiteral("https"), QStringLiteral("file")});
    QtLauncherPlugin launcher;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Meu cordel.pdf"));
    ASSERT_TRUE(test::writeFile(file, "%PDF"));

    EXPECT_TRUE(test::awaitTask(launcher.openUrl(QUrl(QStringLiteral("https://exemplo.org/a")))));
    EXPECT_TRUE(test::awaitTask(launcher.openFile(file)));
    EXPECT_TRUE(test::awaitTask(launcher.openFolder(dir.path())));
    // The file and the folder arrive as file URLs, in the order they were opened.
    EXPECT_EQ(catcher.urls,
              QList<QUrl>({QUrl(QStringLiteral("https://exemplo.org/a")), QUrl::fromLocalFile(file),
                           QUrl::fromLocalFile(dir.path())}));
    // Nothing takes an empty address, nor one no handler knows (the offscreen desktop has none).
    EXPECT_FALSE(test::awaitTask(launcher.openUrl(QUrl())));
    EXPECT_FALSE(test::awaitTask(launcher.openFile(QString())));
    EXPECT_FALSE(test::awaitTask(launcher.openUrl(QUrl(QStringLiteral("mailto:a@b.c")))));
}

TEST(ScreenGeometryPlugin, ReportsTheDisplaysOfAnOffscreenConfiguration) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    // Two screens side by side: the second starts at x 1920, where the first ends.
    ASSERT_TRUE(test::writeFile(config, R"({"screens": [
            {"name": "a", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96},
            {"name": "b", "x": 1920, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96}]})"));
    // Qt picks its platform and screens when the application starts, so a fresh probe process is
    // needed to see this configuration.
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=") + config);
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(TROVALEZA_SCREEN_PROBE), QStringList());
    // The probe gets up to 30 seconds. On a non-zero exit, its error output is shown.
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    // One line for each display, then one for the primary display, then one for the pointer.
    EXPECT_EQ(probe.readAllStandardOutput(),
              QByteArray("display 1920x1080 visible 1920x1080 at 0,0\n"
                         "display 1280x1024 visible 1280x1024 at 1920,0\n"
                         "primary 1920x1080 visible 1920x1080 at 0,0\n"
                         "pointer 2500,300\n"));
}

TEST(WindowManagerPlugin, SizesPlacesTitlesAndShowsTheWindowThatHoldsTheView) {
    QWidget window;
    auto* view = new QWidget(&window);
    // The manager gets a function returning the view, and acts on the top-level window that holds
    // it. That is why the checks below read window, not view.
    QtWindowManagerPlugin manager([view] { return view; });
    // Initialization and the wait until ready are awaited before any other call.
    test::awaitTask(manager.ensureInitialized());
    test::awaitTask(manager.waitUntilReadyToShow());

    test::awaitTask(manager.setSize(QSize(1280, 800)));
    EXPECT_EQ(test::awaitTask(manager.getSize()), QSize(1280, 800));
    test::awaitTask(manager.setPosition(QPoint(320, 140)));
    EXPECT_EQ(window.pos(), QPoint(320, 140));
    test::awaitTask(manager.setMinimumSize(QSize(800, 600)));
    EXPECT_EQ(window.minimumSize(), QSize(800, 600));
    test::awaitTask(manager.setTitle(QStringLiteral("Trovaleza - Editor")));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Trovaleza - Editor"));

    test::awaitTask(manager.show());
    EXPECT_TRUE(window.isVisible());
    // Changing the always-on-top flag of a shown window keeps it shown.
    test::awaitTask(manager.setAlwaysOnTop(true));
    // Qt hides a widget whose window flags change, so the visibility checks show that the window
    // is shown again after each change.
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
    test::awaitTask(manager.setAlwaysOnTop(false));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());

    test::awaitTask(manager.maximize());
    EXPECT_TRUE(test::awaitTask(manager.isMaximized()));
    test::awaitTask(manager.unmaximize());
    EXPECT_FALSE(test::awaitTask(manager.isMaximized()));
    // The window is changed directly here, so the state getters must read the window itself rather
    // than remember earlier calls.
    window.showFullScreen();
    EXPECT_TRUE(test::awaitTask(manager.isFullScreen()));
    test::awaitTask(manager.leaveFullScreen());
    EXPECT_FALSE(test::awaitTask(manager.isFullScreen()));
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(test::awaitTask(manager.isMinimized()));
    test::awaitTask(manager.restore());
    EXPECT_FALSE(test::awaitTask(manager.isMinimized()));
    test::awaitTask(manager.focus());
}

TEST(WindowManagerPlugin, APreventedCloseLeavesTheWindowOpenAndAsksTheApp) {
    // The host's window quits when a close reaches it.
    struct HostLike : QWidget {
        int quits = 0;
        // Counts only the closes that were accepted, after the base handler ran.
        void closeEvent(QCloseEvent* event) override {
            QWidget::closeEvent(event);
            if (event->isAccepted())
                ++quits;
        }
    } window;
    auto* view = new QWidget(&window);
    QtWindowManagerPlugin manager([view] { return view; });
    int asked = 0;
    bool mayClose = false;
    // The handler is asked on each prevented close, and its return decides whether the close goes
    // on.
    manager.setCloseRequestedHandler([&] {
        ++asked;
        return mayClose;
    });
    window.show();

    // The app holds the close back: the window stays and the host never hears of it.
    test::awaitTask(manager.setPreventClose(true));
    // close() returns false because the event was refused.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.quits, 0);
    EXPECT_EQ(asked, 1);

    // Its later answer closes the window for good, past the prevention.
    test::awaitTask(manager.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.quits, 1);
    EXPECT_EQ(asked, 1);

    // The app lets the close go on at once.
    window.show();
    mayClose = true;
    // With the handler agreeing, the same close succeeds at once, and the handler has now been
    // asked twice.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(window.quits, 2);
    EXPECT_EQ(asked, 2);

    // Not prevented, or without a handler: closes as before, nobody is asked.
    window.show();
    test::awaitTask(manager.setPreventClose(false));
    EXPECT_TRUE(window.close());
    window.show();
    test::awaitTask(manager.setPreventClose(true));
    manager.setCloseRequestedHandler({});
    EXPECT_TRUE(window.close());
    // Two more accepted closes and no more questions: 4 quits, 2 asks.
    EXPECT_EQ(window.quits, 4);
    EXPECT_EQ(asked, 2);
}

TEST(WindowManagerPlugin, WithoutAWindowEveryCallDoesNothing) {
    // The function gives no widget, so setters do nothing and getters return an empty size and
    // false.
    QtWindowManagerPlugin manager([] { return nullptr; });
    test::awaitTask(manager.setSize(QSize(10, 10)));
    test::awaitTask(manager.show());
    EXPECT_EQ(test::awaitTask(manager.getSize()), QSize());
    EXPECT_FALSE(test::awaitTask(manager.isMaximized()));
}

namespace {
// A folder on PATH holding a fake xdg-email that records its arguments and exits with `code`.
struct FakeXdgEmail {
    // The script writes each argument on its own line to args.txt, overwriting the file, then
    // exits with the given code.
    explicit FakeXdgEmail(int code) {
        record = dir.filePath(QStringLiteral("args.txt"));
        const QString script = dir.filePath(QStringLiteral("xdg-email"));
        test::writeFile(script, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' "
                                               "\"$a\"; done > '%1'\nexit %2\n")
                                    .arg(record)
                                    .arg(code)
                                    .toUtf8());
        // The script is owner-executable, so it can be run from PATH.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        previousPath = qgetenv("PATH");
        // PATH holds only the fake's folder, so the fake is the only xdg-email found. The
        // destructor puts the old PATH back.
        qputenv("PATH", dir.path().toLocal8Bit());
    }
    ~FakeXdgEmail() { qputenv("PATH", previousPath); }
    QTemporaryDir dir;
    QString record;
    QByteArray previousPath;
};
} // namespace

TEST(SharingPlugin, AttachesTheFilesToANewMailByArgumentList) {
    QTemporaryDir files;
    // Names a shell would split or expand stay single arguments.
    const QString first = files.filePath(QStringLiteral("Meu cordel; $(rm -rf x).pdf"));
    // A name that starts with a dash, placed after --attach as its value.
    const QString second = files.filePath(QStringLiteral("-capa.pdf"));
    ASSERT_TRUE(test::writeFile(first, "%PDF"));
    ASSERT_TRUE(test::writeFile(second, "%PDF"));
    FakeXdgEmail fake(0);
    UrlCatcher catcher({QStringLiteral("file")});
    XdgSharingPlugin sharing;
    EXPECT_TRUE(test::awaitTask(sharing.shareFiles({first, second}, QStringLiteral("Cordel"))));
    // The subject comes first, then one --attach for each file, in the order given.
    EXPECT_EQ(QString::fromUtf8(test::readFile(fake.record)),
              QStringList({"--subject", "Cordel", "--attach", first, "--attach", second})
                      .join(QLatin1Char('\n')) +
                  QLatin1Char('\n'));
    // A mail that started opens no folder.
    EXPECT_TRUE(catcher.urls.isEmpty());
}

TEST(SharingPlugin, OpensTheFilesFolderWhenMailFailsOrIsMissing) {
    QTemporaryDir files;
    const QString file = files.filePath(QStringLiteral("cordel.pdf"));
    ASSERT_TRUE(test::writeFile(file, "%PDF"));
    UrlCatcher catcher({QStringLiteral("file")});
    XdgSharingPlugin sharing;
    {
        // xdg-email's code 3: no mail program.
        FakeXdgEmail fake(3);
        // The fake ran, since it wrote its record, yet its exit code sends the plugin on to
        // opening the folder.
        EXPECT_TRUE(test::awaitTask(sharing.shareFiles({file})));
        EXPECT_TRUE(QFile::exists(fake.record));
    }
    {
        const QByteArray path = qgetenv("PATH");
        // With no xdg-email anywhere on PATH, the plugin falls back to the folder too.
        qputenv("PATH", "/nonexistent");
        EXPECT_TRUE(test::awaitTask(sharing.shareFiles({file})));
        qputenv("PATH", path);
    }
    // There is one URL for each failed mail, both for the folder holding the file.
    EXPECT_EQ(catcher.urls,
              QList<QUrl>({QUrl::fromLocalFile(files.path()), QUrl::fromLocalFile(files.path())}));
    // Nothing to share: no mail, no folder.
    EXPECT_FALSE(test::awaitTask(sharing.shareFiles({files.filePath(QStringLiteral("none.pdf"))})));
    // Still two: the missing file opened no folder.
    EXPECT_EQ(catcher.urls.size(), 2);
}

#include "desktop_plugins_test.moc"
