/*
 * Runs a small HTTP/1.1 server on the loopback interface, driven by Qt signals on the thread that
 * owns it. Each accepted socket gathers its bytes in m_buffers until onReadable has a whole head
 * and body. The parsed request is then logged, and either answered at once or parked in m_waiting
 * while the server is held. answer picks a fixed route first, then the responder, then a 404, and
 * writes the head followed by a body shaped by the behaviour or pumped through sendStream. Timers
 * bound each connection and the server as a whole.
 */
#include "support/loopback_http_server.h"

#include "support/test_support.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <memory>

namespace trovaleza::test {

namespace {
// Compared with m_accepted, which counts every connection over the server's life rather than those
// open at once, so the 201st connection and all later ones are aborted on arrival.
constexpr int kMaxConnections = 200;
constexpr qint64 kMaxRequestBytes = 64 * 1024;
// A streamed body keeps at most this much queued in its socket.
constexpr qint64 kStreamQueue = 2 * 1024 * 1024;
// Largest slice asked of Stream::piece in one call; with kStreamQueue, a socket can queue just
// under 2.25 MiB.
constexpr qint64 kStreamPiece = 256 * 1024;

// Only the reason text falls back to a generic word; the numeric status is always written as
// given.
QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Answer";
    }
}
} // namespace

LoopbackHttpServer::LoopbackHttpServer(Responder responder, Options options)
    : m_responder(std::move(responder)), m_options(options) {
    m_server.setMaxPendingConnections(kMaxConnections);
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onConnection);
    // Port 0 lets the system pick a free port, which url() reads back; failing to listen ends the
    // test program.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("LoopbackHttpServer: cannot listen on 127.0.0.1: %s",
               qPrintable(m_server.errorString()));
    m_lifetime.setSingleShot(true);
    connect(&m_lifetime, &QTimer::timeout, this, &LoopbackHttpServer::shutDown);
    // Stops by itself only as a safety net: a slower build (the sanitizers') gets longer.
    m_lifetime.start(scaledMs(m_options.lifetimeMs));
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // Sockets have no parent, so they are deleted here; the QPointer is null for any already
    // removed by deleteLater after a disconnect.
    shutDown();
    for (const QPointer<QTcpSocket>& socket : std::as_const(m_sockets))
        delete socket.data();
}

void LoopbackHttpServer::route(const QString& path, Response response) {
    m_routes.insert(path, std::move(response));
}

QUrl LoopbackHttpServer::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

QString LoopbackHttpServer::url(const QString& path) const {
    return url().toString() + path;
}

QStringList LoopbackHttpServer::requested() const {
    QStringList paths;
    for (const Request& request : m_requests)
        paths.append(request.path());
    return paths;
}

void LoopbackHttpServer::setHeld(bool held) {
    m_held = held;
    if (held)
        return;
    // m_waiting is emptied before answering, so waiting() reads 0 during the answers; requests are
    // answered in arrival order and destroyed sockets are skipped.
    const auto waiting = std::exchange(m_waiting, {});
    for (const Pending& p : waiting)
        if (p.socket)
            answer(p.socket, p.request);
}

void LoopbackHttpServer::onConnection() {
    // One newConnection signal may stand for several queued connections, so all of them are taken.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (++m_accepted > kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Owned here rather than by the server object, so a socket outlives nothing it needs.
        socket->setParent(nullptr);
        m_sockets.append(socket);
        // An entry here marks a socket still reading its request; onReadable erases it once the
        // request is complete.
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        // The socket is the timer's context, so nothing runs once the socket is gone; the default
        // 5000 ms is stretched by the time scale.
        QTimer::singleShot(scaledMs(m_options.connectionLifetimeMs), socket, [socket] { socket->abort(); });
    }
}

