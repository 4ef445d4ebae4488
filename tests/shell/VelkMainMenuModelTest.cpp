#include "shell/VelkMainMenuModel.h"

#include <gtest/gtest.h>

namespace {

using Action = VelkMenuItem::Action;

VelkMenuItem plain(const char* title)
{
    return {QString::fromLatin1(title), Action::none, {}, {}, false, std::nullopt};
}

VelkMenuItem withSubmenu(const char* title, std::vector<VelkMenuItem> items)
{
    return {QString::fromLatin1(title),
            Action::none,
            {},
            {},
            false,
            VelkMenu{QString::fromLatin1(title), std::move(items)}};
}

// title, action, shortcut as the user reads it
using Row = std::tuple<QString, Action, QString>;

std::vector<Row> rows(const VelkMenuItem& item)
{
    std::vector<Row> out;
    for (const VelkMenuItem& i : item.submenu->items)
        out.emplace_back(i.separator ? QStringLiteral("---") : i.title, i.action, i.shortcut().toString());
    return out;
}

TEST(VelkMainMenuModel, NoMenuGetsTheApplicationAndEditMenus)
{
    const VelkMenu menu = VelkMainMenuModel::applyLaunchRule(std::nullopt);
    EXPECT_EQ(menu.title, "Main Menu");
    ASSERT_EQ(menu.items.size(), 2u);
    EXPECT_EQ(menu.items[0].title, "Tavrholm Velk");
    EXPECT_EQ(menu.items[0].submenu->title, "Tavrholm Velk");
    EXPECT_EQ(rows(menu.items[0]), (std::vector<Row>{{"Quit Tavrholm Velk", Action::terminate, "Ctrl+Q"}}));
    EXPECT_EQ(menu.items[1].title, "Edit");
    EXPECT_EQ(menu.items[1].submenu->title, "Edit");
    EXPECT_EQ(rows(menu.items[1]), (std::vector<Row>{
                                       {"Undo", Action::undo, "Ctrl+Z"},
                                       {"Redo", Action::redo, "Ctrl+Shift+Z"},
                                       {"---", Action::none, ""},
                                       {"Cut", Action::cut, "Ctrl+X"},
                                       {"Copy", Action::copy, "Ctrl+C"},
                                       {"Paste", Action::paste, "Ctrl+V"},
                                       {"Select All", Action::selectAll, "Ctrl+A"},
                                   }));
    for (const VelkMenuItem& item : menu.items)
        EXPECT_TRUE(item.key.isEmpty() && item.action == Action::none);
}

TEST(VelkMainMenuModel, AMenuWithoutEditGetsOnlyEditAfterItsItems)
{
    const VelkMenu existing{
        QStringLiteral("Main"),
        {withSubmenu("File", {plain("Open")}), plain("Help"), withSubmenu("Editor", {}), plain("Edit")}};
    const VelkMenu menu = VelkMainMenuModel::applyLaunchRule(existing);
    ASSERT_EQ(menu.items.size(), existing.items.size() + 1);
    EXPECT_TRUE(std::equal(existing.items.begin(), existing.items.end(), menu.items.begin()));
    EXPECT_EQ(menu.items.back(), VelkMainMenuModel::editItem());
    EXPECT_EQ(menu.title, "Main");
}

TEST(VelkMainMenuModel, AMenuWithAnEditSubmenuStaysAsItIs)
{
    // The item's own title does not matter, the submenu's does.
    VelkMenuItem edit = withSubmenu("Bearbeiten", {plain("Undo")});
    edit.submenu->title = QStringLiteral("Edit");
    const VelkMenu existing{QStringLiteral("Main"), {withSubmenu("File", {}), edit}};
    EXPECT_EQ(VelkMainMenuModel::applyLaunchRule(existing), existing);
}

} // namespace
