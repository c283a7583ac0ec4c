// Opens the library screen on a storage folder of many packages and prints the longest time the
// event loop went without a turn, from the screen's creation until every card is shown with its
// thumbnail decoded, and the peak resident memory of the process.
// The packages are bench_packages.h's.
// Usage: library_bench [packages (1000)]   (runs offscreen unless QT_QPA_PLATFORM is set)

#include "bench_assets.h"
#include "bench_packages.h"
#include "core/assets/asset_bundle.h"
#include "core/json/json.h"
#include "data/repositories/cordel_repository.h"
#include "data/services/font_catalog.h"
#include "data/services/settings_service.h"
#include "data/services/tts_service.h"
#include "logic/bloc/editor_cordel_bloc.h"
#include "logic/bloc/settings_bloc.h"
#include "logic/bloc/tts_bloc.h"
#include "presentation/pages/library/project_card.h"
#include "presentation/pages/library/projects_page.h"
#include "presentation/screen_stack.h"
#include "presentation/seams/file_chooser.h"
#include "presentation/store_provider.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace trovaleza;

namespace {

qint64 peakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir user;
    qputenv("HOME", user.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", user.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", user.filePath(QStringLiteral("data")).toUtf8());
    QApplication app(argc, argv);
    FontCatalog::inicializar(bench::sourceAssets());
    QApplication::setApplicationName(QStringLiteral("trovaleza"));

    const QString storage = user.filePath(QStringLiteral("cordeis"));
    std::printf("writing %d packages...\n", count);
    std::fflush(stdout);
    if (!bench::writePackages(storage, count))
        return 2;
    json::Json config = {{"StoragePath", storage.toStdString()},
                         {"StoragePathDefinido", true},
                         {"ModelosPadraoExtraidos", true}};
    QDir().mkpath(QFileInfo(SettingsService::settingsFilePath()).absolutePath());
    QFile configFile(SettingsService::settingsFilePath());
    if (!configFile.open(QIODevice::WriteOnly))
        return 2;
    configFile.write(json::dumpIndented(config));
    configFile.close();

    StoreProvider stores(
        [] {
            auto bloc = std::make_unique<SettingsBloc>(SettingsService(bench::sourceAssets()));
            bloc->add(LoadSettings{});
            return bloc;
        },
        [] {
            return std::make_unique<EditorCordelBloc>(
                std::make_shared<CordelRepository>(bench::sourceAssets()));
        },
        [] { return std::make_unique<TtsBloc>(nullptr, nullptr); });
    QtFileChooser files;
    ScreenStack screens;
    const ShellContext context{.stores = stores,
                               .files = files,
                               .screens = screens,
                               .launcher = nullptr,
                               .printing = nullptr,
                               .assets = bench::sourceAssets()};

    // The longest gap between two turns of the event loop, seen by a timer that fires each turn.
    QElapsedTimer sinceTurn;
    qint64 longest = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout,
                     [&] { longest = std::max(longest, sinceTurn.restart()); });

    QElapsedTimer total;
    total.start();
    sinceTurn.start();
    turns.start();
    auto* page = new ProjectsPage(context, [](int) {});
    screens.push(page);
    screens.resize(1280, 800);
    screens.show();

    // Done once the listing is shown whole and the cards on screen carry their thumbnails.
    QTimer done;
    done.setInterval(5);
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (!page->projects() || page->isScanning() || !page->allCardsShown())
            return;
        const auto cards = page->visibleCards();
        if (int(cards.size()) < count)
            return;
        // The first rows are the ones on screen.
        for (std::size_t i = 0; i < std::min<std::size_t>(cards.size(), 12); ++i)
            if (!cards[i]->showsThumbnail())
                return;
        app.quit();
    });
    done.start();
    QTimer::singleShot(600000, &app, [&] { app.exit(1); });
    const int code = QApplication::exec();
    std::printf("packages: %d\nlibrary shown in: %lld ms\nlongest event-loop stall: %lld ms\n"
                "peak resident memory: %.1f MiB\n",
                count, static_cast<long long>(total.elapsed()), static_cast<long long>(longest),
                peakKiB() / 1024.0);
    delete page;
    return code;
}
