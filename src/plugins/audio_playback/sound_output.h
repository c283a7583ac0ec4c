#pragma once

#include <QString>

#include <functional>

namespace trovaleza::sound_output {

// Whether the system has anywhere to play sound: a sound server (PulseAudio or PipeWire)
// answering on its local socket, a server named elsewhere, or a sound card's playback device.
// Without one, the media back end and the speech daemon "play" into nothing: a player falls back
// to a silent sink and plays to the end, the speech daemon begins an utterance it never ends.
// Looking costs a few local connects and a folder listing; call it off the UI thread.

// Where to look.
struct Places {
    // PULSE_SERVER: a list of servers, each "unix:<path>", "<path>" or a network address.
    QString pulseServer;
    // The user's runtime folder (XDG_RUNTIME_DIR, or /run/user/<uid> when unset): "pulse/native"
    // and "pipewire-0".
    QString runtimeDir;
    // The system-wide PulseAudio socket.
    QString systemPulseSocket = QStringLiteral("/run/pulse/native");
    // The sound cards' device folder: a playback device is named pcmC<card>D<device>p.
    QString deviceDir = QStringLiteral("/dev/snd");
};

#ifndef Q_OS_WIN
// Whether something listens on the local socket at `path` (a socket file nothing listens on is
// what a dead server leaves behind).
bool socketAnswers(const QString& path);
#endif

// The places of this process's environment.
Places systemPlaces();

bool present(const Places& places);

// Answers whether a sound output is present; the plug-ins take one so a test can stand in for a
// machine with (or without) a sound card.
using Probe = std::function<bool()>;
// The real look at this system (always true where these places mean nothing, on Windows).
Probe systemProbe();

} // namespace trovaleza::sound_output
