#pragma once

#include "presentation/shell_context.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace trovaleza {

class AssetBundle;
class FileChooser;
class PluginRegistry;
class ScreenStack;
class StoreProvider;
class TtsService;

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
        std::shared_ptr<const AssetBundle> assets;
        // The real file dialogs when empty.
        std::unique_ptr<FileChooser> files;
    };

    explicit TrovalezaApp(Deps deps, QWidget* parent = nullptr);
    ~TrovalezaApp() override;

    StoreProvider& stores() { return *m_stores; }
    ScreenStack& screens() { return *m_screens; }
    const ShellContext& context() const { return *m_context; }
    const std::optional<QString>& initialFile() const { return m_initialFile; }

    // Puts the first screen on the stack; the root is built before, so that the first screen
    // can reach everything.
    void showFirstScreen();

private:
    PluginRegistry& m_plugins;
    std::shared_ptr<TtsService> m_ttsService;
    std::optional<QString> m_initialFile;
    std::unique_ptr<FileChooser> m_files;
    std::unique_ptr<StoreProvider> m_stores;
    ScreenStack* m_screens = nullptr;
    std::unique_ptr<ShellContext> m_context;
};

} // namespace trovaleza
