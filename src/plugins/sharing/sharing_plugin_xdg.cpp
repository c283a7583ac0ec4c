/*
 * Hands files to the user's mail program by running xdg-email with each file attached, and
 * registers that sharer. shareFiles keeps only paths that are existing files, starts the program,
 * and waits up to kHandOverTime for it. A missing program, a failed start or a failing exit falls
 * back to opening the first file's folder, and whether that opened becomes the result.
 */
#include "plugins/sharing/sharing_plugin_xdg.h"

#include "core/log/log.h"
#include "plugins/registrar.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <QCoro/QCoroProcess>

#include <chrono>
#include <memory>

namespace trovaleza {

namespace {
// A mail program may keep xdg-email waiting until its window closes: after this the share counts
// as handed over and the process is left to finish on its own.
constexpr auto kHandOverTime = std::chrono::seconds(20);

// Opens the folder holding `path`, not the file itself, and reports whether a handler took it.
bool openFolderOf(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    if (!opened)
        log::warning(QStringLiteral("Não foi possível abrir a pasta"), folder);
    return opened;
}
} // namespace

QStringList XdgSharingPlugin::emailArguments(const QStringList& paths, const QString& subject) {
    QStringList arguments;
    if (!subject.isEmpty())
        arguments << QStringLiteral("--subject") << subject;
    for (const QString& path : paths)
        arguments << QStringLiteral("--attach") << path;
    return arguments;
}

QCoro::Task<bool> XdgSharingPlugin::shareFiles(QStringList paths, QString subject) {
    QStringList files;
    for (const QString& path : paths) {
        // Absolute paths: a name starting with "-" is never read as an option.
        const QFileInfo info(path);
        if (info.isFile())
            files << info.absoluteFilePath();
        else
            log::warning(QStringLiteral("Arquivo para compartilhar não encontrado"), path);
    }
    // With no usable file the answer is false, and no program is started.
    if (files.isEmpty())
        co_return false;

    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty()) {
        log::warning(QStringLiteral("xdg-email não encontrado; abrindo a pasta do arquivo"));
        co_return openFolderOf(files.first());
    }
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(emailArguments(files, subject));
    // The program's output goes straight to this process's own standard output and error.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    auto started = qCoro(*process).start(QIODevice::ReadOnly);
    if (!co_await started) {
        log::warning(QStringLiteral("Não foi possível iniciar o xdg-email"),
                     process->errorString());
        co_return openFolderOf(files.first());
    }
    auto finished = qCoro(*process).waitForFinished(kHandOverTime);
    // Still running after the hand-over time: ownership leaves the unique_ptr, so the process is
    // not destroyed here. The process deletes itself once it finishes, and the share counts as
    // done.
    if (!co_await finished) {
        QProcess* running = process.release();
        QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
        co_return true;
    }
    // Only a normal exit with code 0 counts as shared. A crash or any other code falls back to the
    // folder.
    if (process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0)
        co_return true;
    log::warning(QStringLiteral("O xdg-email falhou; abrindo a pasta do arquivo"),
                 QString::number(process->exitCode()));
    co_return openFolderOf(files.first());
}

void registerSharingPlugin(PluginRegistry& registry) {
    registry.add<SharingPlugin>(QString::fromLatin1(SharingPlugin::registryName),
                                std::make_shared<XdgSharingPlugin>());
}

void registerSharingPlugin(TrovalezaPluginRegistrarRef registrar) {
    registerSharingPlugin(registryOf(registrar));
}

} // namespace trovaleza
