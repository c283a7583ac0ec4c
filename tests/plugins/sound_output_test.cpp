// Looking for a sound output: sound servers' sockets (live or left behind by a server that died)
// and sound cards' devices, in folders the test makes.
#include "plugins/audio_playback/sound_output.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using namespace trovaleza;

namespace {

// A local socket at `path`: listening while it lives, or (`listen` false) only the file a dead
// server leaves.
class SocketFile {
public:
    SocketFile(const QString& path, bool listen)
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        QDir().mkpath(QFileInfo(path).path());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        m_ok = m_fd >= 0 &&
               ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
               (!listen || ::listen(m_fd, 4) == 0);
        if (!listen && m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~SocketFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_ok; }

private:
    int m_fd;
    bool m_ok = false;
};

} // namespace

TEST(SoundOutput, FoundByALiveServerOrAPlaybackDevice) {
    struct Case {
        const char* name;
        // Socket files under the runtime folder: path and whether a server listens there.
        std::vector<std::pair<QString, bool>> sockets;
        // PULSE_SERVER, with "%1" for the test's folder.
        QString pulseServer;
        QStringList devices;
        bool present;
    };
    const Case cases[] = {
        {"nothing at all", {}, "", {}, false},
        {"a PulseAudio server", {{"run/pulse/native", true}}, "", {}, true},
        {"a PipeWire server", {{"run/pipewire-0", true}}, "", {}, true},
        {"sockets of servers that died",
         {{"run/pulse/native", false}, {"run/pipewire-0", false}},
         "",
         {},
         false},
        {"a server named elsewhere", {{"outro/pulse", true}}, "unix:%1/outro/pulse", {}, true},
        {"a named server that died", {{"outro/pulse", false}}, "unix:%1/outro/pulse", {}, false},
        {"a network server", {}, "tcp:estudio.local:4713", {}, true},
        {"a sound card", {}, "", {"controlC0", "pcmC0D0c", "pcmC0D0p"}, true},
        {"a card that only records", {}, "", {"controlC0", "pcmC0D0c", "timer"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A short path: a local socket's name is limited to about a hundred bytes.
        QTemporaryDir dir(QStringLiteral("/tmp/som-XXXXXX"));
        ASSERT_TRUE(dir.isValid());
        std::vector<std::unique_ptr<SocketFile>> sockets;
        for (const auto& [path, listening] : c.sockets) {
            sockets.push_back(std::make_unique<SocketFile>(dir.filePath(path), listening));
            ASSERT_TRUE(sockets.back()->ok());
        }
        QDir().mkpath(dir.filePath("snd"));
        for (const QString& device : c.devices)
            ASSERT_TRUE(test::writeFile(dir.filePath("snd/" + device), ""));
        sound_output::Places places;
        places.pulseServer =
            c.pulseServer.contains("%1") ? c.pulseServer.arg(dir.path()) : c.pulseServer;
        places.runtimeDir = dir.filePath("run");
        places.systemPulseSocket = dir.filePath("system/native");
        places.deviceDir = dir.filePath("snd");
        EXPECT_EQ(sound_output::present(places), c.present);
    }
}
