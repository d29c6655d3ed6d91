#include "statistics/StatisticsWindows.h"

#include "common/widgets/WindowRegistry.h"
#include "statistics/TfrmRetailStat.h"

namespace qwn {

void registerStatisticsWindows(WindowRegistry &registry)
{
    registry.registerWindow(QStringLiteral("TfrmRetailStat"), QStringLiteral("frmRetailStat"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmRetailStat(context); });
}

} // namespace qwn
