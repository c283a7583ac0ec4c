#pragma once

#include <condition_variable>
#include <mutex>

namespace trovaleza::test {

// Holds a worker thread in wait() until the test calls release(); waiting after release returns
// at once. Share it with std::shared_ptr so a held worker never outlives it.
class Gate {
public:
    void wait() {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_cv.wait(lock, [this] { return m_open; });
    }
    void release() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    // Whether a worker has reached wait() (it may have passed it since).
    bool reached() {
        std::lock_guard lock(m_mutex);
        return m_waiting > 0;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
    int m_waiting = 0;
};

} // namespace trovaleza::test
