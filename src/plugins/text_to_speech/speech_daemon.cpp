#include "plugins/text_to_speech/speech_daemon.h"

// The speech daemon is a service of Linux desktops; Windows speaks through its own engine.
#ifndef Q_OS_WIN

#include "core/log/log.h"
#include "plugins/audio_playback/sound_output.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace trovaleza::speech_daemon {

QString defaultSocketPath() {
    if (!qEnvironmentVariableIsEmpty("SPEECHD_ADDRESS"))
        return {};
    // The client library's own choice of folder.
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty())
        base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/speech-dispatcher/speechd.sock");
}

bool spawn(const QString& program, const QString& socketPath) {
    const QByteArray file = QFile::encodeName(program);
    const QByteArray socket = QFile::encodeName(socketPath);
    std::vector<QByteArray> words = {file, "--spawn", "--communication-method", "unix_socket",
                                     "--socket-path", socket};
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The daemon outlives the program: it must hold none of its files, sockets or pipes.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // posix_spawn runs the child in the parent's memory until it executes the program (no copy
    // of the address space), unlike fork.
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, file.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        log::warning(QStringLiteral("Não foi possível iniciar o serviço de fala do sistema"),
                     QString::fromLocal8Bit(std::strerror(failed)));
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ensureRunning() {
    const QString socket = defaultSocketPath();
    if (socket.isEmpty() || sound_output::socketAnswers(socket))
        return;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher"));
    // Without the daemon installed the engine reports its own error.
    if (program.isEmpty())
        return;
    // Another client may have started it meanwhile: then this start fails, harmlessly.
    if (!spawn(program, socket) && !sound_output::socketAnswers(socket))
        log::warning(QStringLiteral("O serviço de fala do sistema não pôde ser iniciado"), program);
}

} // namespace trovaleza::speech_daemon

#endif
