/*
 * Drives a shell script that starts, resets and stops a private CUPS server, and points
 * CUPS_SERVER at the address the script prints. The default constructor makes its own temporary
 * folder and always owns the server there. The shared-folder constructor first asks the script to
 * reset a server already running and starts its own only when that fails. Both constructors save
 * the earlier CUPS_SERVER, or the fact that it was unset, before changing it, and the destructor
 * puts back exactly that state.
 */
#include "support/private_cupsd.h"

#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace trovaleza::test {

namespace {
QString script() {
    return QStringLiteral(TROVALEZA_SOURCE_DIR "/tests/support/private_cupsd.sh");
}
} // namespace

PrivateCupsd::PrivateCupsd()
    : m_dir(QCoreApplication::applicationDirPath() + QStringLiteral("/private-cupsd-XXXXXX")) {
    m_hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_previousServer = qgetenv("CUPS_SERVER");
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return;
    }
    m_folder = m_dir.path();
    m_owns = true;
    startIn(m_folder);
}

PrivateCupsd::PrivateCupsd(const QString& sharedFolder) : m_folder(sharedFolder) {
    // This constructor works in the given folder, so the temporary folder made by m_dir's default
    // construction is removed at once.
    m_dir.remove();
    m_hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_previousServer = qgetenv("CUPS_SERVER");
    QProcess reset;
    reset.start(script(), {QStringLiteral("reset"), m_folder});
    // A successful reset means the server belongs to someone else, so m_owns stays false and the
    // destructor leaves it running.
    if (reset.waitForFinished(60000) && reset.exitStatus() == QProcess::NormalExit &&
        reset.exitCode() == 0) {
        m_server = QString::fromLocal8Bit(reset.readAllStandardOutput()).trimmed();
        qputenv("CUPS_SERVER", m_server.toLocal8Bit());
        return;
    }
    m_owns = true;
    startIn(m_folder);
}

bool PrivateCupsd::startIn(const QString& folder) {
    QProcess start;
    start.start(script(), {QStringLiteral("start"), folder});
    if (!start.waitForFinished(60000) || start.exitStatus() != QProcess::NormalExit ||
        start.exitCode() != 0) {
        // The script's own text explains the failure; when it printed nothing, the QProcess reason
        // is used. m_server stays empty and CUPS_SERVER is left unchanged.
        m_error =
            QString::fromLocal8Bit(start.readAllStandardError() + start.readAllStandardOutput());
        if (m_error.isEmpty())
            m_error = start.errorString();
        return false;
    }
    m_server = QString::fromLocal8Bit(start.readAllStandardOutput()).trimmed();
    qputenv("CUPS_SERVER", m_server.toLocal8Bit());
    return true;
}

PrivateCupsd::~PrivateCupsd() {
    if (m_owns) {
        QProcess stop;
        stop.start(script(), {QStringLiteral("stop"), m_folder});
        stop.waitForFinished(30000);
    }
    // The environment is restored whether or not this object owned the server.
    if (m_hadServer)
        qputenv("CUPS_SERVER", m_previousServer);
    else
        qunsetenv("CUPS_SERVER");
}

QByteArray PrivateCupsd::run(const QString& tool, const QStringList& arguments, bool* ok) const {
    QString program = QStandardPaths::findExecutable(tool);
    // A tool missing from PATH is looked for in /usr/sbin as well.
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(tool, {QStringLiteral("/usr/sbin")});
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set on the child explicitly, so the tool reaches this server even if the process environment
    // has changed since.
    environment.insert(QStringLiteral("CUPS_SERVER"), m_server);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    const bool done = process.waitForFinished(30000) &&
                      process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = done;
    // The output is returned even when the tool failed; only ok reports success.
    return process.readAllStandardOutput();
}

QByteArray PrivateCupsd::spooledDocument(int id) const {
    // Job ids are padded to five digits, e.g. job 42 reads spool/d00042-001.
    return readFile(
        QDir(m_folder).filePath(QStringLiteral("spool/d%1-001").arg(id, 5, 10, QLatin1Char('0'))));
}

} // namespace trovaleza::test
