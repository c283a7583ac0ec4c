/*
 * Measures how long the UI thread's event loop takes to answer, and logs that with memory use and
 * named marks to the file that TROVALEZA_STALL_LOG names. startStallProbe opens the file and
 * writes a start mark. It can also install FrameWatch, and it detaches a thread that runs watch.
 * That thread and the UI thread share Heartbeat's mutex, condition variable and answered flag: the
 * watcher clears the flag, posts an event, then blocks until the UI thread's handler sets the flag
 * again.
 */
#include "host/linux/stall_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace trovaleza::host {
namespace {

using Clock = std::chrono::steady_clock;

// The log's descriptor; -1 means the probe is off, so writeLine and markStall do nothing.
int g_log = -1;

long long epochMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Each line goes out in one write call, added at the file's end because the descriptor is opened
// with O_APPEND.
void writeLine(const char* line, int length) {
    if (g_log >= 0 && length > 0)
        [[maybe_unused]] const ssize_t written = ::write(g_log, line, size_t(length));
}

// Resident and peak resident memory in MiB, from /proc/self/status.
void readMemory(long& rssMiB, long& peakMiB) {
    rssMiB = peakMiB = 0;
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        long kb = 0;
        // Each line is tried against both patterns; kB are cut down to whole MiB, so VmRSS 1536 kB
        // gives 1.
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1)
            rssMiB = kb / 1024;
        else if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
            peakMiB = kb / 1024;
    }
    std::fclose(status);
}

class Heartbeat final : public QObject {
public:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 917);

    // Runs on the thread the heartbeat belongs to, the one that called startStallProbe; only this
    // event type sets answered, and any other type goes on to QObject.
    bool event(QEvent* event) override {
        if (event->type() != kType)
            return QObject::event(event);
        {
            std::lock_guard lock(mutex);
            answered = true;
        }
        changed.notify_one();
        return true;
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool answered = true;
};

// Notes when each repaint of a window begins: one frame painted and put on the screen.
class FrameWatch final : public QObject {
public:
    // As a filter on the whole application it sees every object's events, but only an update
    // request to a top-level widget counts; returning false lets the event go on to its target.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            const long long us = std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
            char line[64];
            // The microseconds are split into milliseconds and a three-digit fraction, so 1234567
            // µs prints as 1234.567.
            writeLine(line, std::snprintf(line, sizeof line, "frame %lld.%03lld\n", us / 1000,
                                          us % 1000));
        }
        return false;
    }
};

void watch(Heartbeat* heartbeat, int minimumMs) {
    auto lastMemory = Clock::now() - std::chrono::seconds(1);
    for (;;) {
        const auto sent = Clock::now();
        const long long sentEpoch = epochMs();
        {
            std::lock_guard lock(heartbeat->mutex);
            heartbeat->answered = false;
        }
        // High priority puts the heartbeat ahead of normal events already queued, so the delay is
        // the time until the loop next handles posted events, not the length of the queue.
        QCoreApplication::postEvent(heartbeat, new QEvent(Heartbeat::kType),
                                    Qt::HighEventPriority);
        {
            std::unique_lock lock(heartbeat->mutex);
            // Waits with no timeout, so while the UI thread stays away from its loop, no stall or
            // rss line is written.
            heartbeat->changed.wait(lock, [heartbeat] { return heartbeat->answered; });
        }
        const auto late =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
        char line[128];
        if (late >= minimumMs)
            writeLine(line, std::snprintf(line, sizeof line, "stall %lld %lld\n", sentEpoch,
                                          static_cast<long long>(late)));
        // Checked only between heartbeats, so during a long stall the memory line waits until the
        // stall ends.
        if (Clock::now() - lastMemory >= std::chrono::milliseconds(250)) {
            lastMemory = Clock::now();
            long rss = 0;
            long peak = 0;
            readMemory(rss, peak);
            writeLine(line, std::snprintf(line, sizeof line, "rss %lld %ld %ld\n", epochMs(), rss,
                                          peak));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
}

} // namespace

void startStallProbe() {
    const QByteArray path = qgetenv("TROVALEZA_STALL_LOG");
    // A second call, once g_log is open, does nothing.
    if (path.isEmpty() || g_log >= 0)
        return;
    g_log = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (g_log < 0) {
        std::perror("TROVALEZA_STALL_LOG");
        return;
    }
    bool ok = false;
    const int minimumMs = qEnvironmentVariableIntValue("TROVALEZA_STALL_MIN_MS", &ok);
    // Lives for the whole process, like its thread: the log ends with the program.
    auto* heartbeat = new Heartbeat;
    markStall(QStringLiteral("start"));
    if (qEnvironmentVariableIntValue("TROVALEZA_STALL_FRAMES") > 0)
        QCoreApplication::instance()->installEventFilter(new FrameWatch);
    // A missing, unparsable or non-positive TROVALEZA_STALL_MIN_MS falls back to 20 ms.
    std::thread(watch, heartbeat, ok && minimumMs > 0 ? minimumMs : 20).detach();
}

void markStall(const QString& name) {
    if (g_log < 0)
        return;
    char line[256];
    // The name is cut to 200 bytes of UTF-8 so the whole line fits the 256-byte buffer.
    writeLine(line, std::snprintf(line, sizeof line, "mark %lld %s\n", epochMs(),
                                  name.toUtf8().left(200).constData()));
}

} // namespace trovaleza::host
