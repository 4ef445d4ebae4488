#pragma once

#include <QKeySequence>
#include <QString>
#include <optional>
#include <vector>

struct VelkMenuItem;

// A menu as data, for the main-menu rule at launch; the shell turns it into actions.
struct VelkMenu {
    QString title;
    std::vector<VelkMenuItem> items;

    friend bool operator==(const VelkMenu&, const VelkMenu&) = default;
};

struct VelkMenuItem {
    // The application's terminate action and the standard editing actions, which go to
    // the focused text field (the items have no target of their own).
    enum class Action { none, terminate, undo, redo, cut, copy, paste, selectAll };

    QString title;
    Action action = Action::none;
    QString key;                     // lower-case key, empty for none
    Qt::KeyboardModifiers modifiers; // Ctrl stands where the Mac has Command
    bool separator = false;
    std::optional<VelkMenu> submenu;

    static VelkMenuItem separatorItem() { return {QString(), Action::none, QString(), {}, true, std::nullopt}; }
    // The key with its modifiers, e.g. Ctrl+Shift+Z; empty without a key.
    QKeySequence shortcut() const;

    friend bool operator==(const VelkMenuItem&, const VelkMenuItem&) = default;
};

// The main-menu rule at launch. No instances.
class VelkMainMenuModel {
public:
    VelkMainMenuModel() = delete;

    // The main menu after launch: `existing` (nothing when the application has none, a
    // new "Main Menu" is taken then) unchanged when an item's submenu is titled exactly
    // "Edit"; otherwise the application item first when the menu is empty, then the
    // Edit item. Titles are fixed English texts.
    static VelkMenu applyLaunchRule(std::optional<VelkMenu> existing);

    static bool hasEditMenu(const VelkMenu& menu);
    static VelkMenuItem applicationItem(); // "Tavrholm Velk" with "Quit Tavrholm Velk"
    static VelkMenuItem editItem();        // "Edit" with Undo … Select All
};
