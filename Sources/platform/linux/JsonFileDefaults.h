#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/UserDefaults.h"

#include <QJsonObject>
#include <mutex>

namespace platform::linux_ {

// User defaults kept in one JSON object file. Kinds: true/false is a boolean, a number
// written without fraction an integer, one with a fraction a double, a string a text and
// {"data": "<base64>"} a data value. Every write rewrites the whole file atomically
// (mode 0600). Members of other shapes are kept as they are and written back untouched.
class JsonFileDefaults final : public UserDefaults {
public:
    explicit JsonFileDefaults(QString path);

    std::optional<DefaultsValue> value(const QString& key) const override;
    void setValue(const QString& key, const DefaultsValue& value) override;
    void remove(const QString& key) override;

    const QString& path() const { return path_; }

    // "$XDG_CONFIG_HOME/velk/defaults.json", with ~/.config when the variable is unset.
    static QString standardPath();

private:
    void load();
    void persist();

    const QString path_;
    mutable std::mutex mutex_;
    QJsonObject values_;
    bool reportedWriteFailure_ = false;
};

} // namespace platform::linux_
