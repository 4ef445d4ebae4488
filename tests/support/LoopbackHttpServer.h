#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A small HTTP/1.0 server on 127.0.0.1 for download tests, or HTTPS when given a TLS
// configuration. Each path answers with its route's status and body; a held path keeps
// its requests waiting until release(), and a dripped path sends its body one byte per
// interval. Unknown paths answer 404. It runs on the
// thread that made it.
class LoopbackHttpServer : public QObject {
public:
    LoopbackHttpServer();
    explicit LoopbackHttpServer(const QSslConfiguration& tls);
    ~LoopbackHttpServer() override;

    QUrl url(const QString& path) const;
    void route(const QString& path, const QByteArray& body, int status = 200);
    // Answers `path` with a 302 to `location`.
    void redirect(const QString& path, const QUrl& location);
    void hold(const QString& path);
    // Answers every waiting request of `path` with its route.
    void release(const QString& path);
    // Answers `path` with its headers at once, then one byte of its body every `intervalMs`.
    void drip(const QString& path, int intervalMs);
    int requests(const QString& path) const { return requests_.value(path); }

private:
    void accept();
    void read(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const QString& path);

    struct Route {
        int status = 404;
        QByteArray body = "not found";
        QByteArray location;
    };

    std::unique_ptr<QTcpServer> server_;
    bool tls_ = false;
    QHash<QString, Route> routes_;
    QHash<QString, QList<QPointer<QTcpSocket>>> waiting_;
    QHash<QString, bool> held_;
    QHash<QString, int> dripIntervals_;
    QHash<QString, int> requests_;
};
