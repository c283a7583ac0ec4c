#pragma once

#include "core/log/log.h"

#include <QDeadlineTimer>
#include <QString>
#include <QThread>

namespace trovaleza {

// Ends a plug-in's worker thread: asks its event loop to quit and waits at most `waitMs`. A
// thread that does not end in time (a speech daemon or a sound server that never answers) is
// left to the end of the process, with `warning` logged, instead of holding the program up.
inline void endWorkerThread(QThread* thread, int waitMs, const QString& warning) {
    thread->quit();
    if (thread->wait(QDeadlineTimer(waitMs))) {
        delete thread;
        return;
    }
    log::warning(warning);
}

} // namespace trovaleza
