/*
 * Tests the Linux launcher that spawns a program and hands back a Process object for the child.
 * Arguments must arrive unaltered, and standard output and error are captured separately or
 * discarded. Large output on both pipes must not stall the child, and a failed start returns the
 * system's error text. Terminating or dropping the Process must end the child and what it started.
 * Each test writes a shell script into a temp folder through the fixture's run helper. The scripts
 * record process IDs into files there so the test can check afterwards that those processes are
 * gone.
 */
#include "platform/linux/SpawnProcessLauncher.h"
#include "support/ShellScript.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using platform::ProcessLauncher;
using Output = ProcessLauncher::Output;

namespace {

class SpawnProcessLauncherTest : public ::testing::Test {
protected:
    // Writes body as the script named tool and starts it with both streams piped by default. On a
    // failed start it records the launcher's error text as a test failure and still returns the
    // null pointer.
    std::unique_ptr<platform::Process> run(const QByteArray& body, QStringList args = {}, Output out = Output::pipe,
                                           Output err = Output::pipe)
    {
        const QString script = writeShellScript(folder.file(QStringLiteral("tool")), body);
        QString error;
        auto process =
            launcher.start({.program = script, .arguments = args, .standardOutput = out, .standardError = err}, error);
        EXPECT_TRUE(process) << error.toStdString();
        return process;
    }

    pid_t pidFrom(const QString& name) const
    {
        QFile f(folder.file(name));
        // Gives 0 when the file cannot be opened or holds no number, which the callers' ASSERT_GT
        // checks catch.
        return f.open(QIODevice::ReadOnly) ? pid_t(f.readAll().trimmed().toInt()) : 0;
    }

    // Waits, however slow the machine, until the script has said it is ready; the
    // process is expected to keep running.
    static void awaitOutput(platform::Process& p, const QByteArray& line)
    {
        // At most 600 rounds of 50 ms, about 30 s; every round also checks that the process has
        // not ended early.
        for (int i = 0; i < 600 && !p.standardOutput().contains(line); ++i)
            EXPECT_FALSE(p.waitForFinished(50ms));
        ASSERT_TRUE(p.standardOutput().contains(line));
    }

