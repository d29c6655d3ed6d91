#include "masterdata/MasterDataWindows.h"

#include "common/widgets/WindowRegistry.h"
#include "masterdata/TfrmBasicInfoType.h"

namespace qwn {

void registerMasterDataWindows(WindowRegistry &registry)
{
    // A finished window registers here, and its stand-in row leaves the shell's window table in
    // the same change.
    registry.registerWindow(QStringLiteral("TfrmBasicInfoType"), QStringLiteral("frmBasicInfoType"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmBasicInfoType(context); });
}

} // namespace qwn
