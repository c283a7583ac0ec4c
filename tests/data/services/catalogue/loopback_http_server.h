#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <utility>

namespace trovaleza::test {

// A small HTTP/1.1 server on 127.0.0.1 for the catalogue tests. Each path answers as its route
// says; unknown paths answer 404. It accepts a bounded number of connections, closes every
// connection after a few seconds at the latest, and stops when destroyed.
class LoopbackHttpServer : public QObject {
public:
    enum class Behaviour {
        Normal,    // status, headers and the whole body, then close
        Trickle,   // a 200 head declaring a large body, then one byte every 20 ms
        Truncated, // a 200 head declaring the body's length, half of the body, then close
    };
    struct Route {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        Behaviour behaviour = Behaviour::Normal;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer() override;

    void route(const QString& path, Route route);
    void serve(const QString& path, const QByteArray& body) { route(path, Route{.body = body}); }
    // "http://127.0.0.1:<port>" followed by `path`.
    QString url(const QString& path) const;
    // Paths requested so far, in order.
    QStringList requested() const { return m_requested; }

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QString& path);

    QTcpServer m_server;
    QHash<QString, Route> m_routes;
    QStringList m_requested;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<QPointer<QTcpSocket>> m_sockets;
    int m_accepted = 0;
};

} // namespace trovaleza::test
