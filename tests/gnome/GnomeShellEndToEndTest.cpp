// Velk on a real GNOME Shell (headless, Velk on its XWayland), driven through the shell's
// own remote-input interface as a person's pointer and keyboard would.
#include "GnomeSession.h"
#include "support/BuildPaths.h"
#include "support/TempFolder.h"
#include "support/VelkProcess.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>
#include <gmock/gmock.h>

namespace {

constexpr int kSkipped = 77; // CTest's SKIP_RETURN_CODE
constexpr QSize kScreen(1512, 982);
constexpr int kStartMs = 30000;
constexpr int kWaitMs = 10000;
constexpr int kBtnLeft = 0x110; // evdev button codes
constexpr int kBtnRight = 0x111;
constexpr quint32 kEscape = 0xff1b;
constexpr quint32 kShift = 0xffe1;

GnomeSession* gnome = nullptr;

// Mutter's remote desktop session: input that the shell handles as a real device's.
class RemoteInput {
public:
    RemoteInput() : bus_(gnome->connect(QStringLiteral("remote-input")))
    {
        QDBusInterface desktop(QStringLiteral("org.gnome.Mutter.RemoteDesktop"),
                               QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                               QStringLiteral("org.gnome.Mutter.RemoteDesktop"), bus_);
        const QDBusReply<QDBusObjectPath> created = desktop.call(QStringLiteral("CreateSession"));
        if (!created.isValid()) {
            error_ = created.error().message();
            return;
        }
        session_ =
            std::make_unique<QDBusInterface>(QStringLiteral("org.gnome.Mutter.RemoteDesktop"), created.value().path(),
                                             QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), bus_);
        if (!check(session_->call(QStringLiteral("Start")))) {
            session_.reset();
            return;
        }
        // The shell makes the session's keyboard at its first key, and XWayland drops the
        // key that brings it the new device: one that counts for nothing comes first.
        if (!key(kShift))
            session_.reset();
    }
    ~RemoteInput()
    {
        if (session_)
            session_->call(QStringLiteral("Stop"));
    }
    bool isReady() const { return session_ != nullptr; }
    const QString& error() const { return error_; }

    // Relative motion only (absolute motion needs a screen-cast stream): into the bottom
    // right corner first, where the screen's edges stop the pointer, then to `to`. Not the
    // top left one: the shell opens its overview there. The last few pixels are a step of
    // their own a moment later, as a hand's pointer arrives: a window under `to` sees the
    // pointer move.
    bool moveTo(QPoint to)
    {
        constexpr int kLastStep = 6;
        return move(100000, 100000) && move(to.x() - kLastStep - kScreen.width() + 1, to.y() - kScreen.height() + 1) &&
               move(kLastStep, 0);
    }
    bool click(int button)
    {
        return check(session_->call(QStringLiteral("NotifyPointerButton"), button, true)) &&
               check(session_->call(QStringLiteral("NotifyPointerButton"), button, false));
    }
    bool key(quint32 keysym)
    {
        return check(session_->call(QStringLiteral("NotifyKeyboardKeysym"), keysym, true)) &&
               check(session_->call(QStringLiteral("NotifyKeyboardKeysym"), keysym, false));
    }

private:
    bool move(double dx, double dy)
    {
        return check(session_->call(QStringLiteral("NotifyPointerMotionRelative"), dx, dy));
    }
    bool check(const QDBusMessage& reply)
    {
        if (reply.type() == QDBusMessage::ErrorMessage)
            error_ = reply.errorMessage();
        return reply.type() != QDBusMessage::ErrorMessage;
    }

    QDBusConnection bus_;
    std::unique_ptr<QDBusInterface> session_;
    QString error_;
};

// The shell lets only a few bus names take screenshots, among them the screenshot tool's,
// which a private bus leaves free: one connection holds it for the whole run.
QDBusConnection* screenshotBus = nullptr;

