#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/SystemLocale.h"

namespace platform::linux_ {

// Preferred languages from the locale environment: LANGUAGE (a colon-separated
// list), then the first of LC_ALL, LC_MESSAGES and LANG that is set.
class EnvironmentLocale final : public SystemLocale {
public:
    QStringList preferredLanguages() const override;

    // The list for the given variable values; pure, for tests.
    static QStringList fromEnvironment(const QString& language, const QString& lcAll, const QString& lcMessages,
                                       const QString& lang);
};

} // namespace platform::linux_
