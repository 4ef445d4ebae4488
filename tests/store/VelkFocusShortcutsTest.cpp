/*
 * Drives VelkFocusShortcuts against a scripted shortcuts tool, launched through the real process
 * launcher. The tool's listing and run behaviour are set as shell code. Each request goes to the
 * runner with a callback, and the fixture helpers pump the event loop until that callback has
 * filled an optional, so every check sees the answer as delivered on the main thread. The tool
 * records each call as its arguments joined by "|", which is how the tests see whether a listing
 * or a run happened and in what order. The temporary folder is inspected after runs to show no
 * end-time file is left behind.
 */
#include "store/VelkFocusShortcuts.h"

#include "platform/linux/SpawnProcessLauncher.h"
#include "support/RecordingWorkspace.h"
#include "support/ShortcutsTool.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Status = VelkFocusShortcuts::SetupStatus;
using Message = std::optional<QString>;

namespace {

// Shown when the listing outlasts its time-out; the hang test sets that time-out to two seconds.
const QString notResponding =
    QStringLiteral("Apple Shortcuts is not responding. Open Shortcuts once, then check again.");
// Shown when the on-run outlasts its run time-out, as in the hang test.
const QString didNotFinish =
    QStringLiteral("Shortcuts did not finish. Check for a permission dialog in the Shortcuts app.");
// Shell code that prints both shortcut names, one per line; cases append further commands after it
// with "; ".
const QByteArray bothNames = "printf 'VELK - Focus On\\nVELK - Focus Off\\n'";

// Status is checked on its own, without a runner. Readiness needs both names and no error. The
// missing names follow only the two flags, even when there is an error. The description is the
// error whenever there is one, else a sentence built from what is missing.
TEST(VelkFocusShortcutsStatus, SummarisesWhatIsMissingOrWhatWentWrong)
{
    const struct {
        Status status;
        bool ready;
        QStringList missing;
        QString description;
    } cases[] = {
        {{true, true, {}}, true, {}, QStringLiteral("Both Apple Shortcuts are available.")},
        {{false, false, {}},
         false,
         {VelkFocusShortcuts::onShortcut, VelkFocusShortcuts::offShortcut},
         QStringLiteral("Missing: VELK - Focus On, VELK - Focus Off. Open Set up to create them.")},
        {{true, false, {}},
         false,
         {VelkFocusShortcuts::offShortcut},
         QStringLiteral("Missing: VELK - Focus Off. Open Set up to create them.")},
        {{false, true, {}},
         false,
         {VelkFocusShortcuts::onShortcut},
         QStringLiteral("Missing: VELK - Focus On. Open Set up to create them.")},
        // An error is never mixed with missing names, and spoils readiness on its own.
        {{false, false, QStringLiteral("Could not list Apple Shortcuts: x")},
         false,
         {VelkFocusShortcuts::onShortcut, VelkFocusShortcuts::offShortcut},
         QStringLiteral("Could not list Apple Shortcuts: x")},
        {{true, true, QStringLiteral("odd")}, false, {}, QStringLiteral("odd")},
    };
    // Each row is a status built from hasOn, hasOff and an optional error, followed by what it
    // must report.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description.toStdString());
        EXPECT_EQ(c.status.isReady(), c.ready);
        EXPECT_EQ(c.status.missingNames(), c.missing);
        EXPECT_EQ(c.status.description(), c.description);
    }
}

class VelkFocusShortcutsTest : public ::testing::Test {
protected:
    // Both time-outs default to 30 seconds, so only the hang test waits on them. An empty
    // temporary path means the fixture's own folder; a non-empty one lets a test point the runner
    // at a path that is not a folder.
    std::unique_ptr<VelkFocusShortcuts> makeRunner(std::chrono::milliseconds listTimeout = 30s,
                                                   std::chrono::milliseconds runTimeout = 30s, QString temporary = {})
    {
        VelkFocusShortcuts::Configuration c;
        c.toolPath = tool.path();
        c.temporaryFolder = temporary.isEmpty() ? temp.path() : temporary;
        c.listTimeout = listTimeout;
        c.runTimeout = runTimeout;
        return std::make_unique<VelkFocusShortcuts>(launcher, workspace, c);
    }

