#include "controls/VelkStyle.h"
#include "controls/ChosenLanguage.h"
#include "controls/ScopedAppearance.h"
#include "controls/VelkPalette.h"
#include "support/DrawnTexts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Channels within a step of rounding and blending.
bool near(QColor a, QColor b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QRect partOf(const QScrollBar& bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
}

// Which side of a text's letters its ellipsis is drawn on, as seen on screen. A run that
// holds both reads in its letters' direction, so its ellipsis is at that run's end.
enum class Side { left, right, none };

Side ellipsisSide(const std::vector<DrawnText>& runs, const QString& start)
{
    const QChar ellipsis(0x2026);
    const DrawnText* letters = nullptr;
    const DrawnText* cut = nullptr;
    for (const DrawnText& run : runs) {
        if (run.text.contains(start.left(4)))
            letters = &run;
        if (run.text.contains(ellipsis))
            cut = &run;
    }
    if (!letters || !cut)
        return Side::none;
    if (letters == cut)
        return letters->text.isRightToLeft() ? Side::left : Side::right;
    return cut->bounds.center().x() < letters->bounds.center().x() ? Side::left : Side::right;
}

const char* sideName(Side side) { return side == Side::left ? "left" : side == Side::right ? "right" : "none"; }

} // namespace

// A scroll bar is its handle alone: no arrow buttons take length from it, and the handle
// spans the share of the content in view, from the leading end.
TEST(VelkStyleTest, ScrollBarsAreAHandleWithoutArrows)
{
    VelkStyle style;
    const struct {
        Qt::Orientation orientation;
        Qt::LayoutDirection direction;
        int value;
        QRect handle;
    } cases[] = {
        {Qt::Vertical, Qt::LeftToRight, 0, {0, 0, 8, 100}},
        {Qt::Vertical, Qt::LeftToRight, 300, {0, 100, 8, 100}},
        {Qt::Horizontal, Qt::LeftToRight, 0, {0, 0, 200, 8}},
        {Qt::Horizontal, Qt::RightToLeft, 0, {200, 0, 200, 8}},
    };
    for (const auto& c : cases) {
        QScrollBar bar(c.orientation);
        bar.setStyle(&style);
        bar.setLayoutDirection(c.direction);
        bar.resize(c.orientation == Qt::Vertical ? QSize(8, 200) : QSize(400, 8));
        bar.setRange(0, 300);
        bar.setPageStep(300);
        bar.setValue(c.value);
        EXPECT_EQ(partOf(bar, QStyle::SC_ScrollBarSlider), c.handle) << c.orientation << " " << c.direction;
        EXPECT_TRUE(partOf(bar, QStyle::SC_ScrollBarAddLine).isEmpty());
        EXPECT_TRUE(partOf(bar, QStyle::SC_ScrollBarSubLine).isEmpty());
        EXPECT_EQ(c.orientation == Qt::Vertical ? bar.sizeHint().width() : bar.sizeHint().height(), 8);
    }
}

