#pragma once

#include "shell/VelkPanel.h"
#include "shell/VelkWindowController.h"
#include "store/VelkStore.h"
#include "support/FakeServices.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedLanguageEnvironment.h"
#include "support/TempFolder.h"

#include <QPropertyAnimation>
#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// A case's description as a test name.
inline std::string testName(const char* description)
{
    std::string name;
    for (const char* p = description; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// At the notch of a 1512-wide screen, and well below every panel.
constexpr QPointF notch{756, 10};
constexpr QPointF away{756, 700};

// A window controller on fake screens, a fake pointer and a manual clock, built offscreen.
// The test polls by hand: the hover timer is stopped whenever a poll has started it.
class PanelFixture : public ::testing::Test {
protected:
    void start(QList<platform::Screen> screens = {FakeScreens::plain()})
    {
        fakes.screens->list = std::move(screens);
        store = std::make_unique<VelkStore>(fakes.services());
        controller = std::make_unique<VelkWindowController>(*store);
        pollWasRunning = controller->hoverTimer().isActive();
        controller->hoverTimer().stop();
    }

    // One poll with the pointer at `p`, then one poll interval passes, for the clock and
    // for the frame animation. Answers the presentation after the poll as its digit (0
    // compact, 1 preview, 2 expanded), so that a stretch of polls reads as a short list.
    int pollAt(QPointF p)
    {
        fakes.pointer->position = p;
        controller->checkMouse();
        controller->hoverTimer().stop();
        const int presentation = int(controller->presentation());
        fakes.clock->advance(VelkWindowController::hoverIntervalMs / 1000.0);
        QPropertyAnimation& animation = controller->frameAnimation();
        if (animation.state() == QAbstractAnimation::Running)
            animation.setCurrentTime(
                std::min(animation.currentTime() + VelkWindowController::hoverIntervalMs, animation.duration()));
        return presentation;
    }
    // The presentation after each of `count` polls at `p`.
    QList<int> pollsAt(QPointF p, int count)
    {
        QList<int> seen;
        for (int i = 0; i < count; ++i)
            seen.append(pollAt(p));
        return seen;
    }

    // Runs the frame animation to its end, as the display would.
    void settle()
    {
        QPropertyAnimation& animation = controller->frameAnimation();
        if (animation.state() == QAbstractAnimation::Running)
            animation.setCurrentTime(animation.duration());
    }
    QRect frame() const { return controller->panel().geometry(); }

    // Gives the store an open to-do, so the pill has activity wings.
    void addActivity() { store->setTasks({VelkTask{QUuid::createUuid(), QStringLiteral("Call"), false}}); }

    TempFolder home;
    ScopedEnvironment homeVariable{"HOME", home.path()};
    FakeServices fakes;
    ScopedLanguageEnvironment language{fakes.defaults, fakes.locale};
    std::unique_ptr<VelkStore> store;
    std::unique_ptr<VelkWindowController> controller;
    bool pollWasRunning = false;
};
