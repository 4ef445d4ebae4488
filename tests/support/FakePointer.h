#pragma once

#include "platform/Pointer.h"

// The pointer where the test puts it. It tells of entering watched areas when the test
// moves it with moveTo(), as the window system would; with `reportsEntering` off it is a
// pointer that can only be read.
class FakePointer final : public platform::Pointer {
public:
    QPointF location() const override { return position; }

    bool watchForEntering(const QList<QRectF>& areas, std::function<void()> entered) override
    {
        if (!reportsEntering)
            return false;
        watched = areas;
        onEntered = areas.isEmpty() ? nullptr : std::move(entered);
        return true;
    }

    void moveTo(QPointF p)
    {
        position = p;
        for (const QRectF& area : watched) {
            if (area.contains(p) && onEntered) {
                auto entered = std::move(onEntered);
                watched.clear();
                onEntered = nullptr;
                entered();
                return;
            }
        }
    }

    QPointF position = farAway;
    bool reportsEntering = true;
    QList<QRectF> watched;
    std::function<void()> onEntered;
};
