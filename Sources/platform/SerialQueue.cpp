/*
 * Keeps jobs in a deque that one mutex guards together with the stop and worker flags, and wakes
 * the worker through a condition variable. A worker thread that idles out clears its flag, and the
 * next async starts a fresh one.
 */
#include "platform/SerialQueue.h"

namespace platform {

namespace {
// Set by each worker thread for its whole run, so isCurrent compares it with this; other threads
// keep null.
thread_local const SerialQueue* runningQueue = nullptr;
} // namespace

SerialQueue::SerialQueue(std::chrono::milliseconds idleExpiry) : idleExpiry_(idleExpiry) {}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void SerialQueue::async(std::function<void()> job)
{
    // Takes the expired worker's handle so that it is joined only after the lock is released,
    // without holding up other callers.
    std::thread ended;
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        jobs_.push_back(std::move(job));
        if (!workerRunning_) {
            // The last worker has given up under this lock and is on its way out: only
            // one worker ever takes jobs, so the order holds.
            ended = std::move(worker_);
            workerRunning_ = true;
            worker_ = std::thread([this] { run(); });
        }
    }
    wake_.notify_one();
    if (ended.joinable())
        ended.join();
}

bool SerialQueue::isCurrent() const { return runningQueue == this; }

void SerialQueue::run()
{
    runningQueue = this;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            // wait_for gives false when idleExpiry passes with no job and no stop; clearing
            // workerRunning_ under the lock lets the next async start a new worker.
            const bool woken = wake_.wait_for(lock, idleExpiry_, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_ || !woken) {
                workerRunning_ = false;
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs outside the lock so async can add jobs meanwhile.
        job();
    }
}

} // namespace platform
