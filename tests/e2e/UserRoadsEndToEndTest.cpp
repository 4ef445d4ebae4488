#include "platform/linux/VdirCalendarStore.h"
#include "shell/VelkRootView.h"
#include "shell/VelkTabBar.h"
#include "store/MediaService.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"
#include "support/BuildPaths.h"
#include "support/FakeServices.h"
#include "support/ScopedLanguageEnvironment.h"
#include "support/TempFolder.h"
#include "support/VelkProcess.h"
#include "support/XSession.h"
#include "tabs/VelkSettingsView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kStartMs = 20000;
constexpr int kWaitMs = 10000;
const QRect kPill(636, 0, 240, 40);
const QRect kPreview(346, 0, 820, 165);
const QRect kPanel(414, 0, 684, 435);

XSession& x() { return *XSession::current; }

// The application's surfaces built again in this process, on a store of fakes in the same
// language: where a control lies on screen when velk shows that surface. The preview and
// the panel fill their window, which the X server places at the top centre.
class Layout {
public:
    explicit Layout(const QString& language = QString())
    {
        if (!language.isEmpty())
            fakes.defaults->setString(VelkLanguage::defaultsKey, language);
        ScopedLanguageEnvironment scope(fakes.defaults, fakes.locale);
        store = std::make_unique<VelkStore>(fakes.services());
    }

    // The centre of `path` (object names from the root view down) in the preview.
    QPoint inPreview(const QString& path)
    {
        store->showPreview();
        return centre(kPreview, path);
    }

    // The centre of `path` in the panel on `tab`, once `prepare` has had the view.
    QPoint inPanel(VelkTab tab, const QString& path, const std::function<void(QWidget&)>& prepare = {})
    {
        store->showTab(tab);
        return centre(kPanel, path, prepare);
    }

    // The button of `tab` on screen, the tab row scrolled to its start or its end.
    QRect tabButtonFrame(VelkTab tab, bool atEnd)
    {
        store->showTab(VelkTab::shelf);
        QRect frame;
        centre(kPanel, QStringLiteral("expandedSurface"), [&](QWidget& root) {
            auto* bar = root.findChild<VelkTabBar*>();
            bar->horizontalScrollBar()->setValue(atEnd ? bar->horizontalScrollBar()->maximum() : 0);
            for (VelkTabButton* button : bar->buttons())
                if (button->tab() == tab)
                    frame = QRect(kPanel.topLeft() + button->mapTo(&root, QPoint()), button->size());
        });
        return frame;
    }
    QPoint tabButton(VelkTab tab, bool atEnd) { return tabButtonFrame(tab, atEnd).center(); }

    FakeServices fakes;
    std::unique_ptr<VelkStore> store;

private:
    // The coalesced refreshes run and the views they make laid out.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
    }

    static QWidget* find(QWidget& root, const QString& path)
    {
        QWidget* at = &root;
        for (const QString& name : path.split(QLatin1Char('/')))
            at = at ? at->findChild<QWidget*>(name) : nullptr;
        return at;
    }

    QPoint centre(QRect window, const QString& path, const std::function<void(QWidget&)>& prepare = {})
    {
        // The language's lookups are process-wide: this layout's only while it is built.
        ScopedLanguageEnvironment scope(fakes.defaults, fakes.locale);
        VelkRootView root(*store);
        root.setAttribute(Qt::WA_DontShowOnScreen);
        root.resize(window.size());
        root.show();
        settle();
        if (prepare) {
            prepare(root);
            settle();
        }
        QWidget* widget = find(root, path);
        if (!widget) {
            ADD_FAILURE() << "the panel has no " << qPrintable(path);
            return {};
        }
        return window.topLeft() + widget->mapTo(&root, widget->rect().center());
    }
};

