#include "logic/bloc/settings_bloc.h"

#include <QPointer>

#include <type_traits>
#include <utility>

namespace trovaleza {

namespace {

// Awaits a service operation inside a handler: `co_await guard.wait()`. The handler is resumed
// even when the store is gone by the time the operation ends, so its frame is freed; it must
// then check storeAlive() and end without touching the store.
template <typename T> class StoreGuard {
public:
    StoreGuard(QObject* store, QCoro::Task<T> task) : m_store(store), m_task(std::move(task)) {}
    StoreGuard(const StoreGuard&) = delete;
    StoreGuard& operator=(const StoreGuard&) = delete;

    // Trivially destructible, so it may be a temporary of the co_await expression (GCC 12
    // destroys such temporaries twice and copies awaited lvalues).
    struct Awaiter {
        StoreGuard* guard;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) {
            relay(std::move(guard->m_task), guard->m_store, handle, &guard->m_result);
        }
        T await_resume() {
            if constexpr (!std::is_void_v<T>)
                return std::move(*guard->m_result);
        }
    };
    Awaiter wait() { return Awaiter{this}; }
    bool storeAlive() const { return !m_store.isNull(); }

private:
    using Slot = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

    // Runs on its own and frees itself when done; `out` lives in the suspended handler's frame.
    static QCoro::Task<> relay(QCoro::Task<T> task, QPointer<QObject> store,
                               std::coroutine_handle<> handle, Slot* out) {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            *out = co_await std::move(task);
        (void)store;
        handle.resume();
    }

    QPointer<QObject> m_store;
    QCoro::Task<T> m_task;
    Slot m_result{};
};

// `target` with every field that `changed` sets differently from `seen`.
SettingsModel applyChanges(SettingsModel target, const SettingsModel& seen,
                           const SettingsModel& changed) {
#define TROVALEZA_SETTINGS_MERGE(type, field, key, constructorDefault, missingDefault)             \
    if (!(changed.field == seen.field))                                                            \
        target.field = changed.field;
    TROVALEZA_SETTINGS_FIELDS(TROVALEZA_SETTINGS_MERGE)
#undef TROVALEZA_SETTINGS_MERGE
    return target;
}

} // namespace

SettingsState::SettingsState(SettingsModel settings, bool isLoading, bool isDeveloperModeUnlocked)
    : settings(std::move(settings)), isLoading(isLoading),
      isDeveloperModeUnlocked(isDeveloperModeUnlocked) {}

SettingsState SettingsState::copyWith(const Changes& changes) const {
    return SettingsState(changes.settings.value_or(settings), changes.isLoading.value_or(isLoading),
                         changes.isDeveloperModeUnlocked.value_or(isDeveloperModeUnlocked));
}

// Suspends a change while settings are being loaded; the load resumes it afterwards.
class SettingsBloc::LoadGate {
public:
    explicit LoadGate(SettingsBloc* bloc) : m_bloc(bloc) {}
    bool await_ready() const noexcept { return m_bloc->m_loadsRunning == 0; }
    void await_suspend(std::coroutine_handle<> handle) {
        m_bloc->m_waitingForLoad.push_back(handle);
    }
    // False when the store is closing: the change must end at once.
    bool await_resume() const noexcept { return !m_bloc->m_closing; }

private:
    SettingsBloc* m_bloc;
};

SettingsBloc::SettingsBloc(SettingsService service)
    : Bloc(std::make_shared<const SettingsState>()), m_service(std::move(service)),
      m_intended(state()->settings) {
    on(&SettingsBloc::onLoadSettings);
    on(&SettingsBloc::onUpdateSettings);
    on(&SettingsBloc::onToggleDeveloperMode);
    on(&SettingsBloc::onAdicionarRecente);
}

SettingsBloc::~SettingsBloc() {
    // Changes still waiting for the load end here without saving: they would be applied to
    // settings that were never read.
    m_closing = true;
    const auto waiting = std::exchange(m_waitingForLoad, {});
    for (std::coroutine_handle<> handle : waiting)
        handle.resume();
}

quint64 SettingsBloc::issue(const SettingsModel& next) {
    m_intended = next;
    return ++m_lastIssued;
}

void SettingsBloc::publishSaved(const SettingsModel& saved, quint64 ticket) {
    // Saves end in the order issued; never let an older one replace a newer published one.
    const bool newest = ticket > m_lastPublished;
    if (newest)
        m_lastPublished = ticket;
    publish(std::make_shared<const SettingsState>(
        state()->copyWith({.settings = newest ? saved : state()->settings, .isLoading = false})));
}

QCoro::Task<> SettingsBloc::onLoadSettings(const LoadSettings&) {
    ++m_loadsRunning;
    StoreGuard<SettingsModel> loading(this, m_service.loadSettings());
    const SettingsModel loaded = co_await loading.wait();
    if (!loading.storeAlive())
        co_return;
    m_intended = loaded;
    m_lastPublished = m_lastIssued;
    publish(std::make_shared<const SettingsState>(
        state()->copyWith({.settings = loaded, .isLoading = false})));
    if (--m_loadsRunning == 0) {
        // Each resumed change runs up to its save and comes back here.
        const auto waiting = std::exchange(m_waitingForLoad, {});
        for (std::coroutine_handle<> handle : waiting)
            handle.resume();
    }
}

QCoro::Task<> SettingsBloc::onUpdateSettings(const UpdateSettings& event) {
    // The sender built its copy from the settings published when it sent the event: what
    // differs is its change. Newer ones (the loaded settings, a saved recent file) may already
    // be published now, and comparing with those would undo them.
    const SettingsModel seen = stateWhenSent()->settings;
    if (!co_await LoadGate(this))
        co_return;
    const SettingsModel next = applyChanges(m_intended, seen, event.settings);
    const quint64 ticket = issue(next);
    StoreGuard<void> saving(this, m_service.saveSettings(next));
    co_await saving.wait();
    if (!saving.storeAlive())
        co_return; // the store is gone: the save ended, nothing is published
    publishSaved(next, ticket);
}

void SettingsBloc::onToggleDeveloperMode(const ToggleDeveloperMode&) {
    publish(std::make_shared<const SettingsState>(
        state()->copyWith({.isDeveloperModeUnlocked = !state()->isDeveloperModeUnlocked})));
}

QCoro::Task<> SettingsBloc::onAdicionarRecente(const AdicionarRecente& event) {
    if (event.path.isEmpty())
        co_return;
    const QString path = event.path;
    if (!co_await LoadGate(this))
        co_return;
    QStringList recentes = m_intended.recentes;
    recentes.removeOne(path); // exact, case-sensitive
    recentes.prepend(path);
    if (recentes.size() > kMaxRecentes)
        recentes.resize(kMaxRecentes);
    const SettingsModel next =
        m_intended.copyWith({.ultimoArquivoAberto = path, .recentes = recentes});
    const quint64 ticket = issue(next);
    StoreGuard<void> saving(this, m_service.saveSettings(next));
    co_await saving.wait();
    if (!saving.storeAlive())
        co_return; // the store is gone: the save ended, nothing is published
    publishSaved(next, ticket);
}

} // namespace trovaleza
