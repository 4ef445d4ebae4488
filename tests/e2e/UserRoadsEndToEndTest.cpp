#include "platform/linux/VdirCalendarStore.h"
#include "store/VelkLanguage.h"
#include "store/VelkRecords.h"
#include "support/AccessibilityTree.h"
#include "support/BuildPaths.h"
#include "support/FakeServices.h"
#include "support/ScopedLanguageEnvironment.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"
#include "support/VelkProcess.h"
#include "support/XSession.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <memory>

// A screen size in test names and messages.
static void PrintTo(const QSize& size, std::ostream* out) { *out << size.width() << "x" << size.height(); }

namespace {

constexpr int kStartMs = 20000;
constexpr int kWaitMs = 10000;

using Node = AccessibilityBus::Node;
using Role = AccessibilityBus::Role;
using State = AccessibilityBus::State;

// A text of the panel in `language`, as velk looks it up.
QString says(const QString& key, const QString& language = QStringLiteral("en"))
{
    FakeServices fakes;
    fakes.defaults->setString(VelkLanguage::defaultsKey, language);
    ScopedLanguageEnvironment scope(fakes.defaults, fakes.locale);
    return VelkLanguage::text(key);
}

// A text of the panel in `language` as its table in the sources has it, read apart from
// velk's own lookup.
QString tableSays(const QString& language, const QString& key)
{
    QFile file(QStringLiteral(VELK_SOURCE_DIR "/Resources/%1.lproj/Localizable.strings").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString prefix = QLatin1Char('"') + key + QStringLiteral("\" = \"");
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(prefix) && line.endsWith(QStringLiteral("\";")))
            return line.mid(prefix.size(), line.size() - prefix.size() - 2);
    return {};
}

// A user's day with velk on a desktop of its own, of the size the test is given: a tray,
// a private home holding a calendar folder with a few events, a Downloads folder and a
// settings file, and build/velk started as a user starts it. Every control is found
// through the accessibility tree, as a screen reader finds it, and used with the
// pointer and keyboard where velk says it is.
class UserRoads : public ::testing::TestWithParam<QSize> {
protected:
    void SetUp() override
    {
        desktop = std::make_unique<XSession>(XSession::Options{GetParam()});
        ASSERT_TRUE(desktop->isRunning()) << qPrintable(desktop->error());
        const QDate today = QDate::currentDate();
        home.write(".local/share/velk/calendars/default/standup.ics", event("standup", "Standup", today));
        home.write(".local/share/velk/calendars/default/review.ics", event("review", "Review", today.addDays(1)));
        home.write("Downloads/report.pdf", "%PDF-1.4\n");
        home.write(".config/velk/defaults.json", "{\n    \"velk.hover\": true\n}\n");
        a11y = std::make_unique<AccessibilityBus>(
            desktop->environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")));
        ASSERT_TRUE(a11y->isConnected()) << qPrintable(a11y->error());
        ASSERT_TRUE(desktop->startTrayHost());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !desktop->visibleWindows(QStringLiteral("trayer")).isEmpty(); }, kWaitMs));
        away();
    }

    void TearDown() override
    {
        if (HasFailure() && velk) {
            std::fprintf(stderr, "velk said: %s\n", velk->process().readAllStandardError().constData());
            if (app && velk->running())
                std::fprintf(stderr, "velk shows:\n%s\n", qPrintable(a11y->describe(*app)));
        }
        if (player && player->state() != QProcess::NotRunning) {
            player->kill();
            player->waitForFinished(kWaitMs);
        }
        velk.reset();
        a11y.reset();
        desktop.reset();
    }

    static QByteArray event(const char* uid, const char* title, QDate day)
    {
        const QByteArray date = day.toString("yyyyMMdd").toLatin1();
        return QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//velk//roads//EN\r\nBEGIN:VEVENT\r\nUID:") + uid +
               "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" + date + "T100000\r\nDTEND:" + date +
               "T110000\r\nSUMMARY:" + title + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    }

    QSize screen() const { return GetParam(); }
    // Under the notch, and far below it.
    QPoint notch() const { return {screen().width() / 2, 10}; }
    bool away() { return desktop->movePointer({screen().width() / 2, screen().height() * 2 / 3}); }

    // Started with its tree published, the pill on screen.
    void startVelk()
    {
        QProcessEnvironment env = desktop->environment();
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        velk = std::make_unique<VelkProcess>(VELK_EXECUTABLE, home.path(), env);
        ASSERT_TRUE(velk->running());
        app = a11y->application(QStringLiteral("velk"), kStartMs);
        ASSERT_TRUE(app.has_value()) << "velk published no accessibility tree";
        ASSERT_TRUE(QTest::qWaitFor([&] { return window().has_value(); }, kStartMs)) << "no velk window at the top";
    }

    // velk's window at the top centre of the screen.
    std::optional<Node> window()
    {
        for (const Node& top : a11y->children(*app))
            if (top.has(State::showing) && top.extents.top() == 0 && top.extents.width() >= 200 &&
                std::abs(top.extents.center().x() - screen().width() / 2) <= 1)
                return top;
        return std::nullopt;
    }

    std::optional<Node> find(uint role, const QString& name, int timeoutMs = kWaitMs)
    {
        return a11y->find(*app, role, name, timeoutMs);
    }
    std::optional<Node> find(const std::function<bool(const Node&)>& match, int timeoutMs = kWaitMs)
    {
        return a11y->find(*app, match, timeoutMs);
    }
    // Whether a control so named shows now (a short look).
    bool shows(uint role, const QString& name) { return find(role, name, 0).has_value(); }

    bool click(QPoint at, int button = 1) { return desktop->movePointer(at) && desktop->click(button); }
    bool click(const std::optional<Node>& node, int button = 1) { return node && click(node->centre(), button); }
    bool key(const QString& keys)
    {
        return desktop->run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}).has_value();
    }
    bool wheel(QPoint at, int button, int turns)
    {
        if (!desktop->movePointer(at))
            return false;
        for (int i = 0; i < turns; ++i)
            if (!desktop->click(button))
                return false;
        return true;
    }

    // The control that `match` picks, its scroll view turned with the wheel until the
    // whole control is in sight.
    std::optional<Node> inSight(const std::function<bool(const Node&)>& match)
    {
        if (!find(match))
            return std::nullopt;
        int sideways = 5; // the wheel button that turns the row the way the control lies
        int before = INT_MAX;
        for (int attempt = 0; attempt < 30; ++attempt) {
            const QList<Node> walked = a11y->walk(*app);
            const auto it = std::find_if(walked.cbegin(), walked.cend(), match);
            if (it == walked.cend())
                return std::nullopt;
            const QRect sight = AccessibilityBus::inSight(walked, *it);
            if (sight == it->extents)
                return *it;
            // The scroll view: the nearest part above the control that is itself in sight.
            QRect clip;
            for (QString above = it->parent; clip.isEmpty() && !above.isEmpty();) {
                const auto up =
                    std::find_if(walked.cbegin(), walked.cend(), [&](const Node& n) { return n.path == above; });
                if (up == walked.cend())
                    break;
                clip = AccessibilityBus::inSight(walked, *up);
                above = up->parent;
            }
            if (clip.isEmpty())
                return std::nullopt;
            // Turned over the view's edge, where no control takes the wheel itself.
            if (it->extents.bottom() > clip.bottom() || it->extents.top() < clip.top()) {
                const bool down = it->extents.center().y() > clip.center().y();
                wheel({clip.left() + 4, clip.center().y()}, down ? 5 : 4, 2);
            } else {
                const int distance = std::abs(it->extents.center().x() - clip.center().x());
                if (distance > before)
                    sideways = sideways == 5 ? 4 : 5;
                before = distance;
                wheel(clip.center(), sideways, 3);
            }
            QTest::qWait(50);
        }
        return std::nullopt;
    }

    // The surfaces, told apart by what shows on them.
    bool previewShows(const QString& language = QStringLiteral("en"))
    {
        return shows(Role::pushButton, says(QStringLiteral("SHELF"), language));
    }
    bool panelShows()
    {
        return find([](const Node& n) { return n.role == Role::pageTab; }, 0).has_value();
    }
    bool pillShows() { return window().has_value() && !previewShows() && !panelShows(); }
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = kWaitMs)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    // A tab chosen with the pointer, where its button is once the row is turned to it.
    void chooseTab(VelkTab tab, const QString& language = QStringLiteral("en"))
    {
        const QString title = says(tab.rawValue(), language);
        const auto button = inSight([&](const Node& n) { return n.role == Role::pageTab && n.name == title; });
        ASSERT_TRUE(button.has_value()) << "no tab " << qPrintable(title) << " in sight\n" << qPrintable(describe());
        ASSERT_TRUE(click(button));
        ASSERT_TRUE(waitFor([&] {
            const auto chosen = find(Role::pageTab, title, 0);
            return chosen && chosen->has(State::selected);
        })) << qPrintable(title)
            << " is not the selected tab";
    }

    // Hovering the notch opens the preview; its shelf card opens the panel on the Shelf
    // tab; the tab row moves to `tab`.
    void openPanel(VelkTab tab, const QString& language = QStringLiteral("en"))
    {
        ASSERT_TRUE(desktop->movePointer(notch()));
        ASSERT_TRUE(waitFor([&] { return previewShows(language); })) << "no preview\n" << qPrintable(describe());
        ASSERT_TRUE(click(find(Role::pushButton, says(QStringLiteral("SHELF"), language))));
        ASSERT_TRUE(waitFor([&] { return panelShows(); })) << "no panel\n" << qPrintable(describe());
        if (tab != VelkTab::shelf)
            chooseTab(tab, language);
    }

    // A text field found by its name, clicked, so that it takes what is typed.
    void clickField(const QString& name)
    {
        const auto field = inSight([&](const Node& n) { return n.name == name && n.has(State::editable); });
        ASSERT_TRUE(field.has_value()) << "no field " << qPrintable(name) << "\n" << qPrintable(describe());
        ASSERT_TRUE(click(field));
        ASSERT_TRUE(waitFor([&] {
            const auto now = find([&](const Node& n) { return n.name == name && n.has(State::editable); }, 0);
            return now && now->has(State::focused);
        })) << qPrintable(name)
            << " does not take the keyboard";
    }
    // A button (or any control) found by its role and name, pressed.
    void press(uint role, const QString& name)
    {
        const auto control = inSight([&](const Node& n) { return n.role == role && n.name == name; });
        ASSERT_TRUE(control.has_value()) << "no " << qPrintable(name) << "\n" << qPrintable(describe());
        ASSERT_TRUE(click(control));
    }

    // The settings file as velk wrote it; an empty object while it does not parse.
    QJsonObject settings() const
    {
        QFile file(home.file(".config/velk/defaults.json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
    QString settingsText() const
    {
        QFile file(home.file(".config/velk/defaults.json"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                              : QStringLiteral("(no settings file)");
    }
    bool settingSays(const QString& key, const QString& value)
    {
        return waitFor([&] { return settings().value(key).toString() == value; });
    }
    // The stored to-dos (kept as data, base64 in the file).
    QList<VelkTask> tasks() const
    {
        const QByteArray data =
            QByteArray::fromBase64(settings().value("velk.tasks").toObject().value("data").toString().toLatin1());
        return VelkTask::decodeList(data).value_or(QList<VelkTask>());
    }

    // The tray icon's menu, opened by a right-click on the icon (in the tray at the
    // bottom of the screen), once its item `item` shows.
    std::optional<Node> openTrayMenu(const QString& item)
    {
        std::optional<QRect> icon;
        (void)waitFor([&] {
            for (quint64 w : desktop->visibleWindows(QStringLiteral("velk")))
                if (const auto f = desktop->geometry(w); f && f->top() > screen().height() - 100)
                    icon = f;
            return icon.has_value();
        });
        if (!icon || !click(icon->center(), 3))
            return std::nullopt;
        const auto menu = a11y->announced(
            [](const Node& n) { return (n.role == Role::popupMenu || n.role == Role::menu) && n.has(State::showing); },
            kWaitMs);
        if (!menu)
            return std::nullopt;
        return a11y->find(*menu, Role::menuItem, item, kWaitMs);
    }

    QString describe() { return app ? a11y->describe(*app) : QString(); }

    // The language list: the picker in the row titled "Language" (a picker is named for
    // what it shows), in the language the panel speaks.
    std::optional<Node> languagePicker(const QString& language)
    {
        const QString title = says(QStringLiteral("Language"), language);
        std::optional<Node> found;
        (void)waitFor([&] {
            bool inRow = false;
            for (const Node& n : a11y->walk(*app)) {
                inRow = inRow || (n.role == Role::label && n.name == title);
                if (inRow && n.role == Role::comboBox) {
                    found = n;
                    return true;
                }
            }
            return false;
        });
        if (!found)
            return std::nullopt;
        const QString path = found->path;
        return inSight([&](const Node& n) { return n.path == path; });
    }
    // The preview, opened at the notch and left, is still there `delayMs` after the
    // pointer left, and goes afterwards. Proven by a look that fell inside the delay: one
    // sent late in it whose answer says the preview shows, or one answered early in it
    // that says it is gone (a fault). Where the machine answered too slowly for either,
    // the road is taken again.
    void keptAfterLeaving(int delayMs, const QString& language)
    {
        constexpr int kLateInTheDelayMs = 250; // how late a look counts as proof
        QStringList looks;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            ASSERT_TRUE(desktop->movePointer(notch()));
            ASSERT_TRUE(waitFor([&] { return previewShows(language); })) << qPrintable(describe());
            const auto card = find(Role::pushButton, says(QStringLiteral("SHELF"), language), 0);
            ASSERT_TRUE(card.has_value());
            // Taken before the pointer moves: it cannot have left earlier.
            QElapsedTimer left;
            left.start();
            ASSERT_TRUE(away());
            qint64 lastShownAt = -1, goneAt = -1;
            while (left.elapsed() < delayMs + kWaitMs) {
                const qint64 sent = left.elapsed();
                const bool showing = a11y->showsNow(*card);
                const qint64 answered = left.elapsed();
                if (!showing) {
                    goneAt = answered;
                    break;
                }
                lastShownAt = sent;
                QTest::qWait(10);
            }
            looks << QStringLiteral("attempt %1: last seen %2 ms, gone by %3 ms after leaving")
                         .arg(attempt)
                         .arg(lastShownAt)
                         .arg(goneAt);
            ASSERT_GE(goneAt, 0) << "the preview never went\n" << qPrintable(describe());
            ASSERT_GE(goneAt, delayMs) << "the preview went before its delay: " << qPrintable(looks.join("; "));
            if (lastShownAt >= delayMs - kLateInTheDelayMs)
                break;
            ASSERT_LT(attempt, 3) << "no look fell late in the delay: " << qPrintable(looks.join("; "));
        }
        EXPECT_TRUE(waitFor([&] { return pillShows(); })) << qPrintable(describe());
    }

    // The entry `name` of the open list of the combo box `box`, turned with the wheel
    // until its full height is in sight; its extents then are the part in sight.
    std::optional<Node> listEntry(const Node& box, const QString& name)
    {
        for (QElapsedTimer waited; !waited.isValid() || waited.elapsed() < kWaitMs; QTest::qWait(50)) {
            if (!waited.isValid())
                waited.start();
            const QList<Node> walked = a11y->walk(box);
            const auto it = std::find_if(walked.cbegin(), walked.cend(),
                                         [&](const Node& n) { return n.role == Role::listItem && n.name == name; });
            const auto list = std::find_if(walked.cbegin(), walked.cend(), [&](const Node& n) {
                return n.role == Role::list && it != walked.cend() && n.path == it->parent;
            });
            if (list == walked.cend())
                continue;
            const QRect sight = AccessibilityBus::inSight(walked, *it);
            if (!sight.isEmpty() && sight.top() == it->extents.top() && sight.bottom() == it->extents.bottom()) {
                Node seen = *it;
                seen.extents = sight;
                return seen;
            }
            wheel(list->extents.center(), it->extents.center().y() > list->extents.center().y() ? 5 : 4, 1);
        }
        return std::nullopt;
    }

    // A rest longer than the close delay (0.42 s unless changed).
    static constexpr int restMs = 800;

    TempFolder home;
    std::unique_ptr<XSession> desktop;
    std::unique_ptr<AccessibilityBus> a11y;
    std::unique_ptr<VelkProcess> velk;
    std::optional<Node> app;
    std::unique_ptr<QProcess> player;
};

std::string screenName(const ::testing::TestParamInfo<QSize>& info)
{
    return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
}

} // namespace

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

    const auto create = [&](const QString& title) {
        press(Role::pushButton, says(QStringLiteral("New event")));
        clickField(says(QStringLiteral("What's the event?")));
        ASSERT_TRUE(desktop->type(title));
        press(Role::pushButton, says(QStringLiteral("Save event")));
    };
    create(QStringLiteral("Dentist"));

    const QDir folder(calendars + QStringLiteral("/default"));
    ASSERT_TRUE(waitFor([&] { return folder.entryList({"*.ics"}, QDir::Files).size() == 3; }))
        << qPrintable(folder.entryList().join(' '));
    platform::linux_::VdirCalendarStore reader(calendars);
    const QDateTime now = QDateTime::currentDateTime();
    QStringList titles;
    for (const platform::CalendarEvent& e : reader.events(now.addDays(-30), now.addDays(30)))
        titles << e.title.value_or(QString());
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

TEST_P(UserRoads, ArabicLaysThePanelOutRightToLeftAndSpeaksInTheTrayMenuAndTwoSecondsKeepThePreview)
{
    const QString ar = QStringLiteral("ar");
    startVelk();
    auto quit = openTrayMenu(says(QStringLiteral("Quit Tavrholm Velk")));
    ASSERT_TRUE(quit.has_value()) << "no English tray menu\n" << qPrintable(describe());
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(away());
    openPanel(VelkTab::settings);

    // Arabic, picked from the language list with the keyboard.
    const auto picker = languagePicker(QStringLiteral("en"));
    ASSERT_TRUE(picker.has_value()) << qPrintable(describe());
    ASSERT_TRUE(click(picker));
    const int arabicIndex = int(VelkLanguage::codes().indexOf(ar)) + 1; // after "Automatic"
    ASSERT_GT(arabicIndex, 0);
    for (int i = 0; i < arabicIndex; ++i)
        ASSERT_TRUE(key(QStringLiteral("Down")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(settingSays(VelkLanguage::defaultsKey, "ar")) << qPrintable(settingsText());

    // The tab row runs right to left now: the first tab is the rightmost. The row keeps the
    // selected Settings tab in sight, so the first one may lie past the row's right end.
    ASSERT_TRUE(waitFor([&] { return shows(Role::pageTab, says(QStringLiteral("Settings"), ar)); }))
        << qPrintable(describe());
    const auto settingsTab = inSight(
        [&](const Node& n) { return n.role == Role::pageTab && n.name == says(QStringLiteral("Settings"), ar); });
    EXPECT_TRUE(settingsTab.has_value()) << "the selected tab is out of sight\n" << qPrintable(describe());
    const auto first = find(Role::pageTab, says(QStringLiteral("Music"), ar));
    ASSERT_TRUE(first.has_value()) << qPrintable(describe());
    const auto second = find(Role::pageTab, says(QStringLiteral("Shelf"), ar));
    ASSERT_TRUE(second.has_value());
    EXPECT_GT(first->extents.left(), second->extents.right()) << qPrintable(describe());
    chooseTab(VelkTab::notes, ar);
    clickField(says(QStringLiteral("Note"), ar));
    ASSERT_TRUE(desktop->type(QStringLiteral("rtl")));
    EXPECT_TRUE(settingSays("velk.note", "rtl")) << qPrintable(settingsText());

    // The tray menu speaks Arabic.
    quit = openTrayMenu(says(QStringLiteral("Quit Tavrholm Velk"), ar));
    ASSERT_TRUE(quit.has_value()) << "no Arabic tray menu\n" << qPrintable(describe());
    const auto menu = a11y->announced([&](const Node& n) { return n.path == quit->parent; }, kWaitMs);
    ASSERT_TRUE(menu.has_value());
    EXPECT_TRUE(a11y->find(*menu, Role::menuItem, says(QStringLiteral("Open VELK"), ar), 0).has_value())
        << qPrintable(a11y->describe(*menu));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(away());
    ASSERT_TRUE(waitFor([&] { return pillShows(); })) << qPrintable(describe());

    // Close delay 2.0 s: the slider, scrolled into sight, clicked, then its end key.
    openPanel(VelkTab::settings, ar);
    const QString closeDelay = says(QStringLiteral("Close delay"), ar);
    press(Role::slider, closeDelay);
    ASSERT_TRUE(key(QStringLiteral("End")));
    ASSERT_TRUE(waitFor([&] {
        const auto slider = find(Role::slider, closeDelay, 0);
        return slider && a11y->value(*slider) == a11y->maximum(*slider) && a11y->maximum(*slider) > 0;
    })) << "the close delay is not at its end";

    // The preview, left, stays two seconds.
    ASSERT_TRUE(away());
    ASSERT_TRUE(waitFor([&] { return pillShows(); })) << qPrintable(describe());
    keptAfterLeaving(2000, ar);
}

// Each language picked from the Settings list with the pointer, as a person picks it:
// the list opens on the panel, its last entries included, resting on an entry past the
// close delay folds nothing away, and once chosen the panel speaks the language and
// stays open under the pointer.
TEST_P(UserRoads, EveryLanguageAtTheListsEndIsPickedWithThePointerAndThePanelStaysOpen)
{
    startVelk();
    openPanel(VelkTab::settings);
    // The same picker all along: only its texts change with the language.
    const auto found = languagePicker(QStringLiteral("en"));
    ASSERT_TRUE(found.has_value()) << qPrintable(describe());
    for (const QString code : {"bn", "ar", "ur", "id", "fr", "en"}) {
        // Where the picker is now: a right-to-left language moves it to the other side.
        const Node picker = a11y->refreshed(*found);
        ASSERT_TRUE(picker.has(State::showing)) << qPrintable(describe());
        ASSERT_TRUE(click(picker.centre()));
        const QString entry = VelkLanguage::displayNames().value(code);
        const auto item = listEntry(picker, entry);
        ASSERT_TRUE(item.has_value()) << qPrintable(entry) << " is not in the open list\n"
                                      << qPrintable(a11y->describe(picker));
        ASSERT_TRUE(desktop->movePointer(item->centre()));
        QTest::qWait(restMs);
        ASSERT_TRUE(a11y->showsNow(*item)) << "the list went while resting on " << qPrintable(entry) << "\n"
                                           << qPrintable(describe());
        ASSERT_TRUE(desktop->click());
        QElapsedTimer chosen;
        chosen.start();
        ASSERT_TRUE(settingSays(VelkLanguage::defaultsKey, code)) << qPrintable(settingsText());

        const QString title = tableSays(code, QStringLiteral("Settings"));
        ASSERT_FALSE(title.isEmpty()) << qPrintable(code);
        const auto tab = find(Role::pageTab, title);
        ASSERT_TRUE(tab.has_value()) << qPrintable(code) << ": no tab " << qPrintable(title) << "\n"
                                     << qPrintable(describe());
        // Past the close delay, counted from the list's going, the panel is still there.
        QTest::qWait(std::max(0, int(restMs - chosen.elapsed())));
        ASSERT_TRUE(a11y->showsNow(*tab)) << "the panel folded after choosing " << qPrintable(code) << "\n"
                                          << qPrintable(describe());
    }
}

// However late the signal comes while the user types, the settings file is whole and
// holds what was typed so far.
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
// session's end time, Pause runs "VELK - Focus Off", and the Focus tab never says it failed.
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

    press(Role::pushButton, QStringLiteral("Pause"));
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(offRan); })) << qPrintable(describe());
    EXPECT_FALSE(find([](const Node& n) { return n.name.startsWith(QStringLiteral("Cannot")); }, 0).has_value())
        << qPrintable(describe());
}

