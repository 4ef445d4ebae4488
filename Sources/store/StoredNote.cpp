/*
 * Keeps the note's text in memory and hands it to the settings later. set() writes at once, while
 * edit() patches the text and arms a single-shot timer whose timeout copies the text on a worker
 * and writes it. A hook on the settings also hands the text over before each flush. pending_ marks
 * text not yet handed over, and every hand-over takes mutex_, so the worker, the flush hook and
 * the main thread take turns.
 */
#include "store/StoredNote.h"

#include "platform/UserDefaults.h"

#include <algorithm>

StoredNote::StoredNote(platform::UserDefaults& defaults, QString key, std::chrono::milliseconds quiet,
                       std::chrono::milliseconds longest, platform::BufferAdvice largeBuffers)
    : defaults_(defaults), key_(std::move(key)), quiet_(quiet), longest_(longest), largeBuffers_(largeBuffers)
{
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { handOverOnWorker(); });
    flushHook_ = defaults_.handOverBeforeFlush([this] { handOver(); });
}

StoredNote::~StoredNote()
{
    // The hook goes first, so a flush during destruction no longer calls into this note. The
    // worker's copy is then awaited before the last hand-over.
    flushHook_.reset();
    if (copying_.valid())
        copying_.wait();
    handOver();
}

void StoredNote::set(QString value)
{
    timer_.stop();
    std::lock_guard lock(mutex_);
    text_ = std::move(value);
    // Cleared because the whole text was just written here; the timer stopped above would
    // otherwise write it a second time.
    pending_ = false;
    defaults_.setString(key_, text_);
}

void StoredNote::edit(qsizetype from, qsizetype removed, QStringView added)
{
    {
        std::lock_guard lock(mutex_);
        from = std::clamp<qsizetype>(from, 0, text_.size());
        removed = std::clamp<qsizetype>(removed, 0, text_.size() - from);
        text_.replace(from, removed, added.data(), added.size());
        if (!pending_)
            pendingSince_.start();
        pending_ = true;
    }
    // Example: quiet 1000 ms, longest 5000 ms, with the first pending edit 4600 ms ago:
    // untilLongest is 400 ms, so the timer fires in 400 ms instead of 1000. Past the limit the
    // value goes negative and is raised to 0.
    const auto untilLongest = longest_ - std::chrono::milliseconds(pendingSince_.elapsed());
    timer_.start(std::max(std::chrono::milliseconds(0), std::min(quiet_, untilLongest)));
}

bool StoredNote::isHandOverPending() const
{
    std::lock_guard lock(mutex_);
    return pending_;
}

void StoredNote::handOver() { handOver(Sharing::share); }

void StoredNote::handOver(Sharing sharing)
{
    std::lock_guard lock(mutex_);
    if (!pending_)
        return;
    pending_ = false;
    defaults_.setString(key_, sharing == Sharing::copy ? copyOfText() : text_);
}

void StoredNote::handOverOnWorker()
{
    if (copying_.valid())
        copying_.wait(); // an earlier copy, long done unless the note is huge
    copying_ = std::async(std::launch::async, [this] { handOver(Sharing::copy); });
}

QString StoredNote::copyOfText() const
{
    QString copy(text_.size(), Qt::Uninitialized);
    if (largeBuffers_)
        largeBuffers_(copy.data(), copy.size() * qsizetype(sizeof(QChar)));
    std::copy(text_.cbegin(), text_.cend(), copy.begin());
    return copy;
}
