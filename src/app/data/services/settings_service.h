#pragma once

#include "core/assets/shared_assets.h"
#include "data/models/settings_model.h"

#include <QString>

#include <QCoroTask>

#include <memory>

namespace trovaleza {

class KeyProtector;
class LoginStartup;

// Reads and writes config.json, proposes the default storage folder, copies the shipped template
// packages into the storage folder once and applies the start-at-login registration.
// Every file operation of every instance runs on one shared worker, one after the other, so
// concurrent loads and saves never interleave. No operation throws: failures are logged and
// answered with a neutral result.
class SettingsService {
public:
    // The facilities the service reaches; an empty member takes the real one. The assets hold
    // the default config.json and the template packages.
    struct Platform {
        std::shared_ptr<KeyProtector> keyProtector;
        std::shared_ptr<LoginStartup> loginStartup;
        SharedAssets assets;
        QString executablePath; // the running program when empty
    };

    explicit SettingsService(SharedAssets assets);
    explicit SettingsService(Platform platform);

    QCoro::Task<SettingsModel> loadSettings() const;
    QCoro::Task<void> saveSettings(SettingsModel settings) const;
    QCoro::Task<SettingsModel> extrairModelosPadrao(SettingsModel settings) const;
    QCoro::Task<QString> getDefaultStoragePath() const;

    // config.json in the per-user configuration folder of the program.
    static QString settingsFilePath();
    // True when `executablePath` lies in a CMake build tree (a development run): such runs
    // never register themselves to start at login.
    static bool isDevelopmentRun(const QString& executablePath);

private:
    struct Impl;
    std::shared_ptr<const Impl> m_impl;
};

} // namespace trovaleza
