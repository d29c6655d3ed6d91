/*
 * Fills the window registry with every window the menus can open. Each registration pairs a class
 * name and an object name with a factory lambda. The lambda builds the window from the fields of
 * the WindowContext it is handed. The subsystems register first and the shell's own administration
 * windows last, all from registerAllWindows.
 */
#include "app/ShellWindows.h"

#include "app/admin/TffDealWith.h"
#include "app/admin/TfrmGongGao.h"
#include "app/admin/TfrmOPerInfo.h"
#include "app/admin/TfrmOPerInfoEmployee.h"
#include "app/admin/TfrmOperLog.h"
#include "common/widgets/WindowContext.h"
#include "common/widgets/WindowRegistry.h"
#include "gsp/GspWindows.h"
#include "inventory/InventoryWindows.h"
#include "masterdata/MasterDataWindows.h"
#include "purchasing/PurchasingWindows.h"
#include "selling/SellingWindows.h"
#include "statistics/StatisticsWindows.h"

namespace qwn {

namespace {

void registerShellWindows(WindowRegistry &registry)
{
    // The factory dereferences context.connection and context.login, so the context must carry
    // both when this window is opened.
    registry.registerWindow(QStringLiteral("TfrmOperLog"), QStringLiteral("frmOperLog"),
                            [](const WindowContext &context) -> QWidget * {
                                return new TfrmOperLog(*context.connection, *context.login);
                            });
    registry.registerWindow(QStringLiteral("TfrmOPerInfo"), QStringLiteral("frmOPerInfo"),
                            [](const WindowContext &context) -> QWidget * {
                                // This window also gets the MDI area from the context.
                                return new TfrmOPerInfo(*context.connection, *context.login, context.mdiArea);
                            });
    registry.registerWindow(QStringLiteral("TffDealWith"), QStringLiteral("ffDealWith"),
                            [](const WindowContext &context) -> QWidget * {
                                // This one is given context.owner as its third argument instead of
                                // the MDI area.
                                return new TffDealWith(*context.connection, *context.login, context.owner);
                            });
    // These two take the whole context and pick out what they need themselves.
    registry.registerWindow(QStringLiteral("TfrmOPerInfoEmployee"), QStringLiteral("frmOPerInfoEmployee"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmOPerInfoEmployee(context); });
    registry.registerWindow(QStringLiteral("TfrmGongGao"), QStringLiteral("frmGongGao"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmGongGao(context); });
}

} // namespace

void registerAllWindows(WindowRegistry &registry)
{
    registerMasterDataWindows(registry);
    registerPurchasingWindows(registry);
    registerSellingWindows(registry);
    registerInventoryWindows(registry);
    registerStatisticsWindows(registry);
    registerGspWindows(registry);
    registerShellWindows(registry);
}

} // namespace qwn
