#include "host/linux/host_window.h"

#include "host/linux/stall_probe.h"
#include "host/linux/termination_signal.h"

#include "platform/plugin_names.h"
#include "plugins/audio_playback/audio_playback_plugin_qt.h"
#include "plugins/launcher/launcher_plugin_qt.h"
#include "plugins/printing/printing_plugin_cups.h"
#include "plugins/screen_geometry/screen_geometry_plugin_qt.h"
#include "plugins/sharing/sharing_plugin_xdg.h"
#include "plugins/text_to_speech/text_to_speech_plugin_qt.h"
#include "plugins/window_manager/window_manager_plugin_qt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStringDecoder>
#include <QWidget>

#include <iostream>

namespace trovaleza::host {

namespace {
constexpr int kOriginX = 10;
constexpr int kOriginY = 10;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

bool isUtf8(const char* text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(text));
    return !decoder.hasError();
}
} // namespace

std::vector<std::string> collectEntryArguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc && argv[i]; ++i)
        arguments.emplace_back(isUtf8(argv[i]) ? argv[i] : "");
    return arguments;
}

void attachNativePlugins(TrovalezaEngineRef engine) {
    using Registration = void (*)(TrovalezaPluginRegistrarRef);
    const std::array<Registration, kNativePluginNames.size()> registrations = {
        &registerTextToSpeechPlugin,   &registerAudioPlaybackPlugin, &registerPrintingPlugin,
        &registerScreenGeometryPlugin, &registerSharingPlugin,       &registerLauncherPlugin,
        &registerWindowManagerPlugin,
    };
    for (size_t i = 0; i < registrations.size(); ++i)
        registrations[i](trovaleza_engine_get_registrar(engine, kNativePluginNames[i]));
}

HostWindow::HostWindow(std::vector<std::string> entryArguments, QString dataFolder)
    : m_arguments(std::move(entryArguments)), m_dataFolder(std::move(dataFolder)) {}

HostWindow::~HostWindow() {
    // The view and the app's screens go before the window; the engine goes with them.
    trovaleza_view_controller_destroy(m_controller);
    m_controller = nullptr;
}

QString HostWindow::defaultDataFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data");
}

bool HostWindow::create() {
    setWindowTitle(QStringLiteral("trovaleza"));
    move(kOriginX, kOriginY);
    resize(kWidth, kHeight);
    // The native window exists from here on, still hidden.
    winId();
    if (!windowHandle())
        return false;

    const QByteArray assets = (m_dataFolder + QStringLiteral("/app_assets")).toUtf8();
    const QByteArray library = (m_dataFolder + QStringLiteral("/app.so")).toUtf8();
    std::vector<const char*> argv;
    for (const std::string& argument : m_arguments)
        argv.push_back(argument.c_str());
    TrovalezaEngineProject project{};
    project.struct_size = sizeof(project);
    project.assets_path = assets.constData();
    project.icu_data_path = nullptr;
    project.app_library_path = library.constData();
    project.entry_argc = int(argv.size());
    project.entry_argv = argv.data();
    project.entry_point = nullptr;

    TrovalezaEngineRef engine = trovaleza_engine_create(&project);
    if (!engine) {
        std::cerr << "Failed to create view controller." << std::endl;
        return false;
    }
    m_controller = trovaleza_view_controller_create(kWidth, kHeight, engine);
    TrovalezaViewRef view = trovaleza_view_controller_get_view(m_controller);
    if (!m_controller || !trovaleza_view_controller_get_engine(m_controller) || !view)
        return false;

    attachNativePlugins(engine);
    setCentralWidget(static_cast<QWidget*>(trovaleza_view_get_native_window(view)));
    centralWidget()->setFocus();
    // A frame is always pending once the callback is set.
    trovaleza_engine_set_next_frame_callback(engine, &HostWindow::onFirstFrame, this);
    trovaleza_view_controller_force_redraw(m_controller);
    return true;
}

void HostWindow::onFirstFrame(void* window) {
    static_cast<HostWindow*>(window)->show();
    markStall(QStringLiteral("first-frame"));
}

void HostWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // The close was the decision: exit() ends the loop without asking the windows again.
    if (event->isAccepted())
        QCoreApplication::exit(0);
}

int runHost(int argc, char** argv, const std::function<void(HostWindow&)>& started) {
    // Copied first: QApplication takes out "-platform", "-style" and the other options it knows.
    std::vector<std::string> arguments = collectEntryArguments(argc, argv);
    QApplication application(argc, argv);
    // The folder of config.json; no display name, which Qt would append to every title.
    QApplication::setApplicationName(QStringLiteral("trovaleza"));
    // Only the main window ends the program, whatever dialogs are open.
    QApplication::setQuitOnLastWindowClosed(false);
    // Logging out, Ctrl+C and the terminal closing quit like closing the window: the teardown
    // below releases the working folder.
    quitOnTerminationSignal();
    startStallProbe();

    HostWindow window(std::move(arguments), HostWindow::defaultDataFolder());
    if (!window.create())
        return 1;
    if (started)
        started(window);
    QApplication::exec();
    // The window (with the app's screens and stores) goes first; the application object then
    // waits for the worker pool, so a save in flight finishes and lets go of its working folder.
    return 0;
}

} // namespace trovaleza::host
