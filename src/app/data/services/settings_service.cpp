/*
 * Loads, saves and prepares the application settings kept in config.json under Qt's
 * per-application config location. Every public coroutine copies the shared Impl and hands load,
 * save or extract to one shared worker thread, so file operations run one after another. Loading
 * falls back to a bundled default when the file is missing or empty, reveals the speech key and
 * rewrites a clear-text key in protected form, then fills in a default storage folder. Saving
 * writes the file atomically with owner-only access and then updates login startup. When a storage
 * folder is chosen but the bundled template packages are not yet copied, the copy runs first and
 * saves the settings itself.
 */
#include "data/services/settings_service.h"

#include "core/assets/asset_bundle.h"
#include "core/errors/error_text.h"
#include "core/errors/errors.h"
#include "core/files/atomic_file.h"
#include "core/log/log.h"
#include "platform/key_protector.h"
#include "platform/login_startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <exception>

namespace trovaleza {

namespace {

// Bundled default settings, read when config.json is absent or empty.
const QString kDefaultAsset = QStringLiteral("assets/config.json");
// Field holding the speech key: protected in the file, plain in SettingsModel.
constexpr const char* kApiKey = "GeminiApiKey";

// One worker for every settings file operation of the process, so they run one after another.
// A save still running when the application object goes away is finished first.
QThreadPool* fileWorker() {
    // Made once on first call and never deleted; the routine added with qAddPostRoutine runs while
    // the application object is destroyed.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        qAddPostRoutine([] { fileWorker()->waitForDone(); });
        return p;
    }();
    return pool;
}

} // namespace

struct SettingsService::Impl {
    SettingsService::Platform platform;

    const AssetBundle& assets() const { return *platform.assets; }

    QString protectKey(const QString& key) const {
        // An empty key stays empty, so "no key" is never stored as a protected value; the
        // protected bytes go out as base64, which is plain ASCII.
        if (key.isEmpty())
            return {};
        return QString::fromLatin1(platform.keyProtector->protect(key.toUtf8()).toBase64());
    }