    // Waits, pumping the event loop, for an answer delivered on the main thread.
    template <class T>
    T await(std::optional<T>& slot)
    {
        // Gives up after 60 seconds; the expectation then fails and a default T is returned so the
        // test carries on and reports further mismatches.
        EXPECT_TRUE(QTest::qWaitFor([&] { return slot.has_value(); }, 60'000));
        return slot.value_or(T{});
    }

    Status check(VelkFocusShortcuts& runner)
    {
        std::optional<Status> got;
        runner.checkSetup([&](Status s) { got = s; });
        return await(got);
    }
    Message enable(VelkFocusShortcuts& runner)
    {
        std::optional<Message> got;
        runner.enable(until, [&](Message m) { got = m; });
        return await(got);
    }
    Message disable(VelkFocusShortcuts& runner)
    {
        std::optional<Message> got;
        runner.disable([&](Message m) { got = m; });
        return await(got);
    }
    // Hidden files are listed as well, so a dot-file left by the runner would also count as left
    // behind.
    QStringList leftInTemp() const { return QDir(temp.path()).entryList(QDir::Files | QDir::Hidden); }

    ShortcutsTool tool;
    TempFolder temp;
    std::shared_ptr<platform::linux_::SpawnProcessLauncher> launcher =
        std::make_shared<platform::linux_::SpawnProcessLauncher>();
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
    // The end time carries milliseconds and a one-hour offset from UTC, so the written input shows
    // both conversion and truncation: 09:30:05.678 at +01:00 becomes 08:30:05Z.
    const QDateTime until = QDateTime(QDate(2027, 1, 15), QTime(9, 30, 5, 678), Qt::OffsetFromUTC, 3600);
    // An on-run is recorded with the input path appended after this prefix; the off-run has no
    // input.
    const QString runOn = QStringLiteral("run|VELK - Focus On|--input-path|");
    const QString runOff = QStringLiteral("run|VELK - Focus Off");
};

TEST_F(VelkFocusShortcutsTest, ReadsTheListingWhateverItsShape)
{
    // A line counts only when it equals a name exactly, case included, after trimming white space,
    // whichever line break ends it. Output that is not valid UTF-8 counts as empty. When the tool
    // fails, printed names are not reported, and the error shows the trimmed error stream or, if
    // that is blank or not UTF-8, a fixed hint. The megabyte row puts both names after 3,000,000
    // bytes of output while 1,000,000 bytes go to the error stream.
    const struct {
        const char* name;
        QByteArray list;
        bool hasOn, hasOff;
        std::optional<QString> error;
    } cases[] = {
        {"among others", "echo Morning; " + bothNames + "; echo Evening", true, true, {}},
        {"carriage returns", "printf 'VELK - Focus Off\\r\\nVELK - Focus On\\r\\n'", true, true, {}},
        {"white space around", "printf '  VELK - Focus On\\t\\n\\tVELK - Focus Off  '", true, true, {}},
        {"unicode and other breaks",
         "printf 'VELK - Focus On\\342\\200\\250VELK - Focus Off\\302\\205x\\vy\\fz\\342\\200\\251'",
         true,
         true,
         {}},
        {"only exact lines", "printf 'VELK - Focus On copy\\nvelk - focus off\\nVELK - Focus Off\\n'", false, true, {}},
        {"repeated", "echo 'VELK - Focus On'; echo 'VELK - Focus On'", true, false, {}},
        {"empty", "true", false, false, {}},
        {"not UTF-8 counts as empty", bothNames + "; printf '\\377\\n'", false, false, {}},
        {"cut off inside a character", bothNames + "; printf '\\303'", false, false, {}},
        {"megabytes, read whole",
         "head -c 3000000 /dev/zero | tr '\\0' x; head -c 1000000 /dev/zero | tr '\\0' y >&2; echo; " + bothNames,
         true,
         true,
         {}},
        {"failure with a reason", "printf '\\n  The operation couldn\\342\\200\\231t be completed.\\r\\n' >&2; exit 1",
         false, false, QStringLiteral("Could not list the shortcuts: The operation couldn\u2019t be completed.")},
        {"failure without a reason", bothNames + "; printf ' \\n' >&2; exit 2", false, false,
         QStringLiteral("Could not list Apple Shortcuts. Open the Shortcuts app and check again.")},
        {"failure with a reason that is not UTF-8", "printf '\\377' >&2; exit 1", false, false,
         QStringLiteral("Could not list Apple Shortcuts. Open the Shortcuts app and check again.")},
    };
    // One runner serves every row, so each check also shows nothing from the previous listing
    // carries over.
    auto runner = makeRunner();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tool.setList(c.list);
        const Status s = check(*runner);
        EXPECT_EQ(s.hasOn, c.hasOn);
        EXPECT_EQ(s.hasOff, c.hasOff);
        EXPECT_EQ(s.error, c.error);
    }
    // Exactly one listing per check, and no run.
    EXPECT_EQ(tool.calls(), QStringList(std::size(cases), QStringLiteral("list")));
}

// The runner is asked to disable without a prior enable, so its answer is known straight away; the
// callback must still come later through the event loop, on the main thread.
TEST_F(VelkFocusShortcutsTest, AnswersLaterOnTheMainThreadEvenWhenTheAnswerIsKnownAtOnce)
{
    auto runner = makeRunner();
    std::optional<Message> got;
    QThread* thread = nullptr;
    runner->disable([&](Message m) {
        got = m;
        thread = QThread::currentThread();
    });
    EXPECT_FALSE(got); // not before the call has returned
    // A second disable is awaited here, which pumps the event loop; by the time it answers, the
    // first callback has run too.
    EXPECT_EQ(disable(*runner), std::nullopt);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, std::nullopt);
    EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    EXPECT_TRUE(tool.calls().isEmpty()); // nothing to turn off: nothing started, nothing listed
}

