#pragma once

#include "app/windows/MenuCommand.h"

#include <QList>
#include <QString>

namespace qwn {

// Every menu command that opens a window, keyed by its menu caption.
const QList<MenuCommand> &menuItemTable();
// The row of a menu caption; nullptr when no window opens from it.
const MenuCommand *menuCommand(const QString &key);

} // namespace qwn
