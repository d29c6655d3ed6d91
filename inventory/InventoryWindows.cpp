#include "inventory/InventoryWindows.h"

#include "common/widgets/WindowRegistry.h"
#include "inventory/TfrmSelect_CK.h"

namespace qwn {

void registerInventoryWindows(WindowRegistry &registry)
{
    // A finished window registers here, and its stand-in row leaves the shell's window table in
    // the same change.
    registry.registerWindow(QStringLiteral("TfrmSelect_CK"), QStringLiteral("frmSelect_CK"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmSelect_CK(context); });
}

} // namespace qwn
