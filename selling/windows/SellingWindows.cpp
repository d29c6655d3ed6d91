/*
 * Registers six selling windows with the shell's registry. Each one goes under a class name and an
 * object name, with a factory that builds the window from the WindowContext the shell passes.
 */
#include "selling/SellingWindows.h"

#include "common/widgets/WindowRegistry.h"
#include "selling/TfrmHandOver.h"
#include "selling/TfrmQuitGoods.h"
#include "selling/TfrmRetail2.h"
#include "selling/TfrmReturnRetail2.h"
#include "selling/TfrmRetailpf.h"
#include "selling/TfrmWholeSaleCell.h"

namespace qwn {

void registerSellingWindows(WindowRegistry &registry)
{
    // A finished window registers here, and its stand-in row leaves the shell's window table in
    // the same change.
    registry.registerWindow(QStringLiteral("TfrmRetail2"), QStringLiteral("frmRetail2"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmRetail2(context); });
    registry.registerWindow(QStringLiteral("TfrmReturnRetail2"), QStringLiteral("frmReturnRetail2"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmReturnRetail2(context); });
    // Of the six, only the handover window also receives context.owner as a second constructor
    // argument.
    registry.registerWindow(QStringLiteral("TfrmHandOver"), QStringLiteral("frmHandOver"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmHandOver(context, context.owner); });
    registry.registerWindow(QStringLiteral("TfrmWholeSaleCell"), QStringLiteral("frmWholeSaleCell"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmWholeSaleCell(context); });
    registry.registerWindow(QStringLiteral("TfrmRetailpf"), QStringLiteral("frmRetailpf"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmRetailpf(context); });
    registry.registerWindow(QStringLiteral("TfrmQuitGoods"), QStringLiteral("frmQuitGoods"),
                            [](const WindowContext &context) -> QWidget * { return new TfrmQuitGoods(context); });
}

} // namespace qwn
