/*
 * Gives the shell's window registry a factory for each master-data window, keyed by a class name
 * and an object name, and installs the opener that drug pickers use for their drug editor. Each
 * factory builds a new widget on every call. Some windows take the whole WindowContext; others
 * take only the dereferenced connection, and one also the login, so the context must carry those
 * when such a window is opened. Because the picker's opener is set here, pickers opened before
 * this runs show the fallback dialog instead of the editor.
 */
#include "masterdata/MasterDataWindows.h"

#include "common/widgets/WindowContext.h"
#include "common/widgets/WindowRegistry.h"
#include "masterdata/TfrmBasicInfoCabinet.h"
#include "masterdata/TfrmBasicInfoCustomer.h"
#include "masterdata/TfrmBasicInfoFacture.h"
#include "masterdata/TfrmBasicInfoOther.h"
#include "masterdata/TfrmBasicInfoPara.h"
#include "masterdata/TfrmBasicInfoType.h"
#include "masterdata/TfrmBasicInfoSupplyer.h"
#include "masterdata/PickerDrugEditor.h"
#include "masterdata/TfrmAddDrugInfo.h"
#include "masterdata/TfrmDrugInfo.h"
#include "masterdata/TfrmBasicInfoViptype.h"

namespace qwn {

void registerMasterDataWindows(WindowRegistry &registry)
{
    // A finished window registers here, and its stand-in row leaves the shell's window table in
    // the same change.
    setPickerDrugEditor([](const WindowContext &context, QWidget *picker, ClientDataSet &pickerList) {
        // The opener dereferences both context.connection and context.login and passes the
        // picker's list on, so the editor can reopen it after a save.
        openDrugEditorFromPicker(picker, *context.connection, *context.login, &pickerList);
    });
    // The first name is the window's class name and the second its object name; the VIP type
    // window's object name is spelled "frmBasicInfoVIPType", with a different case from its class
    // name.
    registry.registerWindow(QStringLiteral("TfrmDrugInfo"), QStringLiteral("frmDrugInfo"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmDrugInfo(context); });
    registry.registerWindow(QStringLiteral("TfrmBasicInfoSupplyer"), QStringLiteral("frmBasicInfoSupplyer"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmBasicInfoSupplyer(context); });
    registry.registerWindow(QStringLiteral("TfrmBasicInfoType"), QStringLiteral("frmBasicInfoType"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmBasicInfoType(context); });
    registry.registerWindow(QStringLiteral("TfrmBasicInfoOther"), QStringLiteral("frmBasicInfoOther"),
                            [](const WindowContext &context) -> QWidget * {
                                return new TfrmBasicInfoOther(*context.connection);
                            });
    registry.registerWindow(QStringLiteral("TfrmBasicInfoFacture"), QStringLiteral("frmBasicInfoFacture"),
                            [](const WindowContext &context) -> QWidget * {
                                return new TfrmBasicInfoFacture(*context.connection, *context.login);
                            });
    registry.registerWindow(QStringLiteral("TfrmBasicInfoCabinet"), QStringLiteral("frmBasicInfoCabinet"),
                            [](const WindowContext &context) -> QWidget * {
                                return new TfrmBasicInfoCabinet(*context.connection);
                            });
    registry.registerWindow(QStringLiteral("TfrmBasicInfoCustomer"), QStringLiteral("frmBasicInfoCustomer"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmBasicInfoCustomer(context); });
    registry.registerWindow(QStringLiteral("TfrmBasicInfoViptype"), QStringLiteral("frmBasicInfoVIPType"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmBasicInfoViptype(context); });
    registry.registerWindow(QStringLiteral("TfrmBasicInfoPara"), QStringLiteral("frmBasicInfoPara"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmBasicInfoPara(context); });
}

} // namespace qwn
