/*
 * Builds the sales query window in its CashierOwnSales variant, adding nothing else.
 */
#include "statistics/TfrmRetailStatSYY.h"

namespace qwn {

TfrmRetailStatSYY::TfrmRetailStatSYY(const WindowContext &context, QWidget *parent)
    : TfrmRetailStat(context, Variant::CashierOwnSales, parent)
{
}

} // namespace qwn
