/*
 * Runs the purchase-contract window in two variants: a public one with save, draft and plan
 * buttons, and a protected replay one with only the save button. Both share one construction path.
 * Storing commits the edited date, settles the supplier and gathers the bill. It then runs
 * ContractPosting's check, takes a new contract number, confirms, stores through m_posting and
 * ends in afterStoring, which keeps the totals and prints. A new number is also taken after a
 * draft is saved, after the draft picker and after the plan, so a number is never carried over
 * between attempts. Column 22 holds the plan's sales quantity and survives a drug re-pick.
 */
#include "purchasing/TfrmStockCell_cght.h"

#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "platform/report/Report.h"
#include "purchasing/PurchaseBillQuery.h"
#include "purchasing/PurchaseListPrint.h"
#include "purchasing/TfrmInStockCaoGao_cght.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace qwn {

namespace {

// The replay variant differs only in object name and caption; both variants have the grid menu
// off.
PurchaseBillShape contractShape(bool replay)
{
    PurchaseBillShape shape;
    shape.objectName = replay ? QStringLiteral("frmStockCell_cght_zx") : QStringLiteral("frmStockcell_cght");
    shape.caption = replay ? QStringLiteral("采购合同【单据再现】") : QStringLiteral("采购合同");
    shape.title = QStringLiteral("采购合同");
    shape.pageTitle = QStringLiteral("药品采购合同");
    shape.dateLabel = QStringLiteral("录单日期");
    // Column 22 here is a read-only number column titled "销量", 60 wide.
    shape.column22 = BillGridColumn{QStringLiteral("销量"), 60, BillGridColumn::Editor::ReadOnly}.number();
    shape.printBoxText = QStringLiteral("打印单据");
    shape.printerKey = QStringLiteral("htPrinter");
    shape.rightsModule = QStringLiteral("采购合同");
    shape.gridMenu = false;
    return shape;
}

} // namespace

// Delegates with replay false and then adds the buttons the replay does not have; m_saveButton
// comes from the delegated constructor.
TfrmStockCell_cght::TfrmStockCell_cght(const WindowContext &context) : TfrmStockCell_cght(context, false)
{
    QPushButton *saveDraftButton = footerButton(QStringLiteral("存入草稿(F7)"), "BitBtn1");
    QPushButton *loadDraftButton = footerButton(QStringLiteral("提取草稿(F8)"), "BitBtn2");
    QPushButton *plan = footerButton(QStringLiteral("采购计划(F9)"), "BitBtn3");
    connect(saveDraftButton, &QPushButton::clicked, this, &TfrmStockCell_cght::saveDraft);
    connect(loadDraftButton, &QPushButton::clicked, this, &TfrmStockCell_cght::loadDraft);
    connect(plan, &QPushButton::clicked, this, &TfrmStockCell_cght::loadPlan);
    addActionButtons({m_saveButton, saveDraftButton, loadDraftButton, plan});
}

TfrmStockCell_cght::TfrmStockCell_cght(const WindowContext &context, bool replay)
    : PurchaseBillWindow(context, contractShape(replay)), m_posting(*context.connection, context.login->FUserID, context.login->FUserName)
{
    showReport = [this](Report &report) { report.previewModal(this); };
    // Created in both variants; because store is virtual, the replay's override is what the button
    // reaches there.
    m_saveButton = footerButton(QStringLiteral("保 存(F5)"), "BtnSave");
    connect(m_saveButton, &QPushButton::clicked, this, &TfrmStockCell_cght::store);
}

void TfrmStockCell_cght::firstShow()
{
    // Nothing is ever stored under this number: storing, drafts and loading make an "HT" one.
    takeNewBillNumber(QStringLiteral("QR"));
}

bool TfrmStockCell_cght::fillLineFromPicker(StockInLine &line)
{
    // The plan's sales quantity stays with the line when its drug is picked again.
    const QString saleAmount = line.cells.value(ContractColumn::SaleAmount);
    const bool filled = PurchaseBillWindow::fillLineFromPicker(line);
    line.setCell(ContractColumn::SaleAmount, saleAmount);
    return filled;
}

StockInBill TfrmStockCell_cght::gatherBill() const
{
    StockInBill bill;
    gatherInto(bill);
    // Unlike the stock-in bill, a contract carries no purchase or contract-number fields.
    bill.loadedDraft = m_loadedDraft;
    return bill;
}

