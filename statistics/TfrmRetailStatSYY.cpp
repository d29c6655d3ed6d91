/*
 * Opens the retail statistics window in its cashier-own-sales variant and turns Return or Enter
 * into a move to the next input.
 */
#include "statistics/TfrmRetailStatSYY.h"

#include <QKeyEvent>

namespace qwn {

TfrmRetailStatSYY::TfrmRetailStatSYY(const WindowContext &context, QWidget *parent)
    : TfrmRetailStat(context, Variant::CashierOwnSales, parent)
{
}

void TfrmRetailStatSYY::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    TfrmRetailStat::keyPressEvent(event);
}

} // namespace qwn
