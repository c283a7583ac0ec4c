/*
 * Tests SettingsBloc over a SettingsService whose login startup hook is a HoldingStartup, which
 * the service calls inside each save on the settings worker. By holding the worker there, a test
 * can line up events against a save or a load still in progress. The cases cover the loading
 * state, saving before publishing, the developer-mode toggle, the recent-files rules, changes that
 * overlap or arrive around the load, and destroying the store during a save. Each SettingsService
 * built by the fixture shares the same hook and temporary user folders, so a fresh service reads
 * back what the store wrote.
 */
#include "logic/bloc/settings_bloc.h"

#include "core/assets/asset_bundle.h"
#include "core/log/log.h"
#include "platform/login_startup.h"
#include "support/bloc_test_support.h"
#include "support/gate.h"
#include "support/task_wait.h"
#include "support/temp_user_folders.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>

#include <gtest/gtest.h>

namespace trovaleza {
namespace {

// Does nothing, or holds the settings worker inside a save until released: in every save while
// hold() is on, or in the next saves, one for each gate given to holdNext().
class HoldingStartup : public LoginStartup {
public:
    void apply(bool, const QString&) override {
        std::unique_lock lock(m_mutex);
        // Gates queued by holdNext() come first, one per call in queue order; the lock is released
        // before waiting so the test can still call holdNext(), hold() and release().
        if (!m_next.empty()) {
            const std::shared_ptr<test::Gate> gate = m_next.front();
            m_next.pop_front();
            lock.unlock();
            gate->wait();
            return;
        }
        if (!m_hold)
            return;
        // m_entered is never reset, so it only tells that some save has entered the hold since the
        // start.
        m_entered = true;
        // The predicate guards against spurious wakeups; release() clears m_hold under the same
        // mutex and wakes every waiter.
        m_cv.wait(lock, [this] { return !m_hold; });
    }
    void hold() {
        std::lock_guard lock(m_mutex);
        m_hold = true;
    }
    bool entered() {
        std::lock_guard lock(m_mutex);
        return m_entered;
    }
    void release() {
        std::lock_guard lock(m_mutex);
        m_hold = false;
        m_cv.notify_all();
    }
    void holdNext(std::shared_ptr<test::Gate> gate) {
        std::lock_guard lock(m_mutex);
        m_next.push_back(std::move(gate));
    }

private:
    std::deque<std::shared_ptr<test::Gate>> m_next;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_hold = false;
    bool m_entered = false;
};

class SettingsBlocTest : public ::testing::Test {
protected:
    // Builds a new service each call; all share the same startup hook and user folders, so the
    // file one writes is the file the next reads.
    SettingsService service() {
        return SettingsService(
            {.loginStartup = startup,
             .assets = std::make_shared<FolderAssetBundle>(folders.root() + "/sem_assets"),
             .executablePath = QStringLiteral("/opt/trovaleza/trovaleza")});
    }
    // A store that has loaded `stored` from config.json.
    std::unique_ptr<SettingsBloc> loadedBloc(const SettingsModel& stored) {
        // The file is written first so the store's load reads `stored`.
        save(stored);
        auto bloc = std::make_unique<SettingsBloc>(service());
        bloc->add(LoadSettings{});
        EXPECT_TRUE(test::waitForIdle(*bloc));
        return bloc;
    }
    // QCoro::waitFor runs the save task to completion before returning.
    void save(const SettingsModel& s) { QCoro::waitFor(service().saveSettings(s)); }
    SettingsModel stored() { return QCoro::waitFor(service().loadSettings()); }
    // The store and the file hold the loaded settings ("/c/a.crd" recent, speed 0.9) with the
    // two changes sent around the load: "/c/b.crd" added first, pitch 1.5.
    void expectLoadedWithBothChanges(const SettingsBloc& bloc) {
        // Both the published state and a fresh read of the file must hold the merged result.
        for (const SettingsModel& s : {bloc.state()->settings, stored()}) {
            // "/c/b.crd" comes first because an added recent goes to the front of the list.
            EXPECT_EQ(s.recentes, (QStringList{"/c/b.crd", "/c/a.crd"}));
            EXPECT_EQ(s.ttsSpeed, 0.9);
            EXPECT_EQ(s.ttsPitch, 1.5);
            EXPECT_EQ(s.storagePath, base.storagePath);
        }
    }
    // Both ends are included: paths(1, 3) is "/c/1.crd", "/c/2.crd", "/c/3.crd".
    static QStringList paths(int from, int to) {
        QStringList out;
        for (int i = from; i <= to; ++i)
            out << QStringLiteral("/c/%1.crd").arg(i);
        return out;
    }

