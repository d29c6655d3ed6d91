/*
 * Maps each purchasing window's class name and object name to a factory that builds the window
 * from a WindowContext, so the shell can open the window by either name.
 */
#include "purchasing/PurchasingWindows.h"

#include "common/widgets/WindowRegistry.h"
#include "purchasing/TfrmRetail_in_Goods.h"
#include "purchasing/TfrmStockCell.h"
#include "purchasing/TfrmStockGoods.h"
#include "purchasing/TfrmUpperLowLevel.h"

namespace qwn {

// Each call adds one entry: the class name, the object name the window sets on itself, and a
// lambda that returns a new window built from the caller's context.
void registerPurchasingWindows(WindowRegistry &registry)
{
    // A finished window registers here, and its stand-in row leaves the shell's window table in
    // the same change.
    registry.registerWindow(QStringLiteral("TfrmStockCell"), QStringLiteral("frmStockcell"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmStockCell(context); });
    registry.registerWindow(QStringLiteral("TfrmUpperLowLevel"), QStringLiteral("frmUpperLowLevel"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmUpperLowLevel(context); });
    registry.registerWindow(QStringLiteral("TfrmRetail_in_Goods"), QStringLiteral("frmRetail_In_Goods"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmRetail_in_Goods(context); });
    registry.registerWindow(QStringLiteral("TfrmStockGoods"), QStringLiteral("frmStockGoods"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmStockGoods(context); });
}

} // namespace qwn