// What the shell shows, through its screenshot interface. Kept in VELK_GNOME_SCREENSHOTS
// when it names a folder, to look at after a failure.
QImage screenshot(QString path)
{
    if (const QString keep = qEnvironmentVariable("VELK_GNOME_SCREENSHOTS"); !keep.isEmpty())
        path = keep + QLatin1Char('/') + QFileInfo(path).fileName();
    QDBusInterface shell(QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("/org/gnome/Shell/Screenshot"),
                         QStringLiteral("org.gnome.Shell.Screenshot"), *screenshotBus);
    const QDBusMessage reply = shell.call(QStringLiteral("Screenshot"), false, false, path);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "screenshot: %s\n", qPrintable(reply.errorMessage()));
        return {};
    }
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

// The share of a window's opaque pixels that the screen does not show as the window has
// them: 0 when it is fully visible, about the covered part when something lies over it.
double hiddenShare(quint64 window, const QRect& frame, const QImage& screen)
{
    const QImage own =
        QGuiApplication::primaryScreen()->grabWindow(WId(window)).toImage().convertToFormat(QImage::Format_ARGB32);
    if (own.isNull() || screen.isNull())
        return 1.0;
    int opaque = 0;
    int differing = 0;
    for (int y = 0; y < std::min(own.height(), frame.height()); ++y) {
        for (int x = 0; x < std::min(own.width(), frame.width()); ++x) {
            const QRgb a = own.pixel(x, y);
            if (qAlpha(a) < 255)
                continue;
            ++opaque;
            const QPoint at = frame.topLeft() + QPoint(x, y);
            const QRgb b = screen.valid(at) ? screen.pixel(at) : qRgb(255, 0, 255);
            if (std::max(
                    {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > 24)
                ++differing;
        }
    }
    return opaque == 0 ? 1.0 : double(differing) / opaque;
}

class VelkOnGnomeShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(gnome, nullptr);
        ASSERT_TRUE(input.isReady()) << qPrintable(input.error());
        workTop = gnome->workAreaTop().value_or(-1);
        ASSERT_GT(workTop, 0) << "the top bar reserves nothing";
        // Out of the way before velk comes.
        ASSERT_TRUE(input.moveTo({kScreen.width() / 2, 700}));
        home.write(".config/velk/defaults.json",
                   QByteArray("{\n    \"velk.hover\": ") + (opensOnHover() ? "true" : "false") + "\n}\n");
        velk = std::make_unique<VelkProcess>(VELK_EXECUTABLE, home.path(), gnome->environment());
        ASSERT_TRUE(velk->running());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QList<quint64> windows = gnome->visibleWindows(QStringLiteral("velk"));
                for (quint64 w : windows)
                    if (const auto f = gnome->geometry(w); f && f->height() == 40) {
                        panel = w;
                        return true;
                    }
                return false;
            },
            kStartMs))
            << "no pill";
        // Mapped is not yet shown: until the shell draws the pill, the pointer over it
        // lands on the desktop and Velk hears nothing.
        ASSERT_TRUE(showsWhole(QStringLiteral("start.png"))) << "the shell never showed the pill";
    }
    void TearDown() override
    {
        if (HasFailure() && velk)
            std::fprintf(stderr, "velk said: %s\n", velk->process().readAllStandardError().constData());
    }

    virtual bool opensOnHover() const { return true; }

    // Whether the screen comes to show the panel's window whole where it is, once any
    // motion has settled: its frame and pixels are read afresh each time.
    bool showsWhole(const QString& name)
    {
        return QTest::qWaitFor(
            [&] {
                const std::optional<QRect> frame = gnome->geometry(panel);
                return frame && hiddenShare(panel, *frame, screenshot(home.path() + QLatin1Char('/') + name)) < 0.02;
            },
            kWaitMs);
    }

    // The pointer rests on the pill: the preview's frame once it has opened and stands
    // still, or an empty frame.
    QRect hoverOpensThePreview()
    {
        if (!input.moveTo(gnome->geometry(panel).value_or(QRect()).center()))
            return {};
        QRect preview;
        const bool stands = QTest::qWaitFor(
            [&] {
                const QRect before = gnome->geometry(panel).value_or(QRect());
                QTest::qWait(200);
                preview = gnome->geometry(panel).value_or(QRect());
                return preview.height() > 100 && preview == before;
            },
            kWaitMs);
        return stands ? preview : QRect();
    }

    // A velk window other than the panel: the menu.
    std::optional<QRect> menu()
    {
        for (quint64 w : gnome->visibleWindows(QStringLiteral("velk")))
            if (w != panel)
                return gnome->geometry(w);
        return std::nullopt;
    }
    bool menuShows(bool shown)
    {
        return QTest::qWaitFor([&] { return menu().has_value() == shown; }, kWaitMs);
    }
    // A right click at the pointer opens the menu, and the shell draws it: a person sees it
    // before moving on. Mapped is not yet drawn, and until the shell has drawn it, the
    // shell has the pointer over what lay there before.
    bool rightClickOpensTheMenu()
    {
        const QImage before = screenshot(home.path() + "/before-menu.png");
        if (!input.click(kBtnRight) || !menuShows(true))
            return false;
        return QTest::qWaitFor(
            [&] {
                const std::optional<QRect> frame = menu();
                const QImage now = screenshot(home.path() + "/menu.png");
                if (!frame || now.isNull() || before.isNull())
                    return false;
                int changed = 0;
                for (int y = frame->top(); y <= frame->bottom(); ++y)
                    for (int x = frame->left(); x <= frame->right(); ++x)
                        changed += now.valid(x, y) && before.valid(x, y) && now.pixel(x, y) != before.pixel(x, y);
                return changed * 2 > frame->width() * frame->height();
            },
            kWaitMs);
    }

    RemoteInput input;
    int workTop = 0;
    TempFolder home;
    std::unique_ptr<VelkProcess> velk;
    quint64 panel = 0;
};

} // namespace

