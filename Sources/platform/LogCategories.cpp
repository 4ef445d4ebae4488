/*
 * Defines the logging categories the header declares. Each passes QtWarningMsg, so warnings and
 * above print while debug and info lines stay off unless logging rules enable them.
 */
#include "platform/LogCategories.h"

namespace platform {

Q_LOGGING_CATEGORY(settingsLog, "velk.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(hoverLog, "velk.hover", QtWarningMsg)
Q_LOGGING_CATEGORY(mediaLog, "velk.media", QtWarningMsg)
Q_LOGGING_CATEGORY(calendarLog, "velk.calendar", QtWarningMsg)
Q_LOGGING_CATEGORY(shortcutsLog, "velk.shortcuts", QtWarningMsg)
Q_LOGGING_CATEGORY(cameraLog, "velk.camera", QtWarningMsg)
Q_LOGGING_CATEGORY(updatesLog, "velk.updates", QtWarningMsg)

} // namespace platform
