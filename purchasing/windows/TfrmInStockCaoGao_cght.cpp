/*
 * Draft picker for purchase-contract drafts: DraftPickerDialog lists the drafts and their lines
 * from the two SavedBills queries given here, and Delete removes the chosen draft.
 */
#include "purchasing/TfrmInStockCaoGao_cght.h"

#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "platform/grid/GridColumn.h"
#include "purchasing/SavedBills.h"

namespace qwn {

TfrmInStockCaoGao_cght::TfrmInStockCaoGao_cght(const WindowContext &context, QWidget *owner)
    : DraftPickerDialog(context.connection, context.settings, owner), m_context(context)
{
    setObjectName(QStringLiteral("frmInStockCaoGao_cght"));
    setWindowTitle(QStringLiteral("草稿提取"));
    resize(720, 520);
    buildLayout({{QStringLiteral("InStocktime"), QStringLiteral("录单时间"), 150},
                 {QStringLiteral("Oper_ID"), QStringLiteral("录单人"), 120},
                 {QStringLiteral("InStock_ID"), QStringLiteral("单据编号"), 220}},
                {{QStringLiteral("SupplyerName"), QStringLiteral("供应商"), 150},
                 {QStringLiteral("DrugName"), QStringLiteral("通用名"), 140},
                 {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 90},
                 {QStringLiteral("SaleAmount"), QStringLiteral("数量"), 60},
                 {QStringLiteral("InPrice"), QStringLiteral("单价"), 70},
                 {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 150}});
    setDeletes(true);
}

// Unlike the stock-in draft picker, this list takes no supplier or mode.
Sql TfrmInStockCaoGao_cght::billSql() const
{
    return SavedBills::contractDraftBills();
}

Sql TfrmInStockCaoGao_cght::linesSql(const QString &number) const
{
    return SavedBills::contractDraftLines(number);
}

void TfrmInStockCaoGao_cght::deleteCurrent()
{
    // The question comes first and does not show the draft's number; the empty-list check and
    // showLines() follow only after OK.
    if (MessageService::box(QStringLiteral("确定删除此单？"), QStringLiteral("信息"), MessageButtons::OkCancel, MessageIcon::Warning, this) != MsgOk)
        return;
    if (!m_bills->active() || m_bills->isEmpty())
        return;
    showLines();
    const QString draft = number();
    // The draft list is reopened only when reportDataError reports that the delete went through.
    if (reportDataError(this, [&] { SavedBills::deleteContractDraft(*m_context.connection, draft); }))
        openBills();
}

} // namespace qwn