void LoopbackHttpServer::onReadable(QTcpSocket* socket) {
    const auto found = m_buffers.find(socket);
    if (found == m_buffers.end())
        return; // already answered
    QByteArray& buffer = *found;
    buffer += socket->readAll();
    // The cap applies to head and body together, e.g. a request aborts at the read that takes it
    // past 65 536 buffered bytes.
    if (buffer.size() > kMaxRequestBytes) {
        socket->abort();
        return;
    }
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    // Splitting on '\n' and then trimming also strips the '\r' of CRLF line ends; "GET /a?b=1
    // HTTP/1.1" gives method GET and target /a?b=1.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.target = start.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines with no colon, or with one at the start, are dropped; a repeated header name keeps
        // only its last value.
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    // A missing or unparsable Content-Length counts as 0, so such a request is complete at the end
    // of its head.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // The body starts after the four bytes of CRLFCRLF, e.g. headerEnd 100 with a length of 10
    // needs 114 bytes before the request is answered.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    m_buffers.erase(found); // one request per connection
    // Logged when complete, even while held, so requests() already lists a request that is still
    // waiting.
    m_requests << request;
    if (m_held)
        m_waiting << Pending{socket, request};
    else
        answer(socket, request);
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const Request& request) {
    const auto found = m_routes.constFind(request.path());
    const Response response = found != m_routes.cend() ? *found
                              : m_responder             ? m_responder(request)
                                                        : Response{.status = 404, .body = "nada"};

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reason(response.status) + "\r\nConnection: close\r\n";
    bool typed = false;
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
        // A Content-Type among the headers, in any letter case, keeps contentType from being sent
        // a second time.
        typed = typed || name.toLower() == "content-type";
    }
    if (!typed && !response.contentType.isEmpty())
        head += "Content-Type: " + response.contentType + "\r\n";

    // A Stream with a piece function replaces both body and behaviour.
    if (response.stream.piece) {
        if (response.stream.declareLength)
            head += "Content-Length: " + QByteArray::number(response.stream.length) + "\r\n";
        socket->write(head + "\r\n");
        sendStream(socket, response.stream);
        return;
    }
    switch (response.behaviour) {
    case Behaviour::Normal:
        socket->write(head + "Content-Length: " + QByteArray::number(response.body.size()) +
                      "\r\n\r\n" + response.body);
        m_bodyBytesSent += response.body.size();
        socket->disconnectFromHost();
        break;
    case Behaviour::Truncated: {
        // The head declares the full length but only half is sent, e.g. 5 of 10 bytes; a 1-byte
        // body sends none.
        const QByteArray half = response.body.left(response.body.size() / 2);
        socket->write(head + "Content-Length: " + QByteArray::number(response.body.size()) +
                      "\r\n\r\n" + half);
        m_bodyBytesSent += half.size();
        socket->flush();
        socket->disconnectFromHost();
        break;
    }
    case Behaviour::Paced: {
        socket->write(head + "Content-Length: " + QByteArray::number(response.body.size()) +
                      "\r\n\r\n");
        // Shared so that every copy of the lambda sees one position.
        auto offset = std::make_shared<qsizetype>(0);
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket,
                [this, socket, timer, offset, body = response.body, bytes = response.pace.bytes] {
                    // At least one byte per tick, e.g. a 5-byte body at 2 bytes goes out as 2, 2
                    // and 1, closing on the third tick; an empty body closes on the first.
                    const QByteArray piece = body.mid(*offset, std::max<qsizetype>(1, bytes));
                    socket->write(piece);
                    *offset += piece.size();
                    m_bodyBytesSent += piece.size();
                    if (*offset >= body.size()) {
                        timer->stop();
                        socket->disconnectFromHost();
                    }
                });
        timer->start(response.pace.intervalMs);
        break;
    }
    // Like Truncated but without the close, so only the connection lifetime or shutDown ends the
    // connection.
    case Behaviour::Stalled: {
        const QByteArray half = response.body.left(response.body.size() / 2);
        socket->write(head + "Content-Length: " + QByteArray::number(response.body.size()) +
                      "\r\n\r\n" + half);
        m_bodyBytesSent += half.size();
        break;
    }
    case Behaviour::Silent:
        break;
    case Behaviour::Trickle: {
        // Declares 1 000 000 bytes whatever the response holds; at one byte per 20 ms that would
        // take over five hours, so the lifetime timers end it.
        socket->write(head + "Content-Length: 1000000\r\n\r\n");
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [this, socket] {
            socket->write("x");
            ++m_bodyBytesSent;
        });
        timer->start(20);
        break;
    }
    }
}

// Tops the socket's queue up as it drains, so a body of any size costs a few MiB here.
void LoopbackHttpServer::sendStream(QTcpSocket* socket, const Stream& stream) {
    auto offset = std::make_shared<qint64>(0);
    auto pump = [this, socket, stream, offset] {
        // Refills only while less than kStreamQueue is queued, e.g. a 5 MiB stream writes eight
        // 256 KiB pieces now and more as bytesWritten reports the queue draining.
        while (*offset < stream.length && socket->bytesToWrite() < kStreamQueue) {
            const QByteArray piece =
                stream.piece(*offset, std::min(kStreamPiece, stream.length - *offset));
            // An empty piece ends this round instead of looping without progress.
            if (piece.isEmpty())
                break;
            socket->write(piece);
            *offset += piece.size();
            m_bodyBytesSent += piece.size();
        }
        // The state check keeps a bytesWritten signal that comes after the close from
        // disconnecting a second time.
        if (*offset >= stream.length && socket->state() == QAbstractSocket::ConnectedState)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    pump();
}

void LoopbackHttpServer::shutDown() {
    m_lifetime.stop();
    m_server.close();
    // Parked requests are dropped without an answer; their sockets are aborted along with the
    // others.
    m_waiting.clear();
    for (const QPointer<QTcpSocket>& socket : std::as_const(m_sockets))
        if (socket)
            socket->abort();
}

} // namespace trovaleza::test
