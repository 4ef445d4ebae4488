/*
 * Serves canned HTTP/1.0 answers on a loopback port. accept() takes each connection, and read()
 * gathers its request until the header ends and counts the path. It then either parks the socket
 * for a held path or passes it to respond(), which writes the route at once or byte by byte from a
 * timer. Every answer closes its connection.
 */
#include "support/LoopbackHttpServer.h"

#include <QSslServer>
#include <QTimer>
#include <memory>

LoopbackHttpServer::LoopbackHttpServer() : server_(std::make_unique<QTcpServer>())
{
    server_->listen(QHostAddress::LocalHost, 0);
    QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, [this] { accept(); });
}

LoopbackHttpServer::LoopbackHttpServer(const QSslConfiguration& tls) : tls_(true)
{
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    server_ = std::move(server);
    server_->listen(QHostAddress::LocalHost, 0);
    // Pending once the handshake is done.
    QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, [this] { accept(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Sockets parked by hold() and never released are aborted; the QPointer check skips those that
    // already disconnected and deleted themselves.
    for (auto& sockets : waiting_)
        for (auto& socket : sockets)
            if (socket)
                socket->abort();
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(server_->serverPort())
                    .arg(path));
}

void LoopbackHttpServer::route(const QString& path, const QByteArray& body, int status)
{
    routes_[path] = {status, body, {}};
}

void LoopbackHttpServer::redirect(const QString& path, const QUrl& location)
{
    routes_[path] = {302, {}, location.toEncoded()};
}

void LoopbackHttpServer::hold(const QString& path) { held_[path] = true; }

void LoopbackHttpServer::release(const QString& path)
{
    held_[path] = false;
    // take() empties the wait list, so each parked socket is answered once; later requests for the
    // path are answered at once.
    for (auto& socket : waiting_.take(path))
        if (socket)
            respond(socket, path);
}

void LoopbackHttpServer::drip(const QString& path, int intervalMs) { dripIntervals_[path] = intervalMs; }

void LoopbackHttpServer::accept()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoopbackHttpServer::read(QTcpSocket* socket)
{
    // The request grows in a dynamic property across readyRead calls; once "seen" is set, further
    // data on that connection gets no second answer.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n") || socket->property("seen").toBool())
        return;
    socket->setProperty("seen", true);
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = words.size() >= 2 ? QString::fromUtf8(words[1]) : QString();
    ++requests_[path];
    if (held_.value(path))
        waiting_[path] << socket;
    else
        respond(socket, path);
}

void LoopbackHttpServer::respond(QTcpSocket* socket, const QString& path)
{
    // An unrouted path gets Route's defaults, a 404 with the body "not found".
    const Route route = routes_.value(path);
    QByteArray head = "HTTP/1.0 " + QByteArray::number(route.status) +
                      " X\r\nContent-Length: " + QByteArray::number(route.body.size()) + "\r\nConnection: close\r\n";
    if (!route.location.isEmpty())
        head += "Location: " + route.location + "\r\n";
    head += "\r\n";
    const int interval = dripIntervals_.value(path, -1);
    if (interval < 0) {
        socket->write(head + route.body);
        socket->disconnectFromHost();
        return;
    }
    socket->write(head);
    // The timer is the socket's child: a client that hangs up ends the drip.
    auto* timer = new QTimer(socket);
    // A shared counter survives the lambda's copies. With body "abc" and 10 ms, the bytes go out
    // near 10, 20 and 30 ms and the third tick disconnects; an empty body disconnects on the first
    // tick.
    auto sent = std::make_shared<qsizetype>(0);
    const QByteArray body = route.body;
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent] {
        if (*sent < body.size())
            socket->write(body.mid((*sent)++, 1));
        if (*sent == body.size()) {
            timer->stop();
            socket->disconnectFromHost();
        }
    });
    timer->start(interval);
}
