#include "masterdata/MasterDataWindows.h"

#include "common/widgets/WindowRegistry.h"
#include "masterdata/TfrmBasicInfoSupplyer.h"

namespace qwn {

void registerMasterDataWindows(WindowRegistry &registry)
{
    // A finished window registers here, and its stand-in row leaves the shell's window table in
    // the same change.
    registry.registerWindow(QStringLiteral("TfrmBasicInfoSupplyer"), QStringLiteral("frmBasicInfoSupplyer"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmBasicInfoSupplyer(context); });
}

} // namespace qwn