TEST_F(VelkOnGnomeShell, ThePillHangsBelowTheTopBarFullyVisibleAndHoverOpensThePreviewBelowIt)
{
    const std::optional<QRect> pill = gnome->geometry(panel);
    ASSERT_TRUE(pill.has_value());
    EXPECT_EQ(pill->top(), workTop);
    EXPECT_EQ(pill->left() + pill->width() / 2, kScreen.width() / 2);
    EXPECT_TRUE(showsWhole(QStringLiteral("pill.png"))) << "the pill is covered";

    ASSERT_TRUE(input.moveTo(pill->center()));
    std::optional<QRect> preview;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            preview = gnome->geometry(panel);
            return preview && preview->height() > 100;
        },
        kWaitMs))
        << "hovering the pill opened nothing";
    EXPECT_GE(preview->top(), workTop);
    EXPECT_LE(preview->bottom(), kScreen.height() - 1);
    EXPECT_TRUE(showsWhole(QStringLiteral("preview.png"))) << "the preview is covered";
    // It grew under the resting pointer, which XWayland may then report gone: well past
    // the close delay it is still open.
    QTest::qWait(1500);
    preview = gnome->geometry(panel);
    EXPECT_GE(preview->top(), workTop);
    EXPECT_GT(preview->height(), 100) << "the preview closed under the resting pointer";
}

TEST_F(VelkOnGnomeShell, AClickOpensThePanelFullyVisibleBelowTheTopBar)
{
    const QRect pill = gnome->geometry(panel).value_or(QRect());
    ASSERT_TRUE(input.moveTo(pill.center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gnome->geometry(panel).value_or(QRect()).height() > 100; }, kWaitMs))
        << "hovering the pill opened nothing";
    const int previewHeight = gnome->geometry(panel)->height();
    ASSERT_TRUE(input.click(kBtnLeft));
    std::optional<QRect> expanded;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            expanded = gnome->geometry(panel);
            return expanded && expanded->height() > previewHeight;
        },
        kWaitMs))
        << "a click on the preview did not open the panel";
    EXPECT_TRUE(showsWhole(QStringLiteral("panel.png"))) << "the panel is covered";
    expanded = gnome->geometry(panel);
    EXPECT_GE(expanded->top(), workTop);
    EXPECT_LE(expanded->bottom(), kScreen.height() - 1);
}