void TfrmStockCell_cght::store()
{
    if (!commitEditedDate())
        return;
    findNewSupplier();
    StockInBill bill = gatherBill();
    const StockInCheck check = ContractPosting::checkStoring(bill);
    if (refused(check))
        return;
    // Taken only after the check passes, and again on each attempt.
    takeNewBillNumber(ContractPosting::prefix());
    updateTotals();
    QString number;
    // The price-change flag is true only when the login value is exactly 1.
    if (!confirmed(QStringLiteral("确定将这批药品存入采购合同？按此确定后将不能对录入数据进行修改，请仔细核对？"))
        || !posted([&] { number = m_posting.store(bill, m_context.login->FInStockChangePrice == 1); }))
        return;
    afterStoring(number);
}

void TfrmStockCell_cght::afterStoring(const QString &number)
{
    m_billNumber = number;
    // Kept before afterPosting so the print shows the stored totals.
    m_keptTaxTotal = m_totalTaxMoney->text();
    m_keptTotal = m_totalMoney->text();
    afterPosting(QStringLiteral("本采购合同已保存完毕！"), [this] { printBill(); });
}

bool TfrmStockCell_cght::saveDraft()
{
    if (!commitEditedDate())
        return false;
    findNewSupplier();
    StockInBill bill = gatherBill();
    const StockInCheck check = ContractPosting::checkDraft(bill);
    if (refused(check))
        return false;
    takeNewBillNumber(ContractPosting::prefix());
    return storeDraft(QStringLiteral("确定将这批药品存入草稿吗？"), [&] { return m_posting.saveDraft(bill); }, m_billNumber);
}

void TfrmStockCell_cght::loadDraft()
{
    TfrmInStockCaoGao_cght picker(m_context, this);
    picker.exec();
    if (picker.chosen()) {
        // The grid and the draft link are cleared before loading, so a failed load leaves neither
        // behind.
        m_grid->clearLines();
        m_loadedDraft.clear();
        takeLoaded<LoadedBill>([&] { return m_posting.loadDraft(picker.number(), m_context.login->gBillMaxRowLess1); },
                               [&](const LoadedBill &loaded) {
                                   putLoaded(loaded);
                                   m_loadedDraft = picker.number();
                               });
        // Totals are recomputed from the lines just put in.
        updateTotals();
        afterPicker();
    }
    // A new number is taken whether or not a draft was chosen.
    takeNewBillNumber(ContractPosting::prefix());
}

void TfrmStockCell_cght::loadPlan()
{
    // Only the exact text "0" counts as an empty bill; any other total text refuses the plan.
    if (m_totalQuantity->text().trimmed() != QLatin1String("0")) {
        MessageService::box(QStringLiteral("表单中有数据，不能加载<采购计划>数据，请<保存>或<清除>后操作！"), QStringLiteral("提示"), MessageButtons::Ok,
                            MessageIcon::Information, this);
        return;
    }
    m_grid->clearLines();
    // The grid no longer holds the draft's lines: that draft stays saved.
    m_loadedDraft.clear();
    LoadedBill plan;
    // A data error or a missing plan returns silently, leaving the grid already emptied.
    if (!reportDataError(this, [&] { plan = m_posting.loadPlan(m_context.login->gBillMaxRowLess1); }) || !plan.found)
        return;
    // When the plan has more lines than the bill allows, nothing is put into the grid.
    if (plan.tooMany) {
        MessageService::information(QStringLiteral("采购计划中的记录数已超本单，到系统参数设置中设定单据最大行数，否则不能加载！"),
                                    QStringLiteral("提示"), this);
        return;
    }
    for (const StockInLine &line : plan.lines)
        putLine(line);
    updateTotals();
    afterPicker();
    takeNewBillNumber(ContractPosting::prefix());
}

void TfrmStockCell_cght::printBill()
{
    ClientDataSet lines(m_context.connection, QStringLiteral("UserQry"));
    // Print lines come from the stored contract under the current number.
    lines.setCommandText(PurchaseBillQuery::contractPrintLinesSql(m_billNumber));
    if (!openPrintLines(lines, QStringLiteral("不确定打印内容，请到统计查询-采购合同查询中打印单据！")))
        return;
    PurchaseListInput input = keptListInput(lines);
    input.titleWord = QStringLiteral("采购合同清单");
    // The maker is read from the Oper_ID column of the contract lines.
    input.makerColumn = QStringLiteral("Oper_ID");
    PurchaseListPrint print(input);
    if (print.prepare())
        showReport(print.report());
}

void TfrmStockCell_cght::discardStaging()
{
    reportDataError(this, [this] { m_posting.discardStaging(m_billNumber); });
}

void TfrmStockCell_cght::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // Only F9 is handled here; F5, F7 and F8 go to the base handler with every other key.
    case Qt::Key_F9: loadPlan(); return;
    default: PurchaseBillWindow::keyPressEvent(event);
    }
}

} // namespace qwn
