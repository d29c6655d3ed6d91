#include "statistics/StatisticsWindows.h"

#include "common/widgets/WindowRegistry.h"

namespace qwn {

void registerStatisticsWindows([[maybe_unused]] WindowRegistry &registry)
{
    // No window is finished yet: its menu commands open stand-ins. A finished window registers
    // here, and its stand-in row leaves the shell's window table in the same change:
    //   registry.registerWindow(QStringLiteral("TfrmX"), QStringLiteral("frmX"),
    //                           [](const WindowContext &context) -> QWidget * { return new TfrmX(context); });
}

} // namespace qwn
