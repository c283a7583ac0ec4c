#include "support/loopback_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace trovaleza::test {

LoopbackHttpServer::LoopbackHttpServer(Responder responder, int lifetimeMs)
    : m_responder(std::move(responder)) {
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onConnection);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("LoopbackHttpServer: cannot listen on 127.0.0.1");
    m_lifetime.setSingleShot(true);
    connect(&m_lifetime, &QTimer::timeout, this, &LoopbackHttpServer::shutDown);
    m_lifetime.start(lifetimeMs);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    shutDown();
}

QUrl LoopbackHttpServer::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void LoopbackHttpServer::setHeld(bool held) {
    m_held = held;
    if (held)
        return;
    const auto waiting = std::exchange(m_waiting, {});
    for (const Pending& p : waiting)
        if (p.socket)
            answer(p.socket, p.request);
}

void LoopbackHttpServer::onConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
    }
}

void LoopbackHttpServer::onReadable(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.target = start.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();
    m_requests << request;
    if (m_held)
        m_waiting << Pending{socket, request};
    else
        answer(socket, request);
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const Request& request) {
    const Response response = m_responder(request);
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Answer\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += response.body;
    socket->write(out);
    socket->disconnectFromHost();
}

void LoopbackHttpServer::shutDown() {
    m_lifetime.stop();
    m_server.close();
    m_waiting.clear();
    for (QTcpSocket* socket : m_buffers.keys())
        socket->abort();
}

} // namespace trovaleza::test
