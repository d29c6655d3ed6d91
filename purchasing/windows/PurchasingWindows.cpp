/*
 * Registers the purchasing windows with the shell's window registry. Each entry gives the window's
 * class name, the object name it is known by, and a factory that builds a new window from the
 * WindowContext it is handed and returns it as a plain QWidget. Nothing is built here: a window is
 * made only when its factory is called, so adding a window takes one more include and one more
 * entry.
 */
#include "purchasing/PurchasingWindows.h"

#include "common/widgets/WindowRegistry.h"
#include "purchasing/TfrmRetail_in_Goods.h"
#include "purchasing/TfrmInStockcght0.h"
#include "purchasing/TfrmStockCell.h"
#include "purchasing/TfrmStockCell_cght.h"
#include "purchasing/TfrmStockGoods.h"
#include "purchasing/TfrmUpperLowLevel.h"
#include "purchasing/TfrmStockNote.h"
#include "purchasing/TfrmSupplyerBill.h"

namespace qwn {

// Adds ten entries, one for each purchasing window class included above.
void registerPurchasingWindows(WindowRegistry &registry)
{
    // A finished window registers here, and its stand-in row leaves the shell's window table in
    // the same change.
    registry.registerWindow(QStringLiteral("TfrmStockCell"), QStringLiteral("frmStockcell"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmStockCell(context); });
    // The contract variant of the stock cell window has its own class, object name and factory,
    // and is registered next to the plain one.
    registry.registerWindow(QStringLiteral("TfrmStockCell_cght"), QStringLiteral("frmStockcell_cght"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmStockCell_cght(context); });
    registry.registerWindow(QStringLiteral("TfrmInStockcght0"), QStringLiteral("frmInStockcght0"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmInStockcght0(context); });
    registry.registerWindow(QStringLiteral("TfrmUpperLowLevel"), QStringLiteral("frmUpperLowLevel"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmUpperLowLevel(context); });
    registry.registerWindow(QStringLiteral("TfrmRetail_in_Goods"), QStringLiteral("frmRetail_In_Goods"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmRetail_in_Goods(context); });
    registry.registerWindow(QStringLiteral("TfrmStockGoods"), QStringLiteral("frmStockGoods"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmStockGoods(context); });
    registry.registerWindow(QStringLiteral("TfrmStockNote"), QStringLiteral("frmStockNote"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmStockNote(context); });
    registry.registerWindow(QStringLiteral("TfrmSupplyerBill"), QStringLiteral("frmSupplyerBill"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmSupplyerBill(context); });
    // The three supplier-bill windows, plain, _js and _cght, are separate classes, and each is
    // registered under its own names.
    registry.registerWindow(QStringLiteral("TfrmSupplyerBill_js"), QStringLiteral("frmSupplyerBill_js"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmSupplyerBill_js(context); });
    registry.registerWindow(QStringLiteral("TfrmSupplyerBill_cght"), QStringLiteral("frmSupplyerBill_cght"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmSupplyerBill_cght(context); });
}

} // namespace qwn