// What a person can press, pick, drag or type into.
bool isControl(uint role)
{
    switch (role) {
    case Role::pushButton:
    case Role::toggleButton:
    case Role::checkBox:
    case Role::radioButton:
    case Role::slider:
    case Role::spinButton:
    case Role::comboBox:
    case Role::list:
    case Role::text:
    case Role::entry:
    case Role::pageTab: return true;
    default: return false;
    }
}

// A screen reader can tell every control apart: each has a name.
class EveryControl : public UserRoads {
protected:
    // The controls showing in velk's window that have no name, with where they are.
    QStringList unnamed(const QString& surface)
    {
        QStringList result;
        const auto top = window();
        if (!top)
            return {surface + QStringLiteral(": no window")};
        for (const Node& n : a11y->walk(*top))
            if (isControl(n.role) && n.name.trimmed().isEmpty())
                result << QStringLiteral("%1: a %2 at %3,%4 %5x%6")
                              .arg(surface, a11y->roleName(n))
                              .arg(n.extents.x())
                              .arg(n.extents.y())
                              .arg(n.extents.width())
                              .arg(n.extents.height());
        return result;
    }
};

TEST_P(EveryControl, ThePreviewAndEveryTabNameAllTheirControls)
{
    startVelk();
    ASSERT_TRUE(desktop->movePointer(notch()));
    ASSERT_TRUE(waitFor([&] { return previewShows(); })) << qPrintable(describe());
    QStringList missing = unnamed(QStringLiteral("preview"));
    ASSERT_TRUE(click(find(Role::pushButton, says(QStringLiteral("SHELF")))));
    ASSERT_TRUE(waitFor([&] { return panelShows(); })) << qPrintable(describe());
    for (VelkTab tab : VelkTab::allCases()) {
        chooseTab(tab);
        QTest::qWait(300); // the tab's own content, read in behind
        missing << unnamed(tab.rawValue());
    }
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(Screen, EveryControl, ::testing::Values(QSize(1512, 982)), screenName);

INSTANTIATE_TEST_SUITE_P(Screens, UserRoads, ::testing::Values(QSize(1512, 982), QSize(1920, 1080)), screenName);
