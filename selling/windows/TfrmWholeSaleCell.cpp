/*
 * Runs the wholesale sale order window (销售开单): a header with date, customer, warehouse, salesman
 * and typed bill number, a line grid filled from stock batches, and a footer of figures, cash,
 * change and buttons. The grid hooks (selectCell, cellEdited, enterInGrid, openLinePicker) turn
 * cell activity into SaleOrderLine values, let m_order fill or recompute them, and write them back
 * with putLine. postOrder gathers the form into a SaleOrder, runs the posting and cash checks,
 * confirms, posts through m_order and then prints with printOrder. m_customerId is valid only for
 * the name held in m_checkedCustomer, so pickCustomer, leaveCustomer and takeDraft always set both
 * together.
 */
#include "selling/TfrmWholeSaleCell.h"

#include "common/LookupLists.h"
#include "common/ServerTime.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmForm01.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "masterdata/CustomerReceivableText.h"
#include "masterdata/TfrmStockSearch.h"
#include "money/Money.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "selling/RetailTill.h"
#include "selling/TfrmDispPrice.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qwn {

namespace {

using namespace WholeSaleColumn;
using Editor = BillGridColumn::Editor;

constexpr int kGridRows = 100; // the title row and 99 lines, whatever the stock-in's setting

// Each entry gives title, width and editor; Ellipsis cells open a picker, 数量 is the only Plain
// (typed) cell, 备注 takes a pick list, and date(), number() and money() set how the cell text is
// formatted. The WholeSaleColumn names used throughout index these cells, so the entries cannot be
// reordered on their own.
QList<BillGridColumn> orderColumns()
{
    return {{QStringLiteral("编号"), 61, Editor::Ellipsis},      {QStringLiteral("商品名"), 112, Editor::Ellipsis},
            {QStringLiteral("规格"), 70, Editor::ReadOnly},      {QStringLiteral("生产企业"), 100, Editor::ReadOnly},
            {QStringLiteral("产地"), 43, Editor::ReadOnly},      {QStringLiteral("批准文号"), 80, Editor::ReadOnly},
            BillGridColumn{QStringLiteral("生产日期"), 76, Editor::ReadOnly}.date(),
            BillGridColumn{QStringLiteral("有效期"), 76, Editor::ReadOnly}.date(),
            {QStringLiteral("批号"), 70, Editor::ReadOnly},      {QStringLiteral("发货仓库"), 60, Editor::ReadOnly},
            BillGridColumn{QStringLiteral("数量"), 50, Editor::Plain}.number(),
            BillGridColumn{QStringLiteral("单价"), 70, Editor::Ellipsis}.money(),
            BillGridColumn{QStringLiteral("金额"), 76, Editor::ReadOnly}.money(),
            BillGridColumn{QStringLiteral("税率"), 36, Editor::ReadOnly}.number(),
            BillGridColumn{QStringLiteral("含税单价"), 70, Editor::ReadOnly}.money(),
            BillGridColumn{QStringLiteral("含税金额"), 76, Editor::ReadOnly}.money(),
            BillGridColumn{QStringLiteral("库存量"), 60, Editor::ReadOnly}.number(),
            {QStringLiteral("备注"), 90, Editor::PickList},
            {QStringLiteral("ID0"), -1, Editor::ReadOnly},       {QStringLiteral("ID1"), -1, Editor::ReadOnly},
            {QStringLiteral("InPrice"), -1, Editor::ReadOnly}};
}

// A pick list as comma text: an empty entry, the items, and an empty entry after the last comma.
QStringList pickListOf(const QStringList &items)
{
    // For items {a, b} the result is {"", a, b, ""}, so the list can be left on an empty choice at
    // either end.
    return QStringList{QString()} + items + QStringList{QString()};
}

// Returns a positive integer or 0, and callers read 0 as "no key": " 42 " gives 42, while "",
// "abc", "0" and "-3" all give 0.
int keyOf(const QString &text)
{
    bool ok = false;
    const int key = text.trimmed().toInt(&ok);
    return ok && key > 0 ? key : 0;
}

} // namespace

