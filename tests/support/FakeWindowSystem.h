#pragma once

#include "platform/WindowSystem.h"

#include <QList>
#include <QPointer>
#include <QWindow>

// Records the windows made panels; composition is the test's to choose.
class FakeWindowSystem final : public platform::WindowSystem {
public:
    void preparePanel(QWindow& window) override { prepared.append({&window, window.isVisible()}); }
    bool composites() const override { return compositing; }

    struct Prepared {
        QPointer<QWindow> window;
        bool wasVisible;
    };
    QList<Prepared> prepared;
    bool compositing = true;
};
