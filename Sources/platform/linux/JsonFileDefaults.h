#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/UserDefaults.h"

#include <QHash>
#include <QJsonObject>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QObject;

namespace platform::linux_ {

// User defaults kept in one JSON object file. Kinds: true/false is a boolean, a number
// written without fraction an integer, one with a fraction a double, a string a text and
// {"data": "<base64>"} a data value. Members of other shapes are kept as they are and
// written back untouched.
//
// Values live in memory, so a write is visible to the next read at once. The file is
// written behind, on a thread of its own: atomically (mode 0600), `writeDelay` after the
// first change it does not hold yet, and always when the application is about to quit
// and when this object is destroyed. A crash loses at most the last `writeDelay`.
//
// A file that cannot be read, or that is corrupt and cannot be set aside, is never
// written over: the settings then live in memory only, for this run.
class JsonFileDefaults final : public UserDefaults {
public:
    static constexpr std::chrono::milliseconds kWriteDelay{250};

    // An empty path (no home folder to put it in) keeps the settings in memory only.
    explicit JsonFileDefaults(QString path, std::chrono::milliseconds writeDelay = kWriteDelay);
    ~JsonFileDefaults() override;
    JsonFileDefaults(const JsonFileDefaults&) = delete;
    JsonFileDefaults& operator=(const JsonFileDefaults&) = delete;

    std::optional<DefaultsValue> value(const QString& key) const override;
    void setValue(const QString& key, const DefaultsValue& value) override;
    void remove(const QString& key) override;

    // Writes every change made so far and returns once the file holds it (or the write
    // failed, or this run may not write the file).
    void flush();

    const QString& path() const { return path_; }

    // "$XDG_CONFIG_HOME/velk/defaults.json", with ~/.config when the variable is unset;
    // empty when there is no home folder either.
    static QString standardPath();

    // How many copies of corrupt files are kept beside the file: defaults.json.corrupt,
    // then .corrupt.1 and onwards.
    static constexpr int kCorruptCopies = 5;

private:
    void load();
    bool setAside(QString* aside, QString* reason) const;
    void markChanged();
    void runWriter();
    void write(const QByteArray& bytes);

    const QString path_;
    const std::chrono::milliseconds writeDelay_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;    // the writer: a change is due, a flush or the end
    std::condition_variable written_; // flush(): the writer has caught up
    QHash<QString, DefaultsValue> values_;
    QJsonObject foreign_; // members of shapes this store does not read, kept for the file
    quint64 changes_ = 0; // bumped on every write to the values
    quint64 saved_ = 0;   // the change the file was last written for (or the write tried)
    std::optional<std::chrono::steady_clock::time_point> due_;
    bool flushRequested_ = false;
    bool stopping_ = false;
    bool mayWrite_ = true;
    bool reportedWriteFailure_ = false;

    std::thread writer_;
    std::unique_ptr<QObject> quitHook_;
};

} // namespace platform::linux_