// A user's day with velk, on a desktop of its own: a tray, a private home holding a
// calendar folder with a few events, a Downloads folder and a settings file, and
// build/velk started as a user starts it.
class UserRoads : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(XSession::current, nullptr);
        const QDate today = QDate::currentDate();
        home.write(".local/share/velk/calendars/default/standup.ics", event("standup", "Standup", today));
        home.write(".local/share/velk/calendars/default/review.ics", event("review", "Review", today.addDays(1)));
        home.write("Downloads/report.pdf", "%PDF-1.4\n");
        home.write(".config/velk/defaults.json", "{\n    \"velk.hover\": true\n}\n");
        ASSERT_TRUE(x().startTrayHost());
        ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, kWaitMs));
        x().movePointer({756, 700});
    }

    void TearDown() override
    {
        if (HasFailure())
            std::fprintf(stderr, "screenshot: %s\nvelk said: %s\n", qPrintable(screenshot()),
                         velk ? velk->process().readAllStandardError().constData() : "");
        if (player && player->state() != QProcess::NotRunning) {
            player->kill();
            player->waitForFinished(kWaitMs);
        }
    }

    static QByteArray event(const char* uid, const char* title, QDate day)
    {
        const QByteArray date = day.toString("yyyyMMdd").toLatin1();
        return QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//velk//roads//EN\r\nBEGIN:VEVENT\r\nUID:") + uid +
               "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" + date + "T100000\r\nDTEND:" + date +
               "T110000\r\nSUMMARY:" + title + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    }

    // Started, with the pill on screen.
    void startVelk()
    {
        velk = std::make_unique<VelkProcess>(VELK_EXECUTABLE, home.path(), x().environment());
        ASSERT_TRUE(velk->running());
        ASSERT_TRUE(shows(kPill, kStartMs)) << qPrintable(seen());
    }

    // velk's window at the top of the screen: the pill, the preview or the panel.
    std::optional<QRect> frame()
    {
        const QList<quint64> windows = x().visibleWindows(QStringLiteral("velk"));
        for (auto it = windows.crbegin(); it != windows.crend(); ++it)
            if (const auto f = x().geometry(*it); f && f->top() == 0 && f->width() >= 200)
                return f;
        return std::nullopt;
    }
    bool shows(QRect expected, int timeoutMs = kWaitMs)
    {
        return QTest::qWaitFor([&] { return frame() == expected; }, timeoutMs);
    }
    QString seen()
    {
        const auto f = frame();
        return f ? QStringLiteral("velk's window at %1,%2 %3x%4")
                       .arg(f->x())
                       .arg(f->y())
                       .arg(f->width())
                       .arg(f->height())
                 : QStringLiteral("no velk window at the top");
    }

    static bool click(QPoint at, int button = 1) { return x().movePointer(at) && x().click(button); }
    static bool key(const QString& keys)
    {
        return x().run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}).has_value();
    }

    // Hovering the notch opens the preview; its shelf card opens the panel on the Shelf
    // tab; a tab button moves to `tab`. Where they are follows the language.
    void openPanel(VelkTab tab, const QString& language = QString())
    {
        ASSERT_TRUE(x().movePointer({756, 10}));
        ASSERT_TRUE(shows(kPreview)) << qPrintable(seen());
        ASSERT_TRUE(click(Layout(language).inPreview(QStringLiteral("shelfCard"))));
        ASSERT_TRUE(shows(kPanel)) << qPrintable(seen());
        if (tab != VelkTab::shelf) {
            ASSERT_TRUE(clickTab(tab, language));
        }
    }

    // The row of tabs turned with the wheel to its start or its end (whichever shows
    // `tab` whole), the position of `tab` there.
    static QPoint scrollTabsTo(VelkTab tab, const QString& language = QString())
    {
        const bool atEnd = VelkTab::Case(tab) >= VelkTab::focus;
        x().movePointer({kPanel.center().x(), 89});
        for (int i = 0; i < 8; ++i)
            x().click(atEnd ? 5 : 4);
        return Layout(language).tabButton(tab, atEnd);
    }
    static bool clickTab(VelkTab tab, const QString& language = QString())
    {
        return click(scrollTabsTo(tab, language));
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
        return QTest::qWaitFor([&] { return settings().value(key).toString() == value; }, kWaitMs);
    }
    // The stored to-dos (kept as data, base64 in the file).
    QList<VelkTask> tasks() const
    {
        const QByteArray data =
            QByteArray::fromBase64(settings().value("velk.tasks").toObject().value("data").toString().toLatin1());
        return VelkTask::decodeList(data).value_or(QList<VelkTask>());
    }

    // The tray icon's menu, opened by a right-click on the icon; its frame.
    std::optional<QRect> openTrayMenu()
    {
        const QList<quint64> before = x().visibleWindows(QStringLiteral("velk"));
        std::optional<QRect> icon;
        for (quint64 w : before)
            if (const auto f = x().geometry(w); f && f->top() > 900)
                icon = f;
        if (!icon || !click(icon->center(), 3))
            return std::nullopt;
        std::optional<QRect> menu;
        (void)QTest::qWaitFor(
            [&] {
                for (quint64 w : x().visibleWindows(QStringLiteral("velk")))
                    if (!before.contains(w))
                        menu = x().geometry(w);
                return menu.has_value() && menu->height() > 40;
            },
            kWaitMs);
        return menu;
    }

    // The screen as the X server has it, kept in the build tree.
    static QImage screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }
    QString screenshot(const QString& suffix = QString())
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString path = QDir::current().absoluteFilePath(
            QStringLiteral("e2e-%1%2.png").arg(QString::fromLatin1(info->name()), suffix));
        screen().save(path);
        return path;
    }

    TempFolder home;
    std::unique_ptr<VelkProcess> velk;
    std::unique_ptr<QProcess> player;
};

