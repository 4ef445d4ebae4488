/*
 * Starts the executable three times on one temporary home folder to check single-instance locking.
 * A second copy must exit at once with status 0 and a fixed stderr message, while the first keeps
 * running and keeps its flock. After the first is killed, a third copy must still take the lock
 * even though the lock file remains.
 */
#include "support/BuildPaths.h"
#include "support/TempFolder.h"
#include "support/VelkProcess.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(SingleInstance, ASecondVelkLeavesTheRunningOneAloneAndACrashBlocksNothing)
{
    TempFolder home;
    VelkProcess first(VELK_EXECUTABLE, home.path());
    // Waiting for either the lock or an exit means a failed start is reported next with its
    // stderr.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.holdsFlock() || !first.running(); }, 20000));
    ASSERT_TRUE(first.running()) << first.process().readAllStandardError().constData();

    VelkProcess second(VELK_EXECUTABLE, home.path());
    ASSERT_TRUE(second.process().waitForFinished(20000));
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_EQ(second.process().readAllStandardError(), "velk: already running in this session\n");
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(first.holdsFlock());

    // Killed outright, the first leaves its lock file behind; it must not count.
    first.process().kill();
    // The kill must finish before the third copy starts. A flock lasts only as long as its
    // holder's open descriptor, so the lock is released once the process is gone.
    ASSERT_TRUE(first.process().waitForFinished(10000));
    VelkProcess third(VELK_EXECUTABLE, home.path());
    EXPECT_TRUE(QTest::qWaitFor([&] { return third.holdsFlock() || !third.running(); }, 20000));
    EXPECT_TRUE(third.running()) << third.process().readAllStandardError().constData();
}

} // namespace
