#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringView>
#include <QTimer>
#include <chrono>
#include <memory>
#include <mutex>

namespace platform {
class UserDefaults;
}

// The note and its way to the settings. A key typed into a note of megabytes changes the
// text in place; the whole text goes to the settings only once typing rests (kQuiet), at
// the latest kLongest after the first edit not yet handed over, and before every flush of
// the settings (the ends of the process among them). Handing it over per key would copy
// the whole note on the next key, since the settings' writer shares it.
class StoredNote final {
public:
    static constexpr std::chrono::milliseconds kQuiet{1000};
    static constexpr std::chrono::milliseconds kLongest{5000};

    StoredNote(platform::UserDefaults& defaults, QString key, std::chrono::milliseconds quiet = kQuiet,
               std::chrono::milliseconds longest = kLongest);
    // Hands over what is still pending.
    ~StoredNote();
    StoredNote(const StoredNote&) = delete;
    StoredNote& operator=(const StoredNote&) = delete;

    // Main thread only, like every change.
    const QString& text() const { return text_; }
    // A whole new text, handed over at once.
    void set(QString value);
    // Replaces `removed` characters at `from` by `added`; out-of-range parts are clamped
    // to the text. Handed over later.
    void edit(qsizetype from, qsizetype removed, QStringView added);
    bool isHandOverPending() const;

    // Gives the settings the text as it is now, if it changed since; safe from any thread.
    void handOver();

private:
    platform::UserDefaults& defaults_;
    const QString key_;
    const std::chrono::milliseconds quiet_;
    const std::chrono::milliseconds longest_;
    mutable std::mutex mutex_; // the text against a hand-over from another thread
    QString text_;
    bool pending_ = false;
    QElapsedTimer pendingSince_;
    QTimer timer_;
    std::shared_ptr<void> flushHook_;
};
