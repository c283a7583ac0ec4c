#include "support/private_cupsd.h"

#include "support/test_support.h"

#include <QCoreApplication>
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
    QProcess start;
    start.start(script(), {QStringLiteral("start"), m_dir.path()});
    if (!start.waitForFinished(60000) || start.exitStatus() != QProcess::NormalExit ||
        start.exitCode() != 0) {
        m_error =
            QString::fromLocal8Bit(start.readAllStandardError() + start.readAllStandardOutput());
        if (m_error.isEmpty())
            m_error = start.errorString();
        return;
    }
    m_server = QString::fromLocal8Bit(start.readAllStandardOutput()).trimmed();
    qputenv("CUPS_SERVER", m_server.toLocal8Bit());
}

PrivateCupsd::~PrivateCupsd() {
    QProcess stop;
    stop.start(script(), {QStringLiteral("stop"), m_dir.path()});
    stop.waitForFinished(30000);
    if (m_hadServer)
        qputenv("CUPS_SERVER", m_previousServer);
    else
        qunsetenv("CUPS_SERVER");
}

QByteArray PrivateCupsd::run(const QString& tool, const QStringList& arguments, bool* ok) const {
    QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(tool, {QStringLiteral("/usr/sbin")});
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), m_server);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    const bool done = process.waitForFinished(30000) &&
                      process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = done;
    return process.readAllStandardOutput();
}

QByteArray PrivateCupsd::spooledDocument(int id) const {
    return readFile(
        m_dir.filePath(QStringLiteral("spool/d%1-001").arg(id, 5, 10, QLatin1Char('0'))));
}

} // namespace trovaleza::test
