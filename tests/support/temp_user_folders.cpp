/*
 * Redirects HOME and the XDG base folders into a temporary folder for an object's lifetime. Each
 * variable's state is saved first, and the destructor restores that state exactly. fileMode reads
 * a file's permission bits.
 */
#include "support/temp_user_folders.h"

#include <QDir>
#include <QStandardPaths>

#include <filesystem>

namespace trovaleza::test {

namespace {
const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                  "XDG_DOCUMENTS_DIR"};
}

TempUserFolders::TempUserFolders() {
    for (const char* name : kVariables)
        m_saved[name] = {qEnvironmentVariableIsSet(name), qgetenv(name)};
    QStandardPaths::setTestModeEnabled(false); // test mode would ignore the XDG variables
    QDir().mkpath(home());
    QDir().mkpath(configHome());
    QDir().mkpath(dataHome());
    qputenv("HOME", home().toUtf8());
    qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
    qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    qputenv("XDG_CACHE_HOME", (root() + QStringLiteral("/cache")).toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");
}

TempUserFolders::~TempUserFolders() {
    for (const auto& [name, value] : m_saved) {
        if (value.first)
            qputenv(name.constData(), value.second);
        else
            qunsetenv(name.constData());
    }
}

int fileMode(const QString& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path.toStdString(), error);
    if (error || !std::filesystem::exists(status))
        return -1;
    // Masked to the permission bits, e.g. a file readable and writable only by its owner gives
    // 0600, which is 384 in decimal.
    return int(status.permissions() & std::filesystem::perms::mask);
}

} // namespace trovaleza::test
