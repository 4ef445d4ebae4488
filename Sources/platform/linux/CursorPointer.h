#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/Pointer.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform::linux_ {

// The pointer as Qt reads it (QCursor::pos(): one round trip to the X server).
//
// Under XWayland the X server sees the pointer only while it is over one of Velk's own
// windows and otherwise keeps reporting where it last saw it. So with
// `knownOnlyOverOwnWindows`, from the start and once one of Velk's windows has been left,
// the pointer counts as far away until it moves or clicks over one of them again or the server
// reports it somewhere else: an open panel then still closes after its delay.
//
// Watched areas are input-only X windows above all others that ask for nothing but the
// pointer's entering: the server wakes Velk once, when the pointer crosses into one, and
// they are unmapped at once, so they stand in the way of no click. Not on other Qt
// platforms.
class CursorPointer final : public QObject, public Pointer, public QAbstractNativeEventFilter {
public:
    using Reader = std::function<QPoint()>;

    explicit CursorPointer(bool knownOnlyOverOwnWindows, Reader read = {}, QObject* parent = nullptr);
    ~CursorPointer() override;

    QPointF location() const override;
    bool watchForEntering(const QList<QRectF>& areas, std::function<void()> entered) override;

    // How long after a window of Velk's moved or changed size its leaving, with the pointer
    // at rest since, is taken for the compositor's doing.
    static constexpr int crossingSettleMs = 150;

    // The watch windows mapped now, for tests.
    int mappedWatchWindows() const { return mapped_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void unmapWatchWindows();
    void spendWatch();

    Reader read_;
    bool watching_ = false;
    mutable bool outside_ = false;
    QPoint leftAt_;
    // The window that last moved or changed size under a pointer at rest, and when.
    const QObject* changedWindow_ = nullptr;
    QElapsedTimer windowChanged_;
    // The window the pointer last left while known to be over it, and when.
    const QObject* leftKnownWindow_ = nullptr;
    QElapsedTimer leftKnown_;
    std::vector<uint32_t> watchWindows_;
    int mapped_ = 0;
    QList<QRectF> watchedAreas_;
    std::function<void()> entered_;
};

} // namespace platform::linux_
