/*
 * Enters and posts an out-stock bill, which counts as a purchase return when the title reads 采购退货单
 * and as another out-stock bill otherwise. The header holds the date, the receiver, the warehouse,
 * the memo, the handler and the out type. The line grid is filled through a stock-batch picker,
 * and the footer shows the totals and holds the post, draft and print buttons. The supplier list
 * is reloaded on every activation or show, and the warehouse list by loadLists. gatherBill turns
 * these names into keys, which m_posting checks and posts. The posted number and totals are kept
 * in members so that printBill, and the reprint menu, print that bill later.
 */
#include "inventory/TfrmOutStockCell.h"

#include "common/LookupLists.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "inventory/OutStockLookups.h"
#include "masterdata/TfrmStockSearch.h"
#include "platform/report/Report.h"
#include "inventory/OutStockListPrint.h"
#include "purchasing/StockInLookups.h"
#include "purchasing/StockInPickers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace qwn {

namespace {

using namespace OutStockColumn;
using Editor = BillGridColumn::Editor;

// isPurchaseReturn compares the trimmed title with this text, so the title alone decides the
// bill's kind and its number prefix.
const QString kReturnTitle = QStringLiteral("采购退货单");

QList<BillGridColumn> outStockColumns()
{
    return {{QStringLiteral("编号"), 61, Editor::Ellipsis},     {QStringLiteral("商品名"), 101, Editor::Ellipsis},
            {QStringLiteral("规格"), 63, Editor::ReadOnly},     {QStringLiteral("生产企业"), 88, Editor::ReadOnly},
            {QStringLiteral("产地"), 43, Editor::ReadOnly},     {QStringLiteral("批准文号"), 69, Editor::ReadOnly},
            BillGridColumn{QStringLiteral("生产日期"), 80, Editor::ReadOnly}.date(),
            BillGridColumn{QStringLiteral("有效期"), 80, Editor::ReadOnly}.date(),
            {QStringLiteral("批号"), 70, Editor::ReadOnly},     {QStringLiteral("发货仓库"), 66, Editor::ReadOnly},
            BillGridColumn{QStringLiteral("出库数量"), 75, Editor::Plain}.number(),
            BillGridColumn{QStringLiteral("出库单价"), 93, Editor::Plain}.money(),
            BillGridColumn{QStringLiteral("出库金额"), 86, Editor::ReadOnly}.money(),
            BillGridColumn{QStringLiteral("税率"), 31, Editor::ReadOnly}.number(),
            BillGridColumn{QStringLiteral("含税单价"), 74, Editor::ReadOnly}.money(),
            BillGridColumn{QStringLiteral("含税金额"), 80, Editor::ReadOnly}.money(),
            BillGridColumn{QStringLiteral("零售价"), 60, Editor::ReadOnly}.money(),
            BillGridColumn{QStringLiteral("批发价"), 60, Editor::ReadOnly}.money(),
            BillGridColumn{QStringLiteral("会员价"), 60, Editor::ReadOnly}.money(),
            BillGridColumn{QStringLiteral("库存量"), 66, Editor::ReadOnly}.number(),
            {QStringLiteral("出库原因"), 90, Editor::PickList}, {QStringLiteral("ID0"), -1, Editor::ReadOnly},
            {QStringLiteral("ID1"), -1, Editor::ReadOnly}};
}

// Parses the trimmed text as an integer and writes it to key, or 0 when parsing fails. Only a
// positive value counts as a key: " 12 " gives 12 and true, "0" gives 0 and false, "-3" gives -3
// and false, "abc" gives 0 and false.
bool isKey(const QString &text, int *key = nullptr)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (key)
        *key = ok ? value : 0;
    return ok && value > 0;
}

} // namespace

// m_posting is given the connection together with the logged-in user's id and name. The footer is
// built through a lambda passed to layOutBill, and the rights are applied under the 采购及其它出库 key.
TfrmOutStockCell::TfrmOutStockCell(const WindowContext &context)
    : OutStockDraftBillWindow(context, 1), m_posting(*context.connection, context.login->FUserID, context.login->FUserName)
{
    setObjectName(QStringLiteral("frmOutStockCell"));
    setWindowTitle(QStringLiteral("药品出库管理"));
    // printBill shows its report through this function object, so the modal preview can be
    // replaced.
    showReport = [this](Report &report) { report.previewModal(this); };

    QWidget *header = buildHeader();
    makeLineGrid(outStockColumns(), context.login->gBillMaxRow);
    // The lambda reads the receiver and the title when an export runs, so the file name follows
    // their current text.
    m_grid->exportNamePrefix = [this] { return m_supplier->text() + m_title->text(); };

    layOutBill(header, QStringLiteral("药品出库"), [this] { return buildFooter(); });

    applyRights(QStringLiteral("采购及其它出库"));
    m_grid->setCurrentGridCell(DrugNo, 1);
}

