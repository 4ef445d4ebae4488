#include "e2e/UserRoads.h"

using namespace user_roads;

TEST_P(UserRoads, FromTheShelfCardANoteAndAToDoAndTheNoteOutlivesAQuitThroughTheTray)
{
    startVelk();
    openPanel(VelkTab::shelf);
    // The Shelf tab is the selected one, and only it.
    for (VelkTab tab : VelkTab::allCases()) {
        const auto button = find(Role::pageTab, says(tab.rawValue()));
        ASSERT_TRUE(button.has_value()) << qPrintable(tab.rawValue()) << "\n" << qPrintable(describe());
        EXPECT_EQ(button->has(State::selected), tab == VelkTab::shelf) << qPrintable(tab.rawValue());
    }

    // The note, written as it is typed.
    chooseTab(VelkTab::notes);
    clickField(QStringLiteral("Note"));
    ASSERT_TRUE(desktop->type(QStringLiteral("Velk remembers")));
    EXPECT_TRUE(settingSays("velk.note", "Velk remembers")) << qPrintable(settingsText());

    // A to-do added, checked and deleted.
    chooseTab(VelkTab::tasks);
    clickField(says(QStringLiteral("Add a task\u2026")));
    ASSERT_TRUE(desktop->type(QStringLiteral("Buy milk")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(waitFor([&] { return tasks().size() == 1; })) << qPrintable(settingsText());
    EXPECT_EQ(tasks().value(0).title, QStringLiteral("Buy milk"));
    EXPECT_FALSE(tasks().value(0).done);
    press(Role::checkBox, QStringLiteral("Buy milk"));
    EXPECT_TRUE(waitFor([&] { return tasks().value(0).done; })) << qPrintable(settingsText());
    EXPECT_TRUE(waitFor([&] {
        const auto check = find(Role::checkBox, QStringLiteral("Buy milk"), 0);
        return check && check->has(State::checked);
    })) << qPrintable(describe());
    press(Role::pushButton, says(QStringLiteral("Delete")));
    EXPECT_TRUE(waitFor([&] { return tasks().isEmpty() && settings().contains("velk.tasks"); }))
        << qPrintable(settingsText());

    // Quit from the tray icon's menu.
    const auto quit = openTrayMenu(says(QStringLiteral("Quit Tavrholm Velk")));
    ASSERT_TRUE(quit.has_value()) << "no Quit in the tray menu\n" << qPrintable(describe());
    ASSERT_TRUE(click(quit));
    ASSERT_TRUE(velk->process().waitForFinished(kWaitMs)) << "velk still runs after Quit";
    EXPECT_EQ(velk->process().exitCode(), 0);

    // Started again, the note is there to be written on.
    away();
    startVelk();
    openPanel(VelkTab::notes);
    const auto note = find([](const Node& n) { return n.name == QStringLiteral("Note") && n.has(State::editable); });
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(a11y->readText(*note), QStringLiteral("Velk remembers"));
    clickField(QStringLiteral("Note"));
    ASSERT_TRUE(key(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(desktop->type(QStringLiteral(", again")));
    EXPECT_TRUE(settingSays("velk.note", "Velk remembers, again")) << qPrintable(settingsText());
}

TEST_P(UserRoads, APlayingPlayerShowsInThePreviewAndTheMusicTabTakesPlayPauseAndItsDeathIsSurvived)
{
    player = std::make_unique<QProcess>();
    player->setProcessEnvironment(desktop->environment());
    startVelk();
    player->start(VELK_FAKE_PLAYER, {QStringLiteral("velkroads"), QStringLiteral("So What")});
    ASSERT_TRUE(player->waitForReadyRead(kWaitMs)) << player->readAllStandardError().constData();

    // The preview's music card names the track; the Music tab shows its title.
    ASSERT_TRUE(desktop->movePointer(notch()));
    EXPECT_TRUE(waitFor([&] { return shows(Role::pushButton, QStringLiteral("So What")); })) << qPrintable(describe());
    EXPECT_TRUE(shows(Role::pushButton, says(QStringLiteral("Pause")))) << qPrintable(describe());
    openPanel(VelkTab::media);
    EXPECT_TRUE(waitFor([&] {
        // The tab's title line (the preview's card is a button of that name).
        return find([](const Node& n) { return n.role != Role::pushButton && n.name == QStringLiteral("So What"); }, 0)
            .has_value();
    })) << qPrintable(describe());

    press(Role::pushButton, says(QStringLiteral("Pause")));
    QByteArray said;
    EXPECT_TRUE(waitFor([&] {
        said += player->readAllStandardOutput();
        return said.contains("call PlayPause");
    })) << said.constData();

    // The player dies mid-track: velk goes on, back to the pill once left.
    player->kill();
    ASSERT_TRUE(player->waitForFinished(kWaitMs));
    ASSERT_TRUE(away());
    EXPECT_TRUE(waitFor([&] { return pillShows(); }, 20000)) << qPrintable(describe());
    EXPECT_TRUE(velk->running());
    ASSERT_TRUE(desktop->movePointer(notch()));
    EXPECT_TRUE(waitFor([&] { return previewShows(); })) << qPrintable(describe());
    EXPECT_TRUE(waitFor([&] { return !shows(Role::pushButton, QStringLiteral("So What")); }, 20000))
        << qPrintable(describe());
}

TEST_P(UserRoads, AnEventMadeInTheCalendarTabIsANewCalendarFileAndALostFolderIsSurvived)
{
    const QString calendars = home.file(".local/share/velk/calendars");
    startVelk();
    openPanel(VelkTab::calendar);

    // The title typed, then Tab to the time, whose hour and minutes are typed too (the
    // half of the day as well where the clock has twelve hours; ignored where not).
    const auto create = [&](const QString& title) {
        press(Role::pushButton, says(QStringLiteral("New event")));
        clickField(says(QStringLiteral("What's the event?")));
        ASSERT_TRUE(desktop->type(title));
        ASSERT_TRUE(key(QStringLiteral("Tab")));
        ASSERT_TRUE(desktop->type(QStringLiteral("0930am")));
        press(Role::pushButton, says(QStringLiteral("Save event")));
    };
    create(QStringLiteral("Dentist"));

    const QDir folder(calendars + QStringLiteral("/default"));
    ASSERT_TRUE(waitFor([&] { return folder.entryList({"*.ics"}, QDir::Files).size() == 3; }))
        << qPrintable(folder.entryList().join(' '));
    platform::linux_::VdirCalendarStore reader(calendars);
    const QDateTime now = QDateTime::currentDateTime();
    QStringList titles;
    for (const platform::CalendarEvent& e : reader.events(now.addDays(-30), now.addDays(30))) {
        titles << e.title.value_or(QString());
        if (titles.last() == QStringLiteral("Dentist"))
            EXPECT_EQ(e.start.toLocalTime().time(), QTime(9, 30)) << "the typed time";
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("Dentist"))) << qPrintable(titles.join(", "));

    // The folder goes while the tab shows it: a refresh makes it again, empty, and the
    // next event goes into it.
    ASSERT_TRUE(QDir(calendars).removeRecursively());
    press(Role::pushButton, says(QStringLiteral("Refresh calendar")));
    create(QStringLiteral("Dentist again"));
    EXPECT_TRUE(waitFor([&] { return folder.entryList({"*.ics"}, QDir::Files).size() == 1; }))
        << qPrintable(QDir(calendars).entryList().join(' '));
    EXPECT_TRUE(velk->running());
    EXPECT_TRUE(panelShows()) << qPrintable(describe());
}

TEST_P(UserRoads, SigtermWhileTypingANoteLeavesAWholeSettingsFile)
{
    startVelk();
    openPanel(VelkTab::notes);
    clickField(QStringLiteral("Note"));
    const QString text = QStringLiteral("the quick brown fox jumps over the lazy dog");
    QProcess typing;
    typing.setProcessEnvironment(desktop->environment());
    typing.start(QStringLiteral("xdotool"),
                 {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("25"), text});
    const int afterMs = 200 + int(QRandomGenerator::global()->bounded(900));
    QTest::qWait(afterMs);
    velk->process().terminate();
    ASSERT_TRUE(velk->process().waitForFinished(kWaitMs)) << "after " << afterMs << " ms";
    typing.waitForFinished(kWaitMs);

    const QStringList files = QDir(home.file(".config/velk")).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files, QStringList{QStringLiteral("defaults.json")}) << "after " << afterMs << " ms";
    QJsonParseError error{};
    QFile file(home.file(".config/velk/defaults.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonDocument written = QJsonDocument::fromJson(file.readAll(), &error);
    ASSERT_TRUE(written.isObject()) << qPrintable(error.errorString()) << " after " << afterMs << " ms";
    EXPECT_TRUE(text.startsWith(written.object().value("velk.note").toString()))
        << qPrintable(written.object().value("velk.note").toString()) << " after " << afterMs << " ms";
}

// The settings folder on a read-only mount: what is typed is kept in memory, the file is
// never touched, velk says so once, and SIGTERM still ends it at once.
TEST_P(UserRoads, TypingWithAReadOnlySettingsFolderLeavesTheFileAndSigtermEndsVelk)
{
    SmallTmpfs folder(256);
    if (!folder.isMounted())
        GTEST_SKIP() << "mounting a read-only folder needs root";
    const QByteArray stored = "{\n    \"velk.hover\": true,\n    \"velk.note\": \"kept\"\n}\n";
    QFile seed(folder.file("defaults.json"));
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly) && seed.write(stored) == stored.size());
    seed.close();
    ASSERT_TRUE(folder.setReadOnly(true));
    QDir(home.file(".config/velk")).removeRecursively();
    ASSERT_TRUE(QFile::link(folder.path(), home.file(".config/velk")));

    startVelk();
    openPanel(VelkTab::notes);
    clickField(QStringLiteral("Note"));
    ASSERT_TRUE(desktop->type(QStringLiteral(" and typed")));
    QTest::qWait(1500); // the write behind, and its first retry
    velk->process().terminate();
    QElapsedTimer ending;
    ending.start();
    ASSERT_TRUE(velk->process().waitForFinished(kWaitMs));
    EXPECT_LT(ending.elapsed(), 3000) << "a failing write does not hold up the end";
    const QString said = QString::fromLocal8Bit(velk->process().readAllStandardError());
    EXPECT_EQ(said.count(QStringLiteral("cannot write settings")), 1) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("Read-only file system"))) << qPrintable(said);
    QFile file(folder.file("defaults.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), stored);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"defaults.json"});
    folder.setReadOnly(false);
}

TEST_P(UserRoads, AShelfFileDraggedSlowlyToAnotherApplicationArrivesAndStaysOnTheShelf)
{
    const QString path = home.write("Documents/report.txt", "quarterly report\n");
    const VelkFile entry(QUuid::createUuid(), path);
    const QJsonObject files{{"data", QString::fromLatin1(VelkFile::encodeList({entry}).toBase64())}};
    home.write(".config/velk/defaults.json",
               QJsonDocument(QJsonObject{{"velk.hover", true}, {"velk.files", files}}).toJson());

    // Another application's window, down on the left, away from the panel.
    QProcess target;
    target.setProcessEnvironment(desktop->environment());
    target.start(QStringLiteral(VELK_DROP_TARGET), {});
    ASSERT_TRUE(target.waitForStarted(kWaitMs));
    std::optional<QRect> targetFrame;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (quint64 w : desktop->visibleWindows(QStringLiteral("velk_drop_target")))
                targetFrame = desktop->geometry(w);
            return targetFrame.has_value() && targetFrame->width() >= 200;
        },
        kWaitMs))
        << "the drop target never showed";

    startVelk();
    openPanel(VelkTab::shelf);
    const auto tileNode = find([](const Node& n) { return n.name == QStringLiteral("report.txt"); });
    ASSERT_TRUE(tileNode.has_value()) << qPrintable(describe());
    const QPoint tile = tileNode->centre();

    // As a person drags: press, set off, cross the screen in small steps, rest on the
    // target well past the close delay, release.
    const auto xdotool = [this](const QStringList& arguments) {
        return desktop->run(QStringLiteral("xdotool"), arguments).has_value();
    };
    ASSERT_TRUE(desktop->movePointer(tile));
    QTest::qWait(150);
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    const QPoint goal = targetFrame->center();
    constexpr int kSteps = 30;
    for (int i = 1; i <= kSteps; ++i) {
        ASSERT_TRUE(desktop->movePointer(tile + (goal - tile) * i / kSteps));
        QTest::qWait(40);
    }
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(desktop->movePointer(goal + QPoint(i % 2 ? 3 : -3, 0)));
        QTest::qWait(250);
    }
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));

    const QByteArray expected = "dropped " + QUrl::fromLocalFile(path).toEncoded();
    QByteArray said;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            said += target.readAllStandardOutput();
            return said.contains(expected);
        },
        kWaitMs))
        << "the target received: " << said.constData() << "; " << qPrintable(describe());
    EXPECT_EQ(velk->process().state(), QProcess::Running) << "velk died during the drag";
    // The tile stays: the shelf still holds the file, and so does the disk.
    QTest::qWait(500);
    const QByteArray kept =
        QByteArray::fromBase64(settings().value("velk.files").toObject().value("data").toString().toLatin1());
    EXPECT_EQ(VelkFile::decodeList(kept).value_or(QList<VelkFile>()), QList<VelkFile>{entry});
    EXPECT_TRUE(QFileInfo::exists(path));
    target.kill();
    target.waitForFinished(kWaitMs);
}