TfrmWholeSaleCell::TfrmWholeSaleCell(const WindowContext &context)
    : OutStockDraftBillWindow(context, 2), m_order(*context.connection, context.login->FUserID, context.login->FUserName)
{
    setObjectName(QStringLiteral("frmWholeSaleCell"));
    setWindowTitle(QStringLiteral("销售开单"));
    // By default a prepared report is previewed modally; showReport can be replaced to route it
    // elsewhere.
    showReport = [this](Report &report) { report.previewModal(this); };

    QWidget *header = buildHeader();
    makeLineGrid(orderColumns(), kGridRows);
    // The lambda reads the customer box at export time, so an export is named after whoever is on
    // the order then.
    m_grid->exportNamePrefix = [this] { return m_customer->text() + QStringLiteral("销售开单"); };

    auto *pages = named<QTabWidget>("PageControl1", this);
    QWidget *page = addPage(pages, "TabSheet1", QStringLiteral("销售开单"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(header);
    pageLayout->addWidget(m_grid, 1);
    pageLayout->addWidget(buildFooter());

    QStatusBar *status = makeNoteBar();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(pages, 1);
    layout->addWidget(status);
    // Row 0 is the title row, so the cursor starts on the 编号 cell of the first line.
    m_grid->setCurrentGridCell(DrugNo, 1);
    // Until a row is selected the batch figure reads 0; m_batchStock exists only because
    // buildFooter ran above.
    m_batchStock->setText(QStringLiteral("0"));
}

QWidget *TfrmWholeSaleCell::buildHeader()
{
    auto *header = named<QWidget>("Panel1", this);
    makeDateBox("DTPInStockTime", header);
    // Clicking the button runs pickCustomer and leaving the box runs leaveCustomer, which keeps
    // m_customerId matched to the name shown.
    const PartnerBox customer = makePartnerBox(
        "CbxCustomer2", "SpeedButton1", header, [this] { pickCustomer(); }, [this] { leaveCustomer(); });
    m_customer = customer.box;
    m_warehouse = named<QComboBox>("CbxCabinetName", header);
    m_memo = named<QLineEdit>("edtPayMemo", header);
    m_salesman = named<QComboBox>("edtPayMan", header);
    // Editable so a name can be typed; gatherOrder looks the typed text up in m_salesmen, and a
    // name not found there leaves salesmanId as SaleOrder starts it.
    m_salesman->setEditable(true);
    m_typedNumber = named<QLineEdit>("edtBillID", header);
    m_operator = named<QLineEdit>("edtOpMan", header);
    // The operator is not typed; loadLists fills it with the logged-in user's name.
    m_operator->setReadOnly(true);

    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("开单日期"), header), 0, 0);
    grid->addWidget(m_date, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("客户名称"), header), 0, 2);
    grid->addLayout(customer.row, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("发货仓库"), header), 0, 4);
    grid->addWidget(m_warehouse, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("单据编号"), header), 0, 6);
    grid->addWidget(m_typedNumber, 0, 7);
    grid->addWidget(new QLabel(QStringLiteral("摘    要"), header), 1, 0);
    grid->addWidget(m_memo, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("业 务 员"), header), 1, 4);
    grid->addWidget(m_salesman, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("操 作 员"), header), 1, 6);
    grid->addWidget(m_operator, 1, 7);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(5, 1);
    grid->setColumnStretch(7, 1);

    entryFields({m_date}, EnterKey::MovesOn);
    // Enter does not move on from the customer box, unlike the other header fields.
    entryFields({m_customer}, EnterKey::Stays);
    entryFields({m_warehouse, m_memo, m_salesman, m_typedNumber, m_operator}, EnterKey::MovesOn);
    // The tab chain goes from the bill number to the memo, not in the left-to-right order of the
    // grid layout.
    setTabOrder(m_date, m_customer);
    setTabOrder(m_customer, customer.button);
    setTabOrder(customer.button, m_warehouse);
    setTabOrder(m_warehouse, m_typedNumber);
    setTabOrder(m_typedNumber, m_memo);
    setTabOrder(m_memo, m_salesman);
    return header;
}