QWidget *TfrmOutStockCell::buildHeader()
{
    auto *header = named<QWidget>("Panel1", this);
    m_title = makeTitle(header, QStringLiteral("其它出库单"));
    makeDateBox("DTPInStockTime", header);
    // The button opens the supplier picker, and leaving the box runs leaveSupplier, which clears a
    // name the database does not know.
    const PartnerBox receiver = makePartnerBox(
        "CbxSupplyer", "CbxSupplyerBtn", header, [this] { pickSupplier(); }, [this] { leaveSupplier(); });
    m_supplier = receiver.box;
    m_warehouse = named<QComboBox>("CbxCabinetName", header);
    m_memo = named<QLineEdit>("edtPayMemo", header);
    m_handler = named<QComboBox>("edtPayMan", header);
    // The box is editable so that loadLists can show the login user's name even when the employee
    // list lacks it.
    m_handler->setEditable(true);
    // Editable, as the menu writes "采购退货", which the list of other out-stock types lacks.
    m_outType = named<QComboBox>("CmbStockOutType", header);
    m_outType->setEditable(true);
    m_outType->addItems({QStringLiteral("普通出库"), QStringLiteral("报损出库"), QStringLiteral("调拨出库"), QStringLiteral("赠送出库")});

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("出库日期"), header), 0, 0);
    grid->addWidget(m_date, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("接货单位"), header), 0, 2);
    grid->addLayout(receiver.row, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("发货仓库"), header), 0, 4);
    grid->addWidget(m_warehouse, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("备注"), header), 1, 0);
    // The memo spans three columns. The receiver column stretches twice as much as the other input
    // columns.
    grid->addWidget(m_memo, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("经手人"), header), 1, 4);
    grid->addWidget(m_handler, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("出库类型"), header), 0, 6);
    grid->addWidget(m_outType, 0, 7);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(5, 1);
    grid->setColumnStretch(7, 1);

    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addLayout(grid);

    entryFields({m_date}, EnterKey::MovesOn);
    // Enter in the receiver box keeps focus there, while Enter moves on from the other header
    // fields. The tab order passes through the picker button.
    entryFields({m_supplier}, EnterKey::Stays);
    entryFields({m_warehouse, m_memo, m_handler, m_outType}, EnterKey::MovesOn);
    setTabOrder(m_date, m_supplier);
    setTabOrder(m_supplier, receiver.button);
    setTabOrder(receiver.button, m_warehouse);
    setTabOrder(m_warehouse, m_memo);
    setTabOrder(m_memo, m_handler);
    setTabOrder(m_handler, m_outType);
    return header;
}