// Where `area` of `image` has text: the bounds of the pixels far from its commonest grey
// (the background), a frame of a pixel or two left out.
QRect inkBounds(const QImage& image, QRect area)
{
    area = area.adjusted(3, 3, -3, -3).intersected(image.rect());
    std::array<int, 256> greys{};
    for (int py = area.top(); py <= area.bottom(); ++py)
        for (int px = area.left(); px <= area.right(); ++px)
            ++greys[size_t(qGray(image.pixel(px, py)))];
    const int background = int(std::max_element(greys.begin(), greys.end()) - greys.begin());
    QRect bounds;
    for (int py = area.top(); py <= area.bottom(); ++py)
        for (int px = area.left(); px <= area.right(); ++px)
            if (std::abs(qGray(image.pixel(px, py)) - background) > 80)
                bounds |= QRect(px, py, 1, 1);
    return bounds;
}

// Pixels of `area` in the selected tab's pale gold, set apart from the muted titles.
int goldPixels(const QImage& image, QRect area)
{
    int n = 0;
    for (int py = area.top(); py <= area.bottom(); ++py)
        for (int px = area.left(); px <= area.right(); ++px)
            n += qRed(image.pixel(px, py)) - qBlue(image.pixel(px, py)) > 40 && qGray(image.pixel(px, py)) > 150;
    return n;
}

} // namespace

