#include "platform/linux/NetworkUrlLoader.h"

#include "platform/MainQueue.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace platform::linux_ {

NetworkUrlLoader::NetworkUrlLoader(qint64 maxBytes) : maxBytes_(maxBytes) {}

void NetworkUrlLoader::load(const QUrl& url, int timeoutMs, Completion completion)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        postToMain([completion = std::move(completion)] { completion(std::nullopt); });
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network_.get(request);
    // The limit counts from the start, not from the last byte (Qt's transfer time-out):
    // a server that drips its body must not hold the download for ever. The timer is the
    // reply's child, so it goes with the reply.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    deadline->setTimerType(Qt::PreciseTimer);
    QObject::connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(std::max(timeoutMs, 0));
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    const qint64 maxBytes = maxBytes_;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, tooLarge, maxBytes] {
        body->append(reply->read(maxBytes + 1 - body->size()));
        if (body->size() > maxBytes) {
            *tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, body, tooLarge, maxBytes, completion = std::move(completion)] {
                         reply->deleteLater();
                         if (!*tooLarge && reply->isOpen())
                             body->append(reply->read(maxBytes + 1 - body->size()));
                         // An HTTP error status still carries a body and counts as
                         // loaded; network, proxy and protocol failures do not.
                         const int error = reply->error();
                         const bool failed = (error >= 1 && error < 200) || (error >= 300 && error < 400);
                         if (*tooLarge || body->size() > maxBytes || failed) {
                             completion(std::nullopt);
                             return;
                         }
                         completion(*body);
                     });
}

} // namespace platform::linux_