QWidget *TfrmWholeSaleCell::buildFooter()
{
    auto *footer = named<QWidget>("Panel2", this);
    m_historyPrice = footerField("edtHistoryPrice", footer, 60);
    m_drugStock = footerField("edtCurInStockTotal", footer, 60);
    m_batchStock = footerField("edtThisAmount", footer, 60);
    m_totalQuantity = footerField("edtTotalCount", footer, 60);
    m_totalMoney = footerField("edtTotalMoney", footer, 60);
    // The cash box is the one footer figure built with the extra false argument, and the only one
    // whose edits recompute change.
    m_cash = footerField("edtXianJin", footer, 60, false);
    m_cash->setToolTip(QStringLiteral("双击进行结算"));
    // The filter handles a double-click (fill in the total) and focus-out (check that the cash is
    // a number); see eventFilter.
    m_cash->installEventFilter(this);
    // textEdited fires only on user typing, not on setText, so the double-click fill sets the
    // change itself.
    connect(m_cash, &QLineEdit::textEdited, this, &TfrmWholeSaleCell::cashEdited);
    m_change = footerField("edtZhaoLing", footer, 60);
    m_change->clear();
    auto *figures = new QHBoxLayout;
    const std::pair<const char *, QLineEdit *> boxes[] = {{"此客户历史单价", m_historyPrice}, {"库存总余量", m_drugStock},
                                                          {"本批次数量", m_batchStock},       {"合计数量", m_totalQuantity},
                                                          {"合计金额", m_totalMoney},         {"收现", m_cash},
                                                          {"找零", m_change}};
    for (const auto &[label, box] : boxes) {
        auto *caption = new QLabel(QString::fromUtf8(label), footer);
        caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        figures->addWidget(caption);
        figures->addWidget(box, 1);
    }

    const QList<QPushButton *> lineButtons = makeLineButtons(footer, "BtnModify", "BtnDelete", "BtnClear");
    QPushButton *post = namedButton(QStringLiteral("开 单(F5)"), "BtnInStock", footer);
    QPushButton *saveDraftButton = namedButton(QStringLiteral("存入草稿(F7)"), "BitBtn1", footer);
    QPushButton *loadDraftButton = namedButton(QStringLiteral("提取草稿(F8)"), "BitBtn2", footer);
    // No printer key: the box starts ticked in every window.
    makePrintBox("ckPrint", footer, QStringLiteral("开单打印单据"), "PopupMenu2", QStringLiteral("补打印单据"), QString(), [this] { printOrder(); });
    connect(post, &QPushButton::clicked, this, &TfrmWholeSaleCell::postOrder);
    connect(saveDraftButton, &QPushButton::clicked, this, &TfrmWholeSaleCell::saveDraft);
    connect(loadDraftButton, &QPushButton::clicked, this, &TfrmWholeSaleCell::loadDraft);

    auto *layout = new QVBoxLayout(footer);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addLayout(figures);
    layout->addLayout(
        buttonRow({m_printBox, lineButtons[0], lineButtons[1], lineButtons[2], lineButtons[3], post, saveDraftButton, loadDraftButton},
                  RowAlign::Spread));
    return footer;
}

// Each lookup runs inside one reportDataError call, so a failing query is reported and the lists
// not yet reached keep their old contents.
void TfrmWholeSaleCell::loadLists()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    reportDataError(this, [this] {
        const LookupLists lists(*m_context.connection);
        const QStringList warehouses = LookupLists::trimmedNames(lists.warehouses());
        // An empty warehouse list leaves the combo's current items in place rather than emptying
        // it.
        if (!warehouses.isEmpty()) {
            m_warehouse->clear();
            m_warehouse->addItems(warehouses);
        }
        m_grid->setPickList(ProducingArea, pickListOf(m_order.areas()));
        m_grid->setPickList(Remark, pickListOf(m_order.remarks()));
        m_salesmen.clear();
        for (const LookupEntry &employee : lists.employees())
            m_salesmen.append({employee.name.trimmed(), employee.key.trimmed()});
        m_salesman->clear();
        for (const auto &[name, id] : std::as_const(m_salesmen))
            m_salesman->addItem(name);
        // No salesman is preselected; one must be chosen or typed before the posting check accepts
        // the order.
        m_salesman->setCurrentIndex(-1);
    });
    // Set outside the error guard, so the operator name appears even when the lookups fail.
    m_operator->setText(m_context.login->FUserName);
}