QWidget *TfrmOutStockCell::buildFooter()
{
    auto *footer = named<QWidget>("Panel2", this);
    // The first two boxes are filled by selectCell for the current line, and the last three by
    // updateTotals.
    m_stockTotal = footerField("edtCurInStockTotal", footer, 90);
    m_batchAmount = footerField("edtThisAmount", footer, 90);
    m_totalQuantity = footerField("edtTotalCount", footer, 90);
    m_totalMoney = footerField("edtTotalMoney", footer, 90);
    m_totalTaxMoney = footerField("edtTotalShlMoney", footer, 90);
    auto *totals = new QHBoxLayout;
    const std::pair<const char *, QLineEdit *> boxes[] = {{"库存总余量：", m_stockTotal},  {"本批数量：", m_batchAmount},
                                                           {"合计数量：", m_totalQuantity}, {"合计金额：", m_totalMoney},
                                                           {"合计含税金额：", m_totalTaxMoney}};
    for (const auto &[label, box] : boxes) {
        totals->addWidget(new QLabel(QString::fromUtf8(label), footer));
        totals->addWidget(box);
    }
    totals->addStretch();

    const QList<QPushButton *> lineButtons = makeLineButtons(footer, "BtnStockChange", "BtnStockDel", "BtnStockClear");
    QPushButton *post = namedButton(QStringLiteral("出  库(F5)"), "BtnInStock", footer);
    QPushButton *saveDraftButton = namedButton(QStringLiteral("存入草稿(F7)"), "BitBtn1", footer);
    QPushButton *loadDraftButton = namedButton(QStringLiteral("提取草稿(F8)"), "BitBtn2", footer);
    makePrintBox("ckPrinter", footer, QStringLiteral("出库打印单据"), "PopupMenu1", QStringLiteral("补打印"), QStringLiteral("ckPrinter"),
                 [this] { printBill(); });
    connect(post, &QPushButton::clicked, this, &TfrmOutStockCell::postBill);
    connect(saveDraftButton, &QPushButton::clicked, this, &TfrmOutStockCell::saveDraft);
    connect(loadDraftButton, &QPushButton::clicked, this, &TfrmOutStockCell::loadDraft);

    auto *layout = new QVBoxLayout(footer);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addLayout(totals);
    layout->addLayout(
        buttonRow({lineButtons[0], lineButtons[1], lineButtons[2], lineButtons[3], post, saveDraftButton, loadDraftButton, m_printBox},
                  RowAlign::Spread));
    return footer;
}

bool TfrmOutStockCell::isPurchaseReturn() const
{
    return m_title->text().trimmed() == kReturnTitle;
}

QString TfrmOutStockCell::draftOwnerTitle() const
{
    return m_title->text();
}

QString TfrmOutStockCell::numberPrefix() const
{
    // The prefix depends only on whether the title marks a purchase return.
    return OutStockPosting::prefix(isPurchaseReturn());
}

void TfrmOutStockCell::loadLists()
{
    // The whole fill runs inside reportDataError, so a failing query is reported there, and the
    // wait window stays up until the function returns.
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    StockInLookups lookups(*m_context.connection);
    reportDataError(this, [&] {
        const LookupLists lists(*m_context.connection);
        m_warehouses.clear();
        m_warehouse->clear();
        for (const LookupEntry &warehouse : lists.warehouses()) {
            // m_warehouses holds the trimmed names in the same order as the combo items, each
            // paired with its integer key. gatherBill looks warehouseId up in it by name.
            m_warehouses.append({warehouse.name.trimmed(), warehouse.key.toInt()});
            m_warehouse->addItem(warehouse.name.trimmed());
        }
        // Each pick list starts with an empty entry so a cell can be set back to blank.
        m_grid->setPickList(ProducingArea, QStringList{QString()} + lookups.areas());
        m_grid->setPickList(Reason, QStringList{QString()} + OutStockLookups(*m_context.connection).reasons());
        m_handler->clear();
        m_handler->addItems(LookupLists::trimmedNames(lists.employees()));
        m_handler->setCurrentText(m_context.login->FUserName);
    });
}

bool TfrmOutStockCell::event(QEvent *event)
{
    // Reloading on activation or show lets a supplier added in another window be found before
    // posting.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        refreshSuppliers();
    return TMDIChild::event(event);
}

void TfrmOutStockCell::refreshSuppliers()
{
    reportDataError(this, [this] {
        const QList<QPair<QString, int>> suppliers = StockInLookups(*m_context.connection).suppliers();
        // An empty result leaves the old list in place, so a failed or empty query does not wipe
        // the known keys.
        if (!suppliers.isEmpty())
            m_suppliers = suppliers;
    });
}

// ---- the grid ----

void TfrmOutStockCell::updateTotals()
{
    // Sums the quantity, amount and tax-amount columns of the bill lines into the three footer
    // boxes.
    showTotals(billLines(), {{Quantity, m_totalQuantity}, {Amount, m_totalMoney}, {TaxAmount, m_totalTaxMoney}});
}

