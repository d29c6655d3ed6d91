#pragma once

#include "app/windows/WindowDescription.h"

#include <QList>
#include <QString>

namespace qwn {

// The stand-ins: every window that a menu command opens and that is not built yet, by class, with
// its component name, caption, modal or not, and the named controls a stand-in needs. A finished
// window registers itself with its row's component name, and its row goes.
const QList<WindowDescription> &windowTable();
// The row of a class; nullptr when there is none.
const WindowDescription *windowDescription(const QString &className);

} // namespace qwn