// ---- the grid ----

void TfrmWholeSaleCell::updateTotals()
{
    // Sums the 数量 and 金额 columns of the order lines into the two footer total boxes; gatherOrder
    // reads those boxes, so callers refresh them first.
    showTotals(orderLines(), {{Quantity, m_totalQuantity}, {Amount, m_totalMoney}});
}

bool TfrmWholeSaleCell::customerNamed() const
{
    return !m_customer->text().trimmed().isEmpty();
}

// Refreshes the footer figures for the row under the cursor, then lets lookUpTypedDrug resolve a
// typed 编号 or 商品名 to a batch, with pickBatch as the picker.
void TfrmWholeSaleCell::selectCell(int column, int row)
{
    const int drugId = keyOf(m_grid->cell(DrugId, row));
    reportDataError(this, [&] {
        // Stock on hand is fetched only for a row holding a batch; a row with a batch but no valid
        // drug key shows 0.
        if (!m_grid->cell(StockId, row).trimmed().isEmpty())
            m_drugStock->setText(drugId ? m_order.drugStock(drugId) : QStringLiteral("0"));
        m_batchStock->setText(m_grid->cell(StockFigure, row).trimmed());
        if (!m_grid->cell(DrugId, row).trimmed().isEmpty()) {
            // History price is reset to 0 first, so it stays 0 when no customer is chosen or that
            // customer never bought this drug.
            m_historyPrice->setText(QStringLiteral("0"));
            if (customerNamed() && drugId)
                if (const std::optional<double> price = m_order.lastPrice(drugId, m_customerId))
                    m_historyPrice->setText(plainNumberText(*price));
        }
    });
    updateTotals();
    lookUpTypedDrug(
        column, row, true, [this](const QString &number) { return m_order.batchWithNumber(number); },
        [this](const QString &name) { return m_order.batchWithName(name); }, [this] { pickBatch(); });
}

void TfrmWholeSaleCell::cellEdited(int column, int row)
{
    // Typing in 编号 or 商品名 only feeds the grid's search text; the line itself is filled later from
    // the chosen batch.
    if (column == DrugNo || column == DrugName) {
        m_grid->setSearchText(m_grid->cell(column, row).trimmed());
        return;
    }
    SaleOrderLine line = lineAt(row);
    // The edited column decides which figures recalculate derives from the others, and putLine
    // writes the whole line back.
    WholeSaleOrder::recalculate(line, column);
    putLine(line);
}

// Enter skips the read-only cells: from DrugName..Cabinet it jumps to Quantity, from
// Price..StockFigure to Remark, from Remark to DrugNo of the next row (staying put on the last
// row), and from any other column to the next one, e.g. Quantity goes to Quantity + 1.
void TfrmWholeSaleCell::enterInGrid(int column, int row)
{
    int c = column;
    int r = row;
    if (column >= DrugName && column <= Cabinet)
        c = Quantity;
    else if (column >= Price && column <= StockFigure)
        c = Remark;
    else if (column == Remark) {
        c = DrugNo;
        r = row + 1 < m_grid->gridRowCount() ? row + 1 : row;
    } else {
        c = column + 1;
    }
    moveInLine(c, r, StockId);
}

void TfrmWholeSaleCell::openLinePicker()
{
    // The ellipsis on 单价 of a row that already holds a batch opens the price list; on any other
    // cell it opens the batch picker.
    if (m_grid->currentGridColumn() == Price && !m_grid->cell(StockId, m_grid->currentGridRow()).trimmed().isEmpty())
        openPriceLookUp();
    else
        pickBatch();
}

