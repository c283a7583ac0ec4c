#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace trovaleza::test {

// A private CUPS server in a fresh folder under the test program's build folder, started by
// tests/support/private_cupsd.sh with a disabled raw queue "trovaleza-test" (the default
// printer) on file:///dev/null: jobs stay queued and their spool files hold the bytes sent.
// While it lives, CUPS_SERVER points at it; it is stopped by its process id when it goes.
class PrivateCupsd {
public:
    PrivateCupsd();
    // The server a CTest fixture keeps running in `sharedFolder` (private_cupsd.sh start), reset
    // to its first state: no jobs, only the disabled default queue. When none runs there (the
    // test program started by hand), one is started in that folder and stopped at the end.
    explicit PrivateCupsd(const QString& sharedFolder);
    ~PrivateCupsd();
    PrivateCupsd(const PrivateCupsd&) = delete;
    PrivateCupsd& operator=(const PrivateCupsd&) = delete;

    // Empty when the server runs; otherwise why it does not.
    const QString& error() const { return m_error; }
    QString server() const { return m_server; }
    QString folder() const { return m_folder; }

    // Runs a CUPS command-line tool against this server and gives its standard output; `ok`
    // tells whether it succeeded.
    QByteArray run(const QString& tool, const QStringList& arguments, bool* ok = nullptr) const;
    // The spool file of the first document of job `id` ("d00001-001" for job 1).
    QByteArray spooledDocument(int id) const;

private:
    bool startIn(const QString& folder);

    QTemporaryDir m_dir;
    QString m_folder;
    // Whether this object started (or tried to start) the server, and stops it.
    bool m_owns = false;
    QString m_server;
    QString m_error;
    QByteArray m_previousServer;
    bool m_hadServer = false;
};

} // namespace trovaleza::test