TEST_F(UserRoads, FromTheShelfCardANoteAndAToDoAndTheNoteOutlivesAQuitThroughTheTray)
{
    startVelk();
    openPanel(VelkTab::shelf);
    // The Shelf tab is the one in gold.
    scrollTabsTo(VelkTab::shelf);
    Layout bar;
    const QImage panel = screen();
    for (VelkTab tab : {VelkTab::media, VelkTab::clipboard, VelkTab::notes})
        EXPECT_GT(goldPixels(panel, bar.tabButtonFrame(VelkTab::shelf, false)),
                  2 * goldPixels(panel, bar.tabButtonFrame(tab, false)) + 5)
            << qPrintable(tab.rawValue()) << "; " << qPrintable(screenshot(QStringLiteral("-shelf")));

    // The note, written as it is typed.
    ASSERT_TRUE(clickTab(VelkTab::notes));
    ASSERT_TRUE(click(Layout().inPanel(VelkTab::notes, QStringLiteral("editor"))));
    ASSERT_TRUE(x().type(QStringLiteral("Velk remembers")));
    EXPECT_TRUE(settingSays("velk.note", "Velk remembers")) << qPrintable(settingsText());

    // A to-do added, checked and deleted.
    ASSERT_TRUE(clickTab(VelkTab::tasks));
    ASSERT_TRUE(click(Layout().inPanel(VelkTab::tasks, QStringLiteral("newTask"))));
    ASSERT_TRUE(x().type(QStringLiteral("Buy milk")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tasks().size() == 1; }, kWaitMs)) << qPrintable(settingsText());
    EXPECT_EQ(tasks().value(0).title, QStringLiteral("Buy milk"));
    EXPECT_FALSE(tasks().value(0).done);
    Layout rows;
    rows.store->addTask(QStringLiteral("Buy milk"));
    const QString row = rows.store->tasks().value(0).id.toString(QUuid::WithoutBraces);
    ASSERT_TRUE(click(rows.inPanel(VelkTab::tasks, row + QStringLiteral("/check"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tasks().value(0).done; }, kWaitMs)) << qPrintable(settingsText());
    ASSERT_TRUE(click(rows.inPanel(VelkTab::tasks, row + QStringLiteral("/delete"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tasks().isEmpty() && settings().contains("velk.tasks"); }, kWaitMs))
        << qPrintable(settingsText());

    // Quit is the menu's last item.
    const auto menu = openTrayMenu();
    ASSERT_TRUE(menu.has_value()) << "no tray menu";
    ASSERT_TRUE(click({menu->center().x(), menu->bottom() - 10}));
    ASSERT_TRUE(velk->process().waitForFinished(kWaitMs)) << "velk still runs after Quit";
    EXPECT_EQ(velk->process().exitCode(), 0);

    // Started again, the note is there to be written on.
    startVelk();
    openPanel(VelkTab::notes);
    ASSERT_TRUE(click(Layout().inPanel(VelkTab::notes, QStringLiteral("editor"))));
    ASSERT_TRUE(key(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(x().type(QStringLiteral(", again")));
    EXPECT_TRUE(settingSays("velk.note", "Velk remembers, again")) << qPrintable(settingsText());
}

TEST_F(UserRoads, APlayingPlayerShowsInThePillAndTheMusicTabTakesPlayPauseAndItsDeathIsSurvived)
{
    player = std::make_unique<QProcess>();
    player->setProcessEnvironment(x().environment());
    startVelk();
    // The idle pill once it has faded in: the same in two looks a moment apart.
    QImage idle;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage before = screen().copy(kPill);
            QTest::qWait(150);
            idle = screen().copy(kPill);
            return idle == before;
        },
        kWaitMs));

    // Playing, the pill (as wide as before: no notch here) shows the music instead.
    player->start(VELK_FAKE_PLAYER, {QStringLiteral("velkroads"), QStringLiteral("So What")});
    ASSERT_TRUE(player->waitForReadyRead(kWaitMs)) << player->readAllStandardError().constData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen().copy(kPill) != idle; }, kWaitMs))
        << qPrintable(screenshot("-pill"));
    EXPECT_TRUE(shows(kPill)) << qPrintable(seen());

    openPanel(VelkTab::media);
    // The title is drawn where the Music tab shows it.
    Layout music;
    music.store->media().setTitle(QStringLiteral("So What"));
    music.store->media().setHasTrack(true);
    music.store->media().setIsPlaying(true);
    QRect title;
    music.inPanel(VelkTab::media, QStringLiteral("title"), [&](QWidget& root) {
        QWidget* label =
            root.findChild<QWidget*>(QStringLiteral("tabView"))->findChild<QWidget*>(QStringLiteral("title"));
        title = QRect(kPanel.topLeft() + label->mapTo(&root, QPoint()), label->size());
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return inkBounds(screen(), title).width() > 10; }, kWaitMs))
        << "no title at " << title.x() << "," << title.y() << " " << title.width() << "x" << title.height();

    ASSERT_TRUE(click(music.inPanel(VelkTab::media, QStringLiteral("playPause"))));
    QByteArray said;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            said += player->readAllStandardOutput();
            return said.contains("call PlayPause");
        },
        kWaitMs))
        << said.constData();

    // The player dies mid-track: velk goes on, and the pill is idle again.
    player->kill();
    ASSERT_TRUE(player->waitForFinished(kWaitMs));
    ASSERT_TRUE(x().movePointer({756, 700}));
    EXPECT_TRUE(shows(kPill)) << qPrintable(seen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen().copy(kPill) == idle; }, 20000))
        << qPrintable(screenshot("-idle"));
    EXPECT_TRUE(velk->running());
}