TEST_F(VelkFocusShortcutsTest, RunsTheOnShortcutWithTheEndTimeInAPrivateFileThatGoesAway)
{
    auto runner = makeRunner();
    EXPECT_EQ(enable(*runner), std::nullopt);

    const QStringList calls = tool.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0], QStringLiteral("list"));
    // The run is recorded as the prefix followed by the path of the input file the tool was
    // handed.
    EXPECT_TRUE(calls[1].startsWith(runOn)) << calls[1].toStdString();
    EXPECT_EQ(calls[1].mid(runOn.size()), tool.inputPath());
    // The file name is velk-focus- followed by an upper-case UUID in its usual 8-4-4-4-12
    // grouping.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^velk-focus-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.txt$"))
                    .match(QFileInfo(tool.inputPath()).fileName())
                    .hasMatch())
        << tool.inputPath().toStdString();
    EXPECT_EQ(QFileInfo(tool.inputPath()).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    EXPECT_EQ(tool.input(), QStringLiteral("2027-01-15T08:30:05Z"));
    // Mode 600: only the owner may read or write the end time.
    EXPECT_EQ(tool.inputMode(), QStringLiteral("600"));
    EXPECT_TRUE(leftInTemp().isEmpty()) << leftInTemp().join(' ').toStdString();
}

TEST_F(VelkFocusShortcutsTest, TurnsOffOnlyWhatItTurnedOn)
{
    auto runner = makeRunner();
    // Only runs are counted here, not listings.
    auto runs = [&] { return tool.calls().filter(QStringLiteral("run|")); };

    // Not ready: nothing is run and the flag stays down.
    tool.setList("echo 'VELK - Focus On'");
    EXPECT_EQ(enable(*runner), QStringLiteral("Missing: VELK - Focus Off. Open Set up to create them."));
    EXPECT_EQ(disable(*runner), std::nullopt);
    EXPECT_TRUE(runs().isEmpty());

    // A failing on-run leaves it down too.
    tool.setList(bothNames);
    tool.setRun("echo 'not allowed' >&2; exit 1");
    // The tool's error stream follows the quoted shortcut name.
    EXPECT_EQ(enable(*runner), QStringLiteral("Couldn't run 'VELK - Focus On': not allowed"));
    EXPECT_EQ(disable(*runner), std::nullopt);
    EXPECT_EQ(runs().size(), 1);

    // Up after a successful on-run; a later failing or not-ready enable keeps it up.
    tool.setRun("exit 0");
    EXPECT_EQ(enable(*runner), std::nullopt);
    tool.setRun("exit 1");
    // Exit status 1 with nothing on the error stream gives a fixed hint instead of a reason.
    EXPECT_EQ(enable(*runner),
              QStringLiteral("The shortcut 'VELK - Focus On' did not run. Create it in Apple Shortcuts."));
    // The listing fails before any run, so this enable runs nothing, and the flag raised by the
    // earlier success stays up.
    tool.setList("exit 1");
    EXPECT_EQ(enable(*runner),
              QStringLiteral("Could not list Apple Shortcuts. Open the Shortcuts app and check again."));

    // A failed off-run keeps it up, so the next disable tries again.
    tool.setRun("printf ' denied \\n' >&2; exit 1");
    // The reason is the trimmed error stream: " denied \n" shows as "denied".
    EXPECT_EQ(disable(*runner), QStringLiteral("Couldn't run 'VELK - Focus Off': denied"));
    tool.setRun("exit 0");
    EXPECT_EQ(disable(*runner), std::nullopt);
    // The flag went down with the successful off-run, so this disable runs nothing and still
    // answers with no message.
    EXPECT_EQ(disable(*runner), std::nullopt);
    // mid(3) skips the three on-runs: the refused one, the successful one and the one that exited
    // 1.
    EXPECT_EQ(runs().mid(3), (QStringList{runOff, runOff}));
    EXPECT_TRUE(leftInTemp().isEmpty());
}

TEST_F(VelkFocusShortcutsTest, WorksRequestsInTheOrderSent)
{
    auto runner = makeRunner();
    std::optional<Message> on, off;
    // Both requests are sent before either is awaited.
    runner->enable(until, [&](Message m) { on = m; });
    runner->disable([&](Message m) {
        EXPECT_TRUE(on); // answers come back in order too
        off = m;
    });
    EXPECT_EQ(await(off), std::nullopt);
    ASSERT_TRUE(on);
    EXPECT_EQ(*on, std::nullopt);
    const QStringList calls = tool.calls();
    // Three calls: one listing for the enable, its on-run, then the off-run, which needs no
    // listing.
    ASSERT_EQ(calls.size(), 3);
    EXPECT_TRUE(calls[1].startsWith(runOn));
    EXPECT_EQ(calls[2], runOff);
}

