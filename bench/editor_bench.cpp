// The editor screen as a poet meets it, offscreen: the real EditorCordelPage over the real stores,
// a booklet of 48 and one of 768 inner pages (every other one with a picture) opened from a
// package file, and for each size:
//  - key:      a letter typed at the end of an inner page's verses until the store holds it and
//              the page's card has painted a frame (500 keys);
//  - undo:     Ctrl+Z on the canvas until the undone state is painted (50), then redo (Ctrl+Y);
//  - zoom:     one zoom step (+/-) until the card has painted (40);
//  - turn:     a jump to the next page until its card has painted (40), 30 ms apart, as a
//              held arrow key turns them;
//  - tap:      a tap on the next page's tile in the thumbnail strip, which animates the turn
//              (300 ms). "frame": the longest time between two frames of the moving strip
//              (window repaints, timed to their end, that show the strip at a new place), from
//              the first one in which it moved to the one in which it arrived, and the number
//              of them over 16.7 ms; "start": from the tap to the end of the first frame in
//              which the strip moved (the ease-in keeps the first few milliseconds under one
//              pixel); "paints": the longest pause between paints under the carousel from the
//              tap until 150 ms after the page settled, counted whether or not anything had to
//              be painted (the figure this bench gave before); "busy" and "settled": the
//              longest time the UI thread could not answer a heartbeat while the strip moved
//              and in the 150 ms after it settled (one figure per turn, 20); "tap+5" the same
//              for a tile five pages on;
//  - open:     from the open event to the cover card's first frame;
//  - memory:   resident set after 200 edits.
// Median and p99 of each, in milliseconds.
// Usage: editor_bench [page counts (48,768)] [keys (500)]
//        editor_bench --booklet <pages> <folder>   writes that booklet (bench_<pages>.crd and its
//                                                  picture) for the benchmarks of the whole program

#include "bench_assets.h"
#include "core/assets/asset_bundle.h"
#include "data/repositories/cordel_repository.h"
#include "data/services/font_catalog.h"
#include "data/services/settings_service.h"
#include "data/services/tts_service.h"
#include "logic/bloc/editor_cordel_bloc.h"
#include "logic/bloc/settings_bloc.h"
#include "logic/bloc/tts_bloc.h"
#include "platform/text_to_speech_plugin.h"
#include "presentation/kit/theme.h"
#include "presentation/pages/editor/editor_cordel_page.h"
#include "presentation/screen_stack.h"
#include "presentation/seams/file_chooser.h"
#include "presentation/shell_context.h"
#include "presentation/store_provider.h"
#include "presentation/widgets/page_views/page_items.h"
#include "presentation/widgets/page_views/page_view.h"
#include "presentation/widgets/visualizador_paginado.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QVBoxLayout>

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace trovaleza;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "editor_bench: %s\n", what);
    std::exit(1);
}

class SilentSpeech : public TextToSpeechPlugin {
public:
    QCoro::Task<> setLanguage(QString) override { co_return; }
    QCoro::Task<> setSpeechRate(double) override { co_return; }
    QCoro::Task<> setVolume(double) override { co_return; }
    QCoro::Task<> setPitch(double) override { co_return; }
    QCoro::Task<> speak(QString, quint64) override { co_return; }
    QCoro::Task<> pause() override { co_return; }
    QCoro::Task<> stop() override { co_return; }
    void setHandlers(Handlers) override {}
};