// A click into the note, and the keys typed then reach it through the shell and XWayland.
TEST_F(VelkOnGnomeShell, TypingIntoTheNoteReachesIt)
{
    const QRect preview = hoverOpensThePreview();
    ASSERT_GT(preview.height(), 100) << "hovering the pill opened nothing";
    // The preview's Notes tab, third in its bottom band.
    ASSERT_TRUE(input.moveTo({preview.left() + 233, preview.top() + 128}));
    ASSERT_TRUE(input.click(kBtnLeft));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return gnome->geometry(panel).value_or(QRect()).height() > preview.height(); }, kWaitMs))
        << "the Notes tab did not open the panel";
    QTest::qWait(500);
    const QRect expanded = gnome->geometry(panel).value_or(QRect());
    ASSERT_TRUE(input.moveTo(expanded.center()));
    ASSERT_TRUE(input.click(kBtnLeft));
    QTest::qWait(300);
    for (const quint32 letter : {quint32('h'), quint32('i')})
        ASSERT_TRUE(input.key(letter));
    QTest::qWait(500);
    velk->process().terminate();
    ASSERT_TRUE(velk->process().waitForFinished(kWaitMs));
    EXPECT_THAT(readFile(home.file(".config/velk/defaults.json")).toStdString(),
                ::testing::HasSubstr("\"velk.note\": \"hi\""));
}

// The pill stays a pill under the pointer: the right click reaches it, not the preview.
class VelkWithoutHoverOnGnomeShell : public VelkOnGnomeShell {
protected:
    bool opensOnHover() const override { return false; }
};

TEST_F(VelkWithoutHoverOnGnomeShell,
       TheMenuOpensFromThePillStaysUnderThePointerAndClosesOnEscapeOnAClickElsewhereAndAway)
{
    const QPoint onPill = gnome->geometry(panel).value_or(QRect()).center();
    const auto openMenu = [&] {
        EXPECT_TRUE(input.moveTo(onPill));
        return rightClickOpensTheMenu();
    };

    // It appears under the resting pointer, which XWayland then reports gone from the
    // pill: well past the close delay it is still there, so only the key can close it.
    ASSERT_TRUE(openMenu()) << "a right click on the pill opened no menu";
    EXPECT_GE(menu()->top(), workTop);
    QTest::qWait(1500);
    EXPECT_TRUE(menu().has_value()) << "the menu closed under the resting pointer";
    ASSERT_TRUE(input.key(kEscape));
    EXPECT_TRUE(menuShows(false)) << "Escape left the menu open";

    ASSERT_TRUE(openMenu());
    ASSERT_TRUE(input.moveTo({200, 600}));
    ASSERT_TRUE(input.click(kBtnLeft));
    EXPECT_TRUE(menuShows(false)) << "a click on the desktop left the menu open";

    ASSERT_TRUE(openMenu());
    ASSERT_TRUE(input.moveTo({1300, 800}));
    EXPECT_TRUE(menuShows(false)) << "the menu stayed with the pointer away";
}

// XWayland goes on placing the pointer where it last saw it over an X window: once the
// menu is gone, the preview it was opened from must not take that for the pointer.
TEST_F(VelkOnGnomeShell, ThePreviewClosesWhenTheMenuOpenedOnItWasDismissedElsewhere)
{
    const QRect preview = hoverOpensThePreview();
    ASSERT_GT(preview.height(), 100) << "hovering the pill opened nothing";
    // On the free stretch of the bottom band, between the tabs and the pin.
    ASSERT_TRUE(input.moveTo({preview.right() - 200, preview.bottom() - 37}));
    ASSERT_TRUE(rightClickOpensTheMenu()) << "a right click on the preview opened no menu";
    ASSERT_TRUE(input.moveTo({200, 600}));
    ASSERT_TRUE(input.click(kBtnLeft));
    ASSERT_TRUE(menuShows(false)) << "a click on the desktop left the menu open";
    EXPECT_TRUE(QTest::qWaitFor([&] { return gnome->geometry(panel).value_or(QRect()).height() == 40; }, kWaitMs))
        << "the preview stayed open with the pointer on the desktop";
}

