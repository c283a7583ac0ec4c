// The app library's entry point: the host calls it from its event loop once its plug-ins are
// registered, with its arguments, its plug-in registry and the engine view to fill.

#include "app_root.h"
#include "platform/plugin_registry.h"
#include "presentation/seams/file_chooser.h"
#include "trovaleza_engine.h"

#include <QWidget>
#include <QtGlobal>

namespace {

// The entry arguments as UTF-8 texts; bytes that are not UTF-8 give an empty text.
QStringList entryArguments(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const QByteArray bytes = argv && argv[i] ? QByteArray(argv[i]) : QByteArray();
        const bool valid = QString::fromUtf8(bytes).toUtf8() == bytes;
        arguments << (valid ? QString::fromUtf8(bytes) : QString());
    }
    return arguments;
}

} // namespace

extern "C" Q_DECL_EXPORT void trovaleza_app_entry(int argc, const char* const* argv,
                                                  void* plugin_registry, void* view) {
    auto* registry = static_cast<trovaleza::PluginRegistry*>(plugin_registry);
    auto* widget = static_cast<QWidget*>(view);
    if (!registry || !widget) {
        qWarning("trovaleza_app_entry: registro de plug-ins ou vista ausente");
        return;
    }
    // The root lives as long as the view; its start runs on in the event loop.
    auto* root = new trovaleza::AppRoot(trovaleza::AppRoot::Options{
        .arguments = entryArguments(argc, argv),
        .plugins = *registry,
        .view = widget,
        .files = nullptr,
        .now = nullptr,
    });
    root->start();
}
