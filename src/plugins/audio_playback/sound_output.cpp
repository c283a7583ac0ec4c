/*
 * Judges whether a sound output is likely present. Outside Windows it tries, in order, the servers
 * named in PULSE_SERVER, the PulseAudio and PipeWire sockets in the runtime folder, a system
 * socket and the playback device files, and answers true at the first hit. On Windows every check
 * answers true. systemProbe wraps the check in a function that reads the environment again at each
 * call.
 */
#include "plugins/audio_playback/sound_output.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#ifndef Q_OS_WIN
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace trovaleza::sound_output {

#ifndef Q_OS_WIN

// A socket file that nothing listens on is what a sound server leaves when it dies.
bool socketAnswers(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    // Paths too long to fit with a terminating zero are refused. The zero itself comes from
    // zero-filling the address.
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A successful connect proves that something is listening. The socket is closed at once either
    // way.
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

namespace {

bool namedServerAnswers(const QString& servers) {
    // PULSE_SERVER can list several servers separated by white space. The first that answers, or
    // that is a network address, decides.
    for (QString server :
         servers.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        // "{machine-id}server": the part after the braces names the server.
        if (server.startsWith(QLatin1Char('{')) && server.contains(QLatin1Char('}')))
            server = server.mid(server.indexOf(QLatin1Char('}')) + 1);
        if (server.startsWith(QLatin1String("unix:")))
            server = server.mid(5);
        // A network server cannot be checked without speaking its protocol: it is trusted.
        if (!server.startsWith(QLatin1Char('/')))
            return true;
        if (socketAnswers(server))
            return true;
    }
    return false;
}
} // namespace

Places systemPlaces() {
    Places places;
    places.pulseServer = qEnvironmentVariable("PULSE_SERVER");
    places.runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (places.runtimeDir.isEmpty())
        places.runtimeDir = QStringLiteral("/run/user/%1").arg(::getuid());
    return places;
}

bool present(const Places& places) {
    if (!places.pulseServer.trimmed().isEmpty() && namedServerAnswers(places.pulseServer))
        return true;
    if (!places.runtimeDir.isEmpty() &&
        (socketAnswers(places.runtimeDir + QStringLiteral("/pulse/native")) ||
         socketAnswers(places.runtimeDir + QStringLiteral("/pipewire-0"))))
        return true;
    // An empty socket path is skipped.
    if (!places.systemPulseSocket.isEmpty() && socketAnswers(places.systemPulseSocket))
        return true;
    static const QRegularExpression playback(QStringLiteral("^pcmC\\d+D\\d+p$"));
    // Device files named like pcmC0D0p (a card number, a device number, then p) count as playback
    // devices.
    const QStringList devices = QDir(places.deviceDir).entryList(QDir::System | QDir::Files);
    for (const QString& device : devices)
        if (playback.match(device).hasMatch())
            return true;
    return false;
}

Probe systemProbe() {
    // Each call reads the environment and checks the sockets again.
    return [] { return present(systemPlaces()); };
}

#else

Places systemPlaces() {
    return {};
}

bool present(const Places&) {
    return true;
}

Probe systemProbe() {
    return [] { return true; };
}

#endif

} // namespace trovaleza::sound_output
