#include "store/StoredNote.h"

#include "platform/UserDefaults.h"

#include <algorithm>

StoredNote::StoredNote(platform::UserDefaults& defaults, QString key, std::chrono::milliseconds quiet,
                       std::chrono::milliseconds longest)
    : defaults_(defaults), key_(std::move(key)), quiet_(quiet), longest_(longest)
{
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { handOver(); });
    flushHook_ = defaults_.handOverBeforeFlush([this] { handOver(); });
}

StoredNote::~StoredNote()
{
    flushHook_.reset();
    handOver();
}

void StoredNote::set(QString value)
{
    {
        std::lock_guard lock(mutex_);
        text_ = std::move(value);
        pending_ = false;
    }
    timer_.stop();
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
    const auto untilLongest = longest_ - std::chrono::milliseconds(pendingSince_.elapsed());
    timer_.start(std::max(std::chrono::milliseconds(0), std::min(quiet_, untilLongest)));
}

bool StoredNote::isHandOverPending() const
{
    std::lock_guard lock(mutex_);
    return pending_;
}

void StoredNote::handOver()
{
    QString text;
    {
        std::lock_guard lock(mutex_);
        if (!pending_)
            return;
        pending_ = false;
        text = text_; // shares the characters
    }
    defaults_.setString(key_, text);
}
