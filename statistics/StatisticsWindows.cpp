/*
 * Registers three statistics windows with the WindowRegistry, each under a class name and an
 * object name, with a factory that builds a fresh widget from the WindowContext it is given
 * whenever the registry asks for one.
 */
#include "statistics/StatisticsWindows.h"

#include "common/widgets/WindowRegistry.h"
#include "statistics/TfrmPayReceive.h"
#include "statistics/TfrmPayReceiveSupplyer.h"
#include "statistics/TfrmRetailStat.h"

namespace qwn {

void registerStatisticsWindows(WindowRegistry &registry)
{
    registry.registerWindow(QStringLiteral("TfrmRetailStat"), QStringLiteral("frmRetailStat"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmRetailStat(context); });
    registry.registerWindow(QStringLiteral("TfrmPayReceiveSupplyer"), QStringLiteral("frmPayReceiveSupplyer"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmPayReceiveSupplyer(context); });
    registry.registerWindow(QStringLiteral("TfrmPayReceive"), QStringLiteral("frmPayReceive"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmPayReceive(context); });
}

} // namespace qwn
