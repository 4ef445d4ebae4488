/*
 * Queues work on the application object's event loop, optionally tied to the lifetime of a context
 * object.
 */
#include "platform/MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace platform {

void postToMain(std::function<void()> work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void postToMain(QObject* context, std::function<void()> work)
{
    // The QPointer becomes null once context is destroyed, so the queued call checks it at run
    // time.
    QPointer<QObject> guard(context);
    postToMain([guard, work = std::move(work)] {
        if (guard)
            work();
    });
}

} // namespace platform