TEST_F(VelkFocusShortcutsTest, ReportsAToolThatCannotStart)
{
    auto runner = makeRunner();
    // With the tool file gone, the launch itself fails, and the system error text follows a fixed
    // prefix, both for a check and for an enable, which lists first.
    QFile::remove(tool.path());
    const QString cannotOpen = QStringLiteral("Cannot open the shortcuts: No such file or directory");
    EXPECT_EQ(check(*runner).error, cannotOpen);
    EXPECT_EQ(enable(*runner), cannotOpen);

    // The listing works, then the tool makes itself unusable before the run.
    tool.setList(bothNames + "; chmod a-x \"$0\"");
    // The script clears its own execute bits through "$0", so the listing succeeds but the next
    // launch is refused; the end-time file is still removed.
    EXPECT_EQ(enable(*runner), QStringLiteral("Could not launch 'VELK - Focus On': Permission denied"));
    EXPECT_TRUE(leftInTemp().isEmpty());
}

TEST_F(VelkFocusShortcutsTest, StopsAHangingToolAtTheTimeOut)
{
    // Long enough for a loaded machine to start the script and let it write its pid.
    constexpr auto hangFor = 2s;
    // exec replaces the shell with sleep, so the pid written to the file is the very process that
    // hangs and must be killed.
    const QByteArray hang = "echo $$ > '" + tool.file(QStringLiteral("pid")).toUtf8() + "'; exec sleep 30";
    // Reads that pid, or 0 when the file is missing or cannot be opened.
    auto hungPid = [&] {
        QFile f(tool.file(QStringLiteral("pid")));
        return f.open(QIODevice::ReadOnly) ? pid_t(f.readAll().trimmed().toInt()) : pid_t(0);
    };

    tool.setList(hang);
    // A fresh runner with a two-second listing time-out; the 30-second sleep outlasts it.
    EXPECT_EQ(check(*makeRunner(hangFor)).error, notResponding);
    ASSERT_GT(hungPid(), 0);
    EXPECT_TRUE(processGone(hungPid()));

    // The pid file is removed so the second half cannot pass on the first hang's pid.
    QFile::remove(tool.file(QStringLiteral("pid")));
    tool.setList(bothNames);
    tool.setRun(hang);
    // This time the listing answers, and the two-second run time-out is the one that expires.
    EXPECT_EQ(enable(*makeRunner(30s, hangFor)), didNotFinish);
    ASSERT_GT(hungPid(), 0);
    EXPECT_TRUE(processGone(hungPid()));
    // The tool did receive an input path, yet the file is gone after the timed-out run.
    EXPECT_FALSE(tool.inputPath().isEmpty());
    EXPECT_FALSE(QFile::exists(tool.inputPath()));
    EXPECT_TRUE(leftInTemp().isEmpty());
}

TEST_F(VelkFocusShortcutsTest, StartsNothingWhenTheEndTimeCannotBeWritten)
{
    // A plain file stands where the temporary folder should be, so writing the end-time file
    // fails.
    const QString notAFolder = temp.write(QStringLiteral("plain"), "x");
    auto runner = makeRunner(30s, 30s, notAFolder);
    const Message m = enable(*runner);
    ASSERT_TRUE(m);
    // The message is a prefix with a reason after it; the reason's text depends on the system, so
    // only its presence is checked.
    EXPECT_TRUE(m->startsWith(QStringLiteral("Couldn't prepare the focus end time: "))) << m->toStdString();
    EXPECT_GT(m->size(), QStringLiteral("Couldn't prepare the focus end time: ").size());
    // The listing runs first, and the failed write stops the enable before any run.
    EXPECT_EQ(tool.calls(), QStringList{QStringLiteral("list")});
}

TEST_F(VelkFocusShortcutsTest, UsesTheSystemPlacesByDefault)
{
    // Built without a configuration, so the default tool path and time-outs apply.
    VelkFocusShortcuts runner(launcher, workspace);
    runner.openShortcutsApp();
    EXPECT_EQ(workspace->applications, QStringList{QStringLiteral("/System/Applications/Shortcuts.app")});
    // The check below expects no tool at the default path, which holds only on machines without
    // one.
    if (QFile::exists(QStringLiteral("/usr/bin/shortcuts")))
        GTEST_SKIP() << "this machine has a shortcuts tool";
    EXPECT_EQ(check(runner).error, QStringLiteral("Cannot open the shortcuts: No such file or directory"));
}

} // namespace
