/*
 * Registers or removes start-at-login. XdgAutostart writes or deletes a desktop entry file,
 * WindowsRunKey runs the reg tool with the arguments from windowsRunKeyArguments, and
 * createDefault picks one of them by build platform.
 */
#include "platform/login_startup.h"

#include "core/errors/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <QProcess>
#endif

namespace trovaleza {

namespace {
const QString kRunKey = QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
} // namespace

XdgAutostart::XdgAutostart(QString autostartFolder) : m_folder(std::move(autostartFolder)) {}

QString XdgAutostart::entryPath() const {
    // An empty folder means the user's config location is looked up again on every call.
    const QString folder =
        m_folder.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/autostart")
            : m_folder;
    return folder + QStringLiteral("/Trovaleza.desktop");
}

QString XdgAutostart::execValue(const QString& executablePath) {
    // Control characters are rejected before quoting because the entry file is line-based: a
    // newline in the path would end the Exec= line and begin another key.
    for (const QChar c : executablePath) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            throw Error(QStringLiteral("Caminho do programa com caractere de controle"));
    }
    // Quoting rule: inside double quotes, escape " ` $ and \ with a backslash; a literal % is %%.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : executablePath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // The string-value rule applies on top of the quoting rule: every backslash is doubled.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // For example, /x/a$b%c becomes "/x/a\$b%%c" after quoting, and then "/x/a\\$b%%c" once
    // backslashes are doubled.
    return quoted;
}

void XdgAutostart::apply(bool enabled, const QString& executablePath) {
    const QString path = entryPath();
    if (!enabled) {
        // A missing entry is not an error; only a failed removal of an existing file throws.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw Error(QStringLiteral("Não foi possível remover %1").arg(path));
        return;
    }
    // Quoting runs before mkpath, so a rejected path leaves no folder behind.
    const QString exec = execValue(executablePath);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Não foi possível criar a pasta %1").arg(folder));
    const QByteArray entry = QStringLiteral("[Desktop Entry]\n"
                                            "Type=Application\n"
                                            "Name=Trovaleza\n"
                                            "Exec=%1\n"
                                            "Terminal=false\n")
                                 .arg(exec)
                                 .toUtf8();
    // QSaveFile replaces the entry only on commit, so a failed or short write leaves any earlier
    // entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entry) != entry.size() || !file.commit())
        throw Error(QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()));
}

// The quotes around the path keep a path with spaces as one program when Windows runs the value;
// /f overwrites or deletes without asking.
QStringList windowsRunKeyArguments(bool enabled, const QString& nativeExecutablePath) {
    if (enabled)
        return {QStringLiteral("add"), kRunKey,
                QStringLiteral("/v"),  QStringLiteral("Trovaleza"),
                QStringLiteral("/t"),  QStringLiteral("REG_SZ"),
                QStringLiteral("/d"),  QLatin1Char('"') + nativeExecutablePath + QLatin1Char('"'),
                QStringLiteral("/f")};
    return {QStringLiteral("delete"), kRunKey, QStringLiteral("/v"), QStringLiteral("Trovaleza"),
            QStringLiteral("/f")};
}

#ifdef Q_OS_WIN
void WindowsRunKey::apply(bool enabled, const QString& executablePath) {
    // Separate arguments, never a command line: the path cannot change the command.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("reg"),
                  windowsRunKeyArguments(enabled, QDir::toNativeSeparators(executablePath)));
    // Only a failure to launch reg throws; waitForFinished(-1) then blocks with no timeout.
    if (!process.waitForStarted())
        throw Error(process.errorString());
    // Exit code and output are ignored: deleting a value that does not exist fails quietly.
    process.waitForFinished(-1);
}
#endif

std::shared_ptr<LoginStartup> LoginStartup::createDefault() {
#ifdef Q_OS_WIN
    return std::make_shared<WindowsRunKey>();
#else
    return std::make_shared<XdgAutostart>();
#endif
}

} // namespace trovaleza
