/*
 * Makes the inventory windows reachable through the shell's window registry. Each of the nine
 * calls below registers one window under two strings, a class-style name and an object-style name,
 * together with a factory lambda. The registry holds only these factories, so no window exists
 * until one is asked for. Adding a window means adding its header and one more call here.
 */
#include "inventory/InventoryWindows.h"

#include "common/widgets/WindowRegistry.h"
#include "inventory/TfrmChangePrice.h"
#include "inventory/TfrmChangeStock.h"
#include "inventory/TfrmLoseOver.h"
#include "inventory/TfrmOutStockCell.h"
#include "inventory/TfrmPresentiment.h"
#include "inventory/TfrmQuitGoodsNote.h"
#include "inventory/TfrmSelect_CK.h"
#include "inventory/TfrmStockCheck.h"
#include "inventory/Tfrmpd_inputtable2_temp.h"

namespace qwn {

// Every factory takes the shared WindowContext and builds a fresh window with no parent on each
// call; nothing is cached or reused here.
void registerInventoryWindows(WindowRegistry &registry)
{
    // The second string is used exactly as written, such as "frmOutStockcell" below, so any lookup
    // by that name must spell it the same way.
    registry.registerWindow(QStringLiteral("TfrmSelect_CK"), QStringLiteral("frmSelect_CK"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmSelect_CK(context); });
    registry.registerWindow(QStringLiteral("Tfrmpd_inputtable2_temp"), QStringLiteral("frmpd_inputtable2_temp"),
                            [](const WindowContext &context) -> QWidget * { return new Tfrmpd_inputtable2_temp(context); });
    registry.registerWindow(QStringLiteral("TfrmLoseOver"), QStringLiteral("frmLoseOver"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmLoseOver(context); });
    registry.registerWindow(QStringLiteral("TfrmChangePrice"), QStringLiteral("frmChangePrice"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmChangePrice(context); });
    registry.registerWindow(QStringLiteral("TfrmChangeStock"), QStringLiteral("frmChangeStock"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmChangeStock(context); });
    registry.registerWindow(QStringLiteral("TfrmOutStockCell"), QStringLiteral("frmOutStockcell"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmOutStockCell(context); });
    registry.registerWindow(QStringLiteral("TfrmQuitGoodsNote"), QStringLiteral("frmQuitGoodsNote"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmQuitGoodsNote(context); });
    registry.registerWindow(QStringLiteral("TfrmPresentiment"), QStringLiteral("frmPresentiment"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmPresentiment(context); });
    registry.registerWindow(QStringLiteral("TfrmStockCheck"), QStringLiteral("frmStockCheck"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmStockCheck(context); });
}

} // namespace qwn
