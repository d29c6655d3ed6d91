/*
 * Lays out the subwindows of an MDI area in two ways. cascade restores every shown, non-minimised
 * window and stacks them at diagonal offsets of one title bar. arrangeIcons packs the minimised
 * ones into rows that grow upward from the bottom edge. Both take their windows from
 * visibleWindows in stacking order and measure against the area's viewport, not its frame.
 */
#include "app/WindowArrangement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>

namespace qwn::WindowArrangement {

namespace {

// Hidden windows are left out. The flag picks either the minimised windows or all the others. The
// list runs bottom to top, so cascade keeps the current stacking order and its last window is the
// one that was on top.
QList<QMdiSubWindow *> visibleWindows(QMdiArea *area, bool minimised)
{
    QList<QMdiSubWindow *> found;
    const QList<QMdiSubWindow *> all = area->subWindowList(QMdiArea::StackingOrder);
    for (QMdiSubWindow *sub : all)
        if (!sub->isHidden() && sub->isMinimized() == minimised)
            found << sub;
    return found;
}

// One title bar: the distance between two cascaded windows.
int cascadeStep(const QMdiSubWindow *sub)
{
    const QStyle *style = sub->style();
    // The diagonal step is the style's title bar height plus the subwindow frame width, taken from
    // the first window and used for all of them.
    return style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) + style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
}

} // namespace

QSize usableSize(const QSize &area)
{
    // Two thirds of each side, but at least 640×400, then cut to the area. A 1200×900 area gives
    // 800×600; a 600×300 area gives 640×400, bounded back to 600×300.
    const QSize wanted(std::max(640, area.width() * 2 / 3), std::max(400, area.height() * 2 / 3));
    return wanted.boundedTo(area);
}

void cascade(QMdiArea *area)
{
    const QList<QMdiSubWindow *> windows = visibleWindows(area, false); // bottom to top
    if (windows.isEmpty())
        return;
    const QSize room = area->viewport()->size();
    const int step = cascadeStep(windows.first());
    const int n = int(windows.size());
    // Each extra window shrinks the size by one step, so the last one still ends at the bottom
    // right, but never below usableSize. With a 1200×900 room, step 26 and 5 windows, this gives
    // 1096×796.
    const QSize size = QSize(room.width() - step * (n - 1), room.height() - step * (n - 1)).expandedTo(usableSize(room));
    // Offsets start again at the top left when the next window would leave the area.
    const int slots = 1 + std::max(0, std::min(room.width() - size.width(), room.height() - size.height())) / std::max(step, 1);
    // With the numbers above, the free room is 104 on each side, and 104/26 = 4, so there are 5
    // slots and no wrap. std::max(step, 1) guards against a style that reports a zero step.
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *sub = windows.at(i);
        // The window is restored before setGeometry so the geometry applies to a normal window.
        // Raising each one in turn rebuilds the old stacking order.
        sub->showNormal();
        const int offset = step * (i % slots);
        sub->setGeometry(offset, offset, size.width(), size.height());
        sub->raise();
    }
    area->setActiveSubWindow(windows.last());
}

void arrangeIcons(QMdiArea *area)
{
    const QList<QMdiSubWindow *> icons = visibleWindows(area, true);
    const QSize room = area->viewport()->size();
    int x = 0;
    int bottom = room.height();
    for (QMdiSubWindow *sub : icons) {
        const QSize size = sub->size();
        // The x > 0 test places an icon wider than the area at the start of a row instead of
        // wrapping forever. The new row rises by the height of the icon that did not fit.
        if (x > 0 && x + size.width() > room.width()) {
            x = 0;
            bottom -= size.height();
        }
        sub->move(x, bottom - size.height());
        x += size.width();
    }
}

} // namespace qwn::WindowArrangement
