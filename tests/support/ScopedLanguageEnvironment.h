#pragma once

#include "store/VelkLanguage.h"

#include <memory>

// Points VelkLanguage at the given defaults and preferred languages for the life of the
// object, then back at the system's. VelkLanguage's environment is process-wide: a test
// that leaves it set would decide what the next test's lookups read.
class ScopedLanguageEnvironment {
public:
    ScopedLanguageEnvironment(std::shared_ptr<platform::UserDefaults> defaults,
                              std::shared_ptr<platform::SystemLocale> locale)
    {
        use(std::move(defaults), std::move(locale));
    }
    ~ScopedLanguageEnvironment() { VelkLanguage::resetEnvironment(); }
    ScopedLanguageEnvironment(const ScopedLanguageEnvironment&) = delete;
    ScopedLanguageEnvironment& operator=(const ScopedLanguageEnvironment&) = delete;

    // Lookups from now on read these instead (the built-in tables stay).
    void use(std::shared_ptr<platform::UserDefaults> defaults, std::shared_ptr<platform::SystemLocale> locale)
    {
        VelkLanguage::setEnvironment(std::move(defaults), std::move(locale));
    }
};
