/*
 * Registers eleven statistics windows with the shell's WindowRegistry. Each window is registered
 * under its class name and a second name, which is that class name without its leading T. Each
 * also gets a factory that builds the window from the WindowContext it is handed. The factories
 * capture nothing, so each call makes a fresh window that depends only on that context.
 */
#include "statistics/StatisticsWindows.h"

#include "common/widgets/WindowRegistry.h"
#include "statistics/TfrmChufangmanager.h"
#include "statistics/TfrmCustomerConsume.h"
#include "statistics/TfrmDiChengFanLi.h"
#include "statistics/TfrmPayReceive.h"
#include "statistics/TfrmPayReceiveSupplyer.h"
#include "statistics/TfrmRetailStat.h"
#include "statistics/TfrmRetailStatSYY.h"
#include "statistics/TfrmRetailStatFX.h"
#include "statistics/TfrmRetailStatSYYTJ.h"
#include "statistics/TfrmshlvOut.h"
#include "statistics/TfrmStockFinancial.h"

namespace qwn {

// Each window is created with only the context and no parent widget here. To add a window, include
// its header and add one registerWindow call with both names and a factory of the same shape.
void registerStatisticsWindows(WindowRegistry &registry)
{
    // The two names follow one rule throughout: the second is the first with the leading T
    // dropped, e.g. TfrmRetailStat and frmRetailStat.
    registry.registerWindow(QStringLiteral("TfrmRetailStat"), QStringLiteral("frmRetailStat"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmRetailStat(context); });
    registry.registerWindow(QStringLiteral("TfrmStockFinancial"), QStringLiteral("frmStockFinancial"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmStockFinancial(context); });
    registry.registerWindow(QStringLiteral("TfrmPayReceiveSupplyer"), QStringLiteral("frmPayReceiveSupplyer"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmPayReceiveSupplyer(context); });
    registry.registerWindow(QStringLiteral("TfrmPayReceive"), QStringLiteral("frmPayReceive"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmPayReceive(context); });
    registry.registerWindow(QStringLiteral("TfrmRetailStatSYY"), QStringLiteral("frmRetailStatSYY"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmRetailStatSYY(context); });
    registry.registerWindow(QStringLiteral("TfrmRetailStatSYYTJ"), QStringLiteral("frmRetailStatSYYTJ"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmRetailStatSYYTJ(context); });
    registry.registerWindow(QStringLiteral("TfrmCustomerConsume"), QStringLiteral("frmCustomerConsume"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmCustomerConsume(context); });
    registry.registerWindow(QStringLiteral("TfrmDiChengFanLi"), QStringLiteral("frmDiChengFanLi"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmDiChengFanLi(context); });
    registry.registerWindow(QStringLiteral("TfrmChufangmanager"), QStringLiteral("frmChufangmanager"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmChufangmanager(context); });
    registry.registerWindow(QStringLiteral("TfrmRetailStatFX"), QStringLiteral("frmRetailStatFX"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmRetailStatFX(context); });
    registry.registerWindow(QStringLiteral("TfrmshlvOut"), QStringLiteral("frmshlvOut"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmshlvOut(context); });
}

} // namespace qwn
