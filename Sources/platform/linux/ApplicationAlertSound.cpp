/*
 * Sounds the alert through QApplication::beep(), leaving the sound to Qt's platform.
 */
#include "platform/linux/ApplicationAlertSound.h"

#include <QApplication>

namespace platform::linux_ {

void ApplicationAlertSound::beep() { QApplication::beep(); }

} // namespace platform::linux_
