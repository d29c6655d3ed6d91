#include "gsp/GspWindows.h"

#include "common/widgets/WindowRegistry.h"
#include "gsp/TfrmDrugAccept.h"
#include "gsp/TfrmStockSeasonCheck.h"
#include "gsp/TfrmTemperatureOption.h"

namespace qwn {

void registerGspWindows(WindowRegistry &registry)
{
    // A finished window registers here, and its stand-in row leaves the shell's window table in
    // the same change.
    registry.registerWindow(QStringLiteral("TfrmDrugAccept"), QStringLiteral("frmDrugAccept"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmDrugAccept(context); });
    registry.registerWindow(QStringLiteral("TfrmStockSeasonCheck"), QStringLiteral("frmStockSeasonCheck"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmStockSeasonCheck(context); });
    registry.registerWindow(QStringLiteral("TfrmTemperatureOption"), QStringLiteral("frmTemperatureOption"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmTemperatureOption(context); });
}

} // namespace qwn
