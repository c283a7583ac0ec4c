#pragma once

// Puts two whole files in turn at one path, as a save does (a hard link beside it, then a rename
// over it), on a thread of its own until it goes. Shared by the tests and the benches.

#include <QFile>
#include <QString>

#include <array>
#include <atomic>
#include <filesystem>
#include <thread>

namespace trovaleza::test {

class PackageSwapper {
public:
    PackageSwapper(const QString& target, std::array<QString, 2> sources)
        : m_thread([this, target, sources = std::move(sources)] {
              const std::filesystem::path to = QFile::encodeName(target).toStdString();
              const std::filesystem::path temp = to.string() + ".new.tmp";
              for (int i = 0; !m_stop; ++i) {
                  std::error_code ec;
                  std::filesystem::remove(temp, ec);
                  std::filesystem::create_hard_link(
                      QFile::encodeName(sources[size_t(i % 2)]).toStdString(), temp, ec);
                  if (!ec)
                      std::filesystem::rename(temp, to, ec);
                  if (!ec)
                      ++m_swaps;
              }
          }) {}
    ~PackageSwapper() { stop(); }
    PackageSwapper(const PackageSwapper&) = delete;
    PackageSwapper& operator=(const PackageSwapper&) = delete;

    // How many times a whole file was put in place so far.
    int swaps() const { return m_swaps; }
    void stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic_bool m_stop = false;
    std::atomic_int m_swaps = 0;
    std::thread m_thread;
};

} // namespace trovaleza::test
