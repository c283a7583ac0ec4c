#include "host/linux/termination_signal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace trovaleza::host {
namespace {

// Written by the signal handler, read by the event loop: only async-signal-safe calls there.
int g_signalSocket[2] = {-1, -1};

void onTerminationSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalSocket[0], &byte, 1);
    errno = saved;
}

} // namespace

bool quitOnTerminationSignal() {
    if (g_signalSocket[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalSocket) != 0) {
        std::perror("socketpair");
        return false;
    }
    // A full socket must never block the handler; a pending byte already means "quit".
    ::fcntl(g_signalSocket[0], F_SETFL, ::fcntl(g_signalSocket[0], F_GETFL) | O_NONBLOCK);

    auto* notifier =
        new QSocketNotifier(g_signalSocket[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        [[maybe_unused]] const ssize_t got = ::read(g_signalSocket[1], bytes, sizeof bytes);
        // exit(), not quit(): quit() first closes the windows, and the app may hold the main
        // window's close back to ask the poet, who is not there to answer.
        QCoreApplication::exit(0);
    });

    struct sigaction action {};
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Ctrl+C in the terminal that started the program and the terminal closing end it like the
    // session logging out.
    bool routed = true;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        if (::sigaction(signal, &action, nullptr) != 0) {
            std::perror("sigaction");
            routed = false;
        }
    }
    return routed;
}

} // namespace trovaleza::host