// With the shell's StatusNotifierItem host on, as Ubuntu's GNOME has it. Last, since the
// host stays on for the rest of the shell's life.
class VelkInTheShellsTray : public VelkOnGnomeShell {
protected:
    void SetUp() override
    {
        ASSERT_NE(gnome, nullptr);
        ASSERT_TRUE(gnome->enableStatusNotifierHost()) << qPrintable(gnome->error());
        ASSERT_TRUE(QTest::qWaitFor([&] { return watcher().isValid(); }, kWaitMs)) << "no StatusNotifierWatcher";
        QTest::qWait(500);
        before = screenshot(home.path() + "/tray-before.png");
        VelkOnGnomeShell::SetUp();
    }

    QDBusInterface watcher()
    {
        return QDBusInterface(QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                              QStringLiteral("org.kde.StatusNotifierWatcher"),
                              gnome->connect(QStringLiteral("watcher")));
    }

    // The pixels in `area` that differ from the screen before Velk came.
    QRect changedSinceBefore(const QImage& now, const QRect& area) const
    {
        QRect changed;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (before.valid(x, y) && now.valid(x, y) && before.pixel(x, y) != now.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
        return changed;
    }

    QImage before;
};

TEST_F(VelkInTheShellsTray, TheIconShowsInTheTopBarAndItsMenuOpensThereAndClosesOnEscape)
{
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !watcher().property("RegisteredStatusNotifierItems").toStringList().isEmpty(); }, kWaitMs))
        << "velk registered no StatusNotifierItem";
    // The right third of the bar, clear of the clock.
    const QRect barsRight(kScreen.width() * 2 / 3, 0, kScreen.width() / 3, workTop);
    QRect icon;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            icon = changedSinceBefore(screenshot(home.path() + "/tray-icon.png"), barsRight);
            return icon.width() >= 8 && icon.height() >= 8;
        },
        kWaitMs))
        << "no icon to see in the top bar";
    EXPECT_LE(icon.width(), 48);

    // The shell draws the menu Velk exports, under the bar.
    const QRect underTheIcon(icon.center().x() - 300, workTop, 600, 300);
    ASSERT_TRUE(input.moveTo(icon.center()));
    ASSERT_TRUE(input.click(kBtnRight));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QRect menu = changedSinceBefore(screenshot(home.path() + "/tray-menu.png"), underTheIcon);
            return menu.width() > 100 && menu.height() > 60;
        },
        kWaitMs))
        << "a right click on the icon showed no menu";
    ASSERT_TRUE(input.key(kEscape));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return changedSinceBefore(screenshot(home.path() + "/tray-closed.png"), underTheIcon).isEmpty(); },
        kWaitMs))
        << "Escape left the menu open";
}

// The shell comes up before the application object, which then talks to its XWayland.
int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return RUN_ALL_TESTS();
    }
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-shell")).isEmpty()) {
        std::fprintf(stderr, "gnome-shell is not installed (bash scripts/bootstrap.sh): skipped\n");
        return kSkipped;
    }
    GnomeSession session(kScreen);
    if (!session.isRunning()) {
        std::fprintf(stderr, "GNOME Shell: %s\n", qPrintable(session.error()));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", session.display().toUtf8());
    qputenv("XAUTHORITY", session.xauthority().toUtf8());
    qunsetenv("WAYLAND_DISPLAY");
    int code = 0;
    {
        QApplication app(argc, argv);
        QDBusConnection screenshots = session.connect(QStringLiteral("screenshot"));
        if (screenshots.interface()->registerService(QStringLiteral("org.gnome.Screenshot")).value() !=
            QDBusConnectionInterface::ServiceRegistered) {
            std::fprintf(stderr, "GNOME Shell: cannot take the screenshot tool's bus name\n");
            return 1;
        }
        gnome = &session;
        screenshotBus = &screenshots;
        code = RUN_ALL_TESTS();
        screenshotBus = nullptr;
        gnome = nullptr;
    }
    return code;
}