class NoFiles : public FileChooser {
public:
    QCoro::Task<std::optional<QString>> openFile(QWidget*, QString, QStringList, QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> saveFile(QWidget*, QString, QString, QString,
                                                 QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> chooseFolder(QWidget*, QString, QString) override {
        co_return std::nullopt;
    }
};

qint64 residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Counts the paint events of every widget under the carousel (the cards' viewports), and notes
// when each began (the paints of one frame come within a millisecond of each other).
class PaintCounter : public QObject {
public:
    int paints = 0;
    QWidget* root = nullptr;
    QElapsedTimer clock;
    std::vector<qint64> paintedNs;
    bool recording = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && root && watched->isWidgetType()) {
            for (auto* w = static_cast<QWidget*>(watched); w; w = w->parentWidget())
                if (w == root) {
                    ++paints;
                    if (recording)
                        paintedNs.push_back(clock.nsecsElapsed());
                    break;
                }
        }
        return false;
    }
};

// A watcher thread posts a heartbeat to the UI thread every millisecond and keeps the longest
// wait for its answer: how long the UI thread was busy in one go (a frame's work, at most).
class Heartbeat : public QObject {
public:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 917);
    Heartbeat() {
        m_thread = std::thread([this] { watch(); });
    }
    ~Heartbeat() override {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
            m_answered = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    // Starts a window of watching; longest() is the longest wait since, until stop().
    void reset() {
        m_longestUs.store(0);
        m_active.store(true);
    }
    void stop() { m_active.store(false); }
    double longest() const { return m_longestUs.load() / 1000.0; }
    bool event(QEvent* e) override {
        if (e->type() != kType)
            return QObject::event(e);
        {
            std::lock_guard lock(m_mutex);
            m_answered = true;
        }
        m_changed.notify_one();
        return true;
    }

private:
    void watch() {
        using Clock = std::chrono::steady_clock;
        for (;;) {
            if (!m_active.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                std::lock_guard lock(m_mutex);
                if (m_quit)
                    return;
                continue;
            }
            {
                std::lock_guard lock(m_mutex);
                if (m_quit)
                    return;
                m_answered = false;
            }
            const auto sent = Clock::now();
            QCoreApplication::postEvent(this, new QEvent(kType), Qt::HighEventPriority);
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_answered; });
                if (m_quit)
                    return;
            }
            const long long us =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent).count();
            long long prev = m_longestUs.load();
            while (us > prev && !m_longestUs.compare_exchange_weak(prev, us)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_answered = true;
    bool m_quit = false;
    std::atomic<long long> m_longestUs{0};
    std::atomic<bool> m_active{false};
};

// Times every repaint of a top-level window: one frame, all its dirty widgets painted into the
// backing store and flushed to the screen.
class BenchApp : public QApplication {
public:
    using QApplication::QApplication;
    std::function<void(qint64 endNs)> onFrame;
    QElapsedTimer frameClock;
    bool notify(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest || !onFrame || !receiver->isWidgetType() ||
            !static_cast<QWidget*>(receiver)->isWindow())
            return QApplication::notify(receiver, event);
        const bool done = QApplication::notify(receiver, event);
        onFrame(frameClock.nsecsElapsed());
        return done;
    }
};

struct Stats {
    double median = 0, p99 = 0;
};

Stats stats(std::vector<double> v) {
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) {
        const size_t i = std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5));
        return v[i];
    };
    return {at(0.5), at(0.99)};
}

QString writeBooklet(const QString& dir, int pages) {
    QImage picture(640, 420, QImage::Format_RGB32);
    {
        QPainter p(&picture);
        QLinearGradient g(0, 0, 640, 420);
        g.setColorAt(0, QColor(0x8D, 0x6E, 0x63));
        g.setColorAt(1, QColor(0xF5, 0xF5, 0xDC));
        p.fillRect(picture.rect(), g);
        p.setPen(Qt::black);
        for (int i = 0; i < 40; ++i)
            p.drawEllipse(QPoint(16 * i, 10 * i), 30, 20);
    }
    const QString png = dir + QStringLiteral("/xilogravura.png");
    if (!picture.save(png))
        fail("could not write the picture");

    const QString estrofe =
        QStringLiteral("Vou contar uma história\nDe um poeta do sertão\nQue escrevia seus versos\n"
                       "Com a pena e o coração\nE vendia na feira\nSeu cordel de tostão");
    PaginaList paginas;
    for (int i = 0; i < pages; ++i) {
        const bool comImagem = i % 2 == 1;
        paginas << std::make_shared<const PaginaModel>(
            PaginaFields{.numeroPagina = i + 1,
                         .conteudo = {},
                         .texto = comImagem ? estrofe : estrofe + QStringLiteral("\n\n") + estrofe,
                         .templateId = comImagem ? QStringLiteral("pagina_modelo_3")
                                                 : QStringLiteral("pagina_modelo_1"),
                         .imagemUrl = comImagem ? std::optional<QString>(png) : std::nullopt});
    }
    CordelModel c = CordelModel::vazio();
    c.paginas = std::make_shared<const PaginaList>(paginas);
    c.capa = c.capa->copyWith(
        {.titulo = QStringLiteral("A Peleja do Poeta com a Pressa"), .imagemUrl = png});
    const QString path = dir + QStringLiteral("/bench_%1.crd").arg(pages);
    CordelRepository(bench::sourceAssets()).salvarPacote(c, path, std::nullopt);
    return path;
}

