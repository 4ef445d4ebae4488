/*
 * Tests the icon button: its symbol colour for each active state and appearance, the card it
 * carries, the pixels it draws, its localised tooltip and accessible name, and that a click leaves
 * focus where it was. The fixture installs French with a single entry for "Refresh" for every
 * test. ScopedAppearance sets a light or dark scheme for the test's scope, and force switches it
 * mid-test. Pixel checks grab the window over the button's geometry, so the button's colours are
 * read composited over a background set by paintBehind.
 */
#include "controls/VelkIconButton.h"
#include "controls/ChosenLanguage.h"
#include "controls/ScopedAppearance.h"
#include "controls/VelkLiquidCardModifier.h"
#include "controls/VelkPalette.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class VelkIconButtonTest : public ::testing::Test {
protected:
    ChosenLanguage language{QStringLiteral("fr"), "\"Refresh\" = \"Actualiser\";\n"};
};

// The pixel in the middle of the button that stands out most from the card around the
// symbol: the symbol's colour where it covers the pixel fully.
QColor symbolPixel(QWidget& window, VelkIconButton& button)
{
    const QImage shot = window.grab(button.geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    // Pixel (4, 16) is taken as the bare card, because it lies near the left edge and outside the
    // 20 by 20 block, starting at (7, 6), that is searched for the symbol.
    const QColor card = shot.pixelColor(4, 16);
    QColor best = card;
    int bestDistance = -1;
    for (int y = 6; y < 26; ++y)
        for (int x = 7; x < 27; ++x) {
            const QColor c = shot.pixelColor(x, y);
            const int d =
                std::abs(c.red() - card.red()) + std::abs(c.green() - card.green()) + std::abs(c.blue() - card.blue());
            // The strict comparison keeps the first pixel with the largest summed channel
            // distance. Starting at -1 means a block that matches the card still returns its first
            // pixel.
            if (d > bestDistance) {
                bestDistance = d;
                best = c;
            }
        }
    return best;
}

// A window of one colour behind the button.
void paintBehind(QWidget& window, QColor colour)
{
    QPalette p = window.palette();
    p.setColor(QPalette::Window, colour);
    window.setPalette(p);
    // Auto-fill makes the window paint its Window colour, so the grab shows the button over this
    // colour.
    window.setAutoFillBackground(true);
}

} // namespace

TEST_F(VelkIconButtonTest, ActiveIsPaleGoldOnASelectedCardOtherwiseIvoryAtEightyPercent)
{
    for (const auto scheme : {ScopedAppearance::Scheme::dark, ScopedAppearance::Scheme::light}) {
        ScopedAppearance appearance(scheme);
        const bool light = scheme == ScopedAppearance::Scheme::light;
        EXPECT_EQ(VelkIconButton::symbolColor(true), VelkPalette::paleGoldInk(light));
        EXPECT_EQ(VelkIconButton::symbolColor(false), VelkPalette::withOpacity(VelkPalette::ivory(light), 0.8));

        VelkIconButton button(QStringLiteral("pin"));
        EXPECT_EQ(button.size(), QSize(34, 32));
        auto* card = button.findChild<VelkLiquidCardModifier*>();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->radius(), 11);
        EXPECT_FALSE(card->selected());
        button.setActive(true);
        EXPECT_TRUE(card->selected());
    }
}

TEST_F(VelkIconButtonTest, DrawsItsSymbolInItsColourAndFollowsTheAppearance)
{
    ScopedAppearance appearance(ScopedAppearance::Scheme::dark);
    QWidget window;
    paintBehind(window, Qt::black);
    auto* button = new VelkIconButton(QStringLiteral("plus"), true, QString(), &window);
    window.show();
    const QColor active = symbolPixel(window, *button);
    // Only red and blue are compared with pale gold, each within 0.02.
    EXPECT_NEAR(active.redF(), VelkPalette::paleGold().redF(), 0.02);
    EXPECT_NEAR(active.blueF(), VelkPalette::paleGold().blueF(), 0.02);

    // Inactive in the light appearance: dark ivory at 80 % over a white window.
    button->setActive(false);
    appearance.force(ScopedAppearance::Scheme::light);
    paintBehind(window, Qt::white);
    const QColor ivory = VelkPalette::ivory(true);
    const QColor inactive = symbolPixel(window, *button);
    EXPECT_LT(inactive.lightnessF(), 0.45);
    // For ivory at 80 % over white, red is 0.8 × ivory's red + 0.2 × 1.0. With light ivory's red
    // of 0.18 this is 0.344, and ±0.06 is allowed.
    EXPECT_NEAR(inactive.redF(), 0.8 * ivory.redF() + 0.2 * 1.0, 0.06);

    // An unknown symbol leaves the card alone.
    button->setSymbol(QStringLiteral("no.such.symbol"));
    const QImage shot = window.grab(button->geometry()).toImage();
    // With no symbol drawn, the card's middle at (17, 16) must match its edge at (4, 16).
    EXPECT_EQ(shot.pixelColor(17, 16), shot.pixelColor(4, 16));
}

TEST_F(VelkIconButtonTest, HelpIsTheLocalisedTooltipAndAccessibleName)
{
    VelkIconButton refresh(QStringLiteral("arrow.clockwise"), false, QStringLiteral("Refresh"));
    EXPECT_EQ(refresh.toolTip(), QStringLiteral("Actualiser"));
    EXPECT_EQ(refresh.accessibleName(), QStringLiteral("Actualiser"));
    // help keeps the untranslated key, while the tooltip and accessible name show the translation.
    EXPECT_EQ(refresh.help(), QStringLiteral("Refresh"));

    VelkIconButton missing(QStringLiteral("folder"), false, QStringLiteral("Open Downloads"));
    // "Open Downloads" has no French entry, so it is shown as given.
    EXPECT_EQ(missing.toolTip(), QStringLiteral("Open Downloads"));

    VelkIconButton none(QStringLiteral("trash"));
    EXPECT_TRUE(none.toolTip().isEmpty());

    // A change of language reaches it as a language-change event.
    language.choose(QStringLiteral("en"));
    QEvent change(QEvent::LanguageChange);
    // The button redoes its texts when it gets this event. After the switch to English, the key
    // shows untranslated.
    QCoreApplication::sendEvent(&refresh, &change);
    EXPECT_EQ(refresh.toolTip(), QStringLiteral("Refresh"));
}

TEST_F(VelkIconButtonTest, ClickActsWithoutTakingFocusFromTheField)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* button = new VelkIconButton(QStringLiteral("plus"), true, QStringLiteral("Add task"), &window);
    button->move(0, 40);
    window.show();
    window.activateWindow();
    field->setFocus();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    // The line edit must still have focus after the click.
    EXPECT_EQ(window.focusWidget(), field);
}
