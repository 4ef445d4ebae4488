#include "tabs/VelkFileDragOut.h"

#include <QCoreApplication>
#include <QDrag>
#include <QMimeData>
#include <QPointer>

VelkFileDragOut& VelkFileDragOut::instance()
{
    // A child of the application, so it goes before the application does.
    static QPointer<VelkFileDragOut> shared;
    if (!shared)
        shared = new VelkFileDragOut(QCoreApplication::instance());
    return *shared;
}

void VelkFileDragOut::start(QMimeData* data, const QPixmap& pixmap)
{
    if (inProgress_) {
        delete data;
        return;
    }
    begin();
    QPointer<QMimeData> held(data);
    QMetaObject::invokeMethod(
        this,
        [this, held, pixmap] {
            if (held)
                run(held, pixmap);
            else
                end();
        },
        Qt::QueuedConnection);
}

void VelkFileDragOut::run(QMimeData* data, const QPixmap& pixmap)
{
    // The window system deletes the drag once the target has answered, which may be after
    // exec() has returned.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    if (!pixmap.isNull())
        drag->setPixmap(pixmap);
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
    end();
}

void VelkFileDragOut::begin()
{
    if (inProgress_)
        return;
    inProgress_ = true;
    emit inProgressChanged(true);
}

void VelkFileDragOut::end()
{
    if (!inProgress_)
        return;
    inProgress_ = false;
    emit inProgressChanged(false);
}
