#include "support/LoopbackHttpServer.h"

#include <QTimer>
#include <memory>

LoopbackHttpServer::LoopbackHttpServer()
{
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    for (auto& sockets : waiting_)
        for (auto& socket : sockets)
            if (socket)
                socket->abort();
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
}

void LoopbackHttpServer::route(const QString& path, const QByteArray& body, int status)
{
    routes_[path] = {status, body};
}

void LoopbackHttpServer::hold(const QString& path) { held_[path] = true; }

void LoopbackHttpServer::drip(const QString& path, int intervalMs) { dripIntervals_[path] = intervalMs; }

void LoopbackHttpServer::release(const QString& path)
{
    held_[path] = false;
    for (auto& socket : waiting_.take(path))
        if (socket)
            respond(socket, path);
}

void LoopbackHttpServer::accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoopbackHttpServer::read(QTcpSocket* socket)
{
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
    const auto [status, body] = routes_.value(path, {404, QByteArray("not found")});
    const QByteArray head = "HTTP/1.0 " + QByteArray::number(status) + " X\r\nContent-Length: "
                            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    const int interval = dripIntervals_.value(path, -1);
    if (interval < 0) {
        socket->write(head + body);
        socket->disconnectFromHost();
        return;
    }
    socket->write(head);
    // The timer is the socket's child: a client that hangs up ends the drip.
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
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
