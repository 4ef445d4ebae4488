#pragma once

#include "platform/Screens.h"

// Screens set by the test; setting them announces a change, as an unplugging would.
class FakeScreens final : public platform::Screens {
public:
    std::optional<platform::Screen> mainScreen() const override
    {
        if (list.isEmpty())
            return std::nullopt;
        return list.first();
    }
    QList<platform::Screen> screens() const override { return list; }

    void set(QList<platform::Screen> screens)
    {
        list = std::move(screens);
        emit changed();
    }

    // 1512 × 982 with a camera housing: top areas ending at 663 and starting at 849, top
    // inset 37.5 (a notch of 186 × 38).
    static platform::Screen notched(QPointF origin = {})
    {
        platform::Screen s;
        s.frame = QRectF(origin, QSizeF(1512, 982));
        s.topInset = 37.5;
        s.auxiliaryTopLeftArea = QRectF(origin.x(), origin.y(), 663, 37.5);
        s.auxiliaryTopRightArea = QRectF(origin.x() + 849, origin.y(), 1512 - 849, 37.5);
        return s;
    }
    // The same size without one.
    static platform::Screen plain(QPointF origin = {}, QSizeF size = {1512, 982})
    {
        platform::Screen s;
        s.frame = QRectF(origin, size);
        return s;
    }

    QList<platform::Screen> list{plain()};
};
