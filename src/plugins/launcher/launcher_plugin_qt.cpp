/*
 * Opens addresses, files and folders with the desktop's default handler and registers that
 * launcher. The coroutines finish without suspending. Paths become absolute file URLs, and empty
 * or invalid addresses are refused before any handler is asked.
 */
#include "plugins/launcher/launcher_plugin_qt.h"

#include "core/log/log.h"
#include "plugins/registrar.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace trovaleza {

namespace {
// Returns false for an empty or invalid address without asking the desktop, and logs when no
// handler took a valid one.
bool open(const QUrl& url) {
    if (!url.isValid() || url.isEmpty())
        return false;
    const bool opened = QDesktopServices::openUrl(url);
    if (!opened)
        log::warning(QStringLiteral("Nenhum programa abriu o endereço"),
                     url.toDisplayString(QUrl::PreferLocalFile));
    return opened;
}

QUrl localUrl(const QString& path) {
    // A relative path resolves against the current folder. An empty path gives an empty URL, which
    // open refuses.
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}
} // namespace

QCoro::Task<bool> QtLauncherPlugin::openUrl(QUrl url) {
    co_return open(url);
}

QCoro::Task<bool> QtLauncherPlugin::openFile(QString path) {
    co_return open(localUrl(path));
}

QCoro::Task<bool> QtLauncherPlugin::openFolder(QString path) {
    co_return open(localUrl(path));
}

void registerLauncherPlugin(PluginRegistry& registry) {
    registry.add<LauncherPlugin>(QString::fromLatin1(LauncherPlugin::registryName),
                                 std::make_shared<QtLauncherPlugin>());
}

void registerLauncherPlugin(TrovalezaPluginRegistrarRef registrar) {
    registerLauncherPlugin(registryOf(registrar));
}

} // namespace trovaleza
