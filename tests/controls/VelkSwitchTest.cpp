/*
 * Checks how VelkSwitch behaves as a labelled toggle: how it takes mouse and keyboard input, how
 * it handles focus, how it reports changes through the toggled signal, how it translates its
 * label, and where it draws its track. The second test switches the language with a ChosenLanguage
 * table, then grabs the widget and looks for the first warm-coloured column in the middle row.
 * That finds the track on either side of the label.
 */
#include "controls/VelkSwitch.h"
#include "controls/ChosenLanguage.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(VelkSwitchTest, ClickTogglesWithoutTakingFocusAndSpaceTogglesWhenTabbedTo)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* toggle = new VelkSwitch(QStringLiteral("Capture"), VelkSwitch::Size::small, &window);
    toggle->move(0, 40);
    window.show();
    window.activateWindow();
    field->setFocus();
    QSignalSpy toggled(toggle, &QAbstractButton::toggled);

    // The click lands two pixels in from the left edge, on the label rather than the track, so the
    // whole widget must react to clicks.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(2, toggle->height() / 2)); // on the label
    EXPECT_TRUE(toggle->isChecked());
    // Focus must stay in the line edit after the click.
    EXPECT_EQ(window.focusWidget(), field);

    // Giving focus with a tab reason mimics reaching the switch by keyboard; Space must then
    // toggle it off again, bringing the signal count to two.
    toggle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(toggled.count(), 2);

    // Set from outside (the store's value), it shows the value and says so once.
    toggle->setChecked(true);
    toggle->setChecked(true);
    EXPECT_EQ(toggled.count(), 3);
}

TEST(VelkSwitchTest, LocalisedLabelLeadsTheTrackInBothDirections)
{
    // The table maps "Capture" to "Capturer" while this object lives, so the switch is built with
    // the French label.
    ChosenLanguage french(QStringLiteral("fr"), "\"Capture\" = \"Capturer\";\n");

    QWidget window;
    auto& toggle = *new VelkSwitch(QStringLiteral("Capture"), VelkSwitch::Size::small, &window);
    EXPECT_EQ(toggle.accessibleName(), QStringLiteral("Capturer"));
    toggle.resize(toggle.sizeHint());
    EXPECT_GT(toggle.width(), 32 + 8);
    // Height is the larger of 18 and the hint's own height.
    EXPECT_EQ(toggle.height(), std::max(18, toggle.sizeHint().height()));

    // The track trails: at the right, or at the left when laid out right to left.
    toggle.setChecked(true);
    QPalette black = window.palette();
    black.setColor(QPalette::Window, Qt::black);
    window.setPalette(black);
    // A black fill behind the switch keeps background pixels out of the warm-colour test below.
    window.setAutoFillBackground(true);
    window.show();
    const auto trackColumn = [&toggle] {
        const QImage shot = toggle.grab().toImage();
        const int y = shot.height() / 2;
        int first = -1;
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // A pixel counts as part of the track only if it is reddish and low in blue, with red
            // at least 41 above blue.
            if (c.red() > 90 && c.blue() < 160 && c.red() - c.blue() > 40) { // gold, or its ink
                first = x;
                break;
            }
        }
        return first;
    };
    // Left to right, the first track pixel must lie in the last 33 columns.
    EXPECT_GE(trackColumn(), toggle.width() - 32 - 1);
    toggle.setLayoutDirection(Qt::RightToLeft);
    // Right to left, the track must start within the first four columns.
    EXPECT_LT(trackColumn(), 4);

    VelkSwitch bare(QString(), VelkSwitch::Size::mini);
    // With no label the mini size is the bare track, 26 by 15, and there is no accessible name.
    EXPECT_EQ(bare.sizeHint(), QSize(26, 15));
    EXPECT_TRUE(bare.accessibleName().isEmpty());
}
