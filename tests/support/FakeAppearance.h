#pragma once

#include "platform/Appearance.h"

#include <QList>

// The desktop's preference is set by the test; every forcing is recorded.
class FakeAppearance final : public platform::Appearance {
public:
    void setForced(std::optional<Scheme> scheme) override
    {
        forced = scheme;
        applied.append(scheme);
    }
    std::optional<Scheme> effective() const override { return forced ? forced : desktop; }

    std::optional<Scheme> desktop = Scheme::light;
    std::optional<Scheme> forced;
    QList<std::optional<Scheme>> applied;
};