class Bench {
public:
    Bench()
        : m_stores(
              [] {
                  auto bloc =
                      std::make_unique<SettingsBloc>(SettingsService(bench::sourceAssets()));
                  bloc->add(LoadSettings{});
                  return bloc;
              },
              [] {
                  auto bloc = std::make_unique<EditorCordelBloc>(
                      std::make_shared<CordelRepository>(bench::sourceAssets()));
                  bloc->add(InicializarNovoCordel{});
                  return bloc;
              },
              [] {
                  return std::make_unique<TtsBloc>(
                      std::make_shared<TtsService>(std::make_shared<SilentSpeech>()), nullptr);
              }) {
        m_window.resize(1280, 800);
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_page = new EditorCordelPage(ShellContext{.stores = m_stores,
                                                   .files = m_files,
                                                   .screens = m_screens,
                                                   .launcher = nullptr,
                                                   .printing = nullptr,
                                                   .assets = bench::sourceAssets()},
                                      &m_window);
        layout->addWidget(m_page);
        m_window.show();
        m_page->setActive(true);
        waitFor([&] { return editor().stateAs<EditorCarregado>() != nullptr; }, 10000);
        pump(200);
        m_counter.root = m_page->carousel();
        qApp->installEventFilter(&m_counter);
    }

    EditorCordelBloc& editor() { return m_stores.editorBloc(); }

