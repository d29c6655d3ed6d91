/*
 * Stock-batch picker built on SearchPickerDialog: it declares the result grid's columns and
 * supplies the search and list-all SQL through PickerSql, with both restricted by the logged-in
 * user's invoice code. pick() shows it modally and returns m_picked. confirm turns the current
 * result row into a PickedBatch and accepts, and the clearPicked override empties the choice.
 */
#include "masterdata/TfrmStockSearch.h"

#include "common/login/LoginState.h"
#include "data/ClientDataSet.h"
#include "masterdata/PickerSql.h"
#include "platform/grid/DataGrid.h"

namespace qwn {

TfrmStockSearch::TfrmStockSearch(const WindowContext &context, QWidget *owner) : SearchPickerDialog(context, owner)
{
    setObjectName(QStringLiteral("frmStockSearch"));
    setWindowTitle(QStringLiteral("库存药品信息"));
    resize(781, 480);
    // Without a login the invoice code stays empty and is passed on as it is.
    if (context.login)
        m_invoiceNo = context.login->FUserInvoiceNo;
    // Drug_id and Stock_id are hidden columns but stay in the layout so that confirm can read them
    // by name from the current row.
    buildLayout({{QStringLiteral("DrugNo"), QStringLiteral("编号"), 70},
                 {QStringLiteral("DrugName"), QStringLiteral("通用名"), 130},
                 {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 90},
                 {QStringLiteral("InStocktime"), QStringLiteral("入库时间"), 80, QStringLiteral("yyyy-mm-dd")},
                 {QStringLiteral("ValidTime"), QStringLiteral("有效期"), 80, QStringLiteral("yyyy-mm-dd")},
                 {QStringLiteral("PasselNO"), QStringLiteral("批号"), 70},
                 {QStringLiteral("InstockTotal"), QStringLiteral("库存量"), 55},
                 {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 130},
                 {QStringLiteral("CabinetName"), QStringLiteral("仓库"), 60},
                 {QStringLiteral("Supplyer"), QStringLiteral("供应商"), 110},
                 {QStringLiteral("InPrice"), QStringLiteral("进货价"), 55},
                 {QStringLiteral("MedicamentType"), QStringLiteral("剂型"), 55},
                 {QStringLiteral("DrugUnit"), QStringLiteral("单位"), 40},
                 GridColumn(QStringLiteral("Drug_id"), QStringLiteral("Drug_id")).hidden(),
                 GridColumn(QStringLiteral("Stock_id"), QStringLiteral("Stock_id")).hidden()},
                {});
}

Sql TfrmStockSearch::searchSql(SearchUse use, const Sql &condition) const
{
    // The row limit comes from topRows for this use; the condition and the invoice code go to
    // PickerSql unchanged.
    return PickerSql::stockSearch(topRows(use), condition, m_invoiceNo);
}

Sql TfrmStockSearch::listAllSql(const Sql &columns) const
{
    return PickerSql::stockListAll(columns, m_invoiceNo);
}

std::optional<PickedBatch> TfrmStockSearch::pick()
{
    // The exec() result is not used; the answer is whatever confirm left in m_picked.
    exec();
    return m_picked;
}

void TfrmStockSearch::clearPicked()
{
    m_picked.reset();
}

void TfrmStockSearch::confirm()
{
    // With no open result or no rows, the choice is cleared and the picker stays open.
    if (!m_result->active() || m_result->isEmpty()) {
        clearPicked();
        return;
    }
    // Both ids are read from the current row and narrowed to int.
    m_picked = PickedBatch{int(m_result->fieldByName(QStringLiteral("Drug_id")).asInteger()),
                           int(m_result->fieldByName(QStringLiteral("Stock_id")).asInteger())};
    accept();
}

} // namespace qwn
