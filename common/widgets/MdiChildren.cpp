/*
 * Closes MDI sub-windows newest first, iterating a list taken before any of them closes.
 */
#include "common/widgets/MdiChildren.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace qwn {

void closeAllChildren(QMdiArea *area)
{
    if (!area)
        return;
    const QList<QMdiSubWindow *> children = area->subWindowList(QMdiArea::CreationOrder);
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        (*it)->close();
}

} // namespace qwn
