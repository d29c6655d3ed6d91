#pragma once

#include <span>

namespace qwn::mainmenu {

// Plain: an item that keeps the desktop's look in the drawn menu.
enum ItemFlag { Hidden = 1, Checked = 2, Disabled = 4, Plain = 8 };

struct MenuEntry
{
    int depth; // 0 a menu of the bar, 1 its item, 2 and 3 items of sub-menus
    const char *text;
    const char *handler;
    const char *shortcut;
    int flags;
};

// The main menu in its order. The third to the tenth menus are the business menus whose direct
// items the menu-right flags show or hide.
// The handler names ("N3Click") are the items' names of old, and menuItem() finds an item by its
// name too. The constructor binds each name to the function that does the work
// (N3Click -> backupDatabase); an item whose name is bound to nothing opens its window through the
// registry.
std::span<const MenuEntry> entries();
inline constexpr int kFirstBusinessMenu = 2;
inline constexpr int kBusinessMenuCount = 8;

} // namespace qwn::mainmenu
