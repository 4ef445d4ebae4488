#include "support/BuildPaths.h"
#include "support/TempFolder.h"
#include "support/XSession.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kStartMs = 20000;
constexpr int kWaitMs = 10000;
const QRect kPill(636, 0, 240, 40);
const QRect kPreview(346, 0, 820, 165);

// The application as a user starts it, on this desktop: a home of its own with a calendar
// folder holding a few events, a Downloads folder and a settings file, a tray host, a
// playing media player on the session bus, and build/velk from the build tree. Every
// process of the run carries a mark in its environment, so that what outlives it can be
// found.
class AppOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(XSession::current, nullptr);
        home.write(".local/share/velk/calendars/default/standup.ics", calendarFile("standup", "Standup", 1));
        home.write(".local/share/velk/calendars/default/review.ics", calendarFile("review", "Review", 2));
        home.write("Downloads/report.pdf", "%PDF-1.4\n");
        home.write(".config/velk/defaults.json", "{\n    \"velk.hover\": true\n}\n");
        env = XSession::current->environment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.file(".config"));
        env.insert("XDG_DATA_HOME", home.file(".local/share"));
        env.insert("VELK_TEST_RUN", mark);
        tray = start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "120"});
        player = start(VELK_FAKE_PLAYER, {"velke2e"});
        XSession::current->movePointer({756, 700});
    }

    void TearDown() override
    {
        for (auto* p : {velk.get(), player.get(), tray.get()})
            stop(p);
        if (HasFailure())
            std::fprintf(stderr, "screenshot: %s\n", qPrintable(screenshot()));
    }

    static QByteArray calendarFile(const char* uid, const char* title, int day)
    {
        const QDate date = QDate::currentDate().addDays(day);
        return QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//velk//e2e//EN\r\nBEGIN:VEVENT\r\nUID:") + uid +
               "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" + date.toString("yyyyMMdd").toLatin1() +
               "T100000\r\nDTEND:" + date.toString("yyyyMMdd").toLatin1() + "T110000\r\nSUMMARY:" + title +
               "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    }

    std::unique_ptr<QProcess> start(const QString& program, const QStringList& arguments)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(program, arguments);
        p->waitForStarted(kWaitMs);
        return p;
    }

    static void stop(QProcess* p)
    {
        if (!p || p->state() == QProcess::NotRunning)
            return;
        p->terminate();
        if (!p->waitForFinished(kWaitMs)) {
            p->kill();
            p->waitForFinished(kWaitMs);
        }
    }

    void startVelk()
    {
        velk = start(VELK_EXECUTABLE, {});
        ASSERT_TRUE(velk->waitForStarted(kWaitMs));
    }

    // The newest velk window the X server shows, and its frame.
    std::optional<QRect> velkFrame()
    {
        const QList<quint64> windows = XSession::current->visibleWindows(QStringLiteral("velk"));
        if (windows.isEmpty())
            return std::nullopt;
        return XSession::current->geometry(windows.last());
    }

    bool shows(QRect frame, int timeoutMs = kWaitMs)
    {
        return QTest::qWaitFor([&] { return velkFrame() == frame; }, timeoutMs);
    }

    QString seen()
    {
        const auto frame = velkFrame();
        QString text = frame ? QStringLiteral("velk's window at %1,%2 %3x%4")
                                   .arg(frame->x())
                                   .arg(frame->y())
                                   .arg(frame->width())
                                   .arg(frame->height())
                             : QStringLiteral("no velk window");
        if (velk)
            text += QStringLiteral("; velk said: ") + QString::fromLocal8Bit(velk->readAllStandardError());
        return text;
    }

    // The screen as the X server has it, kept in the build tree.
    QString screenshot()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString path = QDir::current().absoluteFilePath(
            QStringLiteral("e2e-%1.png").arg(info ? QString::fromLatin1(info->name()) : QStringLiteral("app")));
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(path);
        return path;
    }

    // Processes still carrying this run's mark, apart from the helpers the test started.
    QStringList leftovers()
    {
        QStringList found;
        const QByteArray needle = "VELK_TEST_RUN=" + mark.toLatin1();
        QList<qint64> helpers;
        for (auto* p : {player.get(), tray.get()})
            if (p && p->state() != QProcess::NotRunning)
                helpers << p->processId();
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
            if (pid.toLongLong() == 0 || helpers.contains(pid.toLongLong()))
                continue;
            QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
            if (!environ.open(QIODevice::ReadOnly) || !environ.readAll().split('\0').contains(needle))
                continue;
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            cmdline.open(QIODevice::ReadOnly);
            found << pid + QLatin1Char(' ') + QString::fromLocal8Bit(cmdline.readAll().replace('\0', ' '));
        }
        return found;
    }

    QStringList settingsFolder() const { return QDir(home.file(".config/velk")).entryList(QDir::Files | QDir::Hidden); }

    TempFolder home;
    const QString mark = QUuid::createUuid().toString(QUuid::Id128);
    QProcessEnvironment env;
    std::unique_ptr<QProcess> tray;
    std::unique_ptr<QProcess> player;
    std::unique_ptr<QProcess> velk;
};

} // namespace

