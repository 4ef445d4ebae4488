#pragma once

#include "platform/BufferAdvice.h"

#include <memory>

namespace platform {

class Clock;
class UserDefaults;
class SystemLocale;
class Pasteboard;
class Workspace;
class Folders;
class FilePicker;
class LoginItem;
class Appearance;
class AlertSound;
class ProcessLauncher;
class ShortcutsTool;
class CalendarStore;
class PlayerScripting;
class NowPlayingLibrary;
class UrlLoader;
class DateFormatter;
class Screens;
class Pointer;
class WindowSystem;

// One of each platform service. The application builds it once with the system
// implementations (systemServices()); tests build it from fakes and hand it to the
// objects under test. Members a test does not need may stay empty.
struct Services {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<UserDefaults> defaults;
    std::shared_ptr<SystemLocale> locale;
    std::shared_ptr<Pasteboard> pasteboard;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<Folders> folders;
    std::shared_ptr<FilePicker> filePicker;
    std::shared_ptr<LoginItem> loginItem;
    std::shared_ptr<Appearance> appearance;
    std::shared_ptr<AlertSound> alertSound;
    std::shared_ptr<ProcessLauncher> processLauncher;
    // Absent: the command-line tool at its standard path, through processLauncher.
    std::shared_ptr<ShortcutsTool> shortcutsTool;
    std::shared_ptr<CalendarStore> calendarStore;
    std::shared_ptr<PlayerScripting> playerScripting;
    std::shared_ptr<NowPlayingLibrary> nowPlaying;
    std::shared_ptr<UrlLoader> urlLoader;
    std::shared_ptr<DateFormatter> dateFormatter;
    // notch panel
    std::shared_ptr<Screens> screens;
    std::shared_ptr<Pointer> pointer;
    std::shared_ptr<WindowSystem> windowSystem;
    // For the few buffers of megabytes (a long note's copies); may stay null.
    BufferAdvice largeBuffers = nullptr;
};

// The process-wide system services. The store and the language ask for them here and
// never name an implementation: the executable installs the function that composes
// them, before the first ask. They are built once, on that first ask (after the
// QApplication exists).
using ServicesFactory = Services (*)();
void installSystemServices(ServicesFactory factory);
const Services& systemServices();

// Makes SIGTERM, SIGINT and SIGHUP quit the application's event loop the normal way, so
// that what is held for writing (settings) reaches the disk before the process ends.
// When that has not happened within two seconds (the loop not running yet, or stuck),
// what is pending is written and the process ends with status 128 + the signal.
// A second such signal ends the process at once. Call once, after the QApplication exists.
void quitOnTerminationSignals();

} // namespace platform
