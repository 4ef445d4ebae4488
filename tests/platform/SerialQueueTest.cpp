/*
 * Checks that a SerialQueue runs submitted jobs one at a time, in submission order, on a thread
 * other than the caller's. It also checks that an idle worker thread exits after the queue's idle
 * timeout, and that a later job starts a fresh one. Finally it checks that postToMain defers work
 * to the event loop and drops it once its context object is deleted.
 */
#include "platform/SerialQueue.h"
#include "platform/MainQueue.h"
#include "support/ThreadCount.h"

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

TEST(SerialQueue, RunsJobsInOrderOffTheCallingThread)
{
    std::vector<int> seen;
    // Cleared by any job that runs on the calling thread; atomic because the jobs write it from
    // the worker.
    std::atomic<bool> offMain{true};
    const auto caller = std::this_thread::get_id();
    {
        platform::SerialQueue queue;
        std::atomic<int> done{0};
        for (int i = 0; i < 50; ++i)
            queue.async([&, i] {
                if (std::this_thread::get_id() == caller)
                    offMain = false;
                // seen takes no lock here: jobs on one serial queue do not overlap, and the caller
                // reads it only after the atomic done reaches 50.
                seen.push_back(i);
                ++done;
            });
        while (done < 50)
            std::this_thread::yield();
    }
    EXPECT_TRUE(offMain);
    ASSERT_EQ(seen.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(seen[i], i);
}

// An idle queue gives its thread back; work given after that still runs in order, on
// the queue, and a queue destroyed while idle has nothing to wait for.
TEST(SerialQueue, AnIdleWorkerEndsAndTheNextJobStartsAnother)
{
    const qsizetype before = runningThreadCount();
    // A 20 ms idle timeout, so the worker's exit can be observed quickly.
    platform::SerialQueue queue(std::chrono::milliseconds(20));
    EXPECT_EQ(runningThreadCount(), before); // no job, no thread

    std::mutex mutex;
    std::vector<int> seen;
    std::atomic<int> onQueue{0};
    const auto submit = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            queue.async([&, i] {
                // isCurrent is true only on the queue's own worker, so onQueue reaching 40 shows
                // every job of both batches ran there.
                if (queue.isCurrent())
                    ++onQueue;
                std::lock_guard lock(mutex);
                seen.push_back(i);
            });
    };
    const auto ranUpTo = [&](size_t n) {
        return QTest::qWaitFor([&] {
            std::lock_guard lock(mutex);
            return seen.size() == n;
        });
    };

    submit(0, 20);
    ASSERT_TRUE(ranUpTo(20));
    // Once all 20 jobs are done, the worker should end within its idle time, bringing the thread
    // count back to the baseline.
    EXPECT_TRUE(QTest::qWaitFor([&] { return runningThreadCount() == before; }));
    EXPECT_FALSE(queue.isCurrent());

    // Submitted after the first worker ended, so this batch needs a new thread and must still run
    // in order after the first.
    submit(20, 40);
    ASSERT_TRUE(ranUpTo(40));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_EQ(onQueue, 40);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runningThreadCount() == before; }));
}

TEST(MainQueue, PostsLaterAndDropsWorkForADestroyedContext)
{
    bool ran = false;
    platform::postToMain([&] { ran = true; });
    EXPECT_FALSE(ran); // never synchronous
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);

    bool ranForGone = false;
    auto* context = new QObject;
    platform::postToMain(context, [&] { ranForGone = true; });
    // The context is deleted while the posted call is still pending, so processEvents must drop
    // it.
    delete context;
    QCoreApplication::processEvents();
    EXPECT_FALSE(ranForGone);
}
