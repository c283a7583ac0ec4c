#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <utility>

class QTcpSocket;

namespace trovaleza::test {

// A small HTTP/1.1 server on 127.0.0.1 for tests of network clients. Each connection carries one
// request and is closed after the answer. Paths given a fixed answer with `route` answer so;
// any other request goes to the responder, and without one answers 404.
//
// Bounded so that a test which forgets a request cannot hang or grow: it accepts a limited
// number of connections, reads at most 64 KiB of a request, closes each connection after
// `connectionLifetimeMs`, and stops by itself after `lifetimeMs`.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target;                    // path and query, as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QString path() const { return QString::fromLatin1(target).section(u'?', 0, 0); }
    };
    enum class Behaviour {
        Normal,    // status, headers and the whole body, then close
        Trickle,   // a 200 head declaring a large body, then one byte every 20 ms
        Truncated, // a head declaring the body's length, half of the body, then close
        Paced,     // a head declaring the body's length, then the body `pace.bytes` at a time
                   // every `pace.intervalMs`, then close
        Stalled,   // a head declaring the body's length, half of the body, then silence with the
                   // connection open
        Silent,    // no answer at all, the connection open
    };
    struct Pace {
        int intervalMs = 20;
        qsizetype bytes = 1;
    };
    // A body too big to hold: made `length` bytes long while it is sent, a piece at a time.
    // `piece(offset, size)` returns the bytes at `offset`, at most `size` of them (at least one).
    struct Stream {
        qint64 length = 0;
        std::function<QByteArray(qint64 offset, qint64 size)> piece;
        // False: no Content-Length; the body ends when the connection closes.
        bool declareLength = true;
    };
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json"; // left out when `headers` has one
        QList<std::pair<QByteArray, QByteArray>> headers;
        Behaviour behaviour = Behaviour::Normal;
        Pace pace;     // for Behaviour::Paced
        Stream stream; // used instead of `body` when it has a piece function
    };
    using Responder = std::function<Response(const Request&)>;
    struct Options {
        int lifetimeMs = 60000;
        int connectionLifetimeMs = 5000;
    };

    explicit LoopbackHttpServer(Responder responder = {}) : LoopbackHttpServer(responder, {}) {}
    LoopbackHttpServer(Responder responder, Options options);
    ~LoopbackHttpServer() override;

    // A fixed answer for `path` (without query), taking precedence over the responder.
    void route(const QString& path, Response response);
    void serve(const QString& path, const QByteArray& body) {
        route(path, Response{.body = body});
    }

    // "http://127.0.0.1:<port>"
    QUrl url() const;
    // "http://127.0.0.1:<port>" followed by `path`.
    QString url(const QString& path) const;

    QList<Request> requests() const { return m_requests; }
    // Paths requested so far, in order, without their queries.
    QStringList requested() const;
    // Body bytes handed to the sockets so far, over all answers.
    qint64 bodyBytesSent() const { return m_bodyBytesSent; }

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
    void sendStream(QTcpSocket* socket, const Stream& stream);
    void shutDown();

    Responder m_responder;
    Options m_options;
    QTcpServer m_server;
    QTimer m_lifetime;
    QHash<QString, Response> m_routes;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_sockets;
    QList<Request> m_requests;
    QList<Pending> m_waiting;
    qint64 m_bodyBytesSent = 0;
    int m_accepted = 0;
    bool m_held = false;
};

} // namespace trovaleza::test