void TfrmWholeSaleCell::pickBatch()
{
    int row = m_grid->currentGridRow();
    PickedBatch picked;
    if (!pickStockBatch(row, picked))
        return;
    const int stockId = picked.stockId;
    const int drugId = picked.drugId;
    // A stock key of 0 means nothing was chosen, so the row is left untouched.
    if (stockId == 0) {
        m_inPicker = false;
        return;
    }
    // A batch already on the order is refilled in its own row.
    for (int r = 1; r < m_grid->gridRowCount(); ++r)
        if (m_grid->cell(StockId, r).trimmed() == QString::number(stockId)) {
            row = r;
            break;
        }
    SaleOrderLine line = lineAt(row);
    bool filled = false;
    QString refusal;
    reportDataError(this, [&] {
        // The default price depends on whether a customer is named and on its key, so the customer
        // should be settled before batches are picked.
        const double price = m_order.defaultPrice(drugId, customerNamed(), m_customerId);
        refusal = m_order.fillFromBatch(line, stockId, price, serverNow(*m_context.connection), &filled);
    });
    // A refusal is shown whether or not the line was filled; only a filled line is written and
    // gets the cursor on its 数量.
    if (!refusal.isEmpty())
        MessageService::notice(refusal, this);
    if (filled) {
        putLine(line);
        m_grid->setCurrentGridCell(Quantity, row);
    }
    m_inPicker = false;
    if (filled)
        updateTotals();
}

void TfrmWholeSaleCell::openPriceLookUp()
{
    const int row = m_grid->currentGridRow();
    const int drugId = keyOf(m_grid->cell(DrugId, row));
    // A row without a valid drug key has nothing to price, so no dialog opens.
    if (drugId == 0)
        return;
    TfrmDispPrice::Target target;
    target.row = row;
    target.drugId = drugId;
    target.drugName = m_grid->cell(DrugName, row);
    target.customer = m_customer->text().trimmed();
    target.customerId = m_customerId;
    TfrmDispPrice dialog(m_context, target, this);
    // The dialog hands back the row captured when it opened, so the chosen price lands on that row
    // even if the cursor has moved.
    dialog.priceChosen = [this](int targetRow, const QString &price) { setLinePrice(targetRow, price); };
    dialog.exec();
}

void TfrmWholeSaleCell::setLinePrice(int row, const QString &price)
{
    SaleOrderLine line = lineAt(row);
    line.setCell(Price, price);
    // Recalculating from Price derives the amount and tax figures of the line from the new unit
    // price.
    WholeSaleOrder::recalculate(line, Price);
    putLine(line);
}

// ---- the order ----

SaleOrder TfrmWholeSaleCell::gatherOrder() const
{
    SaleOrder order;
    order.customer = m_customer->text().trimmed();
    order.customerId = m_customerId;
    order.date = m_date->date();
    order.memo = m_memo->text().trimmed();
    order.salesman = m_salesman->currentText().trimmed();
    for (const auto &[name, id] : m_salesmen)
        if (name == order.salesman) {
            order.salesmanId = id;
            break;
        }
    order.typedNumber = m_typedNumber->text().trimmed();
    order.cash = m_cash->text().trimmed();
    order.totalQuantity = m_totalQuantity->text();
    order.totalMoney = m_totalMoney->text();
    order.loadedDraft = m_loadedDraft;
    order.lines = orderLines();
    return order;
}

void TfrmWholeSaleCell::refuse(const SaleOrderCheck &check)
{
    QWidget *box = nullptr;
    switch (check.focus) {
    case SaleOrderFocus::Customer: box = m_customer; break;
    case SaleOrderFocus::Salesman: box = m_salesman; break;
    case SaleOrderFocus::Cash: box = m_cash; break;
    case SaleOrderFocus::None: break;
    }
    showRefusal(check.message, box);
    // Selecting the whole cash text means the next keystroke replaces the refused amount.
    if (check.focus == SaleOrderFocus::Cash)
        m_cash->selectAll();
}

void TfrmWholeSaleCell::emptyBill()
{
    emptyLines({m_drugStock, m_totalQuantity, m_totalMoney, m_cash});
}

