#pragma once

#include "platform/UserDefaults.h"

#include <QHash>

// User defaults kept in memory only.
class MemoryUserDefaults final : public platform::UserDefaults {
public:
    std::optional<platform::DefaultsValue> value(const QString& key) const override
    {
        const auto it = values.constFind(key);
        if (it == values.constEnd())
            return std::nullopt;
        return *it;
    }
    void setValue(const QString& key, const platform::DefaultsValue& v) override
    {
        values.insert(key, v);
        ++writes[key];
    }
    void remove(const QString& key) override { values.remove(key); }

    QHash<QString, platform::DefaultsValue> values;
    QHash<QString, int> writes; // number of writes per key, so tests can check what was saved
};
