#include "store/RefreshCoalescer.h"

#include <QMetaObject>

RefreshCoalescer::RefreshCoalescer(std::function<void()> refresh, QObject* parent)
    : QObject(parent), refresh_(std::move(refresh))
{
}

void RefreshCoalescer::markDirty()
{
    if (dirty_)
        return;
    dirty_ = true;
    QMetaObject::invokeMethod(this, &RefreshCoalescer::run, Qt::QueuedConnection);
}

void RefreshCoalescer::run()
{
    // Cleared first: a change the refresh itself causes asks for the next turn's.
    dirty_ = false;
    if (refresh_)
        refresh_();
}
