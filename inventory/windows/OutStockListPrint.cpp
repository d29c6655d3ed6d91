/*
 * Fills the input of the shared purchase-list printer for an out-stock bill, taking the number,
 * title, columns, templates and company details from the lines and the login.
 */
#include "inventory/OutStockListPrint.h"

#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"

namespace qwn {

PurchaseListInput outStockListInput(ClientDataSet &lines, const WindowContext &context)
{
    PurchaseListInput input;
    input.lines = &lines;
    const QString number = lines.fieldByName(QStringLiteral("OutStock_ID")).asString().trimmed();
    // The number comes from the current record. A trimmed, upper-cased prefix such as "ct0012" →
    // "CT" selects the purchase-return title.
    input.titleWord = number.left(2).toUpper() == QLatin1String("CT") ? QStringLiteral("采购退货清单") : QStringLiteral("其它出库清单");
    input.makerColumn = QStringLiteral("Oper_ID");
    input.numberColumn = QStringLiteral("OutStock_ID");
    input.templateName = QString::fromUtf8(kOutStockListTemplate);
    input.onePageTemplateName = QString::fromUtf8(kOutStockListOnePageTemplate);
    input.companyName = context.login->gCompanyName;
    input.isShopman = context.login->FIsAdmin;
    // Without workstation settings the page holds 7 rows.
    input.maxRow = context.settings ? context.settings->gNoteOutMaxRow : 7;
    return input;
}

} // namespace qwn