// For a row that holds a stock id, shows the drug's total stock, which is fetched only when the
// drug id is a positive key, and that batch's own figure. It then refreshes the totals and checks
// a typed number or name against stock, opening the picker when the lookup needs it.
void TfrmOutStockCell::selectCell(int column, int row)
{
    int drugId = 0;
    if (!m_grid->cell(StockId, row).trimmed().isEmpty()) {
        if (isKey(m_grid->cell(DrugId, row), &drugId))
            reportDataError(this, [&] { m_stockTotal->setText(StockInLookups(*m_context.connection).stockFigure(drugId)); });
        m_batchAmount->setText(m_grid->cell(StockFigure, row).trimmed());
    }
    updateTotals();
    OutStockLookups lookups(*m_context.connection);
    lookUpTypedDrug(
        column, row, false, [&](const QString &number) { return lookups.stockHasDrugNo(number); },
        [&](const QString &name) { return lookups.stockHasDrugName(name); }, [this] { openLinePicker(); });
}

void TfrmOutStockCell::cellEdited(int column, int row)
{
    OutStockLine line = lineAt(row);
    // A change to quantity or price recomputes the line's amounts. A change to the number or name
    // sets the grid's search text, with the name taking priority when it is not empty.
    if (column == Quantity || column == Price) {
        OutStockLineMath::recalculate(line);
        putLine(line);
    } else if (column == DrugNo || column == DrugName) {
        m_grid->setSearchText(line.cell(DrugName).isEmpty() ? line.cell(DrugNo) : line.cell(DrugName));
    }
}

void TfrmOutStockCell::enterInGrid(int column, int row)
{
    // Enter skips blocks of columns. Any column from name through cabinet jumps to quantity, and
    // any from price through stock figure jumps to reason. Reason jumps to the number on the next
    // row, but stays on the last row: row 2 of 3 rows stays at row 2. Any other column moves one
    // step right, wrapping to the number column.
    const auto next = [this](int c, int r) -> std::pair<int, int> {
        if (c >= DrugName && c <= Cabinet)
            return {Quantity, r};
        if (c >= Price && c <= StockFigure)
            return {Reason, r};
        if (c == Reason)
            return {DrugNo, r + 1 < m_grid->gridRowCount() ? r + 1 : r};
        return {c + 1 < Count ? c + 1 : DrugNo, r};
    };
    auto [c, r] = next(column, row);
    // Hidden columns are stepped past, and the guard stops after Count steps, so a grid whose
    // columns are all hidden cannot loop forever.
    for (int guard = 0; m_grid->isGridColumnHidden(c) && guard < Count; ++guard)
        std::tie(c, r) = next(c, r);
    moveInLine(c, r, StockId);
}

void TfrmOutStockCell::openLinePicker()
{
    const int row = m_grid->currentGridRow();
    PickedBatch picked;
    // A cancelled pick returns here, before the line or m_inPicker is touched.
    if (!pickStockBatch(row, picked))
        return;
    OutStockLine line = lineAt(row);
    bool filled = false;
    // The line is filled only when the pick carries a non-zero stock id and the lookup succeeds.
    // Only then is it written back and the cursor placed on quantity.
    if (picked.stockId != 0)
        reportDataError(this, [&] { filled = OutStockLookups(*m_context.connection).fillFromBatch(line, picked.stockId); });
    if (filled) {
        putLine(line);
        m_grid->setCurrentGridCell(Quantity, row);
    }
    // m_inPicker is cleared before selectCell runs for the filled line.
    m_inPicker = false;
    if (filled)
        selectCell(Quantity, row);
}

// ---- the bill ----

OutStockBill TfrmOutStockCell::gatherBill() const
{
    // Keys are found by name in the cached lists, and a name not found there gives 0. The total
    // quantity is read from the footer box, so postBill refreshes the totals first.
    OutStockBill bill;
    bill.purchaseReturn = isPurchaseReturn();
    bill.date = m_date->date();
    bill.receiver = m_supplier->text().trimmed();
    bill.receiverId = keyIn(m_suppliers, bill.receiver);
    bill.warehouse = m_warehouse->currentText().trimmed();
    bill.warehouseId = keyIn(m_warehouses, bill.warehouse);
    bill.memo = m_memo->text();
    bill.handler = m_handler->currentText().trimmed();
    bill.outType = m_outType->currentText().trimmed();
    bill.totalQuantity = m_totalQuantity->text();
    bill.loadedDraft = m_loadedDraft;
    bill.lines = billLines();
    return bill;
}

