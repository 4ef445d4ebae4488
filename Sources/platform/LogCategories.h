#pragma once

#include <QLoggingCategory>

namespace platform {

// One category per area. Warnings show by default; the debug lines that explain a
// decision in the field are off until asked for, e.g.
// QT_LOGGING_RULES="velk.hover.debug=true;velk.media.debug=true".
Q_DECLARE_LOGGING_CATEGORY(settingsLog)  // velk.settings: the settings file
Q_DECLARE_LOGGING_CATEGORY(hoverLog)     // velk.hover: pointer polls, previews, panel opening
Q_DECLARE_LOGGING_CATEGORY(mediaLog)     // velk.media: players, now-playing library
Q_DECLARE_LOGGING_CATEGORY(calendarLog)  // velk.calendar: calendar folders and their files
Q_DECLARE_LOGGING_CATEGORY(shortcutsLog) // velk.shortcuts: Focus scripts
Q_DECLARE_LOGGING_CATEGORY(cameraLog)    // velk.camera: camera library and sessions
Q_DECLARE_LOGGING_CATEGORY(updatesLog)   // velk.updates: update feed and its signature

} // namespace platform
