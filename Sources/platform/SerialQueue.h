#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// Runs submitted jobs one after another, in the order given, on a worker thread of its
// own. Jobs may block (waiting on a child process, a device); only this queue waits.
// The worker starts with the first job and ends once no job has come for `idleExpiry`,
// so an idle queue holds no thread; the next job starts another. Destroying the queue
// drops jobs not yet started and waits for the running one.
class SerialQueue {
public:
    static constexpr std::chrono::milliseconds defaultIdleExpiry{5000};

    explicit SerialQueue(std::chrono::milliseconds idleExpiry = defaultIdleExpiry);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> job);

    // True when called from within one of this queue's jobs.
    bool isCurrent() const;

private:
    void run();

    const std::chrono::milliseconds idleExpiry_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    bool workerRunning_ = false;
    std::thread worker_;
};

} // namespace platform
