// Starting the speech daemon before the speech engine connects, with a stand-in daemon: a script
// that notes how it was called and which descriptors it holds.
#include "plugins/audio_playback/sound_output.h"
#include "plugins/text_to_speech/speech_daemon.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace trovaleza;

namespace {

// Sets an environment variable while it lives.
class EnvOverride {
public:
    // Records whether the variable existed and its old value before changing it. A null QByteArray
    // unsets the variable, while an empty literal such as "" sets it to empty.
    EnvOverride(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Puts back the exact earlier state: the old value if the variable existed, otherwise no
    // variable. Nested overrides therefore unwind in reverse order, as with SPEECHD_ADDRESS below.
    ~EnvOverride() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// A listening local socket at `path` while it lives.
class Listener {
public:
    // sockaddr_un is zeroed first, so the copied path ends in a null byte. ok() is false if
    // socket, bind or listen fails. The descriptor stays open until destruction, so connecting to
    // the path succeeds for as long as the object lives.
    explicit Listener(const QString& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        m_ok = m_fd >= 0 &&
               ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
               ::listen(m_fd, 4) == 0;
    }
    ~Listener() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_ok; }

private:
    int m_fd;
    bool m_ok = false;
};

class SpeechDaemonStart : public ::testing::Test {
protected:
    // Writes bin/speech-dispatcher as a shell script. It appends its arguments to bin/calls, lists
    // its open descriptors into bin/descriptors and exits with STAND_IN_EXIT, or 0 when that is
    // unset. run/speech-dispatcher is the folder of the default socket.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("bin")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("run/speech-dispatcher")));
        program = dir.filePath(QStringLiteral("bin/speech-dispatcher"));
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Only shell built-ins and full paths: the tests put nothing else on PATH.
        script.write("#!/bin/sh\n"
                     "here=${0%/*}\n"
                     "echo \"$@\" >> \"$here/calls\"\n"
                     "/bin/ls /proc/$$/fd > \"$here/descriptors\"\n"
                     "exit ${STAND_IN_EXIT:-0}\n");
        script.close();
        // Owner execute permission is what lets spawn exec the script.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Returns one entry per run of the script. A missing file means the script never ran and gives
    // an empty list.
    QStringList calls() const {
        QFile file(dir.filePath(QStringLiteral("bin/calls")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString socket() const { return dir.filePath(QStringLiteral("run/speech-dispatcher/speechd.sock")); }

    QTemporaryDir dir;
    QString program;
};

} // namespace

TEST_F(SpeechDaemonStart, RunsTheDaemonWithTheEngineSocketAndNoneOfTheCallersFiles) {
    // A descriptor left open across exec: the daemon, which outlives the program, must not get it.
    const int leaked = ::open("/dev/null", O_RDONLY);
    // Descriptors 0 to 2 are the standard streams, so a number of 3 or more is one the script
    // could hold only by inheriting it.
    ASSERT_GE(leaked, 3);
    EXPECT_TRUE(speech_daemon::spawn(program, socket()));
    ::close(leaked);
    // Exactly one run, with the daemon flags followed by this test's socket path.
    ASSERT_EQ(calls(), QStringList{QStringLiteral("--spawn --communication-method unix_socket "
                                                  "--socket-path ") +
                                   socket()});
    QFile listing(dir.filePath(QStringLiteral("bin/descriptors")));
    ASSERT_TRUE(listing.open(QIODevice::ReadOnly));
    const QStringList held =
        QString::fromUtf8(listing.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The listing is of the shell's own /proc entry, so any descriptor inherited across exec would
    // show up there under its number.
    EXPECT_FALSE(held.contains(QString::number(leaked))) << held.join(' ').toStdString();

    // With the script exiting 1, spawn reports failure. A program path that does not exist also
    // fails.
    const EnvOverride failing("STAND_IN_EXIT", "1");
    EXPECT_FALSE(speech_daemon::spawn(program, socket()));
    EXPECT_FALSE(speech_daemon::spawn(dir.filePath(QStringLiteral("bin/missing")), socket()));
}

TEST_F(SpeechDaemonStart, StartsTheInstalledDaemonOnlyWhenNoneAnswersOnTheDefaultSocket) {
    // With only bin on PATH, the script is the installed daemon. XDG_RUNTIME_DIR pointing at run
    // makes the default socket equal socket(). The null value unsets SPEECHD_ADDRESS, so no user
    // address takes over.
    const EnvOverride path("PATH", QFile::encodeName(dir.filePath(QStringLiteral("bin"))));
    const EnvOverride runtime("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath(QStringLiteral("run"))));
    const EnvOverride address("SPEECHD_ADDRESS", QByteArray());
    EXPECT_EQ(speech_daemon::defaultSocketPath(), socket());
    EXPECT_FALSE(sound_output::socketAnswers(socket()));

    // Nothing answers on the default socket yet, so the daemon is started once.
    speech_daemon::ensureRunning();
    EXPECT_EQ(calls().size(), 1);

    {
        // Another address chosen by the user is left to the engine.
        const EnvOverride chosen("SPEECHD_ADDRESS", "unix_socket:/elsewhere/speechd.sock");
        // A user-chosen address leaves no default path, and ensureRunning starts nothing.
        EXPECT_TRUE(speech_daemon::defaultSocketPath().isEmpty());
        speech_daemon::ensureRunning();
        EXPECT_EQ(calls().size(), 1);
    }

    // Once a listener answers on the default socket, ensureRunning starts nothing and the count
    // stays at the single earlier run.
    const Listener daemon(socket());
    ASSERT_TRUE(daemon.ok());
    EXPECT_TRUE(sound_output::socketAnswers(socket()));
    speech_daemon::ensureRunning();
    EXPECT_EQ(calls().size(), 1);
}
