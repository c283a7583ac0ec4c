// A stand-in for the app library: it records what the engine hands its entry point on the view
// and puts one label into it. With the argument "--quit-after-first-frame" it closes the main
// window once that is shown, and it prints its arguments one per line.

#include "platform/plugin_registry.h"
#include "trovaleza_engine.h"

#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

extern "C" Q_DECL_EXPORT void trovaleza_app_entry(int argc, const char* const* argv,
                                                  void* plugin_registry, void* view) {
    auto* widget = static_cast<QWidget*>(view);
    auto* registry = static_cast<trovaleza::PluginRegistry*>(plugin_registry);
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromUtf8(argv[i]);
        std::printf("arg:%s\n", argv[i]);
    }
    std::fflush(stdout);
    widget->setProperty("entryArguments", arguments);
    widget->setProperty("pluginNames", registry ? registry->names() : QStringList());
    widget->setProperty("windowVisibleAtEntry", widget->window()->isVisible());
    widget->setProperty("entryCalls", widget->property("entryCalls").toInt() + 1);

    auto* layout = new QVBoxLayout(widget);
    layout->addWidget(new QLabel(QStringLiteral("Olá"), widget));

    if (arguments.contains(QStringLiteral("--quit-after-first-frame"))) {
        auto* poll = new QTimer(widget);
        QObject::connect(poll, &QTimer::timeout, widget, [widget] {
            if (widget->window()->isVisible())
                widget->window()->close();
        });
        poll->start(10);
    }
}
