#pragma once

#include "platform/linux/LinuxOnly.h"

#include "platform/UserDefaults.h"

#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QObject;

namespace platform::linux_ {

// User defaults kept in one JSON object file. Kinds: true/false is a boolean, a number
// written without fraction an integer, one with a fraction a double, a string a text and
// {"data": "<base64>"} a data value. Members of other shapes are kept as they are and
// written back untouched.
//
// Values live in memory, so a write is visible to the next read at once. The file is
// written behind, on a thread of its own, whole or not at all (mode 0600): `writeDelay`
// after the first change it does not hold yet, when the application is about to quit,
// when this object is destroyed and when the process ends any other way (exit(), a
// termination signal). A write that fails is never counted as saved: it is tried again
// after 1 s, then 2, 4 ... up to every 30 s, and once more at the end, and saveState()
// says why it failed until one succeeds.
//
// A file that cannot be read, is no regular file, is larger than kMaxFileBytes, or is
// corrupt and cannot be set aside, is never written over: the settings then live in
// memory only, for this run.
class JsonFileDefaults final : public UserDefaults {
public:
    static constexpr std::chrono::milliseconds kWriteDelay{250};
    static constexpr std::chrono::milliseconds kFirstRetry{1000};
    static constexpr std::chrono::milliseconds kLongestRetry{30000};
    static constexpr qint64 kMaxFileBytes = qint64(256) << 20;

    // An empty path (no home folder to put it in) keeps the settings in memory only.
    explicit JsonFileDefaults(QString path, std::chrono::milliseconds writeDelay = kWriteDelay);
    ~JsonFileDefaults() override;
    JsonFileDefaults(const JsonFileDefaults&) = delete;
    JsonFileDefaults& operator=(const JsonFileDefaults&) = delete;

    std::optional<DefaultsValue> value(const QString& key) const override;
    void setValue(const QString& key, const DefaultsValue& value) override;
    void remove(const QString& key) override;

    SaveState saveState() const override;
    void observeSaveState(QObject* context, std::function<void()> changed) override;

    // Takes the late values (handOverBeforeFlush), writes every change made so far and
    // returns once the file holds it, or once one more attempt has failed (or this run
    // may not write the file). True when the file holds every change.
    bool flush();

    // Writes what is pending in every live instance; for the ends of the process that
    // skip the normal quit. Safe from any thread but the writers' own.
    static void flushAll();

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
    std::optional<SaveState> write(const QByteArray& bytes);
    void setSaveState(SaveState state);
    void notifyObservers();

    const QString path_;
    const std::chrono::milliseconds writeDelay_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;    // the writer: a change is due, a flush or the end
    std::condition_variable written_; // flush(): the writer has made an attempt
    QHash<QString, DefaultsValue> values_;
    QJsonObject foreign_; // members of shapes this store does not read, kept for the file
    quint64 changes_ = 0; // bumped on every write to the values
    quint64 saved_ = 0;   // the change the file was last written for
    quint64 attempts_ = 0;
    quint64 lastTried_ = 0; // the change the last attempt was for
    std::optional<std::chrono::steady_clock::time_point> due_;
    std::chrono::milliseconds nextRetry_ = kFirstRetry;
    bool flushRequested_ = false;
    bool stopping_ = false;
    bool mayWrite_ = true;
    bool reportedWriteFailure_ = false;
    SaveState saveState_ = SaveState::ok;

    struct Observer {
        QPointer<QObject> context;
        std::function<void()> changed;
    };
    std::vector<Observer> observers_; // main thread only

    std::thread writer_;
    // Lives on the main thread: the quit hook and the hop for save-state news.
    std::unique_ptr<QObject> mainThreadHook_;
};

} // namespace platform::linux_
