#pragma once

#include "platform/BufferAdvice.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringView>
#include <QTimer>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>

namespace platform {
class UserDefaults;
}

// The note and its way to the settings. A key typed into a note of megabytes changes the
// text in place; the whole text goes to the settings only once typing rests (kQuiet), at
// the latest kLongest after the first edit not yet handed over, and before every flush of
// the settings (the ends of the process among them).
// The settings get their own copy of the text, made on a worker when typing rests: were
// they to share it, the next key would copy megabytes on the main thread.
class StoredNote final {
public:
    static constexpr std::chrono::milliseconds kQuiet{1000};
    static constexpr std::chrono::milliseconds kLongest{5000};

    StoredNote(platform::UserDefaults& defaults, QString key, std::chrono::milliseconds quiet = kQuiet,
               std::chrono::milliseconds longest = kLongest, platform::BufferAdvice largeBuffers = nullptr);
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
    enum class Sharing { share, copy };
    void handOver(Sharing sharing);
    void handOverOnWorker();
    QString copyOfText() const;

    platform::UserDefaults& defaults_;
    const QString key_;
    const std::chrono::milliseconds quiet_;
    const std::chrono::milliseconds longest_;
    const platform::BufferAdvice largeBuffers_;
    // The text against a hand-over from another thread; held while the settings get
    // the text, so that hand-overs reach them in the order of the texts.
    mutable std::mutex mutex_;
    QString text_;
    bool pending_ = false;
    QElapsedTimer pendingSince_;
    QTimer timer_;
    std::future<void> copying_;
    std::shared_ptr<void> flushHook_;
};