void TfrmWholeSaleCell::postOrder()
{
    // A name typed and not yet left is checked now, so that the key belongs to the name shown.
    if (m_customer->text().trimmed() != m_checkedCustomer)
        leaveCustomer();
    updateTotals();
    const SaleOrder order = gatherOrder();
    const SaleOrderCheck check = WholeSaleOrder::checkPosting(order);
    if (!check.ok) {
        refuse(check);
        return;
    }
    const QString typed = WholeSaleOrder::typedOrderNumber(order);
    bool used = false;
    // An empty typed number skips the uniqueness query; a failed query stops posting, since
    // reportDataError then returns false.
    if (!typed.isEmpty() && !reportDataError(this, [&] { used = m_order.numberUsed(typed); }))
        return;
    if (used) {
        MessageService::box(WholeSaleText::orderExists(), QStringLiteral("提示"), MessageButtons::Ok, MessageIcon::Warning, this);
        return;
    }
    // Short payment can go on account only when the login allows hanging (FAllowHang == 1); an
    // OnAccount outcome still needs the user to confirm the owed amount.
    const CashCheck cash = WholeSaleOrder::checkCash(order.totalMoney, order.cash, m_context.login->FAllowHang == 1);
    if (cash.outcome == CashCheck::NotANumber) {
        refuse(SaleOrderCheck::refuse(QStringLiteral("现金输入的不是一个有效数，请重输!"), SaleOrderFocus::Cash));
        return;
    }
    if (cash.outcome == CashCheck::Refused) {
        refuse(SaleOrderCheck::refuse(QStringLiteral("付款金额不足，不能结帐！"), SaleOrderFocus::Cash));
        return;
    }
    if (cash.outcome == CashCheck::OnAccount && !confirmed(QStringLiteral("确定本次挂账:") + generalNumberText(cash.owed) + QLatin1Char('?')))
        return;
    QString number;
    if (!confirmed(QStringLiteral("确定开单吗？按此确定后将不能对录入数据进行修改，请仔细核对？")) || !posted([&] { number = m_order.post(order); }))
        return;
    // The bill number and totals are kept apart from the form so printOrder can still print or
    // reprint this bill after afterPosting runs.
    m_billNumber = number;
    m_printTotalCount = m_totalQuantity->text().trimmed();
    m_printTotalMoney = m_totalMoney->text().trimmed();
    afterPosting(QStringLiteral("本单据开单完毕！"), [this] { printOrder(); });
}

bool TfrmWholeSaleCell::saveDraft()
{
    updateTotals();
    const SaleOrder order = gatherOrder();
    // The draft check and its refusal go through refuse, so a failing draft focuses the same boxes
    // as a failing post.
    return storeCheckedDraft(WholeSaleOrder::checkDraft(order), [this](const SaleOrderCheck &check) { refuse(check); },
                             QStringLiteral("确定将这批商品存入草稿吗？"), [&] { return m_order.saveDraft(order); });
}

bool TfrmWholeSaleCell::takeDraft(const QString &number)
{
    return takeLoaded<LoadedSaleOrder>([&] { return m_order.loadDraft(number); }, [&](const LoadedSaleOrder &loaded) {
        // A draft without a valid date keeps the date already shown.
        if (loaded.date.isValid())
            m_date->setDate(loaded.date);
        m_customer->setText(loaded.customer);
        m_customerId = loaded.customerId;
        // Recording the loaded name as checked keeps leaveCustomer from looking it up again and
        // replacing the draft's key.
        m_checkedCustomer = loaded.customer;
        setCustomerHint();
        m_memo->setText(loaded.memo);
        for (const SaleOrderLine &line : loaded.lines)
            putLine(line);
    });
}

void TfrmWholeSaleCell::printOrder()
{
    ClientDataSet lines(m_context.connection, QStringLiteral("UserQry"));
    // The printed lines are read back from the database for m_billNumber, not taken from the grid.
    lines.setCommandText(WholeSaleOrder::printLinesSql(m_billNumber));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = reportDataError(this, [&] { lines.open(); });
    // The wait cursor is restored on every exit; an open error is already reported, while an empty
    // result sends the user to the customer sales query instead.
    if (!opened || lines.isEmpty()) {
        QApplication::restoreOverrideCursor();
        if (opened)
            MessageService::information(QStringLiteral("请到客户销售信息查询中打印单据！"), QStringLiteral("提示"), this);
        return;
    }
    DataSetReportSource source(lines);
    Report report;
    report.setDataSource(QStringLiteral("UserQry"), &source);
    report.setVariable(QStringLiteral("标题"), m_context.login->gCompanyName);
    report.setVariable(QStringLiteral("合计数量"), m_printTotalCount);
    report.setVariable(QStringLiteral("合计金额"), m_printTotalMoney);
    // The template is loaded after the data source and variables are set; a load failure is shown
    // and nothing is previewed.
    const ReportResult loaded = report.loadTemplate(QStringLiteral("销售开单.frf"), Report::MissingTemplate::KeepLayout);
    QApplication::restoreOverrideCursor();
    if (!loaded.ok()) {
        MessageService::error(loaded.error(), QStringLiteral("错误"), this);
        return;
    }
    showReport(report);
}

