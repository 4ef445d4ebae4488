/*
 * Tests the Focus tab's setup sheet. The sheet checks whether the two focus shortcuts exist by
 * running a look-up through the store's process launcher or shortcuts tool, and shows checking,
 * ready, missing or error. The launcher decides what the look-up meets. RedirectingLauncher runs
 * the test's script tool in place of /usr/bin/shortcuts, HangingLauncher gives a process that
 * blocks until the test calls timeOut(), and the spawn launcher meets whatever the machine has.
 * Each test builds its own store through open(). open() lays the Focus view into a 684 × 435 panel
 * beside an outside button, waits for the look-up the tab starts when it appears, and presses "Set
 * up…" to open the sheet.
 */
#include "store/FocusSession.h"
#include "tabs/StoreViewFixture.h"

#include "controls/VelkPlainControls.h"
#include "platform/linux/FolderShortcutsTool.h"
#include "platform/linux/SpawnProcessLauncher.h"
#include "store/VelkFocusShortcuts.h"
#include "store/VelkLanguage.h"
#include "support/ShellScript.h"
#include "support/ShortcutsTool.h"
#include "support/TempFolder.h"
#include "tabs/VelkFocusSetupView.h"
#include "tabs/VelkFocusView.h"
#include "tabs/VelkSheetOverlay.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <condition_variable>
#include <mutex>

namespace {

// Starts the stand-in tool wherever the runner asks for the real one.
class RedirectingLauncher final : public platform::ProcessLauncher {
public:
    // The tool is the path of the script the test writes, which answers as the real program would.
    explicit RedirectingLauncher(QString tool) : tool_(std::move(tool)) {}
    std::unique_ptr<platform::Process> start(const Launch& launch, QString& error) override
    {
        // Only the program is swapped; the arguments and the rest of the launch pass through
        // unchanged, and any other program runs as asked.
        Launch redirected = launch;
        if (redirected.program == QLatin1String("/usr/bin/shortcuts"))
            redirected.program = tool_;
        return real_.start(redirected, error);
    }

private:
    QString tool_;
    platform::linux_::SpawnProcessLauncher real_;
};

// A tool that never answers: waiting for it blocks until the test lets the wait run out,
// as the runner's time-out would.
class HangingLauncher final : public platform::ProcessLauncher {
public:
    // Each start is counted and gets a fresh process; no program is run.
    std::unique_ptr<platform::Process> start(const Launch&, QString&) override
    {
        ++starts;
        return std::make_unique<Hanging>(*this);
    }
    // The flag is set under the mutex before waking all waiters. It stays set, so any later wait
    // returns at once.
    void timeOut()
    {
        std::lock_guard lock(mutex_);
        timedOut_ = true;
        changed_.notify_all();
    }
    // The count is atomic because the test reads it while the look-up may start processes on
    // another thread; the sheet stays clickable while a wait blocks, so the wait does not run on
    // the GUI thread.
    std::atomic<int> starts{0};

private:
    class Hanging final : public platform::Process {
    public:
        explicit Hanging(HangingLauncher& owner) : owner_(owner) {}
        // The given time-out is ignored; the wait lasts until timeOut(). It then returns false
        // unless terminate() was called first, which tells the caller the process outlived its
        // wait.
        bool waitForFinished(std::chrono::milliseconds) override
        {
            std::unique_lock lock(owner_.mutex_);
            owner_.changed_.wait(lock, [&] { return owner_.timedOut_; });
            return !running_;
        }
        bool isRunning() override { return running_; }
        void terminate() override { running_ = false; }
        int exitStatus() const override { return 15; }
        QByteArray standardOutput() const override { return {}; }
        QByteArray standardError() const override { return {}; }

    private:
        HangingLauncher& owner_;
        // True until terminate() is called.
        bool running_ = true;
    };
    std::mutex mutex_;
    std::condition_variable changed_;
    bool timedOut_ = false;
};

// The Focus tab in a panel of 684 × 435, as the expanded panel holds it, with a button
// of the panel's own outside the sheet's frame.
class VelkFocusSetupViewTest : public StoreViewFixture {
protected:
    // Left empty so that the base does not make a store; open() makes one on the launcher each
    // test needs.
    void SetUp() override {} // each test makes its store on the launcher it needs

