#include "support/BuildPaths.h"
#include "support/TempFolder.h"
#include "support/VelkProcess.h"
#include "support/XSession.h"

#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr int kStartMs = 20000;
constexpr int kWaitMs = 10000;
const QRect kPill(636, 0, 240, 40);

XSession& x() { return *XSession::current; }

// The real application on a desktop with a tray: the pill comes up, and so does the icon.
class TrayOnX11 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(XSession::current, nullptr); }
    void TearDown() override
    {
        if (HasFailure() && velk)
            std::fprintf(stderr, "velk said: %s\n", velk->process().readAllStandardError().constData());
    }

    void startVelk()
    {
        home.write(".config/velk/defaults.json", "{\n    \"velk.hover\": true\n}\n");
        velk = std::make_unique<VelkProcess>(VELK_EXECUTABLE, home.path(), x().environment());
        ASSERT_TRUE(velk->running());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (quint64 w : x().visibleWindows(QStringLiteral("velk")))
                    if (x().geometry(w) == kPill)
                        return true;
                return false;
            },
            kStartMs));
    }

    // A velk window that was not there `before`, taller than the pill: the menu.
    std::optional<QRect> newMenu(const QList<quint64>& before)
    {
        std::optional<QRect> menu;
        (void)QTest::qWaitFor(
            [&] {
                menu.reset();
                for (quint64 w : x().visibleWindows(QStringLiteral("velk")))
                    if (const auto f = x().geometry(w); !before.contains(w) && f && f->height() > 40)
                        menu = f;
                return menu.has_value();
            },
            kWaitMs);
        return menu;
    }
    bool menuGone(const QList<quint64>& before)
    {
        return QTest::qWaitFor(
            [&] {
                for (quint64 w : x().visibleWindows(QStringLiteral("velk")))
                    if (!before.contains(w))
                        return false;
                return true;
            },
            kWaitMs);
    }

    static bool key(const QString& keys)
    {
        return x().run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}).has_value();
    }

    TempFolder home;
    std::unique_ptr<VelkProcess> velk;
};

} // namespace

// In an XEmbed tray (trayer) a left click on the icon opens the menu as the right one does.
TEST_F(TrayOnX11, InAnXEmbedTrayALeftClickOnTheIconOpensTheMenu)
{
    ASSERT_TRUE(x().startTrayHost());
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, kWaitMs));
    startVelk();
    std::optional<QRect> icon;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (quint64 w : x().visibleWindows(QStringLiteral("velk")))
                if (const auto f = x().geometry(w); f && f->top() > 900)
                    icon = f;
            return icon.has_value();
        },
        kWaitMs))
        << "no icon in the tray";
    const QList<quint64> before = x().visibleWindows(QStringLiteral("velk"));
    for (const int button : {1, 3}) {
        ASSERT_TRUE(x().movePointer(icon->center()));
        ASSERT_TRUE(x().click(button));
        EXPECT_TRUE(newMenu(before).has_value()) << "button " << button << " opened no menu";
        ASSERT_TRUE(key(QStringLiteral("Escape")));
        EXPECT_TRUE(menuGone(before)) << "button " << button;
    }
}
