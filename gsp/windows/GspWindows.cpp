/*
 * Builds the shell's table of quality-record windows. registerGspWindows gives the registry eleven
 * entries, and each pairs a window's class name with its object name and a factory lambda. Each
 * time a lambda runs, it builds a new window from the WindowContext it is given and returns it as
 * a plain QWidget pointer. The includes are here so the lambdas can name the constructors.
 */
#include "gsp/GspWindows.h"

#include "common/widgets/WindowRegistry.h"
#include "gsp/TfrmDrugAccept.h"
#include "gsp/TfrmFirstServerCompetency.h"
#include "gsp/TfrmGSPGL.h"
#include "gsp/TfrmRunCheckNote.h"
#include "gsp/TfrmShopingInTable.h"
#include "gsp/TfrmgspUpLoad.h"
#include "gsp/Tfrmsjsb_Log.h"
#include "gsp/TfrmStockFinancial_S.h"
#include "gsp/TfrmStockFinancial_S_out.h"
#include "gsp/TfrmStockSeasonCheck.h"
#include "gsp/TfrmTemperatureOption.h"

namespace qwn {

// The second string of each pair is the first without its leading T. TfrmDrugAccept gives itself
// this same name through setObjectName.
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
    registry.registerWindow(QStringLiteral("TfrmStockFinancial_S"), QStringLiteral("frmStockFinancial_S"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmStockFinancial_S(context); });
    registry.registerWindow(QStringLiteral("TfrmStockFinancial_S_out"), QStringLiteral("frmStockFinancial_S_out"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmStockFinancial_S_out(context); });
    registry.registerWindow(QStringLiteral("TfrmFirstServerCompetency"), QStringLiteral("frmFirstServerCompetency"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmFirstServerCompetency(context); });
    registry.registerWindow(QStringLiteral("TfrmRunCheckNote"), QStringLiteral("frmRunCheckNote"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmRunCheckNote(context); });
    registry.registerWindow(QStringLiteral("TfrmGSPGL"), QStringLiteral("frmGSPGL"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmGSPGL(context); });
    registry.registerWindow(QStringLiteral("TfrmShopingInTable"), QStringLiteral("frmShopingInTable"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmShopingInTable(context); });
    registry.registerWindow(QStringLiteral("TfrmgspUpLoad"), QStringLiteral("frmgspUpLoad"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmgspUpLoad(context); });
    // The lambdas capture nothing, so each factory depends only on the context passed to it when
    // it is called.
    registry.registerWindow(QStringLiteral("Tfrmsjsb_Log"), QStringLiteral("frmsjsb_Log"),
                            [](const WindowContext &context) -> QWidget * { return new Tfrmsjsb_Log(context); });
}

} // namespace qwn