    void open(std::shared_ptr<platform::ProcessLauncher> launcher, bool firstLookUpAnswers = true,
              std::shared_ptr<platform::ShortcutsTool> shortcuts = {})
    {
        // Starts from the fake services and replaces only the launcher and the shortcuts tool. A
        // tool that is not passed becomes an empty pointer.
        platform::Services services = fakes.services();
        services.processLauncher = std::move(launcher);
        services.shortcutsTool = std::move(shortcuts);
        store = std::make_unique<VelkStore>(services);
        panel.resize(684, 435);
        // The button sits at the panel's top-left, outside the view, to check that the sheet's
        // overlay catches clicks meant for the panel.
        outside = new QPushButton(&panel);
        outside->setGeometry(8, 8, 40, 30);
        QObject::connect(outside, &QPushButton::clicked, [this] { ++outsideClicks; });
        view = new VelkFocusView(*store, &panel);
        // The view fills only part of the panel, so the overlay's size, equal to the panel's,
        // shows that it covers more than the tab.
        view->setGeometry(22, 129, 640, 263);
        panel.show();
        settle();
        // With a launcher that never answers, this wait would only run out, so those tests skip it
        // and open the sheet while the first look-up still runs.
        if (firstLookUpAnswers) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !store->focus().systemFocusCheckingSetup(); }, 30'000));
        }
        settle();
        // "Set up…" opens the sheet and starts another look-up.
        QTest::mouseClick(child(*view, QStringLiteral("setUp")), Qt::LeftButton);
        settle();
    }

    // The sheet is found under the panel, not the view, because its overlay covers the whole
    // panel.
    VelkFocusSetupView* sheet() { return child<VelkFocusSetupView>(panel, QStringLiteral("focusSetup")); }
    QLabel* statusText() { return child<QLabel>(*sheet(), QStringLiteral("statusText")); }
    QAbstractButton* checkAgain() { return child<QAbstractButton>(*sheet(), QStringLiteral("checkAgain")); }
    // Reads the symbol name of the "mark" image inside a named row, such as "onRow".
    QString mark(const char* row)
    {
        return child<VelkSymbolImage>(*child(*sheet(), QString::fromLatin1(row)), QStringLiteral("mark"))->symbol();
    }
    void awaitAnswer()
    {
        // Waits up to 30 seconds for the sheet to leave the checking state.
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet()->status() != FocusSetupStatus::checking; }, 30'000));
    }

    QWidget panel;
    QPushButton* outside = nullptr;
    int outsideClicks = 0;
    VelkFocusView* view = nullptr;
    // The script tool; setList sets the shell text it runs to answer a list request.
    ShortcutsTool tool;
};

TEST(VelkFocusSetupStatus, TestedInOrder)
{
    // The error text is only checked for being set or empty.
    const QString error = QStringLiteral("Could not list Apple Shortcuts: x");
    // Checking wins over everything, even with an error and both shortcuts found.
    EXPECT_EQ(focusSetupStatus(true, error, true, true, true), FocusSetupStatus::checking);
    // An error comes next, whatever the other flags say.
    EXPECT_EQ(focusSetupStatus(false, error, true, false, false), FocusSetupStatus::error);
    EXPECT_EQ(focusSetupStatus(false, {}, true, true, true), FocusSetupStatus::ready);
    EXPECT_EQ(focusSetupStatus(false, {}, true, true, false), FocusSetupStatus::missing);
    // Both shortcuts found still gives missing when the third argument is false.
    EXPECT_EQ(focusSetupStatus(false, {}, false, true, true), FocusSetupStatus::missing) << "no look-up completed";
}

