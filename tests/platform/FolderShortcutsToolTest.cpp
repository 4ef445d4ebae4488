/*
 * Exercises FolderShortcutsTool through VelkFocusShortcuts with real shell scripts. It covers
 * listing the On and Off shortcuts from a user folder and a defaults folder, running them with the
 * focus end time, reporting a failing script and opening the folder through the workspace. The
 * fixture writes scripts that append what they received to one shared log, so each run reads back
 * as one line. Every runner call answers through a callback, and the fixture spins the event loop
 * until that callback has fired.
 */
#include "platform/linux/FolderShortcutsTool.h"

#include "platform/linux/SpawnProcessLauncher.h"
#include "store/VelkFocusShortcuts.h"
#include "support/RecordingWorkspace.h"
#include "support/ShellScript.h"
#include "support/TempFolder.h"

#include <QTest>
#include <gtest/gtest.h>

using platform::linux_::FolderShortcutsTool;
using Status = VelkFocusShortcuts::SetupStatus;
using Message = std::optional<QString>;

namespace {

// The two script names the runner looks for; the tests name their scripts with them.
const QString on = VelkFocusShortcuts::onShortcut;
const QString off = VelkFocusShortcuts::offShortcut;

// The runner over a real folder of scripts, the defaults in a folder of their own.
class FolderShortcutsToolTest : public ::testing::Test {
public: // the table's cases set the folders up through it
    // Both folders live under the fixture's temporary home, which a test may wipe and rebuild.
    QString userFolder() const { return home.file(QStringLiteral("config/velk/shortcuts")); }
    QString defaultsFolder() const { return home.file(QStringLiteral("defaults")); }

