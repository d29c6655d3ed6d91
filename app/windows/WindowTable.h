#pragma once

#include "app/windows/WindowDescription.h"

#include <QList>
#include <QString>

namespace qwn {

// Every window that a menu command opens, by class: component name, caption, modal or not, and
// the named controls a stand-in needs. A finished window keeps its row's component name.
const QList<WindowDescription> &windowTable();
// The row of a class; nullptr when there is none.
const WindowDescription *windowDescription(const QString &className);

} // namespace qwn
