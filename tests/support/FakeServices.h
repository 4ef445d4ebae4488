#pragma once

#include "platform/Clock.h"
#include "platform/linux/IcuDateFormatter.h"
#include "support/FakeAppearance.h"
#include "support/FakeCalendarStore.h"
#include "support/FakeFilePicker.h"
#include "support/FakeLoginItem.h"
#include "support/FakeProcessLauncher.h"
#include "support/FakePasteboard.h"
#include "support/FakeNowPlaying.h"
#include "support/FakePlayerScripting.h"
#include "support/FakePointer.h"
#include "support/FakeScreens.h"
#include "support/FakeUrlLoader.h"
#include "support/FakeWindowSystem.h"
#include "support/MemoryUserDefaults.h"
#include "support/RecordingAlertSound.h"
#include "support/RecordingWorkspace.h"
#include "platform/Services.h"
#include "platform/SystemLocale.h"

#include <memory>

// Preferred languages set by the test.
class FixedLocale final : public platform::SystemLocale {
public:
    QStringList preferredLanguages() const override { return languages; }
    QStringList languages{QStringLiteral("en")};
};

// Every platform service as a fake the test can steer and inspect. `services()` hands
// them out as the aggregate the objects under test take.
struct FakeServices {
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    std::shared_ptr<FixedLocale> locale = std::make_shared<FixedLocale>();
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
    // The real ICU formatter, its system locale fixed so texts do not follow the environment.
    std::shared_ptr<platform::DateFormatter> dateFormatter = std::make_shared<platform::linux_::IcuDateFormatter>(QStringLiteral("en_US"));

    // --- store: pasteboard, file picker, login item, appearance ---
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeFilePicker> filePicker = std::make_shared<FakeFilePicker>();
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    std::shared_ptr<FakeAppearance> appearance = std::make_shared<FakeAppearance>();

    // --- focus: process launcher, alert sound ---
    std::shared_ptr<FakeProcessLauncher> processLauncher = std::make_shared<FakeProcessLauncher>();
    std::shared_ptr<RecordingAlertSound> alertSound = std::make_shared<RecordingAlertSound>();

    // --- calendar: calendar store ---
    std::shared_ptr<FakeCalendarStore> calendarStore = std::make_shared<FakeCalendarStore>();

    // --- now playing: library, player scripting, URL loading ---
    std::shared_ptr<FakeNowPlaying> nowPlaying = std::make_shared<FakeNowPlaying>();
    std::shared_ptr<FakePlayerScripting> playerScripting = std::make_shared<FakePlayerScripting>();
    std::shared_ptr<FakeUrlLoader> urlLoader = std::make_shared<FakeUrlLoader>();

    // --- notch panel: screens, pointer, window system ---
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
    std::shared_ptr<FakePointer> pointer = std::make_shared<FakePointer>();
    std::shared_ptr<FakeWindowSystem> windowSystem = std::make_shared<FakeWindowSystem>();

    platform::Services services() const
    {
        platform::Services s;
        s.clock = clock;
        s.defaults = defaults;
        s.locale = locale;
        s.workspace = workspace;
        s.dateFormatter = dateFormatter;

        // store
        s.pasteboard = pasteboard;
        s.filePicker = filePicker;
        s.loginItem = loginItem;
        s.appearance = appearance;

        // focus
        s.processLauncher = processLauncher;
        s.alertSound = alertSound;

        // calendar
        s.calendarStore = calendarStore;

        // now playing
        s.nowPlaying = nowPlaying;
        s.playerScripting = playerScripting;
        s.urlLoader = urlLoader;

        // notch panel
        s.screens = screens;
        s.pointer = pointer;
        s.windowSystem = windowSystem;

        return s;
    }
};
