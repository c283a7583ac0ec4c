#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

#include <functional>

class QTcpSocket;

namespace trovaleza::test {

// A tiny HTTP/1.1 server on 127.0.0.1 for tests of network clients. Each connection carries one
// request and is closed after the answer. It stops by itself after `lifetimeMs`, so a test that
// forgets a request cannot hang.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target;                    // path and query, as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
    };
    using Responder = std::function<Response(const Request&)>;

    explicit LoopbackHttpServer(Responder responder, int lifetimeMs = 20000);
    ~LoopbackHttpServer() override;

    // "http://127.0.0.1:<port>"
    QUrl url() const;
    QList<Request> requests() const { return m_requests; }
    // While held, complete requests wait unanswered; releasing answers all of them.
    void setHeld(bool held);
    int waiting() const { return int(m_waiting.size()); }

private:
    struct Pending {
        QPointer<QTcpSocket> socket;
        Request request;
    };
    void onConnection();
    void onReadable(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);
    void shutDown();

    Responder m_responder;
    QTcpServer m_server;
    QTimer m_lifetime;
    QMap<QTcpSocket*, QByteArray> m_buffers;
    QList<Request> m_requests;
    QList<Pending> m_waiting;
    bool m_held = false;
};

} // namespace trovaleza::test
