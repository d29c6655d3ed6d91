/*
 * Adapts the generic draft picker to out-stock bill and wholesale order drafts. The base dialog
 * runs both lists, while this class supplies the bill and line statements, names OutStock_ID as
 * the number field and turns on deletion. exec reports the outcome to the owning window.
 * FOwnerKind and the owner's title together choose the draft number prefix that filters the list.
 */
#include "selling/TfrmOutStockCaoGao.h"

#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "platform/grid/GridColumn.h"
#include "selling/OutStockDrafts.h"

namespace qwn {

TfrmOutStockCaoGao::TfrmOutStockCaoGao(const WindowContext &context, OutStockDraftOwner *owner, QWidget *parent)
    : DraftPickerDialog(context.connection, context.settings, parent), m_context(context), m_owner(owner)
{
    setObjectName(QStringLiteral("frmOutStockCaoGao"));
    setWindowTitle(QStringLiteral("草稿提取"));
    resize(720, 520);
    buildLayout({{QStringLiteral("OutStocktime"), QStringLiteral("录单时间"), 150},
                 {QStringLiteral("OpMan"), QStringLiteral("录单人"), 120},
                 {QStringLiteral("OutStock_ID"), QStringLiteral("单据编号"), 220}},
                {{QStringLiteral("OutType"), QStringLiteral("出库类型"), 80},
                 {QStringLiteral("DrugName"), QStringLiteral("通用名"), 140},
                 {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 90},
                 {QStringLiteral("OutAmount"), QStringLiteral("数量"), 60},
                 {QStringLiteral("OutPrice"), QStringLiteral("单价"), 70},
                 {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 150}});
    setDeletes(true);
}

int TfrmOutStockCaoGao::exec()
{
    // Chosen is cleared before showing, so closing without a choice leaves it false.
    if (m_owner)
        m_owner->setDraftChosen(false);
    const int result = DraftPickerDialog::exec();
    if (m_owner) {
        // The number is handed over after every close, even a cancelled one; chosen tells the
        // owner whether it counts.
        m_owner->setDraftBillID(number());
        m_owner->setDraftChosen(chosen());
    }
    return result;
}

Sql TfrmOutStockCaoGao::billSql() const
{
    // Without an owner the title is empty, and the prefix then depends only on FOwnerKind.
    return OutStockDrafts::listStatement(OutStockDrafts::prefix(FOwnerKind, m_owner ? m_owner->draftOwnerTitle() : QString()));
}

Sql TfrmOutStockCaoGao::linesSql(const QString &number) const
{
    return OutStockDrafts::linesStatement(number);
}

void TfrmOutStockCaoGao::deleteCurrent()
{
    if (MessageService::box(QStringLiteral("确定删除此单？"), QStringLiteral("信息"), MessageButtons::OkCancel, MessageIcon::Warning, this) != MsgOk)
        return;
    // The confirmation comes first; an unopened or empty list then ends the deletion quietly.
    if (!m_bills->active() || m_bills->isEmpty())
        return;
    // showLines brings number() up to date with the current row before it is read.
    showLines();
    const QString draft = number();
    if (m_owner)
        m_owner->setDraftBillID(draft);
    // The list reloads only when the removal succeeded.
    if (reportDataError(this, [&] { OutStockDrafts(*m_context.connection).remove(draft); }))
        openBills();
}

} // namespace qwn