// Do Not Disturb through the user's own scripts: Start runs "VELK - Focus On" with the
// session's end time, the clock counts down, Pause runs "VELK - Focus Off", and the Focus
// tab never says it failed.
TEST_P(UserRoads, AFocusSessionRunsTheUsersOnScriptWithItsEndAndPauseTheOffScript)
{
    // Written aside and moved in whole: the file shows only once it holds what the script got.
    const QByteArray script = "#!/bin/sh\nread -r given\nout=\"$HOME/$(basename \"$0\" | tr ' ' _)\"\n"
                              "printf '%s %s' \"$1\" \"$given\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n";
    for (const char* name : {"VELK - Focus On", "VELK - Focus Off"}) {
        const QString path = home.write(QStringLiteral(".config/velk/shortcuts/") + name, script);
        ASSERT_TRUE(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner));
    }
    const QString onRan = home.file("VELK_-_Focus_On"), offRan = home.file("VELK_-_Focus_Off");

    startVelk();
    openPanel(VelkTab::focus);
    const QDateTime pressed = QDateTime::currentDateTimeUtc();
    press(Role::pushButton, QStringLiteral("Start Focus"));
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(onRan); })) << qPrintable(describe());
    QFile on(onRan);
    ASSERT_TRUE(on.open(QIODevice::ReadOnly));
    const QList<QByteArray> given = on.readAll().split(' ');
    ASSERT_EQ(given.size(), 2);
    EXPECT_EQ(given[0], given[1]) << "the end time as the argument and on standard input";
    const QDateTime end = QDateTime::fromString(QString::fromLatin1(given[0]), Qt::ISODate);
    ASSERT_TRUE(end.isValid()) << given[0].constData();
    EXPECT_NEAR(double(pressed.secsTo(end)), 25 * 60.0, 30.0) << given[0].constData();
    EXPECT_FALSE(QFileInfo::exists(offRan));
    // The clock counts down while the session runs.
    EXPECT_TRUE(find([](const Node& n) { return n.name.startsWith(QStringLiteral("24:5")); }).has_value())
        << "the focus clock stood still: " << qPrintable(describe());

    press(Role::pushButton, QStringLiteral("Pause"));
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(offRan); })) << qPrintable(describe());
    EXPECT_FALSE(find([](const Node& n) { return n.name.startsWith(QStringLiteral("Cannot")); }, 0).has_value())
        << qPrintable(describe());
}

