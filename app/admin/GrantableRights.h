#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace qwn {

// What an administrator can grant a user: the operation rights of each module and the menu rights,
// with the texts the rights editor shows for them.

// The five operation rights of a module, in the order of UserOperation's columns and of the
// rights words a module window reads.
enum class ModuleRight { Add, Delete, Change, Print, Export };
inline constexpr int kModuleRightCount = 5;

// One module of the rights panel: its name as stored in UserOperation.Menu_Item, the rights the
// operator may tick (the others are shown greyed but kept like the rest), and the names that
// may be withheld from the user in that module's window.
struct UserModule
{
    QString name;
    std::array<bool, kModuleRightCount> offered{};
    QStringList choices;
};

// The 18 modules in the panel's order.
const QList<UserModule> &userModules();

// The 74 lines of the menu-rights list, one per menu flag in flag order, with the texts the
// editor shows (a few differ from the menu items they govern).
const QStringList &menuRightCaptions();
inline constexpr int kMenuRightCount = 74;

} // namespace qwn
