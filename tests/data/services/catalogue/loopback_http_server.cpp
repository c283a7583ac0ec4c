#include "loopback_http_server.h"

#include <QHostAddress>
#include <QTimer>

namespace trovaleza::test {

namespace {
constexpr int kMaxConnections = 200;
constexpr int kConnectionLifetimeMs = 5000;
constexpr qint64 kMaxRequestBytes = 64 * 1024;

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
        return "Status";
    }
}
} // namespace

LoopbackHttpServer::LoopbackHttpServer() {
    m_server.setMaxPendingConnections(kMaxConnections);
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onConnection);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("loopback server: %s", qPrintable(m_server.errorString()));
}

LoopbackHttpServer::~LoopbackHttpServer() {
    m_server.close();
    for (const QPointer<QTcpSocket>& socket : std::as_const(m_sockets)) {
        if (socket)
            socket->abort();
    }
    qDeleteAll(m_sockets.begin(), m_sockets.end());
}

void LoopbackHttpServer::route(const QString& path, Route route) {
    m_routes.insert(path, std::move(route));
}

QString LoopbackHttpServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

void LoopbackHttpServer::onConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (++m_accepted > kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setParent(nullptr);
        m_sockets.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
        QTimer::singleShot(kConnectionLifetimeMs, socket, [socket] { socket->abort(); });
    }
}

void LoopbackHttpServer::onReadable(QTcpSocket* socket) {
    QByteArray& buffer = m_pending[socket];
    buffer += socket->readAll();
    if (buffer.size() > kMaxRequestBytes) {
        socket->abort();
        return;
    }
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    buffer.clear();
    const QString target =
        requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
    const QString path = target.section(QLatin1Char('?'), 0, 0);
    m_requested.append(path);
    answer(socket, path);
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const QString& path) {
    const auto found = m_routes.constFind(path);
    const Route route = found != m_routes.cend() ? *found : Route{.status = 404, .body = "nada"};

    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + reason(route.status) +
                      "\r\nConnection: close\r\n";
    for (const auto& [name, value] : route.headers)
        head += name + ": " + value + "\r\n";

    switch (route.behaviour) {
    case Behaviour::Normal:
        socket->write(head + "Content-Length: " + QByteArray::number(route.body.size()) +
                      "\r\n\r\n" + route.body);
        socket->disconnectFromHost();
        break;
    case Behaviour::Truncated:
        socket->write(head + "Content-Length: " + QByteArray::number(route.body.size()) +
                      "\r\n\r\n" + route.body.left(route.body.size() / 2));
        socket->flush();
        socket->disconnectFromHost();
        break;
    case Behaviour::Trickle: {
        socket->write(head + "Content-Length: 1000000\r\n\r\n");
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
        timer->start(20);
        break;
    }
    }
}

} // namespace trovaleza::test