TEST_F(VelkFocusSetupViewTest, ALookUpThroughTheToolEndsInWhatTheToolSays)
{
    const struct {
        const char* name;
        QByteArray list;
        FocusSetupStatus status;
        QString text;
        const char* onMark;
        const char* offMark;
    } cases[] = {
        {"both found", "printf 'Morning\\nVELK - Focus On\\nVELK - Focus Off\\n'", FocusSetupStatus::ready,
         QStringLiteral("Both shortcuts found. VELK is ready to request Do Not Disturb."), "checkmark.circle.fill",
         "checkmark.circle.fill"},
        {"one missing", "echo 'VELK - Focus On'", FocusSetupStatus::missing,
         QStringLiteral(
             "Put the missing scripts in ~/.config/velk/shortcuts, or open the folder to get the built-in ones."),
         "checkmark.circle.fill", "circle.dashed"},
        {"the tool's error, verbatim", "echo 'The operation couldn’t be completed.' >&2; exit 1",
         FocusSetupStatus::error, QStringLiteral("Could not list the shortcuts: The operation couldn’t be completed."),
         "circle.dashed", "circle.dashed"},
    };
    // The tool answers only once the test has seen the sheet checking.
    const auto gated = [&](const QByteArray& list) {
        // The script polls every 10 ms for a "go" file in the tool's folder and deletes it before
        // printing the list. Each run therefore needs its own release, which gives the test time
        // to see the checking state.
        return "while [ ! -e \"$dir/go\" ]; do sleep 0.01; done; rm -f \"$dir/go\"; " + list;
    };
    tool.setList(gated(cases[0].list));
    const auto release = [&] {
        // Opening the file for writing creates it, which releases one waiting run.
        QFile go(tool.file(QStringLiteral("go")));
        ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    };
    // This release is used by the look-up the tab starts on screen, which open() waits for. The
    // look-up from "Set up…" then waits at the gate with the first case's list.
    release(); // the look-up of the tab coming on screen
    open(std::make_shared<RedirectingLauncher>(tool.path()));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The script changes only while no run of it reads it: the first case's look-up
        // ("Set up…") is already waiting with its list.
        if (&c != &cases[0]) {
            tool.setList(gated(c.list));
            QTest::mouseClick(checkAgain(), Qt::LeftButton);
            settle();
        }
        // Until the release, the sheet shows checking, a spinning progress indicator and a
        // disabled "Check again".
        EXPECT_EQ(sheet()->status(), FocusSetupStatus::checking);
        EXPECT_EQ(statusText()->text(), QStringLiteral("Checking your shortcuts\u2026"));
        EXPECT_TRUE(child<VelkSpinner>(*sheet(), QStringLiteral("progress"))->isSpinning());
        EXPECT_FALSE(checkAgain()->isEnabled());
        release();
        awaitAnswer();
        settle();
        EXPECT_EQ(sheet()->status(), c.status);
        EXPECT_EQ(statusText()->text(), c.text);
        EXPECT_FALSE(child<VelkSpinner>(*sheet(), QStringLiteral("progress"))->isVisible());
        // The status symbol shows only when ready.
        EXPECT_EQ(child<VelkSymbolImage>(*sheet(), QStringLiteral("statusSymbol"))->isVisible(),
                  c.status == FocusSetupStatus::ready);
        EXPECT_EQ(mark("onRow"), QString::fromLatin1(c.onMark));
        EXPECT_EQ(mark("offRow"), QString::fromLatin1(c.offMark));
        EXPECT_TRUE(checkAgain()->isEnabled());
    }
    // The rows name the shortcuts letter for letter.
    EXPECT_EQ(child<QLabel>(*child(*sheet(), QStringLiteral("onRow")), QStringLiteral("name"))->text(),
              VelkFocusShortcuts::onShortcut);
    EXPECT_EQ(child<QLabel>(*child(*sheet(), QStringLiteral("offRow")), QStringLiteral("name"))->text(),
              VelkFocusShortcuts::offShortcut);
}