    test::TempUserFolders folders;
    std::shared_ptr<HoldingStartup> startup = std::make_shared<HoldingStartup>();
    // Keeps the test's own config out of the default storage folder's template copy.
    const SettingsModel base{.storagePath = folders.root() + "/biblioteca"};
};

TEST_F(SettingsBlocTest, StartsWithTheDefaultsWhileLoadingThenPublishesTheLoadedSettings) {
    save(base.copyWith({.ttsSpeed = 0.9}));
    SettingsBloc bloc(service());
    bloc.add(LoadSettings{});
    // Before the load is handled, the store publishes the defaults with isLoading set.
    EXPECT_TRUE(bloc.state()->isLoading);
    EXPECT_EQ(bloc.state()->settings, SettingsModel());
    EXPECT_FALSE(bloc.state()->isDeveloperModeUnlocked);
    ASSERT_TRUE(test::waitForIdle(bloc));
    EXPECT_FALSE(bloc.state()->isLoading);
    EXPECT_EQ(bloc.state()->settings.ttsSpeed, 0.9);
}

TEST_F(SettingsBlocTest, UpdateSavesBeforeItPublishes) {
    auto bloc = loadedBloc(base);
    const SettingsModel changed = bloc->state()->settings.copyWith({.fitToHeight = false});
    bool savedFirst = false;
    // The listener reads the file when each state is published, so savedFirst is true only if the
    // change was already on disk at that moment.
    bloc->listen([&](const auto&, const auto& next) {
        savedFirst = !next->settings.fitToHeight && !stored().fitToHeight;
    });
    bloc->add(UpdateSettings{.settings = changed});
    ASSERT_TRUE(test::waitForIdle(*bloc));
    EXPECT_TRUE(savedFirst);
    EXPECT_EQ(bloc->state()->settings, changed);
}

TEST_F(SettingsBlocTest, DeveloperModeTogglesAndIsNeverSaved) {
    SettingsBloc bloc(service());
    bloc.add(ToggleDeveloperMode{});
    ASSERT_TRUE(test::waitForIdle(bloc));
    EXPECT_TRUE(bloc.state()->isDeveloperModeUnlocked);
    // Toggling does not count as a load, so the state stays marked as loading, and the check below
    // shows no settings file was written.
    EXPECT_TRUE(bloc.state()->isLoading) << "toggling is no load";
    bloc.add(ToggleDeveloperMode{});
    ASSERT_TRUE(test::waitForIdle(bloc));
    EXPECT_FALSE(bloc.state()->isDeveloperModeUnlocked);
    EXPECT_FALSE(QFileInfo::exists(SettingsService::settingsFilePath()));
}

// For 20 entries plus a new one, the new path goes first and "/c/20.crd" drops; for 25 entries
// with "/c/9.crd", it moves to the front and the other 24 are cut to 19, which gives 1..8 and
// 10..20.
TEST_F(SettingsBlocTest, RecentFilesMoveToTheFrontAndKeepTwenty) {
    const struct {
        const char* name;
        QStringList before;
        QString path;
        QStringList after;
    } cases[] = {
        {"third moves to the front", paths(1, 5), "/c/3.crd",
         QStringList{"/c/3.crd", "/c/1.crd", "/c/2.crd", "/c/4.crd", "/c/5.crd"}},
        {"a new one on twenty drops the oldest", paths(1, 20), "/c/0.crd",
         QStringList{"/c/0.crd"} + paths(1, 19)},
        {"the first stays", paths(1, 3), "/c/1.crd", paths(1, 3)},
        {"letter case makes another entry", {"/c/A.crd"}, "/c/a.crd", {"/c/a.crd", "/c/A.crd"}},
        {"an overlong list is cut", paths(1, 25), "/c/9.crd",
         QStringList{"/c/9.crd"} + paths(1, 8) + paths(10, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bloc = loadedBloc(base.copyWith({.recentes = c.before}));
        bloc->add(AdicionarRecente{.path = c.path});
        ASSERT_TRUE(test::waitForIdle(*bloc));
        EXPECT_EQ(bloc->state()->settings.recentes, c.after);
        EXPECT_EQ(bloc->state()->settings.ultimoArquivoAberto, c.path);
        EXPECT_EQ(stored().recentes, c.after);
    }
}

TEST_F(SettingsBlocTest, AnEmptyRecentPathChangesAndSavesNothing) {
    auto bloc = loadedBloc(base.copyWith({.recentes = paths(1, 2)}));
    const auto before = bloc->state();
    log::Capture log;
    bloc->add(AdicionarRecente{.path = QString()});
    ASSERT_TRUE(test::waitForIdle(*bloc));
    // The same state pointer means no new state was published, and the missing log line means no
    // save ran.
    EXPECT_EQ(bloc->state(), before);
    EXPECT_FALSE(log.contains("Configurações salvas em"));
}

// Both updates are built from the same snapshot, each changing one field, so the expectations
// require every change to land on the current settings rather than replace them with the snapshot.
TEST_F(SettingsBlocTest, OverlappingChangesAllSurviveInStateAndFile) {
    // Each order: both events are sent before either save has ended.
    for (const bool recentFirst : {true, false}) {
        SCOPED_TRACE(recentFirst ? "recent first" : "update first");
        auto bloc = loadedBloc(base);
        const SettingsModel seen = bloc->state()->settings;
        if (recentFirst)
            bloc->add(AdicionarRecente{.path = "/c/novo.crd"});
        bloc->add(UpdateSettings{.settings = seen.copyWith({.ttsSpeed = 0.7})});
        bloc->add(UpdateSettings{.settings = seen.copyWith({.ttsPitch = 1.5})});
        if (!recentFirst)
            bloc->add(AdicionarRecente{.path = "/c/novo.crd"});
        ASSERT_TRUE(test::waitForIdle(*bloc));

        for (const SettingsModel& s : {bloc->state()->settings, stored()}) {
            EXPECT_EQ(s.recentes, QStringList{"/c/novo.crd"});
            EXPECT_EQ(s.ultimoArquivoAberto, "/c/novo.crd");
            EXPECT_EQ(s.ttsSpeed, 0.7);
            EXPECT_EQ(s.ttsPitch, 1.5);
        }
    }
}

TEST_F(SettingsBlocTest, ChangesSentWhileLoadingApplyToTheLoadedSettings) {
    save(base.copyWith({.recentes = QStringList{"/c/a.crd"}, .ttsSpeed = 0.9}));
    SettingsBloc bloc(service());
    bloc.add(LoadSettings{});
    bloc.add(AdicionarRecente{.path = "/c/b.crd"});
    // Built from the defaults with only the pitch changed, yet the loaded speed 0.9 and recent
    // "/c/a.crd" are expected to survive.
    bloc.add(UpdateSettings{.settings = SettingsModel().copyWith({.ttsPitch = 1.5})});
    ASSERT_TRUE(test::waitForIdle(bloc));
    expectLoadedWithBothChanges(bloc);
}

TEST_F(SettingsBlocTest, ChangesSentBeforeTheLoadPublishedButHandledAfterItKeepTheLoadedSettings) {
    const SettingsModel onDisk =
        base.copyWith({.recentes = QStringList{"/c/a.crd"}, .ttsSpeed = 0.9});
    save(onDisk);
    // Two saves that stop in the worker around the store's load: the first until released, the
    // second marks that the load has finished and its result waits in the event queue.
    auto beforeLoad = std::make_shared<test::Gate>();
    auto afterLoad = std::make_shared<test::Gate>();
    // Two gates, taken by the next two calls to apply(): the save `first` below stops on
    // beforeLoad and the save `second` stops on afterLoad.
    startup->holdNext(beforeLoad);
    startup->holdNext(afterLoad);
    const auto releaseOnExit = qScopeGuard([&] { // a failed check must not leave the worker held
        beforeLoad->release();
        afterLoad->release();
    });
    QCoro::Task<> first = service().saveSettings(onDisk);
    ASSERT_TRUE(test::waitUntil([&] { return beforeLoad->reached(); }));

    SettingsBloc bloc(service());
    bloc.add(LoadSettings{});
    // Letting the event loop run once lets the store start its load, which queues on the worker
    // behind the held save.
    QCoreApplication::processEvents(); // the load is now queued behind the first save
    QCoro::Task<> second = service().saveSettings(onDisk);
    beforeLoad->release();
    // A plain sleep loop handles no Qt events, so the finished load's result stays in the event
    // queue while `second`, queued after the load, reaches afterLoad.
    const QDeadlineTimer deadline(5000); // no events handled here: the loaded result stays queued
    while (!afterLoad->reached() && !deadline.hasExpired())
        QThread::msleep(1);
    ASSERT_TRUE(afterLoad->reached());
    ASSERT_TRUE(bloc.state()->isLoading);

    // Sent from the loading state; handled after the loaded settings were published.
    bloc.add(AdicionarRecente{.path = "/c/b.crd"});
    // This update is built from the defaults shown while loading, so only the pitch differs from
    // what the load will publish.
    bloc.add(UpdateSettings{.settings = bloc.state()->settings.copyWith({.ttsPitch = 1.5})});
    afterLoad->release();
    // Both saves are awaited so neither task outlives the test while it still runs on the worker.
    test::awaitTask(std::move(first));
    test::awaitTask(std::move(second));
    ASSERT_TRUE(test::waitForIdle(bloc));
    expectLoadedWithBothChanges(bloc);
}

TEST_F(SettingsBlocTest, StoreDestroyedWhileSavingIsNotResumed) {
    auto bloc = loadedBloc(base);
    // hold() makes the save triggered by the recent block inside apply() until release().
    startup->hold();
    bloc->add(AdicionarRecente{.path = "/c/x.crd"});
    ASSERT_TRUE(test::waitUntil([&] { return startup->entered(); }));
    {
        log::Capture capture; // the destructor reports the unfinished handler
        // The store is destroyed while its handler still waits on the held save.
        bloc.reset();
    }
    startup->release();
    // The save still ends; its result must not reach the destroyed store.
    EXPECT_EQ(stored().recentes, QStringList{"/c/x.crd"});
    // Any result queued for the destroyed store is delivered here, where it must not reach that
    // store.
    QCoreApplication::processEvents();
}

} // namespace
} // namespace trovaleza
