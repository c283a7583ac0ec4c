#pragma once

#include "data/models/settings_model.h"
#include "data/services/settings_service.h"
#include "logic/bloc/bloc.h"

#include <QString>

#include <coroutine>
#include <optional>
#include <vector>

namespace trovaleza {

struct SettingsEvent {};
struct LoadSettings : SettingsEvent {};
// The complete new settings: a copy of the current ones with the changed values.
struct UpdateSettings : SettingsEvent {
    SettingsModel settings;
};
struct ToggleDeveloperMode : SettingsEvent {};
struct AdicionarRecente : SettingsEvent {
    QString path;
};

struct SettingsState {
    struct Changes {
        std::optional<SettingsModel> settings;
        std::optional<bool> isLoading;
        std::optional<bool> isDeveloperModeUnlocked;
    };

    explicit SettingsState(SettingsModel settings = {}, bool isLoading = true,
                           bool isDeveloperModeUnlocked = false);
    virtual ~SettingsState() = default;

    SettingsState copyWith(const Changes& changes) const;

    SettingsModel settings;
    bool isLoading;
    // Never saved: developer mode starts locked at every start of the program.
    bool isDeveloperModeUnlocked;
};

// Owns the current settings while the program runs and saves config.json before it publishes a
// change. Changes that overlap while their saves run are all kept, in the published settings and
// in the file: each save starts from the newest settings decided so far, saves run in the order
// issued, and changes sent while the settings are being loaded wait for the loaded settings.
// An UpdateSettings changes only what differs from the settings published when it was sent.
class SettingsBloc : public bloc::Bloc<SettingsEvent, SettingsState> {
public:
    explicit SettingsBloc(SettingsService service);
    // Ends the changes still waiting for the load. A save already running still ends; its
    // handler is resumed then and ends without touching the store.
    ~SettingsBloc() override;

    // Keeps at most this many recently opened packages.
    static constexpr int kMaxRecentes = 20;

private:
    class LoadGate;

    QCoro::Task<> onLoadSettings(const LoadSettings& event);
    QCoro::Task<> onUpdateSettings(const UpdateSettings& event);
    void onToggleDeveloperMode(const ToggleDeveloperMode& event);
    QCoro::Task<> onAdicionarRecente(const AdicionarRecente& event);

    // Makes `next` the newest settings decided; returns its ticket in the order of saves.
    quint64 issue(const SettingsModel& next);
    void publishSaved(const SettingsModel& saved, quint64 ticket);

    SettingsService m_service;
    // The newest settings decided: the published ones, or those of the latest save issued.
    SettingsModel m_intended;
    quint64 m_lastIssued = 0;
    quint64 m_lastPublished = 0;
    int m_loadsRunning = 0;
    std::vector<std::coroutine_handle<>> m_waitingForLoad;
    bool m_closing = false;
};

} // namespace trovaleza
