#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>

namespace trovaleza::test {

// Points HOME and the XDG user folders at a fresh temporary folder while it lives, so code that
// asks QStandardPaths for the user's folders never touches the real user's files.
class TempUserFolders {
public:
    TempUserFolders();
    ~TempUserFolders();
    TempUserFolders(const TempUserFolders&) = delete;
    TempUserFolders& operator=(const TempUserFolders&) = delete;

    QString root() const { return m_dir.path(); }
    QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    QString configHome() const { return m_dir.path() + QStringLiteral("/config"); }
    QString dataHome() const { return m_dir.path() + QStringLiteral("/data"); }

private:
    QTemporaryDir m_dir;
    std::map<QByteArray, std::pair<bool, QByteArray>> m_saved;
};

// The permission bits of a file as in chmod (0600), or -1 when it does not exist.
int fileMode(const QString& path);

} // namespace trovaleza::test
