#pragma once

#include "trovaleza_engine.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace trovaleza::host {

// The program's arguments after its name, as UTF-8 texts; an argument that is not valid UTF-8
// becomes the empty text. Read before QApplication takes out the options it knows.
std::vector<std::string> collectEntryArguments(int argc, const char* const* argv);

// Registers the seven native plug-ins with the engine, in their fixed order.
void attachNativePlugins(TrovalezaEngineRef engine);

// The main window: created hidden as "trovaleza" at (10, 10) with 1280 x 720, holding the engine's
// view; it shows itself when the app has drawn its first frame. Closing it ends the program.
class HostWindow final : public QMainWindow {
public:
    // `dataFolder` holds the app library "app.so" and the asset folder "app_assets".
    HostWindow(std::vector<std::string> entryArguments, QString dataFolder);
    ~HostWindow() override;

    // False when the window or the engine's view cannot be made.
    bool create();

    TrovalezaViewControllerRef controller() const { return m_controller; }

    static QString defaultDataFolder();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static void onFirstFrame(void* window);

    std::vector<std::string> m_arguments;
    QString m_dataFolder;
    TrovalezaViewControllerRef m_controller = nullptr;
};

// The whole program: exit code 0, or 1 when the window or the engine's view cannot be made.
// `started`, when set, is called with the window once it is made, before the event loop runs.
int runHost(int argc, char** argv, const std::function<void(HostWindow&)>& started = {});

} // namespace trovaleza::host
