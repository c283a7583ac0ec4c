#pragma once

#include "presentation/shell_context.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTranslator;

namespace trovaleza {

class AssetBundle;
class EditorCordelPage;
class FileChooser;
class PluginRegistry;
class ScreenGeometryPlugin;
class ScreenStack;
class StoreProvider;
class TtsService;
class WindowManagerPlugin;
struct DisplayInfo;

// The first argument that, without blanks around it and without any double quote, ends in
// ".crd" or ".json" (case-sensitive) and names an existing file; that cleaned text, or nothing.
std::optional<QString> chooseInitialFile(const QStringList& arguments);

// Where a window of `windowSize` goes to be centred on the display under `cursor` (the primary
// display when none holds it), within that display's visible area.
QPoint centredWindowPosition(const DisplayInfo& primary, const QList<DisplayInfo>& displays,
                             QPoint cursor, QSize windowSize);

// The window's set-up once it is ready to show: out of full screen, maximised and minimised
// states, 1280 x 800 centred, minimum 800 x 600, not on top, titled "Trovaleza - Editor"; then,
// without waiting, the ready steps: minimum size again, show, maximise when `maximize`, focus.
QCoro::Task<> setUpWindow(std::shared_ptr<WindowManagerPlugin> window,
                          std::shared_ptr<ScreenGeometryPlugin> geometry, bool maximize);

// The application root: provides the three state stores (each made when a screen first reads
// it) and holds the screen stack, whose first screen is the splash, or the home screen on the
// editor tab when the program was started with a booklet.
class TrovalezaApp : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        PluginRegistry& plugins;
        std::shared_ptr<TtsService> ttsService;
        std::optional<QString> initialFile;
        SharedAssets assets;
        std::unique_ptr<FileChooser> files; // the real file dialogs when empty
        std::function<QDateTime()> now;     // the system clock when empty
    };

    explicit TrovalezaApp(Deps deps, QWidget* parent = nullptr);
    ~TrovalezaApp() override;

    StoreProvider& stores() { return *m_stores; }
    ScreenStack& screens() { return *m_screens; }
    const ShellContext& context() const { return *m_context; }
    const std::optional<QString>& initialFile() const { return m_initialFile; }

    // Puts the first screen on the stack.
    void showFirstScreen();
    // A new home screen on the given tab.
    QWidget* makeHomeScreen(int initialIndex);

    // The window's close, held back by the window manager: true when it may go on at once.
    // Otherwise, with autosave on, the edits no save has written are written first and the
    // window then closed for good (which quits); when that save fails, or autosave is off, the
    // poet is asked, and the window closed for good or left open.
    bool aoPedirFechar();

    // How long the program's end waits for the editor's work (a save being prepared, the way
    // out's save) before it quits; a package already being written is written to its end.
    static constexpr std::chrono::milliseconds kPrazoAoSair{5000};

private:
    PluginRegistry& m_plugins;
    std::shared_ptr<TtsService> m_ttsService;
    std::optional<QString> m_initialFile;
    std::unique_ptr<FileChooser> m_files;
    std::unique_ptr<StoreProvider> m_stores;
    ScreenStack* m_screens = nullptr;
    QCoro::Task<> perguntarAntesDeSair(EditorCordelPage* editor, QString motivo);
    QCoro::Task<> salvarESair(EditorCordelPage* editor);
    // At the program's end, whatever ended it (the window, a signal): finishes the editor's
    // work and writes what autosave would, within kPrazoAoSair.
    void concluirAoSair();

    std::unique_ptr<ShellContext> m_context;
    bool m_perguntandoSaida = false;
    // The poet chose to quit without saving: the end writes nothing.
    bool m_sairSemSalvar = false;
};

// The program's start, run once by the app library's entry point: templates and fonts, the
// speech service, the initial file, the window manager, the "start maximised" setting, the
// window's set-up (not awaited), and the root put into `view`.
class AppRoot : public QObject {
    Q_OBJECT
public:
    struct Options {
        QStringList arguments; // the entry arguments, without the program name
        PluginRegistry& plugins;
        QWidget* view;
        std::unique_ptr<FileChooser> files; // the real file dialogs when empty
        std::function<QDateTime()> now;     // the system clock when empty
        // The folder beside the executable when empty.
        std::shared_ptr<const AssetBundle> assets = {};
    };

    // Lives as long as `options.view`.
    explicit AppRoot(Options options);
    ~AppRoot() override;

    // Runs the start; finishes once the root is in the view.
    QCoro::Task<> start();

    TrovalezaApp* app() const { return m_app; }

    // Portuguese (Brazil) for the program and Qt's own texts; the translator, when Qt's
    // translations could be read.
    static std::unique_ptr<QTranslator> installLocale();

private:
    QStringList m_arguments;
    PluginRegistry& m_plugins;
    QWidget* m_view;
    std::unique_ptr<FileChooser> m_files;
    std::function<QDateTime()> m_now;
    SharedAssets m_assets;
    std::unique_ptr<QTranslator> m_translator;
    TrovalezaApp* m_app = nullptr;
};

} // namespace trovaleza
