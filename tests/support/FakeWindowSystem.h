#pragma once

#include "platform/WindowSystem.h"

#include <QList>
#include <QPointer>
#include <QRegion>
#include <QWindow>

// Records the windows made panels, those that asked for the keyboard and the blur asked for;
// composition is the test's to choose.
class FakeWindowSystem final : public platform::WindowSystem {
public:
    void preparePanel(QWindow& window) override { prepared.append({&window, window.isVisible()}); }
    void activate(QWindow& window) override
    {
        activated.append(&window);
        window.requestActivate();
    }
    bool composites() const override { return compositing; }
    void setBlurBehind(QWindow&, const QRegion& region) override { blurRegion = region; }

    struct Prepared {
        QPointer<QWindow> window;
        bool wasVisible;
    };
    QList<Prepared> prepared;
    QList<QPointer<QWindow>> activated; // each time a window asked for the keyboard
    bool compositing = true;
    QRegion blurRegion; // the last blur asked for
};
