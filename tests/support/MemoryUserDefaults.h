#pragma once

#include "platform/UserDefaults.h"

#include <QHash>
#include <QPointer>
#include <mutex>
#include <vector>

// User defaults kept in memory only. Reads and writes are safe from any thread, as the
// note's hand-over needs.
class MemoryUserDefaults final : public platform::UserDefaults {
public:
    std::optional<platform::DefaultsValue> value(const QString& key) const override
    {
        std::lock_guard lock(mutex);
        const auto it = values.constFind(key);
        if (it == values.constEnd())
            return std::nullopt;
        return *it;
    }
    void setValue(const QString& key, const platform::DefaultsValue& v) override
    {
        std::lock_guard lock(mutex);
        values.insert(key, v);
        ++writes[key];
    }
    void remove(const QString& key) override
    {
        std::lock_guard lock(mutex);
        values.remove(key);
    }
    int writesOf(const QString& key) const
    {
        std::lock_guard lock(mutex);
        return writes.value(key);
    }

    SaveState saveState() const override { return state; }
    void observeSaveState(QObject* context, std::function<void()> changed) override
    {
        observers.push_back({context, std::move(changed)});
    }
    // Takes the late values, as a real store does before it writes.
    void flush() { runHandOvers(); }
    // Steers the save state as a real store's writer would report it.
    void setSaveState(SaveState value)
    {
        state = value;
        for (const auto& [context, changed] : observers)
            if (context)
                changed();
    }

    mutable std::mutex mutex;
    QHash<QString, platform::DefaultsValue> values;
    QHash<QString, int> writes; // number of writes per key, so tests can check what was saved
    SaveState state = SaveState::ok;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> observers;
};
