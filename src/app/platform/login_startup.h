#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace trovaleza {

// Registers the program to start when the user logs in, or removes that registration.
class LoginStartup {
public:
    virtual ~LoginStartup() = default;

    // `executablePath` is the program to start. Throws Error when the registration cannot be
    // changed; removing a registration that does not exist is no error.
    virtual void apply(bool enabled, const QString& executablePath) = 0;

    // The Run key of the registry on Windows, the freedesktop autostart folder elsewhere.
    static std::shared_ptr<LoginStartup> createDefault();
};

// "Trovaleza.desktop" in $XDG_CONFIG_HOME/autostart.
class XdgAutostart : public LoginStartup {
public:
    // `autostartFolder` empty: the user's autostart folder, looked up at each call.
    explicit XdgAutostart(QString autostartFolder = {});

    void apply(bool enabled, const QString& executablePath) override;

    QString entryPath() const;
    // The Exec= value that runs `executablePath` with no arguments, quoted by the Desktop
    // Entry rules. Throws Error for a path holding a control character.
    static QString execValue(const QString& executablePath);

private:
    QString m_folder;
};

// Arguments of the registry tool `reg` that add (with the quoted path) or delete the value
// "Trovaleza" under the current user's Run key.
QStringList windowsRunKeyArguments(bool enabled, const QString& nativeExecutablePath);

#ifdef Q_OS_WIN
class WindowsRunKey : public LoginStartup {
public:
    void apply(bool enabled, const QString& executablePath) override;
};
#endif

} // namespace trovaleza