    TempFolder folder;
    platform::linux_::SpawnProcessLauncher launcher;
};

TEST_F(SpawnProcessLauncherTest, PassesArgumentsAsGivenAndKeepsTheStreamsApart)
{
    // Each argument is printed in brackets, so spaces, quotes, a literal $HOME and an empty last
    // argument show whether any splitting or expansion happened. The script then exits with status
    // 3.
    auto p = run("for a in \"$@\"; do printf '[%s]' \"$a\"; done; cat; echo oops >&2; exit 3",
                 {QStringLiteral("run"), QStringLiteral("VELK - Focus On"), QStringLiteral("$HOME 'x' ü"), QString()});
    ASSERT_TRUE(p->waitForFinished(10s));
    EXPECT_FALSE(p->isRunning());
    EXPECT_EQ(p->exitStatus(), 3);
    // `cat` ends at once: standard input is the null device.
    EXPECT_EQ(p->standardOutput(), QByteArray("[run][VELK - Focus On][$HOME 'x' \xc3\xbc][]"));
    EXPECT_EQ(p->standardError(), QByteArray("oops\n"));
}

TEST_F(SpawnProcessLauncherTest, DiscardedStreamsAreNotKept)
{
    auto p = run("echo out; echo err >&2", {}, Output::discard, Output::discard);
    ASSERT_TRUE(p->waitForFinished(10s));
    EXPECT_EQ(p->exitStatus(), 0);
    EXPECT_TRUE(p->standardOutput().isEmpty());
    EXPECT_TRUE(p->standardError().isEmpty());
}

TEST_F(SpawnProcessLauncherTest, ReadsMegabytesOnBothPipesWithoutBlockingTheChild)
{
    // Writes 3,000,000 a bytes to standard output, then 2,000,000 b bytes to standard error. A
    // child blocks once a pipe nobody drains is full, so finishing within 60 s shows both pipes
    // are read while it runs.
    auto p = run("head -c 3000000 /dev/zero | tr '\\0' a; head -c 2000000 /dev/zero | tr '\\0' b >&2; echo end");
    ASSERT_TRUE(p->waitForFinished(60s));
    EXPECT_EQ(p->exitStatus(), 0);
    // The 3,000,000 a bytes plus the four bytes of "end\n".
    EXPECT_EQ(p->standardOutput().size(), 3000000 + 4);
    EXPECT_TRUE(p->standardOutput().endsWith("aend\n"));
    EXPECT_EQ(p->standardError().size(), 2000000);
}

TEST_F(SpawnProcessLauncherTest, ReportsWhyAProgramCannotStart)
{
    QString error;
    EXPECT_FALSE(launcher.start({.program = folder.file(QStringLiteral("absent"))}, error));
    // The message is the system's text for a file that does not exist.
    EXPECT_EQ(error, QStringLiteral("No such file or directory"));

    // A script written without execute permission, so starting it fails with the system's
    // permission message.
    const QString plain = folder.write(QStringLiteral("plain"), "#!/bin/sh\n");
    EXPECT_FALSE(launcher.start({.program = plain}, error));
    EXPECT_EQ(error, QStringLiteral("Permission denied"));
}

TEST_F(SpawnProcessLauncherTest, TimesOutThenTerminatesTheChildAndWhatItStarted)
{
    // The grandchild ignores SIGTERM, so only the group's SIGKILL stops it.
    const QByteArray body = "echo $$ > " + folder.file(QStringLiteral("pid")).toUtf8() +
                            "; (trap '' TERM; exec sleep 30) & echo $! > " +
                            folder.file(QStringLiteral("child")).toUtf8() + "; echo started; wait";
    // The script records its own PID and the background sleep's PID, prints started, then waits on
    // the sleep.
    auto p = run(body);
    awaitOutput(*p, "started\n");
    EXPECT_FALSE(p->waitForFinished(100ms));
    EXPECT_TRUE(p->isRunning());
    const pid_t pid = pidFrom(QStringLiteral("pid"));
    const pid_t child = pidFrom(QStringLiteral("child"));
    ASSERT_GT(pid, 0);
    ASSERT_GT(child, 0);

    // isRunning is checked right after with no wait, so terminate must return only once the child
    // has ended.
    p->terminate();
    EXPECT_FALSE(p->isRunning());
    EXPECT_NE(p->exitStatus(), 0);
    EXPECT_EQ(p->standardOutput(), QByteArray("started\n"));
    EXPECT_TRUE(processGone(pid));
    for (int i = 0; i < 500 && !processGone(child); ++i)
        ::usleep(10'000); // the grandchild is not ours to collect; give the signal a moment
    EXPECT_TRUE(processGone(child));
}

TEST_F(SpawnProcessLauncherTest, EndsWhenTheChildEndsEvenIfAGrandchildHoldsThePipe)
{
    // The background sleep inherits the output pipe, which stays open after the shell exits. The
    // wait must end on the child's exit, not on end of file.
    auto p = run("echo $$ > " + folder.file(QStringLiteral("pid")).toUtf8() + "; sleep 30 & echo done");
    ASSERT_TRUE(p->waitForFinished(10s));
    EXPECT_EQ(p->exitStatus(), 0);
    EXPECT_EQ(p->standardOutput(), QByteArray("done\n"));
    ::kill(-pidFrom(QStringLiteral("pid")), SIGKILL); // the left-behind sleep
}

TEST_F(SpawnProcessLauncherTest, DroppingARunningProcessStopsIt)
{
    auto p = run("echo $$ > " + folder.file(QStringLiteral("pid")).toUtf8() + "; echo started; exec sleep 30");
    awaitOutput(*p, "started\n");
    const pid_t pid = pidFrom(QStringLiteral("pid"));
    ASSERT_GT(pid, 0);
    // Destroying the Process while the child runs must end it; processGone is checked at once,
    // with no polling.
    p.reset();
    EXPECT_TRUE(processGone(pid));
}

} // namespace