    static bool waitFor(const std::function<bool()>& done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
    static void pump(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // Milliseconds since `since` until `done` holds and the carousel has painted the frame that
    // shows it (the listeners run as the state is published, so their updates are posted by then).
    double untilPainted(const QElapsedTimer& since, const std::function<bool()>& done) {
        const int before = m_counter.paints;
        if (!waitFor(done, 60000))
            fail("the store never showed the change");
        QCoreApplication::processEvents();
        waitFor([&] { return m_counter.paints > before; }, 2000);
        return since.nsecsElapsed() / 1e6;
    }

    std::shared_ptr<const EditorCarregado> loaded() { return editor().stateAs<EditorCarregado>(); }

    double open(const QString& path) {
        QElapsedTimer t;
        t.start();
        editor().add(AbrirArquivoCrd{.arquivo = path});
        const int before = m_counter.paints;
        if (!waitFor(
                [&] {
                    auto s = loaded();
                    return s && s->cordel->path == path;
                },
                120000))
            fail("the booklet did not open");
        waitFor([&] { return m_page->carousel()->currentIndex() == 0; }, 5000);
        waitFor([&] { return m_counter.paints > before; }, 5000);
        return t.nsecsElapsed() / 1e6;
    }

    QGraphicsView* view(int index) { return m_page->carousel()->pageView(index); }

    void goTo(int index) {
        m_page->navegarPara(index);
        waitFor([&] { return m_page->carousel()->currentIndex() == index && view(index); }, 5000);
        pump(50);
    }

    // Focuses the verses of inner page `inner` with the caret at the end.
    QGraphicsView* focusBody(int inner) {
        goTo(inner + 1);
        auto* page = qobject_cast<pageviews::PageView*>(view(inner + 1));
        if (!page)
            fail("no inner page view");
        pageviews::PageTextField* body = page->field(QStringLiteral("pagina_body"));
        if (!body)
            fail("no verses field");
        page->setFocus();
        page->scene()->setFocusItem(body);
        QTextCursor cursor = body->textCursor();
        cursor.movePosition(QTextCursor::End);
        body->setTextCursor(cursor);
        pump(20);
        return page;
    }

    std::vector<double> typeKeys(int inner, int keys) {
        std::vector<double> out;
        QGraphicsView* page = focusBody(inner);
        const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzáéíóúç");
        for (int k = 0; k < keys; ++k) {
            const QChar ch = letters.at(k % letters.size());
            const QString before = loaded()->cordel->paginas->at(inner)->texto;
            QElapsedTimer t;
            t.start();
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(page, &press);
            QApplication::sendEvent(page, &release);
            out.push_back(untilPainted(t, [&] {
                auto s = loaded();
                return s && s->cordel->paginas->at(inner)->texto.size() == before.size() + 1;
            }));
            if (page != view(inner + 1))
                page = focusBody(inner);
        }
        return out;
    }

    std::vector<double> undoRedo(int steps, bool undo) {
        std::vector<double> out;
        m_page->canvas()->setFocus();
        pump(20);
        for (int i = 0; i < steps; ++i) {
            auto s = loaded();
            if (!(undo ? s->canUndo : s->canRedo))
                break;
            QElapsedTimer t;
            t.start();
            QKeyEvent press(QEvent::KeyPress, undo ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
            QApplication::sendEvent(m_page->canvas(), &press);
            out.push_back(untilPainted(t, [&] { return loaded() != s; }));
        }
        return out;
    }

    std::vector<double> zoomSteps(int steps) {
        std::vector<double> out;
        for (int i = 0; i < steps; ++i) {
            const double delta =
                (i / 5) % 2 == 0 ? EditorCordelPage::kZoomStep : -EditorCordelPage::kZoomStep;
            const QTransform before = m_page->zoomTransform();
            QElapsedTimer t;
            t.start();
            m_page->aplicarZoom(delta);
            out.push_back(untilPainted(t, [&] { return m_page->zoomTransform() != before; }));
        }
        m_page->resetZoom();
        pump(20);
        return out;
    }

    std::vector<double> pageTurns(int from, int turns) {
        std::vector<double> out;
        goTo(from);
        for (int i = 0; i < turns; ++i) {
            const int target = from + 1 + i;
            QElapsedTimer t;
            t.start();
            m_page->carousel()->jumpToPage(target);
            out.push_back(untilPainted(t, [&] { return m_page->currentPage() == target; }));
            pump(30);
        }
        return out;
    }

    struct TapFigures {
        std::vector<double> gaps;   // the longest pause between paints, per turn
        std::vector<double> frameGaps; // the longest time between frames of the moving strip
        std::vector<double> starts;    // from the tap to the first frame of the moving strip
        std::vector<double> frameTimes; // every time between two frames of the moving strip
        std::vector<double> stalls; // the longest heartbeat wait while the strip moves, per turn
        std::vector<double> after;  // the longest heartbeat wait once it settled, per turn
        int frames = 0;             // frames painted in all
    };

    // Taps the tile of the page `step` on, `turns` times, and waits each time for the animated
    // turn to settle. The strip and the carousel run in the real event loop, as in the program.
    TapFigures tileTaps(int from, int step, int turns) {
        TapFigures out;
        goTo(from);
        pump(300);
        VisualizadorPaginado* carousel = m_page->carousel();
        auto* strip = carousel->findChild<QWidget*>(QStringLiteral("VisualizadorPaginadoStrip"));
        if (!strip)
            fail("no carousel strip");
        for (int i = 0; i < turns; ++i) {
            const int target = from + step * (i + 1);
            if (target >= carousel->count() - 2)
                break;
            auto* tile = m_page->findChild<QWidget*>(QStringLiteral("thumb_%1").arg(target));
            if (!tile)
                fail("no thumbnail tile");
            m_counter.paintedNs.clear();
            m_counter.clock.start();
            m_counter.recording = true;
            m_heartbeat.reset();
            // The frames of the window, with where the strip stood in each.
            struct Frame {
                qint64 endNs;
                QPoint strip;
            };
            std::vector<Frame> shown;
            auto* app = static_cast<BenchApp*>(qApp);
            app->frameClock = m_counter.clock;
            app->onFrame = [&](qint64 endNs) { shown.push_back({endNs, strip->pos()}); };
            const QPoint startPlace = strip->pos();
            const QPointF centre = QRectF(tile->rect()).center();
            QMouseEvent press(QEvent::MouseButtonPress, centre, tile->mapToGlobal(centre),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, centre, tile->mapToGlobal(centre),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(tile, &press);
            QApplication::sendEvent(tile, &release);
            // The real loop (it sleeps between frames), until the turn has settled and 150 ms on.
            QEventLoop loop;
            QElapsedTimer settled;
            QTimer poll;
            poll.setInterval(5);
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                const bool done = !carousel->isAnimating() && m_page->currentPage() == target;
                if (!done) {
                    if (m_counter.clock.elapsed() > 5000)
                        fail("the turn never settled");
                    return;
                }
                if (!settled.isValid()) {
                    settled.start();
                    out.stalls.push_back(m_heartbeat.longest());
                    m_heartbeat.reset();
                }
                else if (settled.elapsed() >= 150)
                    loop.quit();
            });
            poll.start();
            loop.exec();
            m_counter.recording = false;
            static_cast<BenchApp*>(qApp)->onFrame = nullptr;
            m_heartbeat.stop();
            // The frames that show the strip at a new place; a repaint that leaves it where it
            // was (or a pause while the ease-in still moves it less than a pixel) is no frame
            // of the move.
            {
                QPoint place = startPlace;
                qint64 previous = -1;
                double longestFrame = 0;
                for (const Frame& f : shown) {
                    if (f.strip == place)
                        continue;
                    place = f.strip;
                    if (previous < 0) {
                        out.starts.push_back(f.endNs / 1e6);
                    } else {
                        const double ms = (f.endNs - previous) / 1e6;
                        out.frameTimes.push_back(ms);
                        longestFrame = std::max(longestFrame, ms);
                    }
                    previous = f.endNs;
                }
                out.frameGaps.push_back(longestFrame);
            }
            // Frames: paints more than 2 ms apart; the first gap runs from the tap.
            double longest = 0;
            qint64 last = 0;
            int frames = 0;
            for (qint64 ns : m_counter.paintedNs) {
                if (ns - last > 2'000'000 || frames == 0) {
                    longest = std::max(longest, (ns - last) / 1e6);
                    ++frames;
                }
                last = ns;
            }
            out.gaps.push_back(longest);
            out.after.push_back(m_heartbeat.longest());
            out.frames += frames;
            pump(50);
        }
        return out;
    }

private:
    Heartbeat m_heartbeat;
    StoreProvider m_stores;
    NoFiles m_files;
    ScreenStack m_screens;
    QWidget m_window;
    EditorCordelPage* m_page = nullptr;
    PaintCounter m_counter;
};

void printMax(const char* what, const std::vector<double>& v) {
    const Stats s = stats(v);
    const double most = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    std::printf("  %-9s median %8.2f ms   max %8.2f ms   (n=%zu)\n", what, s.median, most,
                v.size());
    std::fflush(stdout);
}

void print(const char* what, const std::vector<double>& v) {
    const Stats s = stats(v);
    std::printf("  %-8s median %8.2f ms   p99 %8.2f ms   (n=%zu)\n", what, s.median, s.p99,
                v.size());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings and user folders of a throwaway home.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toLocal8Bit());
    BenchApp app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trovaleza_bench"));
    FontCatalog::inicializar(bench::sourceAssets());
    theme::apply(app);

    if (argc == 4 && QByteArray(argv[1]) == "--booklet") {
        const QString folder = QString::fromLocal8Bit(argv[3]);
        QDir().mkpath(folder);
        std::printf("%s\n", qPrintable(writeBooklet(folder, std::atoi(argv[2]))));
        return 0;
    }
    QList<int> sizes{48, 768};
    int keys = 500;
    if (argc > 1) {
        sizes.clear();
        for (const QString& s : QString::fromLocal8Bit(argv[1]).split(u','))
            sizes << s.toInt();
    }
    if (argc > 2)
        keys = std::atoi(argv[2]);

    QTemporaryDir dir;
    for (int pages : sizes) {
        const QString path = writeBooklet(dir.path(), pages);
        Bench bench;
        const qint64 rssBefore = residentKiB();
        const double open = bench.open(path);
        std::printf("%d pages\n  open     %8.2f ms\n", pages, open);
        std::fflush(stdout);
        const auto typed = bench.typeKeys(0, keys);
        print("key", typed);
        print("undo", bench.undoRedo(50, true));
        print("redo", bench.undoRedo(50, false));
        print("zoom", bench.zoomSteps(40));
        print("turn", bench.pageTurns(1, std::min(40, pages - 2)));
        for (int step : {1, 5}) {
            const auto taps = bench.tileTaps(pages / 3, step, 20);
            const QByteArray name = step == 1 ? "tap" : "tap+5";
            const long over = std::count_if(taps.frameTimes.begin(), taps.frameTimes.end(),
                                            [](double ms) { return ms > 16.7; });
            std::printf("  %s: %zu turns, %zu frames of the moving strip, %ld over 16.7 ms\n",
                        name.constData(), taps.frameGaps.size(),
                        taps.frameTimes.size() + taps.starts.size(), over);
            printMax("  frame", taps.frameGaps);
            printMax("  start", taps.starts);
            std::printf("    (%d paints in all)\n", taps.frames);
            printMax("  paints", taps.gaps);
            printMax("  busy", taps.stalls);
            printMax("  settled", taps.after);
        }
        // 200 edits in all (the keys above count), spread over pages near the middle.
        const int more = std::max(0, 200 - keys);
        if (more > 0)
            bench.typeKeys(pages / 2, more);
        const qint64 rss = residentKiB();
        std::printf("  memory   %8.1f MiB resident after 200 edits (%.1f MiB before opening)\n",
                    rss / 1024.0, rssBefore / 1024.0);
        std::fflush(stdout);
    }
    return 0;
}
