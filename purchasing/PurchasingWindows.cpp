#include "purchasing/PurchasingWindows.h"

#include "common/widgets/WindowRegistry.h"
#include "purchasing/TfrmStockCell.h"

namespace qwn {

void registerPurchasingWindows(WindowRegistry &registry)
{
    // A finished window registers here, and its stand-in row leaves the shell's window table in
    // the same change.
    registry.registerWindow(QStringLiteral("TfrmStockCell"), QStringLiteral("frmStockcell"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmStockCell(context); });
}

} // namespace qwn
