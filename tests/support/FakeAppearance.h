/*
 * Stands in for the desktop's colour scheme: the test sets the desktop preference, a forced scheme
 * overrides it, and every setForced call, resets included, is appended to applied. announce
 * changes the desktop preference and calls back each observer whose context object still exists.
 */
#pragma once

#include "platform/Appearance.h"

#include <QList>
#include <QObject>
#include <QPointer>

// The desktop's preference is set by the test; every forcing is recorded.
class FakeAppearance final : public platform::Appearance {
public:
    void setForced(std::optional<Scheme> scheme) override
    {
        forced = scheme;
        applied.append(scheme);
    }
    // A forced scheme wins: desktop light and forced dark gives dark; forcing nothing falls back
    // to the desktop.
    std::optional<Scheme> effective() const override { return forced ? forced : desktop; }
    std::optional<Scheme> desktopPreference() const override { return desktop; }
    void observeSchemeChanges(QObject* context, std::function<void()> changed) override
    {
        observers.append({context, std::move(changed)});
    }

    // The desktop switches to `scheme` and says so.
    void announce(std::optional<Scheme> scheme)
    {
        desktop = scheme;
        for (const auto& [context, changed] : observers) {
            // The QPointer turns null once its context is destroyed; such observers are skipped
            // but stay in the list.
            if (context)
                changed();
        }
    }

    std::optional<Scheme> desktop = Scheme::light;
    std::optional<Scheme> forced;
    QList<std::optional<Scheme>> applied;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> observers;
};
