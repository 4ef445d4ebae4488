#include "platform/SerialQueue.h"
#include "platform/MainQueue.h"

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(SerialQueue, RunsJobsInOrderOffTheCallingThread)
{
    std::vector<int> seen;
    std::atomic<bool> offMain{true};
    const auto caller = std::this_thread::get_id();
    {
        platform::SerialQueue queue;
        std::atomic<int> done{0};
        for (int i = 0; i < 50; ++i)
            queue.async([&, i] {
                if (std::this_thread::get_id() == caller)
                    offMain = false;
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
    delete context;
    QCoreApplication::processEvents();
    EXPECT_FALSE(ranForGone);
}
