#pragma once

#include <QAbstractButton>
#include <QLatin1String>
#include <QWidget>

namespace qwn::test {

// The window's control of that object name. A test naming a control the window lacks stops at
// once with the name, rather than failing later on a null pointer.
template <typename T = QWidget>
T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

inline void click(QWidget *window, const char *name)
{
    child<QAbstractButton>(window, name)->click();
}

} // namespace qwn::test