TEST_F(UserRoads, AnEventMadeInTheCalendarTabIsANewCalendarFileAndALostFolderIsSurvived)
{
    const QString calendars = home.file(".local/share/velk/calendars");
    startVelk();
    openPanel(VelkTab::calendar);

    Layout form;
    const auto opened = [](QWidget& root) {
        QTest::mouseClick(root.findChild<QAbstractButton*>(QStringLiteral("newEventToggle")), Qt::LeftButton);
    };
    const auto create = [&](const QString& title) {
        ASSERT_TRUE(click(form.inPanel(VelkTab::calendar, QStringLiteral("newEventToggle"))));
        ASSERT_TRUE(click(form.inPanel(VelkTab::calendar, QStringLiteral("eventTitle"), opened)));
        ASSERT_TRUE(x().type(title));
        ASSERT_TRUE(click(form.inPanel(VelkTab::calendar, QStringLiteral("saveEventButton"), opened)));
    };
    create(QStringLiteral("Dentist"));

    const QDir folder(calendars + QStringLiteral("/default"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return folder.entryList({"*.ics"}, QDir::Files).size() == 3; }, kWaitMs))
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
    ASSERT_TRUE(click(Layout().inPanel(VelkTab::calendar, QStringLiteral("refreshButton"))));
    create(QStringLiteral("Dentist again"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return folder.entryList({"*.ics"}, QDir::Files).size() == 1; }, kWaitMs))
        << qPrintable(QDir(calendars).entryList().join(' '));
    EXPECT_TRUE(velk->running());
    EXPECT_TRUE(shows(kPanel)) << qPrintable(seen());
}

