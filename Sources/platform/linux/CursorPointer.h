#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/Pointer.h"

#include <QObject>
#include <QPoint>
#include <functional>

namespace platform::linux_ {

// The pointer as Qt reads it (QCursor::pos(): one round trip to the X server).
//
// Under XWayland the X server sees the pointer only while it is over one of Velk's own
// windows and otherwise keeps reporting where it last saw it. So with
// `knownOnlyOverOwnWindows`, once one of Velk's windows has been left the pointer counts
// as far away, until it enters or moves over one of them again: an open panel then still
// closes after its delay.
class CursorPointer final : public QObject, public Pointer {
public:
    using Reader = std::function<QPoint()>;

    explicit CursorPointer(bool knownOnlyOverOwnWindows, Reader read = {}, QObject* parent = nullptr);
    ~CursorPointer() override;

    QPointF location() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Reader read_;
    bool watching_ = false;
    bool outside_ = false;
};

} // namespace platform::linux_
