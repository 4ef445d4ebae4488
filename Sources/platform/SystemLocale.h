#pragma once

#include <QStringList>

namespace platform {

// The user's preferred languages, most preferred first, as identifiers such as
// "pt_BR", "en" or "zh-Hant-TW".
class SystemLocale {
public:
    virtual ~SystemLocale() = default;
    virtual QStringList preferredLanguages() const = 0;
};

} // namespace platform
