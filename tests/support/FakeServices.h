/*
 * Gathers one fake per platform service, each made fresh with the struct, and hands them to the
 * code under test through services(). services() copies the shared pointers, so the test and the
 * code under test steer the same instances. A value set on a fake after the call is still seen,
 * but assigning a new pointer to a field reaches only aggregates made afterwards.
 */
#pragma once

#include "platform/Services.h"
#include "platform/SystemLocale.h"
#include "support/FakeAppearance.h"
#include "support/FakeCalendarStore.h"
#include "support/FakeFilePicker.h"
#include "support/FakeFolders.h"
#include "support/FakeLoginItem.h"
#include "support/FakeNowPlaying.h"
#include "support/FakePasteboard.h"
#include "support/FakePlayerScripting.h"
#include "support/FakePointer.h"
#include "support/FakeProcessLauncher.h"
#include "support/FakeScreens.h"
#include "support/FakeUrlLoader.h"
#include "support/FakeWindowSystem.h"
#include "support/ManualClock.h"
#include "support/MemoryUserDefaults.h"
#include "support/RecordingAlertSound.h"
#include "support/RecordingWorkspace.h"

#include <memory>

// Preferred languages set by the test.
class FixedLocale final : public platform::SystemLocale {
public:
    // Returns the list as it stands at each call, so a test may change languages between lookups;
    // it starts as "en" alone.
    QStringList preferredLanguages() const override { return languages; }
    QStringList languages{QStringLiteral("en")};
};

// Every platform service as a fake the test can steer and inspect. `services()` hands
// them out as the aggregate the objects under test take.
struct FakeServices {
    // Each member is created with the struct, so two FakeServices never share a fake.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    std::shared_ptr<FixedLocale> locale = std::make_shared<FixedLocale>();
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
    std::shared_ptr<FakeFolders> folders = std::make_shared<FakeFolders>();
    // No date formatter: dates read in QLocale formats. Tests of the ICU texts set a real one
    // (support/IcuDates.h).
    std::shared_ptr<platform::DateFormatter> dateFormatter;

    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeFilePicker> filePicker = std::make_shared<FakeFilePicker>();
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    std::shared_ptr<FakeAppearance> appearance = std::make_shared<FakeAppearance>();

    // Starts with no response function, so every launch fails to start until the test calls
    // respond().
    std::shared_ptr<FakeProcessLauncher> processLauncher = std::make_shared<FakeProcessLauncher>();
    std::shared_ptr<RecordingAlertSound> alertSound = std::make_shared<RecordingAlertSound>();

    std::shared_ptr<FakeCalendarStore> calendarStore = std::make_shared<FakeCalendarStore>();

    std::shared_ptr<FakeNowPlaying> nowPlaying = std::make_shared<FakeNowPlaying>();
    std::shared_ptr<FakePlayerScripting> playerScripting = std::make_shared<FakePlayerScripting>();
    std::shared_ptr<FakeUrlLoader> urlLoader = std::make_shared<FakeUrlLoader>();

    // notch panel
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
    // Moving it with moveTo() fires the entering callback last given to watchForEntering(), once,
    // if the new point lies in a watched area.
    std::shared_ptr<FakePointer> pointer = std::make_shared<FakePointer>();
    std::shared_ptr<FakeWindowSystem> windowSystem = std::make_shared<FakeWindowSystem>();

    // Fills every field of platform::Services from the members above; dateFormatter passes on null
    // unless the test set one.
    platform::Services services() const
    {
        platform::Services s;
        s.clock = clock;
        s.defaults = defaults;
        s.locale = locale;
        s.workspace = workspace;
        s.folders = folders;
        s.dateFormatter = dateFormatter;
        s.pasteboard = pasteboard;
        s.filePicker = filePicker;
        s.loginItem = loginItem;
        s.appearance = appearance;
        s.processLauncher = processLauncher;
        s.alertSound = alertSound;
        s.calendarStore = calendarStore;
        s.nowPlaying = nowPlaying;
        s.playerScripting = playerScripting;
        s.urlLoader = urlLoader;
        s.screens = screens;
        s.pointer = pointer;
        s.windowSystem = windowSystem;
        return s;
    }
};