// ---- keys, customer, cash ----

bool TfrmWholeSaleCell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cash) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            // A double-click takes the cash as exactly the total with no change, and the event is
            // consumed.
            m_cash->setText(m_totalMoney->text());
            m_change->setText(QStringLiteral("0"));
            return true;
        }
        // Invalid cash on focus-out lets the event reach the box without the base filter; cashLeft
        // has already warned and queued refocusing.
        if (event->type() == QEvent::FocusOut && !cashLeft())
            return false;
    }
    return TMDIChild::eventFilter(watched, event);
}

void TfrmWholeSaleCell::cashEdited()
{
    double total = 0;
    const std::optional<double> cash = typedNumber(m_cash->text());
    // Change is updated only when both the cash and the total parse, so an unreadable cash entry
    // leaves the last change shown.
    if (cash && readNumberText(m_totalMoney->text(), &total))
        m_change->setText(money::text(money::change(*cash, total)));
}

bool TfrmWholeSaleCell::cashLeft()
{
    // A hidden window accepts any text, so closing or switching away does not raise the warning.
    if (typedNumber(m_cash->text()) || !isVisible())
        return true;
    MessageService::information(QStringLiteral("现金输入的不是一个有效数，请重输!"), QStringLiteral("提示"), this);
    // Refocusing is queued because a focus change made inside the focus-out handler would be
    // undone by the move still in progress.
    QTimer::singleShot(0, m_cash, [this] { m_cash->setFocus(); });
    return false;
}

void TfrmWholeSaleCell::pickCustomer()
{
    TfrmForm01 list(m_context.connection, this);
    list.setupMember(true);
    const QString typed = m_customer->text().trimmed();
    if (!typed.isEmpty())
        list.setSearchText(typed);
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        list.searchMemberFirst(typed);
        QApplication::restoreOverrideCursor();
    }
    const PickListRow member = list.pick().value_or(PickListRow());
    // Choosing no one, or a row with a blank name, clears both the name and its key.
    if (!member.name().trimmed().isEmpty()) {
        m_customer->setText(member.name());
        m_customerId = keyOf(member.key());
    } else {
        m_customer->clear();
        m_customerId = 0;
    }
    // Marking the name as checked keeps leaveCustomer from repeating the lookup for the picked
    // name.
    m_checkedCustomer = m_customer->text().trimmed();
    setCustomerHint();
}

void TfrmWholeSaleCell::leaveCustomer()
{
    const QString name = m_customer->text().trimmed();
    // An unchanged name keeps its key, so leaving the box repeatedly costs no query.
    if (name == m_checkedCustomer)
        return;
    int key = 0;
    // A failed lookup returns before anything changes, leaving the old key and checked name so the
    // next leave retries.
    if (!name.isEmpty() && !reportDataError(this, [&] { key = m_order.customerKey(name); }))
        return;
    m_customerId = key;
    // A name with no customer key is cleared, so the box never shows a name without a key behind
    // it.
    if (key == 0)
        m_customer->clear();
    m_checkedCustomer = m_customer->text().trimmed();
    setCustomerHint();
}

void TfrmWholeSaleCell::setCustomerHint()
{
    QString hint;
    // The tooltip shows the customer's receivable text, and it stays empty when no customer is
    // named or the lookup fails.
    if (customerNamed())
        reportDataError(this, [&] { hint = customerReceivableText(*m_context.connection, m_customer->text()); });
    m_customer->setToolTip(hint);
}

} // namespace qwn
