#include "e2e/UserRoads.h"

using namespace user_roads;

namespace {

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

} // namespace

INSTANTIATE_TEST_SUITE_P(Screen, EveryControl, ::testing::Values(QSize(1512, 982)), screenName);
