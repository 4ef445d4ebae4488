/*
 * Builds the launch-time main menu as plain data, with no widgets involved. VelkMenuItem turns its
 * key letter and modifiers into a QKeySequence. The model leaves a menu that already has an Edit
 * submenu as it is; otherwise it fills an empty menu with an application item before appending a
 * fixed Edit item.
 */
#include "shell/VelkMainMenuModel.h"

#include <algorithm>

QKeySequence VelkMenuItem::shortcut() const
{
    if (key.isEmpty())
        return {};
    // Only the first character is used, upper-cased, because Qt's letter keys are the upper-case
    // code points; "z" with Ctrl and Shift gives Ctrl+Shift+Z.
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key.at(0).toUpper().unicode())));
}

bool VelkMainMenuModel::hasEditMenu(const VelkMenu& menu)
{
    return std::any_of(menu.items.begin(), menu.items.end(), [](const VelkMenuItem& item) {
        // Only a submenu's title counts, matched case-sensitively, so an item titled "Edit" with
        // no submenu, or a submenu titled "edit", still lets the Edit item be added.
        return item.submenu && item.submenu->title == QLatin1String("Edit");
    });
}

VelkMenuItem VelkMainMenuModel::applicationItem()
{
    const QString name = QStringLiteral("Tavrholm Velk");
    VelkMenu menu{name,
                  {{QStringLiteral("Quit Tavrholm Velk"), VelkMenuItem::Action::terminate, QStringLiteral("q"),
                    Qt::ControlModifier, false, std::nullopt}}};
    // The top-level item has no action and no key; it only carries its submenu.
    return {name, VelkMenuItem::Action::none, QString(), {}, false, std::move(menu)};
}

VelkMenuItem VelkMainMenuModel::editItem()
{
    using Action = VelkMenuItem::Action;
    const auto item = [](const char* title, Action action, const char* key, Qt::KeyboardModifiers modifiers) {
        return VelkMenuItem{
            QString::fromLatin1(title), action, QString::fromLatin1(key), modifiers, false, std::nullopt};
    };
    VelkMenu menu{QStringLiteral("Edit"),
                  {
                      item("Undo", Action::undo, "z", Qt::ControlModifier),
                      item("Redo", Action::redo, "z", Qt::ControlModifier | Qt::ShiftModifier),
                      VelkMenuItem::separatorItem(),
                      item("Cut", Action::cut, "x", Qt::ControlModifier),
                      item("Copy", Action::copy, "c", Qt::ControlModifier),
                      item("Paste", Action::paste, "v", Qt::ControlModifier),
                      item("Select All", Action::selectAll, "a", Qt::ControlModifier),
                  }};
    return {QStringLiteral("Edit"), Action::none, QString(), {}, false, std::move(menu)};
}

VelkMenu VelkMainMenuModel::applyLaunchRule(std::optional<VelkMenu> existing)
{
    VelkMenu menu = existing ? std::move(*existing) : VelkMenu{QStringLiteral("Main Menu"), {}};
    if (hasEditMenu(menu))
        return menu;
    // An existing non-empty menu keeps its items and gets only Edit appended, while an empty one
    // ends up with two items.
    if (menu.items.empty())
        menu.items.push_back(applicationItem());
    menu.items.push_back(editItem());
    return menu;
}