// Menus open in the chosen language's direction, also a menu built before the change:
// in Arabic and Urdu the titles stand at the right and the shortcuts at the left.
TEST(VelkStyleTest, MenusReadInTheLanguagesDirection)
{
    VelkStyle style;
    ChosenLanguage language(QStringLiteral("ar"), "\"Quit\" = \"إنهاء\";\n");
    QMenu menu;
    menu.setStyle(&style);
    menu.addAction(QStringLiteral("إنهاء"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    const struct {
        const char* code;
        Qt::LayoutDirection direction;
    } cases[] = {{"ar", Qt::RightToLeft}, {"en", Qt::LeftToRight}, {"ur", Qt::RightToLeft}};
    for (const auto& c : cases) {
        language.choose(QString::fromLatin1(c.code));
        menu.popup(QPoint(100, 100));
        EXPECT_EQ(menu.layoutDirection(), c.direction) << c.code;
        qreal title = -1, shortcut = -1;
        for (const DrawnText& run : drawnTexts(menu)) {
            if (run.text.contains(QStringLiteral("إنهاء")))
                title = run.bounds.center().x();
            if (run.text.contains(QLatin1Char('Q')))
                shortcut = run.bounds.center().x();
        }
        ASSERT_TRUE(title >= 0 && shortcut >= 0) << c.code;
        EXPECT_EQ(title > shortcut, c.direction == Qt::RightToLeft) << c.code;
        EXPECT_GT(c.direction == Qt::RightToLeft ? title : menu.width() - title, menu.width() / 2.0)
            << c.code << ": the title at " << title << " of " << menu.width();
        menu.hide();
    }
}

// Menus and tooltips lie on the panel's own colour in either appearance, with the text
// in ivory, never the desktop's stock look.
TEST(VelkStyleTest, PopupsTakeThePanelsColoursInBothAppearances)
{
    auto* style = new VelkStyle; // the application's, for the tooltip the toolkit makes
    const QString before = QApplication::style()->name();
    QApplication::setStyle(style);
    for (const auto scheme : {ScopedAppearance::Scheme::light, ScopedAppearance::Scheme::dark}) {
        ScopedAppearance appearance(scheme);
        const bool light = scheme == ScopedAppearance::Scheme::light;

        QMenu menu;
        menu.addAction(QStringLiteral("Quit"));
        menu.popup(QPoint(100, 100));
        const QImage menuImage = menu.grab().toImage();
        EXPECT_TRUE(
            near(menuImage.pixelColor(menuImage.width() - 3, menuImage.height() - 3), VelkPalette::panel(light)))
            << (light ? "light" : "dark") << " menu "
            << qPrintable(menuImage.pixelColor(menuImage.width() - 3, menuImage.height() - 3).name());
        menu.hide();

        QWidget anchor;
        anchor.show();
        QToolTip::showText(QPoint(50, 50), QStringLiteral("Refresh"), &anchor);
        QWidget* tip = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                tip = w;
        ASSERT_NE(tip, nullptr);
        const QImage tipImage = tip->grab().toImage();
        EXPECT_TRUE(near(tipImage.pixelColor(2, 2), VelkPalette::panel(light)))
            << (light ? "light" : "dark") << " tooltip";
        EXPECT_EQ(tip->palette().color(QPalette::WindowText), VelkPalette::ivory(light));
        QToolTip::hideText();
        QCoreApplication::processEvents();
    }
    QApplication::setStyle(before);
}

// The slider's filled part runs from the start of its range to the handle, in gold ink:
// from the left, or from the right in a right-to-left panel.
TEST(VelkStyleTest, SliderFillsFromTheLeadingEnd)
{
    VelkStyle style;
    ScopedAppearance appearance(ScopedAppearance::Scheme::light);
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QSlider slider(Qt::Horizontal);
        slider.setStyle(&style);
        slider.setLayoutDirection(direction);
        slider.resize(120, 20);
        slider.setRange(0, 10);
        slider.setValue(5);
        const QImage image = slider.grab().toImage();
        const int y = image.height() / 2;
        const bool goldLeft = near(image.pixelColor(12, y), VelkPalette::goldInk(true), 10);
        const bool goldRight = near(image.pixelColor(image.width() - 12, y), VelkPalette::goldInk(true), 10);
        EXPECT_EQ(goldLeft, direction == Qt::LeftToRight);
        EXPECT_EQ(goldRight, direction == Qt::RightToLeft);
    }
}

// A combo box's list opens on the panel that holds the box, never hanging below it: a
// list longer than the room there scrolls, and its last entry can still be chosen.
TEST(VelkStyleTest, ComboListsStayOnTheirPanel)
{
    auto* style = new VelkStyle; // the application's: a combo box's list takes the application's style
    const QString before = QApplication::style()->name();
    QApplication::setStyle(style);
    for (const int at : {0, 11}) {
        QWidget panel;
        panel.setGeometry(300, 0, 420, 220);
        auto* box = new QComboBox(&panel);
        box->setGeometry(200, 150, 150, 24);
        for (int i = 0; i < 12; ++i)
            box->addItem(QStringLiteral("Language %1").arg(i));
        box->setCurrentIndex(at);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

        box->showPopup();
        QWidget* list = box->view()->window();
        ASSERT_TRUE(list->isVisible());
        const QRect onPanel(panel.mapToGlobal(QPoint(0, 0)), panel.size());
        EXPECT_TRUE(onPanel.contains(list->geometry()))
            << "current " << at << ": the list at " << list->geometry().y() << "+" << list->geometry().height();
        EXPECT_TRUE(box->view()->viewport()->rect().intersects(box->view()->visualRect(box->view()->currentIndex())));

        QTest::keyClick(box->view(), Qt::Key_End);
        QTest::keyClick(box->view(), Qt::Key_Return);
        EXPECT_EQ(box->currentIndex(), 11);
        EXPECT_FALSE(list->isVisible());
    }
    QApplication::setStyle(before);
}

// A text too long for its place is cut at its own end, whatever the direction of the
// view around it: a Latin name in an Arabic list ends in "…" at its right, an Arabic
// one in an English list at its left. The same holds for a menu's titles.
TEST(VelkStyleTest, EllipsesStandAtTheEndOfTheTextsOwnDirection)
{
    VelkStyle style;
    ChosenLanguage language(QStringLiteral("ar"), "\"Quit\" = \"إنهاء\";\n");
    const QString latin = QStringLiteral("Quarterly report, final draft for review.pdf");
    const QString arabic = QStringLiteral("التقرير الفصلي النهائي للمراجعة والتدقيق");
    const struct {
        const char* code;
        QString text;
        Side side;
    } cases[] = {
        {"ar", latin, Side::right},
        {"ar", arabic, Side::left},
        {"en", latin, Side::right},
        {"en", arabic, Side::left},
    };
    for (const auto& c : cases) {
        language.choose(QString::fromLatin1(c.code));
        const Qt::LayoutDirection direction = VelkLanguage::isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        const QString where = QString::fromLatin1(c.code) + QStringLiteral(": ") + c.text;

        QTableWidget list(1, 1);
        list.setStyle(&style);
        list.setLayoutDirection(direction);
        list.horizontalHeader()->hide();
        list.verticalHeader()->hide();
        list.setWordWrap(false);
        list.horizontalHeader()->setStretchLastSection(true);
        list.setItem(0, 0, new QTableWidgetItem(c.text));
        list.resize(130, 60);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        Side side = ellipsisSide(drawnTexts(list), c.text);
        EXPECT_EQ(side, c.side) << "list, " << qPrintable(where) << ": " << sideName(side);

        // A menu's title that ends in "…" of its own.
        QMenu menu;
        menu.setStyle(&style);
        menu.addAction(c.text.left(12) + QChar(0x2026));
        menu.popup(QPoint(100, 100));
        ASSERT_EQ(menu.layoutDirection(), direction);
        side = ellipsisSide(drawnTexts(menu), c.text);
        EXPECT_EQ(side, c.side) << "menu, " << qPrintable(where) << ": " << sideName(side);
        menu.hide();
    }
}
