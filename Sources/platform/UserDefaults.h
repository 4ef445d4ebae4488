#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

class QObject;

namespace platform {

// One stored value. The kinds are kept apart so that a reader can tell a boolean
// from an integer or a text ("an object that must be a boolean").
using DefaultsValue = std::variant<bool, qint64, double, QString, QByteArray>;

// The application's key-value settings store. Writes are visible to the very next
// read. Implementations store `value`/`setValue`; the typed reads live here so that
// every implementation coerces alike.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // The stored value, or nothing when the key is absent or holds a value of a kind
    // this store does not know.
    virtual std::optional<DefaultsValue> value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const DefaultsValue& value) = 0;
    virtual void remove(const QString& key) = 0;

    // Whether the values set so far can reach lasting storage: `ok` while they do (or are
    // about to), else why the last attempt failed. Values are kept in memory either way.
    enum class SaveState { ok, diskFull, readOnly, failed };
    virtual SaveState saveState() const { return SaveState::ok; }
    // Calls `changed` on `context`'s thread after saveState() has changed, for as long as
    // `context` lives. A store that always saves never calls it.
    virtual void observeSaveState(QObject* context, std::function<void()> changed)
    {
        (void)context;
        (void)changed;
    }

    // Typed reads.
    std::optional<QByteArray> data(const QString& key) const;
    // A text; numbers and booleans read as their decimal text ("1" for true), a double
    // in the shortest form that reads back as the same number.
    std::optional<QString> string(const QString& key) const;
    // The store's own coercion: absent is false, numbers are true when non-zero,
    // texts are true when they read "YES", "true" or a non-zero number.
    bool boolean(const QString& key) const;
    // Absent or unusable is 0; a text or a fractional number is truncated like the boolean read.
    qint64 integer(const QString& key) const;
    // The stored value only when it is a boolean.
    std::optional<bool> objectAsBool(const QString& key) const;
    // The stored value only when it is an integer (a number without fraction).
    std::optional<qint64> objectAsInteger(const QString& key) const;

    // For a value that changes faster than it is worth storing (a note as it is typed):
    // its owner sets it from time to time and registers `handOver`, which sets the latest
    // value and is safe from any thread. Every flush runs the hand-overs first, so the
    // ends of the process store what the owner holds. Registered until the returned
    // handle is dropped; dropping it waits for a hand-over under way.
    [[nodiscard]] std::shared_ptr<void> handOverBeforeFlush(std::function<void()> handOver);

    // Typed writes.
    void setData(const QString& key, const QByteArray& v) { setValue(key, v); }
    void setString(const QString& key, const QString& v) { setValue(key, v); }
    void setBool(const QString& key, bool v) { setValue(key, v); }
    void setInteger(const QString& key, qint64 v) { setValue(key, v); }

protected:
    // Implementations call this at the start of a flush, holding none of their own locks.
    void runHandOvers();

private:
    struct HandOvers {
        std::mutex mutex;
        std::vector<std::shared_ptr<std::function<void()>>> list;
    };
    std::shared_ptr<HandOvers> handOvers_ = std::make_shared<HandOvers>();
};

} // namespace platform
