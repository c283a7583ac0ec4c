#pragma once

#include <QString>

namespace trovaleza::speech_daemon {

// The speech-dispatcher client library starts the daemon itself when it is not running, with a
// fork of the calling process: the kernel then copies the whole program's page tables and every
// page the UI thread writes until the child replaces itself, which holds the window up for
// hundreds of milliseconds on a busy machine. Starting the daemon here first, with a spawn that
// shares the memory instead of copying it, leaves the library nothing to start.

// The socket the client library connects to when nothing else is configured: the speech
// daemon's folder in the user's runtime folder (or cache folder when there is none). Empty when
// SPEECHD_ADDRESS names another address, which the library then handles as it likes.
QString defaultSocketPath();

// Runs `program --spawn --communication-method unix_socket --socket-path <socketPath>`, with
// standard input and output on /dev/null and no other descriptor of this process, and waits for
// it to end (the daemon's first process ends once the daemon listens). False when it could not
// run or failed.
bool spawn(const QString& program, const QString& socketPath);

// Makes sure a daemon listens on the default socket, starting the installed speech-dispatcher
// when none does. Blocks while the daemon starts: call it on the engine's thread.
void ensureRunning();

} // namespace trovaleza::speech_daemon