TEST_F(UserRoads, ArabicLaysThePanelAndTheTrayMenuOutRightToLeftAndTwoSecondsKeepThePreview)
{
    startVelk();
    // The tray menu in English first, to set the Arabic one against.
    auto menu = openTrayMenu();
    ASSERT_TRUE(menu.has_value()) << "no tray menu";
    const QRect english = inkBounds(screen(), *menu);
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(x().movePointer({756, 700}));
    openPanel(VelkTab::settings);

    // Arabic, picked from the language list with the keyboard.
    ASSERT_TRUE(click(Layout().inPanel(VelkTab::settings, QStringLiteral("languageSelection"))));
    const int arabicIndex = int(VelkSettingsView::languageOptions().indexOf(QStringLiteral("ar")));
    ASSERT_GT(arabicIndex, 0);
    for (int i = 0; i < arabicIndex; ++i)
        ASSERT_TRUE(key(QStringLiteral("Down")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(settingSays(VelkLanguage::defaultsKey, "ar")) << qPrintable(settingsText());

    // The tab bar runs right to left now: the Notes tab is where the Arabic layout has it.
    Layout rtl(QStringLiteral("ar"));
    const QPoint notes = scrollTabsTo(VelkTab::notes, QStringLiteral("ar"));
    EXPECT_GT(std::abs(notes.x() - Layout().tabButton(VelkTab::notes, false).x()), 40);
    ASSERT_TRUE(click(notes));
    ASSERT_TRUE(click(rtl.inPanel(VelkTab::notes, QStringLiteral("editor"))));
    ASSERT_TRUE(x().type(QStringLiteral("rtl")));
    EXPECT_TRUE(settingSays("velk.note", "rtl")) << qPrintable(settingsText());

    // The tray menu is mirrored: its shortcuts, at the trailing edge, moved to the left.
    menu = openTrayMenu();
    ASSERT_TRUE(menu.has_value()) << "no tray menu";
    const QRect arabic = inkBounds(screen(), *menu);
    EXPECT_LT(arabic.left() - menu->left() + 8, english.left() - menu->left())
        << "text from " << english.left() - menu->left() << " in English, from " << arabic.left() - menu->left()
        << " in Arabic; " << qPrintable(screenshot(QStringLiteral("-menu")));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(x().movePointer({756, 700}));
    ASSERT_TRUE(shows(kPill)) << qPrintable(seen());

    // Close delay 2.0 s: the card scrolled to its end, the slider clicked, then its end key.
    openPanel(VelkTab::settings, QStringLiteral("ar"));
    const auto scrolled = [](QWidget& root) {
        QScrollBar* bar = root.findChild<QScrollArea*>(QStringLiteral("scroll"))->verticalScrollBar();
        bar->setValue(bar->maximum());
    };
    const QPoint slider = rtl.inPanel(VelkTab::settings, QStringLiteral("secondsSinceHover"), scrolled);
    ASSERT_TRUE(x().movePointer(slider));
    for (int i = 0; i < 15; ++i)
        ASSERT_TRUE(x().click(5));
    ASSERT_TRUE(x().click());
    ASSERT_TRUE(key(QStringLiteral("End")));

    // The preview, left, stays two seconds.
    ASSERT_TRUE(x().movePointer({756, 700}));
    ASSERT_TRUE(shows(kPill)) << qPrintable(seen());
    ASSERT_TRUE(x().movePointer({756, 10}));
    ASSERT_TRUE(shows(kPreview)) << qPrintable(seen());
    ASSERT_TRUE(x().movePointer({756, 700}));
    QTest::qWait(1500); // the delay is the behaviour looked at: it cannot have run out yet
    EXPECT_EQ(frame(), kPreview) << qPrintable(seen());
    EXPECT_TRUE(shows(kPill)) << qPrintable(seen());
}

// However late the signal comes while the user types, the settings file is whole and
// holds what was typed so far.
TEST_F(UserRoads, SigtermWhileTypingANoteLeavesAWholeSettingsFile)
{
    startVelk();
    openPanel(VelkTab::notes);
    ASSERT_TRUE(click(Layout().inPanel(VelkTab::notes, QStringLiteral("editor"))));
    const QString text = QStringLiteral("the quick brown fox jumps over the lazy dog");
    QProcess typing;
    typing.setProcessEnvironment(x().environment());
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

TEST_F(UserRoads, AShelfFileDraggedSlowlyToAnotherApplicationArrivesAndStaysOnTheShelf)
{
    const QString path = home.write("Documents/report.txt", "quarterly report\n");
    const VelkFile entry(QUuid::createUuid(), path);
    const QJsonObject files{{"data", QString::fromLatin1(VelkFile::encodeList({entry}).toBase64())}};
    home.write(".config/velk/defaults.json",
               QJsonDocument(QJsonObject{{"velk.hover", true}, {"velk.files", files}}).toJson());

    // Another application's window, down on the left, away from the panel.
    QProcess target;
    target.setProcessEnvironment(x().environment());
    target.start(QStringLiteral(VELK_DROP_TARGET), {});
    ASSERT_TRUE(target.waitForStarted(kWaitMs));
    std::optional<QRect> targetFrame;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (quint64 w : x().visibleWindows(QStringLiteral("velk_drop_target")))
                targetFrame = x().geometry(w);
            return targetFrame.has_value() && targetFrame->width() >= 200;
        },
        kWaitMs))
        << "the drop target never showed";

    startVelk();
    openPanel(VelkTab::shelf);
    Layout shelf;
    shelf.store->setFiles({entry});
    const QPoint tile = shelf.inPanel(VelkTab::shelf, QStringLiteral("tile"));
    ASSERT_FALSE(tile.isNull());

    // As a person drags: press, set off, cross the screen in small steps, rest on the
    // target well past the close delay, release.
    const auto xdotool = [](const QStringList& arguments) {
        return x().run(QStringLiteral("xdotool"), arguments).has_value();
    };
    ASSERT_TRUE(x().movePointer(tile));
    QTest::qWait(150);
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    const QPoint goal = targetFrame->center();
    constexpr int kSteps = 30;
    for (int i = 1; i <= kSteps; ++i) {
        ASSERT_TRUE(x().movePointer(tile + (goal - tile) * i / kSteps));
        QTest::qWait(40);
    }
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(x().movePointer(goal + QPoint(i % 2 ? 3 : -3, 0)));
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
        << "the target received: " << said.constData() << "; " << qPrintable(screenshot());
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