// A file added through the picker gets a tile of its own beside the one already on
// the Shelf, at once, without another tab chosen first.
TEST_P(UserRoads, AFileAddedWithThePickerTakesATileOfItsOwn)
{
    const QString first = home.write("Documents/report.txt", "quarterly report\n");
    const QString added = home.write("Documents/minutes.txt", "minutes\n");
    const VelkFile entry(QUuid::createUuid(), first);
    const QJsonObject files{{"data", QString::fromLatin1(VelkFile::encodeList({entry}).toBase64())}};
    home.write(".config/velk/defaults.json",
               QJsonDocument(QJsonObject{{"velk.hover", true}, {"velk.files", files}}).toJson());

    startVelk();
    openPanel(VelkTab::shelf);
    press(Role::pushButton, says(QStringLiteral("Add files")));
    // The picker takes the keyboard in its file name field: the whole path, then Enter.
    ASSERT_TRUE(waitFor([&] {
        return find([](const Node& n) { return n.has(State::editable) && n.has(State::focused); }, 0).has_value();
    })) << qPrintable(describe());
    ASSERT_TRUE(desktop->type(added));
    ASSERT_TRUE(key(QStringLiteral("Return")));

    const auto tile = [&](const QString& name) {
        return find([&](const Node& n) { return n.name == name && n.has(State::showing); });
    };
    ASSERT_TRUE(waitFor([&] { return tile(QStringLiteral("minutes.txt")).has_value(); })) << qPrintable(describe());
    const auto a = tile(QStringLiteral("report.txt")), b = tile(QStringLiteral("minutes.txt"));
    ASSERT_TRUE(a && b) << qPrintable(describe());
    EXPECT_FALSE(a->extents.intersects(b->extents))
        << "tiles at " << a->extents.x() << "," << a->extents.y() << " and " << b->extents.x() << "," << b->extents.y();
    EXPECT_TRUE(panelShows());
}

// On a translated desktop the download folder is the one user-dirs.dirs names, not
// ~/Downloads: the Downloads tab lists what is there.
TEST_P(UserRoads, TheDownloadsTabListsTheDesktopsOwnDownloadFolder)
{
    home.write(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
    home.write("Téléchargements/rapport annuel.pdf", "%PDF-1.4\n");

    startVelk();
    openPanel(VelkTab::downloads);
    EXPECT_TRUE(find([](const Node& n) { return n.name == QStringLiteral("rapport annuel.pdf"); }).has_value())
        << qPrintable(describe());
    EXPECT_FALSE(find([](const Node& n) { return n.name == QStringLiteral("report.pdf"); }, 0).has_value())
        << "~/Downloads is not the desktop's download folder here";
}

INSTANTIATE_TEST_SUITE_P(Screens, UserRoads, ::testing::Values(QSize(1512, 982), QSize(1920, 1080)), screenName);