TEST_F(VelkFocusSetupViewTest, OnThisDesktopTheSheetShowsThatTheToolIsMissing)
{
    // The test needs the program to be absent, so that a start fails.
    if (QFile::exists(QStringLiteral("/usr/bin/shortcuts")))
        GTEST_SKIP() << "this machine has a shortcuts tool";
    open(std::make_shared<platform::linux_::SpawnProcessLauncher>());
    awaitAnswer();
    settle();
    // A start that fails gives an error, not missing.
    EXPECT_EQ(sheet()->status(), FocusSetupStatus::error);
    EXPECT_TRUE(statusText()->text().startsWith(QStringLiteral("Cannot open the shortcuts: ")))
        << statusText()->text().toStdString();
    EXPECT_EQ(mark("onRow"), QStringLiteral("circle.dashed"));
    QTest::mouseClick(child(*sheet(), QStringLiteral("openShortcuts")), Qt::LeftButton);
    // "Open Shortcuts" asks the workspace for that app path even though the tool is missing, and
    // the sheet stays open.
    EXPECT_EQ(fakes.workspace->applications, QStringList{QStringLiteral("/System/Applications/Shortcuts.app")});
    EXPECT_TRUE(view->showingFocusSetup()) << "opening the app leaves the sheet open";
}

TEST_F(VelkFocusSetupViewTest, OnLinuxTheSheetReadsTheShortcutsFolder)
{
    // A private folder stands in for the user's config and default shortcuts, so the test never
    // touches real settings.
    TempFolder home;
    const QString folder = home.file(QStringLiteral("config/velk/shortcuts"));
    const QString defaults = home.file(QStringLiteral("defaults"));
    QDir().mkpath(defaults);
    auto launcher = std::make_shared<platform::linux_::SpawnProcessLauncher>();
    // The folder tool reads the folder directly and is given the launcher and workspace for its
    // own use.
    open(launcher, true,
         std::make_shared<platform::linux_::FolderShortcutsTool>(folder, defaults, launcher, fakes.workspace));
    awaitAnswer();
    settle();
    // The click starts a look-up at once, before any event loop run; then the helper waits for it
    // to finish.
    const auto checkAgainAndWait = [&] {
        QTest::mouseClick(checkAgain(), Qt::LeftButton);
        EXPECT_TRUE(store->focus().systemFocusCheckingSetup());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !store->focus().systemFocusCheckingSetup(); }, 30'000));
        settle();
    };
    // The expected text is whatever the language table gives for this key, so the check holds for
    // this platform's wording.
    const QString missing =
        VelkLanguage::text(QStringLiteral("Missing shortcuts must be created in Apple's Shortcuts app."));

    // Nothing anywhere; the folder itself is made on demand.
    EXPECT_EQ(sheet()->status(), FocusSetupStatus::missing);
    EXPECT_EQ(statusText()->text(), missing);
    // The first look-up creates the folder even though it found nothing.
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // The user's own On, no Off.
    writeShellScript(folder + QStringLiteral("/VELK - Focus On"), "exit 0");
    checkAgainAndWait();
    EXPECT_EQ(sheet()->status(), FocusSetupStatus::missing);
    EXPECT_EQ(mark("onRow"), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(mark("offRow"), QStringLiteral("circle.dashed"));

    // A default fills the gap.
    writeShellScript(defaults + QStringLiteral("/VELK - Focus Off"), "exit 0");
    checkAgainAndWait();
    EXPECT_EQ(sheet()->status(), FocusSetupStatus::ready);
    EXPECT_EQ(mark("offRow"), QStringLiteral("checkmark.circle.fill"));

    // "Open Shortcuts Folder" shows the folder with the default copied in to edit.
    QTest::mouseClick(child(*sheet(), QStringLiteral("openShortcuts")), Qt::LeftButton);
    EXPECT_EQ(fakes.workspace->opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
    // Opening the folder copies the default Off into it as an executable file.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/VELK - Focus Off")).isExecutable());
    EXPECT_TRUE(view->showingFocusSetup());

    // A folder that cannot be made: the error, not the missing text.
    QDir(home.file(QStringLiteral("config"))).removeRecursively();
    home.write(QStringLiteral("config"), "not a folder");
    checkAgainAndWait();
    EXPECT_EQ(sheet()->status(), FocusSetupStatus::error);
    EXPECT_TRUE(statusText()->text().startsWith(QStringLiteral("Could not list the shortcuts: cannot create ")))
        << statusText()->text().toStdString();
    EXPECT_EQ(mark("onRow"), QStringLiteral("circle.dashed"));

    // Opening it now fails, and says so where the user looks.
    QTest::mouseClick(child(*sheet(), QStringLiteral("openShortcuts")), Qt::LeftButton);
    settle();
    EXPECT_TRUE(statusText()->text().startsWith(QStringLiteral("Could not open the shortcuts folder: ")))
        << statusText()->text().toStdString();
    // The failed open is reported in the status text and adds nothing to the workspace's record,
    // which still holds only the earlier open.
    EXPECT_EQ(fakes.workspace->opened.size(), 1);
}

TEST_F(VelkFocusSetupViewTest, AToolThatHangsLeavesTheSheetResponsiveUntilTheTimeOut)
{
    auto launcher = std::make_shared<HangingLauncher>();
    // The tab's own look-up hangs: the sheet opens while it runs.
    open(launcher, false);
    EXPECT_EQ(launcher->starts, 1);
    EXPECT_EQ(sheet()->status(), FocusSetupStatus::checking);
    EXPECT_FALSE(checkAgain()->isEnabled());
    // A click on the disabled "Check again" starts nothing.
    QTest::mouseClick(checkAgain(), Qt::LeftButton);
    QTest::mouseClick(child(*sheet(), QStringLiteral("openShortcuts")), Qt::LeftButton);
    settle();
    // The sheet still handles clicks while the tool hangs.
    EXPECT_EQ(fakes.workspace->applications.size(), 1) << "the sheet answers while the tool hangs";
    EXPECT_EQ(launcher->starts, 1) << "no second look-up while one runs";

    // Once the wait runs out, the sheet leaves checking.
    launcher->timeOut();
    awaitAnswer();
    settle();
    // The fixed message reads as this platform's table has it.
    EXPECT_EQ(statusText()->text(), QStringLiteral("The shortcuts folder did not answer in time. Check again."));
    EXPECT_TRUE(checkAgain()->isEnabled());
}

TEST_F(VelkFocusSetupViewTest, TheSheetCoversThePanelUntilDoneOrEscape)
{
    open(fakes.processLauncher);
    awaitAnswer();
    VelkSheetOverlay* overlay = view->setupSheet();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->geometry(), panel.rect());
    // 520 wide over 684 leaves 82 on each side; the height is the panel's full 435.
    EXPECT_EQ(sheet()->geometry(), QRect(82, 0, 520, 435)) << "520 × 435, centred over the panel";

    // A click outside the sheet reaches neither the panel nor the tab below.
    QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, {}, outside->geometry().center());
    QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, {}, QPoint(40, 300));
    settle();
    EXPECT_EQ(outsideClicks, 0);
    EXPECT_TRUE(view->showingFocusSetup());

    // Escape, also from inside the sheet, dismisses it.
    QTest::keyClick(child<QScrollArea>(*sheet(), QStringLiteral("rows")), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(view->showingFocusSetup());
    // The overlay is removed, not just hidden, so the outside button gets the next click.
    EXPECT_EQ(view->setupSheet(), nullptr);
    QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, {}, outside->geometry().center());
    EXPECT_EQ(outsideClicks, 1);

    // "Done" dismisses it too; a look-up started from it still reaches the store.
    QTest::mouseClick(child(*view, QStringLiteral("setUp")), Qt::LeftButton);
    settle();
    EXPECT_TRUE(view->showingFocusSetup());
    // "Done" closes the sheet while the look-up started by "Set up…" may still be running.
    QTest::mouseClick(child(*sheet(), QStringLiteral("done")), Qt::LeftButton);
    settle();
    EXPECT_FALSE(view->showingFocusSetup());
    EXPECT_EQ(panel.findChild<VelkFocusSetupView*>(), nullptr);
    // That look-up still finishes and its error is stored, with no sheet left to show it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !store->focus().systemFocusCheckingSetup(); }, 10'000));
    EXPECT_TRUE(store->focus().systemFocusSetupError().has_value());
}

} // namespace
