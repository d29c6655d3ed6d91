#include "statistics/StatisticsWindows.h"

#include "common/widgets/WindowRegistry.h"
#include "statistics/TfrmRetailStat.h"
#include "statistics/TfrmStockFinancial.h"

namespace qwn {

void registerStatisticsWindows(WindowRegistry &registry)
{
    registry.registerWindow(QStringLiteral("TfrmRetailStat"), QStringLiteral("frmRetailStat"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmRetailStat(context); });
    registry.registerWindow(QStringLiteral("TfrmStockFinancial"), QStringLiteral("frmStockFinancial"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmStockFinancial(context); });
}

} // namespace qwn