    // A script that records what it got: its arguments, then its standard input.
    QString script(const QString& folder, const QString& name, const QByteArray& tag)
    {
        QDir().mkpath(folder);
        // Each run appends one line of the form tag|argc|$1|stdin: printf writes the first three
        // fields, cat copies standard input and the final echo ends the line. For example, a user
        // script given one argument T with T on its input logs 'user|1|T|T'.
        return writeShellScript(folder + QLatin1Char('/') + name,
                                "printf '" + tag + "|%s|%s|' \"$#\" \"$1\" >> '" + log().toUtf8() + "'\n" + "cat >> '" +
                                    log().toUtf8() + "'; echo >> '" + log().toUtf8() + "'");
    }
    QString log() const { return home.file(QStringLiteral("runs.log")); }
    QStringList runs() const
    {
        QFile f(log());
        // Empty lines are dropped, and a missing log, meaning no script ran, gives an empty list.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }

    std::shared_ptr<FolderShortcutsTool> makeTool(QString folder = {})
    {
        // An empty folder argument means the standard user folder; every tool shares the fixture's
        // launcher and recording workspace.
        return std::make_shared<FolderShortcutsTool>(folder.isEmpty() ? userFolder() : folder, defaultsFolder(),
                                                     launcher, workspace);
    }
    std::unique_ptr<VelkFocusShortcuts> makeRunner(std::shared_ptr<FolderShortcutsTool> tool)
    {
        VelkFocusShortcuts::Configuration c;
        // The runner's temporary files go in a folder of their own, so a test can check that none
        // are left behind.
        c.temporaryFolder = temp.path();
        return std::make_unique<VelkFocusShortcuts>(std::move(tool), c);
    }

    template <class T>
    T await(std::optional<T>& slot)
    {
        // Spins the event loop until the callback has filled the slot, for up to 60 seconds. On
        // timeout the expectation fails and a default value is returned so the test can go on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return slot.has_value(); }, 60'000));
        return slot.value_or(T{});
    }
    Status check(VelkFocusShortcuts& runner)
    {
        std::optional<Status> got;
        // The callback writes into the local `got`; await keeps this frame alive until it has done
        // so.
        runner.checkSetup([&](Status s) { got = s; });
        return await(got);
    }
    Message enable(VelkFocusShortcuts& runner)
    {
        std::optional<Message> got;
        // Enable passes the fixture's end time, which the scripts see in UTC.
        runner.enable(until, [&](Message m) { got = m; });
        return await(got);
    }
    Message disable(VelkFocusShortcuts& runner)
    {
        std::optional<Message> got;
        runner.disable([&](Message m) { got = m; });
        return await(got);
    }

    TempFolder home;
    TempFolder temp;
    std::shared_ptr<platform::linux_::SpawnProcessLauncher> launcher =
        std::make_shared<platform::linux_::SpawnProcessLauncher>();
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
    // One hour ahead of UTC, so 09:30:05 here reaches a script as 08:30:05Z.
    const QDateTime until = QDateTime(QDate(2027, 1, 15), QTime(9, 30, 5), Qt::OffsetFromUTC, 3600);
};

TEST_F(FolderShortcutsToolTest, ListsTheFolderAndFillsMissingNamesFromTheDefaults)
{
    // Each case says which defaults exist, what it puts in the user folder and whether the runner
    // should report an On and an Off shortcut.
    const struct {
        const char* name;
        bool defaultOn, defaultOff; // the defaults folder has these
        std::function<void(FolderShortcutsToolTest&)> user;
        bool hasOn, hasOff;
    } cases[] = {
        {"defaults only, folder made on demand", true, true, {}, true, true},
        {"nothing anywhere", false, false, {}, false, false},
        {"the user's own", false, false,
         [](FolderShortcutsToolTest& t) {
             t.script(t.userFolder(), on, "user");
             t.script(t.userFolder(), off, "user");
         },
         true, true},
        {"not executable, hidden, a folder or another name: not a shortcut", false, false,
         [](FolderShortcutsToolTest& t) {
             // Owner read and write only: without the execute bit it is not counted as the On
             // shortcut.
             QFile::setPermissions(t.script(t.userFolder(), on, "user"), QFile::ReadOwner | QFile::WriteOwner);
             t.script(t.userFolder(), QStringLiteral(".") + off, "user");
             QDir().mkpath(t.userFolder() + QLatin1Char('/') + off);
             t.script(t.userFolder(), off + QStringLiteral(" copy"), "user");
         },
         false, false},
        {"the user's one, the other by default", false, true,
         [](FolderShortcutsToolTest& t) { t.script(t.userFolder(), on, "user"); }, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty home, so scripts from earlier cases do not carry over.
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        if (c.defaultOn)
            script(defaultsFolder(), on, "default");
        if (c.defaultOff)
            script(defaultsFolder(), off, "default");
        if (c.user)
            c.user(*this);
        // A fresh tool and runner for each case; as the last check shows, listing creates the user
        // folder when it is missing.
        const Status s = check(*makeRunner(makeTool()));
        EXPECT_EQ(s.hasOn, c.hasOn);
        EXPECT_EQ(s.hasOff, c.hasOff);
        EXPECT_EQ(s.error, std::nullopt);
        EXPECT_TRUE(QFileInfo(userFolder()).isDir());
    }
}

TEST_F(FolderShortcutsToolTest, AUserScriptOverridesTheDefaultAndReceivesTheEndTime)
{
    script(defaultsFolder(), on, "default");
    script(defaultsFolder(), off, "default");
    script(userFolder(), on, "user");
    auto runner = makeRunner(makeTool());

    // Enable runs the user's On script with the end time. Disable finds no user Off script and
    // runs the default one with no argument and empty input.
    EXPECT_EQ(enable(*runner), std::nullopt);
    EXPECT_EQ(disable(*runner), std::nullopt);
    // The end time in UTC as the single argument and on standard input; none for Off.
    EXPECT_EQ(runs(), (QStringList{QStringLiteral("user|1|2027-01-15T08:30:05Z|2027-01-15T08:30:05Z"),
                                   QStringLiteral("default|0||")}));
    // Nothing the runner put in its temporary folder is left once both runs finish.
    EXPECT_TRUE(QDir(temp.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(FolderShortcutsToolTest, AFailingScriptSpeaksThroughItsErrorLine)
{
    QDir().mkpath(userFolder());
    // This On script prints one line to stderr and exits 1 without logging anything.
    writeShellScript(userFolder() + QLatin1Char('/') + on, "echo 'No supported desktop here' >&2; exit 1");
    script(userFolder(), off, "user");
    auto runner = makeRunner(makeTool());
    // The failure message quotes the shortcut's name and the script's error line.
    EXPECT_EQ(enable(*runner), QStringLiteral("Couldn't run 'VELK - Focus On': No supported desktop here"));
    // Disable still reports no error even though it runs nothing.
    EXPECT_EQ(disable(*runner), std::nullopt);
    EXPECT_TRUE(runs().isEmpty()) << "nothing was switched on, so nothing is switched off";
}

TEST_F(FolderShortcutsToolTest, AFolderThatCannotBeMadeIsReported)
{
    // A regular file named config stands where the user folder's parent should be, so the folder
    // cannot be made.
    const QString blocker = home.write(QStringLiteral("config"), "a file where a folder should be");
    auto tool = makeTool(blocker + QStringLiteral("/velk/shortcuts"));
    const Status s = check(*makeRunner(tool));
    ASSERT_TRUE(s.error);
    EXPECT_TRUE(s.error->startsWith(QStringLiteral("Could not list the shortcuts: cannot create ") + blocker))
        << s.error->toStdString();

    // Opening the same unusable folder fails with its own message and asks the workspace to open
    // nothing.
    const Message opened = tool->open();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->startsWith(QStringLiteral("Could not open the shortcuts folder: "))) << opened->toStdString();
    EXPECT_TRUE(workspace->opened.isEmpty());
}

TEST_F(FolderShortcutsToolTest, OpeningCopiesInTheMissingDefaultsAndShowsTheFolder)
{
    script(defaultsFolder(), on, "default");
    script(defaultsFolder(), off, "default");
    const QString own = script(userFolder(), on, "user");
    auto tool = makeTool();

    // Opening copies the missing Off default in beside the user's own On script and hands the
    // folder's URL to the workspace.
    EXPECT_EQ(tool->open(), std::nullopt);
    EXPECT_EQ(workspace->opened, QList<QUrl>{QUrl::fromLocalFile(userFolder())});
    QFile mine(own), copied(userFolder() + QLatin1Char('/') + off);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly) && copied.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mine.readAll().contains("user|")) << "the user's script is never replaced";
    EXPECT_TRUE(copied.readAll().contains("default|"));
    EXPECT_TRUE(QFileInfo(copied).isExecutable());
    EXPECT_TRUE(copied.permissions() & QFile::WriteOwner) << "a copy the user can edit";

    // No file manager answered: said so, not silent.
    workspace->succeeds = false;
    const Message failed = tool->open();
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->contains(userFolder())) << failed->toStdString();
}

// defaultsFolder takes the program's folder: a 'shortcuts' folder beside it wins, else
// share/velk/shortcuts under the same prefix. For <prefix>/bin without bin/shortcuts, the answer
// is <prefix>/share/velk/shortcuts.
TEST(FolderShortcutsToolPlaces, FindsTheDefaultsBesideTheProgramElseInTheInstall)
{
    TempFolder prefix;
    QDir().mkpath(prefix.file(QStringLiteral("bin")));
    EXPECT_EQ(FolderShortcutsTool::defaultsFolder(prefix.file(QStringLiteral("bin"))),
              prefix.file(QStringLiteral("share/velk/shortcuts")));
    QDir().mkpath(prefix.file(QStringLiteral("bin/shortcuts")));
    EXPECT_EQ(FolderShortcutsTool::defaultsFolder(prefix.file(QStringLiteral("bin"))),
              prefix.file(QStringLiteral("bin/shortcuts")));
}

} // namespace
