#pragma once

#include "app/windows/PlaceholderControl.h"

#include <QList>
#include <QString>

namespace qwn {

// A window that later work builds, as the menu knows it: its class, the component name it is
// found by, its caption, whether it is a modal dialog, and its named controls.
struct WindowDescription
{
    QString className;
    QString componentName;
    QString caption;
    bool modal = false;
    QList<PlaceholderControl> controls;
};

} // namespace qwn