    // A value that is not our protected form is a plain key from an older file.
    QString revealKey(const QString& stored) const {
        if (stored.isEmpty())
            return {};
        // Strict decoding: any character outside base64, or bytes the protector does not mark as
        // its own, means a clear-text key, which is returned unchanged.
        const auto decoded = QByteArray::fromBase64Encoding(
            stored.toUtf8(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || !platform.keyProtector->isProtected(*decoded))
            return stored;
        if (const std::optional<QByteArray> plain = platform.keyProtector->unprotect(*decoded))
            return QString::fromUtf8(*plain);
        // A protected value that cannot be unprotected is dropped, so the settings load with no
        // key rather than with unreadable bytes.
        log::warning(QStringLiteral(
            "Chave do serviço de voz protegida não pôde ser lida; a chave foi descartada"));
        return {};
    }

    // An older config.json holds the key in clear: it is rewritten at once with the key
    // protected and nothing else changed. A failure is logged; the key is still used.
    void protectStoredKey(const QString& path, json::Json object, const QString& plain) const {
        try {
            // `object` is a copy, so the caller's object keeps the plain key.
            object[kApiKey] = json::toStd(protectKey(plain));
            files::writeFileAtomically(path, json::dumpIndented(object),
                                       files::FileAccess::OwnerOnly);
            log::info(QStringLiteral("Chave do serviço de voz protegida em"),
                      QDir::toNativeSeparators(path));
        } catch (const std::exception&) {
            log::warning(QStringLiteral("Erro ao proteger a chave do serviço de voz"),
                         errorText(std::current_exception()));
        }
    }

    QString defaultStoragePath() const {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // An empty result leaves storagePath empty after load.
        if (documents.isEmpty()) {
            log::warning(QStringLiteral("Erro ao calcular path padrão"),
                         QStringLiteral("pasta de documentos não encontrada"));
            return {};
        }
        // For example "/home/u/Documents" gives "/home/u/Documents/Trovaleza", in native
        // separators.
        return QDir::toNativeSeparators(documents + QStringLiteral("/Trovaleza"));
    }

    SettingsModel load() const {
        SettingsModel settings;
        try {
            QByteArray text;
            bool fromFile = false;
            const QString path = settingsFilePath();
            // A missing file leaves `fromFile` false and `text` empty, so the asset is read and no
            // rewrite can follow.
            if (QFileInfo::exists(path)) {
                fromFile = true;
                QFile file(path);
                // The exception reaches the outer catch, which gives default settings.
                if (!file.open(QIODevice::ReadOnly))
                    throw Error(QStringLiteral("Não foi possível ler %1: %2")
                                    .arg(path, file.errorString()));
                text = file.readAll();
            }
            if (text.isEmpty()) {
                try {
                    text = assets().readBytes(kDefaultAsset);
                } catch (const std::exception&) {
                    log::warning(QStringLiteral("Erro ao carregar asset default"),
                                 errorLogText(std::current_exception()));
                    // A failed asset read leaves the settings default-constructed.
                    text.clear();
                }
            }
            if (!text.isEmpty()) {
                json::Json object =
                    json::parseObject(text, QStringLiteral("O arquivo config.json"));
                const auto it = object.find(kApiKey);
                // The plain key replaces the stored form before fromJson, so the model holds it in
                // clear. A non-string field is left as it is.
                if (it != object.end() && it->is_string()) {
                    const QString stored = json::fromStd(it->get<std::string>());
                    const QString plain = revealKey(stored);
                    *it = json::toStd(plain);
                    // `plain == stored` only when revealKey returned its input, meaning the file
                    // held a clear-text key.
                    if (fromFile && !plain.isEmpty() && plain == stored)
                        protectStoredKey(path, object, plain);
                }
                settings = SettingsModel::fromJson(object);
            }
        } catch (const std::exception&) {
            // Only the Portuguese sentence: the reader's own text quotes what it stopped at,
            // which may be the speech key.
            log::warning(QStringLiteral("Erro ao carregar configurações"),
                         errorText(std::current_exception()));
            // Any failure discards a partly built result.
            settings = SettingsModel();
        }
        // Runs after the catch, so a failed load still gets a storage folder.
        if (settings.storagePath.isEmpty()) {
            const QString fallback = defaultStoragePath();
            if (!fallback.isEmpty())
                settings.storagePath = fallback;
        }
        // extract saves the settings itself when it completes.
        if (!settings.storagePath.isEmpty() && settings.storagePathDefinido &&
            !settings.modelosPadraoExtraidos)
            settings = extract(settings);
        return settings;
    }

    void save(const SettingsModel& settings) const {
        if (settings.storagePathDefinido && !settings.storagePath.isEmpty() &&
            !settings.modelosPadraoExtraidos) {
            // A completed copy saves the settings itself. When it finds nothing or fails, the
            // settings are still written (with the copy marked as not done) so no change is lost.
            if (extract(settings).modelosPadraoExtraidos)
                return;
        }
        write(settings);
    }

    void write(const SettingsModel& settings) const {
        const QString path = settingsFilePath();
        try {
            json::Json object = settings.toJson();
            // The protected key overwrites the plain one that toJson put there.
            object[kApiKey] = json::toStd(protectKey(settings.geminiApiKey));
            const QByteArray bytes = json::dumpIndented(object);
            const QString folder = QFileInfo(path).absolutePath();
            if (!QDir().mkpath(folder))
                throw Error(QStringLiteral("Não foi possível criar a pasta %1").arg(folder));
            files::writeFileAtomically(path, bytes, files::FileAccess::OwnerOnly);
            log::info(QStringLiteral("Configurações salvas em"), QDir::toNativeSeparators(path));
        } catch (const std::exception&) {
            log::warning(QStringLiteral("Erro ao salvar configurações"),
                         errorLogText(std::current_exception()));
            // A failed write skips the login-startup update.
            return;
        }
        updateLoginStartup(settings.iniciarComWindows);
    }

    void updateLoginStartup(bool enabled) const {
        // An empty executablePath means the running program's own path.
        const QString executable = platform.executablePath.isEmpty()
                                       ? QCoreApplication::applicationFilePath()
                                       : platform.executablePath;
        // A run from a build tree leaves login startup untouched.
        if (isDevelopmentRun(executable))
            return;
        try {
            platform.loginStartup->apply(enabled, executable);
        } catch (const std::exception&) {
            log::warning(QStringLiteral("Erro ao atualizar registro do Windows"),
                         errorLogText(std::current_exception()));
        }
    }

    // extract ends by calling save with the flag set, and save then goes straight to write, so the
    // two do not recurse. With no packages it returns the input, flag still false.
    SettingsModel extract(const SettingsModel& settings) const {
        try {
            const QString folder = settings.storagePath;
            if (!QDir().mkpath(folder))
                throw Error(QStringLiteral("Não foi possível criar a pasta %1").arg(folder));
            const AssetBundle& bundle = assets();
            QStringList packages;
            for (const QString& name : bundle.list()) {
                const QString lower = name.toLower();
                // The test is case-insensitive: "assets/Templates/X.CRD" qualifies.
                if (lower.startsWith(QStringLiteral("assets/templates/")) &&
                    lower.endsWith(QStringLiteral(".crd")))
                    packages << name;
            }
            if (packages.isEmpty())
                return settings;
            for (const QString& name : packages) {
                // Only the last path segment is kept: "assets/templates/a/b.crd" becomes "b.crd".
                const QString target =
                    QDir(folder).filePath(name.mid(name.lastIndexOf(QLatin1Char('/')) + 1));
                // An existing file is kept as it is, so a later run never overwrites a user's
                // copy.
                if (QFileInfo::exists(target))
                    continue;
                const QByteArray bytes = bundle.readBytes(name);
                // Written whole or not at all: a cut-off copy would count as present next time.
                files::writeFileAtomically(target, bytes);
                log::info(QStringLiteral("Modelo padrão extraído com sucesso"),
                          QDir::toNativeSeparators(target));
            }
            // Reached only when every package was present or written. A throw earlier leaves the
            // flag false, so the next run retries and skips the files already written.
            const SettingsModel done = settings.copyWith({.modelosPadraoExtraidos = true});
            save(done);
            return done;
        } catch (const std::exception&) {
            log::warning(QStringLiteral("Erro ao extrair modelos padrão"),
                         errorLogText(std::current_exception()));
            return settings;
        }
    }
};

SettingsService::SettingsService(SharedAssets assets)
    : SettingsService(Platform{.assets = std::move(assets)}) {}

SettingsService::SettingsService(Platform platform) {
    auto impl = std::make_shared<Impl>(Impl{.platform = std::move(platform)});
    // Missing platform parts get their default implementations.
    if (!impl->platform.keyProtector)
        impl->platform.keyProtector = KeyProtector::createDefault();
    if (!impl->platform.loginStartup)
        impl->platform.loginStartup = LoginStartup::createDefault();
    m_impl = std::move(impl);
}

// Each operation holds the shared implementation, not the service, across its wait. The futures
// are named locals: GCC 12 mishandles temporaries with destructors inside a co_await expression.
QCoro::Task<SettingsModel> SettingsService::loadSettings() const {
    auto impl = m_impl;
    QFuture<SettingsModel> done = QtConcurrent::run(fileWorker(), [impl] { return impl->load(); });
    // Impl::load catches its own exceptions, so this wait always yields settings.
    co_return co_await done;
}

QCoro::Task<void> SettingsService::saveSettings(SettingsModel settings) const {
    auto impl = m_impl;
    QFuture<void> done =
        QtConcurrent::run(fileWorker(), [impl, settings] { impl->save(settings); });
    co_await done;
}

QCoro::Task<SettingsModel> SettingsService::extrairModelosPadrao(SettingsModel settings) const {
    auto impl = m_impl;
    QFuture<SettingsModel> done =
        QtConcurrent::run(fileWorker(), [impl, settings] { return impl->extract(settings); });
    co_return co_await done;
}

QCoro::Task<QString> SettingsService::getDefaultStoragePath() const {
    // Runs on the caller's thread, not on the file worker.
    co_return m_impl->defaultStoragePath();
}

QString SettingsService::settingsFilePath() {
    // The result depends on the application and organisation names set on QCoreApplication before
    // the call.
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/config.json");
}

bool SettingsService::isDevelopmentRun(const QString& executablePath) {
    // An unknown path counts as a development run, so login startup is left alone.
    if (executablePath.isEmpty())
        return true;
    QString dir = QFileInfo(executablePath).absolutePath();
    // Walks up from the executable's folder: "/src/build/bin/app" checks "/src/build/bin",
    // "/src/build", "/src" and "/" for CMakeCache.txt.
    while (true) {
        if (QFileInfo::exists(dir + QStringLiteral("/CMakeCache.txt")))
            return true;
        const QString parent = QFileInfo(dir).path();
        // The parent of the root is the root itself, which ends the walk.
        if (parent == dir)
            return false;
        dir = parent;
    }
}

} // namespace trovaleza
