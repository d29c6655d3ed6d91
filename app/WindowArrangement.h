#pragma once

#include <QSize>

class QMdiArea;

namespace qwn {

// The arrangements of the window menu that Qt's MDI area does not offer as users of MDI
// programs know them.
namespace WindowArrangement {

// The smallest size a cascaded window keeps, as far as the area allows: big enough for a
// business window's grid to show some columns and rows.
QSize usableSize(const QSize &area);

// Cascades the windows that are not minimised: each restored, one title bar lower and to the
// right of the one below it, the active one on top, none smaller than usableSize().
void cascade(QMdiArea *area);

// Lines the minimised windows up along the bottom of the area, left to right, from a new row
// above when a row is full. Other windows stay where they are.
void arrangeIcons(QMdiArea *area);

} // namespace WindowArrangement

} // namespace qwn
