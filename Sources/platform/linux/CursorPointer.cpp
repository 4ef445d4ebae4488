#include "platform/linux/CursorPointer.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>

namespace platform::linux_ {

CursorPointer::CursorPointer(bool knownOnlyOverOwnWindows, Reader read, QObject* parent)
    : QObject(parent), read_(read ? std::move(read) : Reader([] { return QCursor::pos(); })),
      watching_(knownOnlyOverOwnWindows)
{
    if (watching_)
        QCoreApplication::instance()->installEventFilter(this);
}

CursorPointer::~CursorPointer()
{
    if (watching_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

QPointF CursorPointer::location() const
{
    if (outside_)
        return farAway;
    return QPointF(read_());
}

// Only the windows' own events count: inside a window, widgets see enter and leave
// events whenever the pointer moves from one child to another.
bool CursorPointer::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::Leave:
    case QEvent::DragLeave: outside_ = true; break;
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::DragEnter:
    case QEvent::DragMove: outside_ = false; break;
    default: break;
    }
    return false;
}

} // namespace platform::linux_