TEST_F(AppOnX11, ShowsThePillOpensThePreviewOnHoverAndClosesItAfterLeaving)
{
    startVelk();
    ASSERT_TRUE(shows(kPill, kStartMs)) << qPrintable(seen());

    // Resting at the notch opens the preview after the dwell.
    ASSERT_TRUE(XSession::current->movePointer({756, 10}));
    ASSERT_TRUE(shows(kPreview)) << qPrintable(seen());

    // Leaving closes it again once the close delay has passed.
    ASSERT_TRUE(XSession::current->movePointer({756, 700}));
    EXPECT_TRUE(shows(kPill)) << qPrintable(seen());
}

TEST_F(AppOnX11, ASecondVelkExitsAtOnceAndQuittingLeavesNothingBehind)
{
    startVelk();
    ASSERT_TRUE(shows(kPill, kStartMs)) << qPrintable(seen());

    auto second = start(VELK_EXECUTABLE, {});
    ASSERT_TRUE(second->waitForFinished(kWaitMs)) << "a second velk kept running";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(velk->state(), QProcess::Running);

    velk->terminate();
    ASSERT_TRUE(velk->waitForFinished(kWaitMs)) << qPrintable(seen());
    EXPECT_EQ(velk->exitStatus(), QProcess::NormalExit);
    // Also what the leak checker of a sanitizer build says at exit.
    EXPECT_EQ(velk->exitCode(), 0) << velk->readAllStandardError().constData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return leftovers().isEmpty(); }, kWaitMs)) << qPrintable(leftovers().join('\n'));
    EXPECT_FALSE(velkFrame().has_value()) << qPrintable(seen());
}

TEST_F(AppOnX11, ACorruptSettingsFileIsKeptAsideAndVelkStarts)
{
    const QByteArray corrupt = "{\"velk.hover\": tru";
    home.write(".config/velk/defaults.json", corrupt);
    startVelk();
    ASSERT_TRUE(shows(kPill, kStartMs)) << qPrintable(seen());
    QFile keptAside(home.file(".config/velk/defaults.json.corrupt"));
    ASSERT_TRUE(keptAside.open(QIODevice::ReadOnly)) << qPrintable(settingsFolder().join(' '));
    EXPECT_EQ(keptAside.readAll(), corrupt);
}

// However early or late the signal comes, the settings file is whole and nothing half
// written lies beside it.
TEST_F(AppOnX11, SigtermAtAnyMomentLeavesAWholeSettingsFile)
{
    for (int afterMs : {0, 30, 120, 400, 1500}) {
        startVelk();
        QTest::qWait(afterMs);
        velk->terminate();
        // A signal before the handler is in place ends it at once, which is fine too.
        ASSERT_TRUE(velk->waitForFinished(kWaitMs)) << "after " << afterMs << " ms";
        for (const QString& name : settingsFolder())
            EXPECT_TRUE(name == QLatin1String("defaults.json")) << qPrintable(name) << " after " << afterMs << " ms";
        QFile settings(home.file(".config/velk/defaults.json"));
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly)) << "after " << afterMs << " ms";
        QJsonParseError error{};
        EXPECT_TRUE(QJsonDocument::fromJson(settings.readAll(), &error).isObject())
            << qPrintable(error.errorString()) << " after " << afterMs << " ms";
    }
}
