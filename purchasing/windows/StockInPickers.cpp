/*
 * Dialogs and a helper that the stock-in windows use to choose a supplier, a saved draft, a
 * purchase contract or a single contract line. pickSupplierInto fills a caller's supplier box and
 * its payable hint, and the contract dialog reuses it for its own box before reloading its bill
 * list. The two draft-style dialogs only supply their bill and line queries to DraftPickerDialog.
 * The line picker turns the chosen row into a PickedContractLine of drug id and stock id. Database
 * errors inside these steps go through reportDataError.
 */
#include "purchasing/StockInPickers.h"

#include "common/LookupLists.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmForm01.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "masterdata/SupplierPayableText.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColumn.h"
#include "purchasing/SavedBills.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace qwn {

namespace {

// Shows the wait cursor for the life of a scope; the destructor restores it even when the guarded
// call throws.
struct BusyCursor
{
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void pickSupplierInto(const WindowContext &context, QWidget *owner, QLineEdit *box)
{
    TfrmForm01 list(context.connection, owner);
    list.setupSupplier();
    const QString typed = box->text().trimmed();
    // A blank box leaves the list with no search text, and setSearchChoice is not called.
    if (!typed.isEmpty()) {
        list.setSearchText(typed);
        bool known = false;
        // If the lookup fails, known stays false and search choice 0 is used.
        reportDataError(owner, [&] {
            known = LookupLists(*context.connection).supplierExists(typed);
        });
        list.setSearchChoice(known ? 2 : 0);
    }
    {
        const BusyCursor busy;
        list.search();
    }
    const QString name = list.pick().value_or(PickListRow()).name();
    // The box is always overwritten, so leaving the list without a choice replaces what the user
    // typed.
    box->setText(name);
    QString hint;
    // Only a non-blank name is looked up; otherwise the empty hint clears the old tooltip.
    if (!name.trimmed().isEmpty())
        reportDataError(owner, [&] { hint = supplierPayableText(*context.connection, name); });
    box->setToolTip(hint);
}

// purchase selects which drafts draftBills lists.
TfrmInStockCaoGao::TfrmInStockCaoGao(const WindowContext &context, bool purchase, QWidget *owner)
    : DraftPickerDialog(context.connection, context.settings, owner), m_context(context), m_purchase(purchase)
{
    setObjectName(QStringLiteral("frmInStockCaoGao"));
    setWindowTitle(QStringLiteral("草稿提取"));
    resize(720, 520);
    buildLayout({{QStringLiteral("InStocktime"), QStringLiteral("录单时间"), 150},
                 {QStringLiteral("Oper_ID"), QStringLiteral("录单人"), 120},
                 {QStringLiteral("InStock_ID"), QStringLiteral("单据编号"), 220}},
                {{QStringLiteral("SupplyerName"), QStringLiteral("供应商"), 150},
                 {QStringLiteral("DrugName"), QStringLiteral("通用名"), 140},
                 {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 90},
                 {QStringLiteral("InstockTotal"), QStringLiteral("数量"), 60},
                 {QStringLiteral("InPrice"), QStringLiteral("单价"), 70},
                 {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 150}});
    setDeletes(true);
}

Sql TfrmInStockCaoGao::billSql() const
{
    return SavedBills::draftBills(m_purchase);
}

Sql TfrmInStockCaoGao::linesSql(const QString &number) const
{
    return SavedBills::draftLines(number);
}

void TfrmInStockCaoGao::deleteCurrent()
{
    // On an inactive or empty bill list, Delete does nothing and asks nothing.
    if (!m_bills->active() || m_bills->isEmpty())
        return;
    showLines();
    const QString draft = number();
    if (MessageService::box(QStringLiteral("确定删除此单-") + draft + QStringLiteral("？"), QStringLiteral("信息"), MessageButtons::OkCancel,
                            MessageIcon::Warning, this)
        != MsgOk)
        return;
    // The bill list is reopened only when reportDataError reports success; a failed delete leaves
    // the list as it was.
    if (reportDataError(this, [&] { SavedBills::deleteDraft(*m_context.connection, draft); }))
        openBills();
}

TfrmInStockcght::TfrmInStockcght(const WindowContext &context, const QString &supplier, QWidget *owner)
    : DraftPickerDialog(context.connection, context.settings, owner), m_context(context)
{
    setObjectName(QStringLiteral("frmInStockcght"));
    setWindowTitle(QStringLiteral("选择采购合同"));
    resize(760, 540);
    m_supplier = named<QLineEdit>("Edit1", this, supplier.trimmed());
    m_supplierButton = named<QToolButton>("SpeedButton1", this);
    m_supplierButton->setText(QStringLiteral("..."));
    connect(m_supplierButton, &QToolButton::clicked, this, &TfrmInStockcght::pickSupplier);
    auto *header = new QHBoxLayout;
    header->addWidget(named<QLabel>("Label3", this, QStringLiteral("供 应 商")));
    header->addWidget(m_supplier, 1);
    header->addWidget(m_supplierButton);
    header->addStretch(1);
    buildLayout({{QStringLiteral("InStocktime"), QStringLiteral("录单时间"), 150},
                 {QStringLiteral("Oper_ID"), QStringLiteral("录单人"), 90},
                 {QStringLiteral("Name"), QStringLiteral("供应商"), 180},
                 {QStringLiteral("InStock_ID"), QStringLiteral("合同编号"), 200},
                 {QStringLiteral("passman"), QStringLiteral("审核人"), 80}},
                {{QStringLiteral("DrugName"), QStringLiteral("通用名"), 150},
                 {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 100},
                 {QStringLiteral("InstockTotal"), QStringLiteral("数量"), 70},
                 {QStringLiteral("finishAmount"), QStringLiteral("完成数量"), 70},
                 {QStringLiteral("InPrice"), QStringLiteral("单价"), 70},
                 {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 160}},
                header);
}

void TfrmInStockcght::pickSupplier()
{
    // The contract list reloads from the box's new text under a wait cursor, even when the
    // supplier pick was left without a choice.
    pickSupplierInto(m_context, this, m_supplier);
    const BusyCursor busy;
    openBills();
}

Sql TfrmInStockcght::billSql() const
{
    // Built from the box's current text on each call, so a supplier typed or picked takes effect
    // on the next openBills().
    return SavedBills::contractBills(m_supplier->text());
}

Sql TfrmInStockcght::linesSql(const QString &number) const
{
    return SavedBills::contractLines(number);
}

TfrmDruginfoSearch_cght::TfrmDruginfoSearch_cght(const WindowContext &context, const QString &supplier, QWidget *owner)
    : SearchPickerDialog(context, owner), m_supplier(supplier.trimmed())
{
    setObjectName(QStringLiteral("frmDruginfoSearch_cght"));
    setWindowTitle(QStringLiteral("药品采购合同信息"));
    resize(860, 494);
    buildLayout({{QStringLiteral("DrugNo"), QStringLiteral("编号"), 70},
                 {QStringLiteral("DrugName"), QStringLiteral("通用名"), 130},
                 {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 90},
                 {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 140},
                 {QStringLiteral("DrugUnit"), QStringLiteral("单位"), 45},
                 {QStringLiteral("passelNo"), QStringLiteral("批次"), 70},
                 {QStringLiteral("instocktotal"), QStringLiteral("数量"), 60},
                 {QStringLiteral("finishAmount"), QStringLiteral("完成数量"), 65},
                 {QStringLiteral("cgAmount"), QStringLiteral("未完成数量"), 75},
                 GridColumn(QStringLiteral("Drug_id"), QStringLiteral("Drug_id")).hidden(),
                 GridColumn(QStringLiteral("stock_id"), QStringLiteral("stock_id")).hidden(),
                 {QStringLiteral("passman"), QStringLiteral("审核人"), 70}},
                {});
}

Sql TfrmDruginfoSearch_cght::searchSql(SearchUse use, const Sql &condition) const
{
    return SavedBills::contractLineSearch(topRows(use), condition, m_supplier);
}

Sql TfrmDruginfoSearch_cght::listAllSql(const Sql &columns) const
{
    return SavedBills::contractLineListAll(columns, m_supplier);
}

std::optional<PickedContractLine> TfrmDruginfoSearch_cght::pick()
{
    // exec() blocks until confirm() accepts or the dialog is closed; the optional then holds
    // whatever confirm() set.
    exec();
    return m_picked;
}

void TfrmDruginfoSearch_cght::clearPicked()
{
    m_picked.reset();
}

void TfrmDruginfoSearch_cght::confirm()
{
    // With nothing listed, confirm clears the choice and leaves the dialog open.
    if (!m_result->active() || m_result->isEmpty()) {
        clearPicked();
        return;
    }
    // With no current row (-1), the first row is taken.
    const int row = qMax(0, m_grid->currentRow());
    // Both ids come from the hidden Drug_id and stock_id columns of the result.
    m_picked = PickedContractLine{m_result->value(row, m_result->fieldIndex(QStringLiteral("Drug_id"))).toInt(),
                                  m_result->value(row, m_result->fieldIndex(QStringLiteral("stock_id"))).toInt()};
    accept();
}

} // namespace qwn