void TfrmOutStockCell::refuse(const OutStockCheck &check)
{
    // Only a receiver or handler refusal gets a field to focus. Any other refusal shows its
    // message without moving focus.
    QWidget *box = nullptr;
    if (check.focus == OutStockFocus::Receiver)
        box = m_supplier;
    else if (check.focus == OutStockFocus::Handler)
        box = m_handler;
    showRefusal(check.message, box);
}

void TfrmOutStockCell::emptyBill()
{
    emptyLines({m_stockTotal, m_totalQuantity, m_totalMoney, m_totalTaxMoney});
}

void TfrmOutStockCell::postBill()
{
    // A supplier added since the window was activated is found too.
    if (keyIn(m_suppliers, m_supplier->text()) == 0)
        refreshSuppliers();
    updateTotals();
    const OutStockBill bill = gatherBill();
    OutStockCheck check;
    // A query error is reported and stops posting. A failed check is shown through refuse instead.
    if (!reportDataError(this, [&] { check = m_posting.checkPosting(bill); }))
        return;
    if (!check.ok) {
        refuse(check);
        return;
    }
    QString number;
    // Nothing is kept unless the user confirms and the post succeeds.
    if (!confirmed(QStringLiteral("确定将这批药品出库吗？按此确定后将不能对录入数据进行修改，请仔细核对？"))
        || !posted([&] { number = m_posting.post(bill); }))
        return;
    // The number and totals are saved so printBill, now or from the reprint menu, prints this
    // bill's figures even after the boxes change.
    m_billNumber = number;
    m_postedTotalTaxed = m_totalTaxMoney->text();
    m_postedTotal = m_totalMoney->text();
    afterPosting(QStringLiteral("本单据出库完毕！"), [this] { printBill(); });
}

bool TfrmOutStockCell::saveDraft()
{
    // The same reload runs as in postBill. The draft check needs no query, and a refusal goes
    // through refuse.
    if (keyIn(m_suppliers, m_supplier->text()) == 0)
        refreshSuppliers();
    const OutStockBill bill = gatherBill();
    return storeCheckedDraft(OutStockPosting::checkDraft(bill), [this](const OutStockCheck &check) { refuse(check); },
                             QStringLiteral("确定将这批药品存入草稿吗？"), [&] { return m_posting.saveDraft(bill); });
}

bool TfrmOutStockCell::takeDraft(const QString &number)
{
    // The draft is loaded with a cap of gBillMaxRowLess1 lines. An invalid date keeps the current
    // date, and each line is written in the order it was loaded.
    return takeLoaded<LoadedOutStock>([&] { return m_posting.loadDraft(number, m_context.login->gBillMaxRowLess1); },
                                      [&](const LoadedOutStock &loaded) {
                                          if (loaded.date.isValid())
                                              m_date->setDate(loaded.date);
                                          m_supplier->setText(loaded.receiver);
                                          m_memo->setText(loaded.memo);
                                          for (const OutStockLine &line : loaded.lines)
                                              putLine(line);
                                      });
}

void TfrmOutStockCell::printBill()
{
    ClientDataSet lines(m_context.connection, QStringLiteral("UserQry"));
    // The lines are queried by the number of the last posting. When none open, the message sends
    // the user to the out-stock records to print the bill there.
    lines.setCommandText(outStockBillLinesSql(m_billNumber));
    if (!openPrintLines(lines, QStringLiteral("不确定打印内容，请到库存管理-药品出库记录中打印单据！")))
        return;
    PurchaseListInput input = outStockListInput(lines, m_context);
    // The totals come from the posting time, not from the boxes as they stand now.
    input.total = m_postedTotalTaxed;
    input.totalNoTax = m_postedTotal;
    PurchaseListPrint print(input);
    if (print.prepare())
        showReport(print.report());
}

// ---- keys, supplier box ----

void TfrmOutStockCell::pickSupplier()
{
    // Fills the receiver box with the picked supplier.
    pickSupplierInto(m_context, this, m_supplier);
}

void TfrmOutStockCell::leaveSupplier()
{
    const QString name = m_supplier->text().trimmed();
    if (name.isEmpty())
        return;
    // known starts as true, so a failed lookup leaves the typed name in place. An empty box is
    // skipped entirely.
    bool known = true;
    reportDataError(this, [&] { known = StockInLookups(*m_context.connection).supplierExists(name); });
    if (!known) {
        m_supplier->clear();
        m_supplier->setToolTip(QString());
    }
}

} // namespace qwn
