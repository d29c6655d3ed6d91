/*
 * Runs the stock-in bill window on top of PurchaseBillWindow, adding a contract-number box, a
 * contract-line mode switch and four footer buttons with matching F4–F8 keys. Posting commits the
 * edited date and reads the server time. It then gathers the bill, runs StockInPosting's check,
 * takes a fresh number, asks its questions, posts through m_posting and keeps the totals for the
 * print. The contract mode has no flag of its own: it is the enabled state of the label inside the
 * ellipse, read both when a line is picked and when the bill is gathered. m_loadedDraft records
 * which draft the grid came from and travels with every gathered bill.
 */
#include "purchasing/TfrmStockCell.h"

#include "common/IniFile.h"
#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/login/LoginState.h"
#include "common/widgets/BillGridTransfer.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TVexaStringGrid.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "masterdata/TfrmDruginfoSearch.h"
#include "platform/grid/GridColors.h"
#include "platform/report/Report.h"
#include "purchasing/PurchaseBillQuery.h"
#include "purchasing/PurchaseListPrint.h"
#include "purchasing/StockInLineMath.h"
#include "purchasing/StockInLookups.h"
#include "purchasing/SavedBills.h"
#include "purchasing/StockInPickers.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

using namespace StockInColumn;

// Used both as the window's starting title and by isPurchase, so a window whose title label still
// reads this text counts as a purchase.
const QString kPurchaseTitle = QStringLiteral("采购入库单");

// The fixed layout handed to the base constructor; column 22 of this window is a read-only
// "ht_stock_ID" column.
PurchaseBillShape stockInShape()
{
    PurchaseBillShape shape;
    shape.objectName = QStringLiteral("frmStockcell");
    shape.caption = QStringLiteral("药品采购入库管理");
    shape.title = kPurchaseTitle;
    shape.pageTitle = QStringLiteral("药品入库");
    shape.dateLabel = QStringLiteral("入库日期");
    shape.column22 = {QStringLiteral("ht_stock_ID"), -1, BillGridColumn::Editor::ReadOnly};
    shape.printBoxText = QStringLiteral("入库打印单据");
    shape.printerKey = QStringLiteral("rkPrinter");
    shape.rightsModule = QStringLiteral("采购入库");
    return shape;
}

// The ellipse around "【合同中提取】": a click on it, or on the label inside, switches the
// contract-line mode. The label is disabled while the mode is off and clicks on it then reach the
// ellipse.
class ContractEllipse : public QWidget
{
public:
    // The callback is stored and run on every mouse release, whatever the button or the position
    // inside the widget.
    ContractEllipse(QWidget *parent, std::function<void()> clicked) : QWidget(parent), m_clicked(std::move(clicked)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
        // Shrinking the rect keeps the 1-pixel outline inside the widget: a 150×30 widget gets an
        // ellipse in the rect from (1,1) to (147,27).
        painter.drawEllipse(rect().adjusted(1, 1, -2, -2));
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_clicked(); }

private:
    std::function<void()> m_clicked;
};

} // namespace

TfrmStockCell::TfrmStockCell(const WindowContext &context)
    : PurchaseBillWindow(context, stockInShape()), m_posting(*context.connection, context.login->FUserID, context.login->FUserName)
{
    // The default shows the report as a modal preview; it can be replaced before printBill runs.
    showReport = [this](Report &report) { report.previewModal(this); };
    // Lines pasted or imported into the grid arrive as raw text, and resolveImportedLines turns
    // them into dictionary drugs.
    connect(m_grid, &TVexaStringGrid::linesImported, this, &TfrmStockCell::resolveImportedLines);
    // Must run before anything reads m_contractNo or m_contractMode, which are used by
    // fillLineFromPicker, gatherBill and emptyBill.
    buildContractBox();

    QPushButton *post = footerButton(QStringLiteral("入  库(F5)"), "BtnInStock");
    QPushButton *saveDraftButton = footerButton(QStringLiteral("存入草稿(F7)"), "BitBtn1");
    QPushButton *loadDraftButton = footerButton(QStringLiteral("提取草稿(F8)"), "BitBtn2");
    QPushButton *contract = footerButton(QStringLiteral("选择合同(F6)"), "BitBtn3");
    connect(post, &QPushButton::clicked, this, &TfrmStockCell::postBill);
    connect(saveDraftButton, &QPushButton::clicked, this, &TfrmStockCell::saveDraft);
    connect(loadDraftButton, &QPushButton::clicked, this, &TfrmStockCell::loadDraft);
    connect(contract, &QPushButton::clicked, this, &TfrmStockCell::loadContract);
    addActionButtons({post, saveDraftButton, loadDraftButton, contract});
}

void TfrmStockCell::buildContractBox()
{
    // The contract widgets go into the same header grid as the title, in columns 6 and 7.
    QWidget *header = m_title->parentWidget();
    m_contractNo = named<QLineEdit>("EdtContractNo", header);
    m_contractNo->setReadOnly(true);
    m_contractNo->setMinimumWidth(160);
    m_contractEllipse = new ContractEllipse(header, [this] { toggleContractMode(); });
    m_contractEllipse->setObjectName(QStringLiteral("Shape1"));
    m_contractEllipse->setMinimumSize(150, 30);
    m_contractMode = named<QLabel>("lblContract", m_contractEllipse, QStringLiteral("【合同中提取】"));
    // Starting disabled means the contract-line mode starts off; toggleContractMode flips this
    // state.
    m_contractMode->setEnabled(false);
    auto *ellipseLayout = new QHBoxLayout(m_contractEllipse);
    ellipseLayout->setContentsMargins(10, 2, 10, 2);
    ellipseLayout->addWidget(m_contractMode, 0, Qt::AlignCenter);
    // The ellipse spans columns 6–7 of row 0, and the contract number sits below it in row 1, with
    // column 7 taking the spare width.
    m_headerGrid->addWidget(m_contractEllipse, 0, 6, 1, 2, Qt::AlignCenter);
    m_headerGrid->addWidget(new QLabel(QStringLiteral("合同编号"), header), 1, 6);
    m_headerGrid->addWidget(m_contractNo, 1, 7);
    m_headerGrid->setColumnStretch(7, 1);
}

bool TfrmStockCell::isPurchase() const
{
    // Any other title text gives false; surrounding spaces are ignored.
    return m_title->text().trimmed() == kPurchaseTitle;
}

void TfrmStockCell::makeBillNumber()
{
    // The prefix depends on the current mode, so a number is always remade rather than reused
    // after the mode could have changed.
    takeNewBillNumber(StockInPosting::prefix(isPurchase()));
}

void TfrmStockCell::firstShow()
{
    makeBillNumber();
}

bool TfrmStockCell::fillLineFromPicker(StockInLine &line)
{
    // With the mode off, lines are picked the ordinary way.
    if (!m_contractMode->isEnabled())
        return PurchaseBillWindow::fillLineFromPicker(line);
    // The contract-line picker is limited to the current supplier text and starts from whatever
    // was typed in the grid.
    TfrmDruginfoSearch_cght picker(m_context, m_supplier->text(), this);
    picker.setSearchText(m_grid->searchText());
    // A cancelled pick falls back to a default-constructed line; only a non-zero drugId leads to
    // filling.
    const PickedContractLine picked = picker.pick().value_or(PickedContractLine());
    QString contractNo;
    bool filled = false;
    if (picked.drugId != 0)
        reportDataError(this, [&] {
            // Fills the line from the chosen contract line for the current warehouse and reports
            // that line's contract number.
            filled = StockInLookups(*m_context.connection).fillFromContractLine(line, picked.lineId, m_warehouse->currentText(), &contractNo);
        });
    if (filled) {
        // Only the first filled line sets the header's contract number; later lines never
        // overwrite it.
        if (m_contractNo->text().trimmed().isEmpty())
            m_contractNo->setText(contractNo);
    }
    return filled;
}

void TfrmStockCell::resolveImportedLines()
{
    QList<StockInLine> lines;
    // Rows start at 1; a row counts only when it has a drug number or a name.
    for (int row = 1; row < m_grid->gridRowCount(); ++row)
        if (!m_grid->cell(DrugNo, row).trimmed().isEmpty() || !m_grid->cell(DrugName, row).trimmed().isEmpty())
            lines << lineAt(row);
    QList<int> unknown;
    // On a data error nothing is written back, so the grid keeps the imported text as it was.
    if (!reportDataError(this, [&] { unknown = StockInLookups(*m_context.connection).resolveImportedKeys(lines); }))
        return;
    // Every gathered line is written back, including those whose keys stayed unknown.
    for (const StockInLine &line : lines)
        putLine(line);
    if (!unknown.isEmpty()) {
        QStringList rows;
        // The unknown list holds grid row numbers, for example rows 3 and 7 show as "3,7".
        for (int row : unknown)
            rows << QString::number(row);
        MessageService::information(QStringLiteral("以下行的编号不是字典中的药品：") + rows.join(QLatin1Char(',')), QStringLiteral("提示"), this);
    }
}


void TfrmStockCell::toggleContractMode()
{
    m_contractMode->setEnabled(!m_contractMode->isEnabled());
}

// ---- the bill ----

StockInBill TfrmStockCell::gatherBill() const
{
    // gatherInto fills the part shared with the other bill windows, and this window adds its own
    // fields.
    StockInBill bill;
    gatherInto(bill);
    bill.purchase = isPurchase();
    bill.contractNo = m_contractNo->text().trimmed();
    bill.contractLineMode = m_contractMode->isEnabled();
    // Empty when the grid did not come from a draft.
    bill.loadedDraft = m_loadedDraft;
    return bill;
}

void TfrmStockCell::emptyBill()
{
    // The base clears the common part, and the contract number is cleared here.
    PurchaseBillWindow::emptyBill();
    m_contractNo->clear();
}

void TfrmStockCell::postBill()
{
    // An edited date that cannot be committed stops the posting before anything is read.
    if (!commitEditedDate())
        return;
    QDateTime now;
    // The server's time, not the workstation's, is what the check compares dates against; if it
    // cannot be read, nothing changes.
    if (!reportDataError(this, [&] { now = serverNow(*m_context.connection); }))
        return;
    // Runs before gatherBill so the gathered bill sees whatever it settles about the supplier.
    findNewSupplier();
    StockInBill bill = gatherBill();
    const StockInCheck check = StockInPosting::checkPosting(bill, now);
    // The two date cells of each gathered line go back to the grid before the refusal test, so the
    // grid shows the dates the check saw even when the bill is refused.
    for (const StockInLine &line : std::as_const(bill.lines)) {
        m_grid->setCell(ManufacturerTime, line.row, line.cell(ManufacturerTime));
        m_grid->setCell(ValidTime, line.row, line.cell(ValidTime));
    }
    if (refused(check))
        return;
    // Each attempt that passes the check takes a new number, even if the user then cancels.
    makeBillNumber();
    updateTotals();
    // The rejected-drug question appears only when the check listed some; any answer but OK stops
    // before posting.
    if (!check.rejectedList.isEmpty()
        && MessageService::box(check.rejectedList, QStringLiteral("发现入库单中有以下拒收药品(拒收药品会产生拒收单),单击确定继续？"),
                               MessageButtons::OkCancel, MessageIcon::Warning, this)
               != MsgOk)
        return;
    QString number;
    if (!confirmed(QStringLiteral("确定将这批药品入库吗？按此确定后将不能对录入数据进行修改，请仔细核对？"))
        || !posted([&] { number = m_posting.post(bill, m_context.login->FInStockChangePrice == 1); }))
        return;
    m_billNumber = number;
    // Totals are kept before afterPosting so printBill can still show them.
    m_keptTaxTotal = m_totalTaxMoney->text();
    m_keptTotal = m_totalMoney->text();
    afterPosting(QStringLiteral("本单据入库完毕！"), [this] { printBill(); });
}

bool TfrmStockCell::saveDraft()
{
    if (!commitEditedDate())
        return false;
    findNewSupplier();
    StockInBill bill = gatherBill();
    // The draft check takes no server time.
    const StockInCheck check = StockInPosting::checkDraft(bill);
    if (refused(check))
        return false;
    makeBillNumber();
    // storeDraft asks the question, runs the saver and uses the number just made.
    return storeDraft(QStringLiteral("确定将这批药品存入草稿吗？"), [&] { return m_posting.saveDraft(bill); }, m_billNumber);
}

void TfrmStockCell::putLoadedBill(const LoadedBill &loaded)
{
    // The contract number is set before the shared fields and lines are put in.
    m_contractNo->setText(loaded.contractNo);
    putLoaded(loaded);
}

void TfrmStockCell::loadDraft()
{
    // The draft list is limited to drafts of the current mode.
    TfrmInStockCaoGao picker(m_context, isPurchase(), this);
    picker.exec();
    if (picker.chosen()
        && (!GridHasContent(*m_grid, 1, 1)
            || MessageService::box(QStringLiteral("表内有数据，你确定要覆盖原来的数据?"), QStringLiteral("询问"), MessageButtons::YesNo,
                                   MessageIcon::Question, this)
                   == MsgYes)) {
        // The grid is emptied only after the user agrees or when it was already empty.
        m_grid->clearLines();
        takeLoaded<LoadedBill>([&] { return m_posting.loadDraft(picker.number(), m_context.login->gBillMaxRowLess1); },
                               [&](const LoadedBill &loaded) {
                                   putLoadedBill(loaded);
                                   // The draft number is recorded only when the draft was actually
                                   // put into the grid.
                                   m_loadedDraft = picker.number();
                               });
    }
    // afterPicker runs whenever a draft was chosen, even if the overwrite was declined.
    if (picker.chosen())
        afterPicker();
    // A number is made on every exit, cancelled pickers included.
    makeBillNumber();
}

void TfrmStockCell::loadContract()
{
    TfrmInStockcght chooser(m_context, m_supplier->text(), this);
    chooser.exec();
    if (chooser.chosen()) {
        m_grid->clearLines();
        // The grid no longer holds a draft's lines: that draft stays saved.
        m_loadedDraft.clear();
        takeLoaded<LoadedBill>([&] { return m_posting.loadContractLines(chooser.number(), m_context.login->gBillMaxRowLess1); },
                               [&](const LoadedBill &loaded) { putLoadedBill(loaded); });
        afterPicker();
    }
    makeBillNumber();
}

void TfrmStockCell::clearBill()
{
    clearAfterQuestion();
}

void TfrmStockCell::printBill()
{
    ClientDataSet lines(m_context.connection, QStringLiteral("UserQry"));
    // Print lines are read back from the accepted bill under the number just posted, not from the
    // grid.
    lines.setCommandText(PurchaseBillQuery::billLinesSql(PurchaseBillSource::Accepted, m_billNumber));
    if (!openPrintLines(lines, QStringLiteral("不确定打印内容，请到统计查询-采购查询中打印单据！")))
        return;
    PurchaseListInput input = keptListInput(lines);
    // The first two letters decide the title, in any case: "cr…" or "CR…" gives the purchase list,
    // and anything else gives the other-stock-in list.
    input.titleWord = m_billNumber.left(2).toUpper() == QLatin1String("CR") ? QStringLiteral("采购清单") : QStringLiteral("其它入库清单");
    PurchaseListPrint print(input);
    // The report is shown only when the print could be prepared.
    if (print.prepare())
        showReport(print.report());
}

// ---- keys, closing ----

void TfrmStockCell::keyPressEvent(QKeyEvent *event)
{
    // F4 to F8 are handled here; every other key goes to the base window.
    switch (event->key()) {
    case Qt::Key_F4: clearBill(); return;
    case Qt::Key_F5: postBill(); return;
    case Qt::Key_F6: loadContract(); return;
    case Qt::Key_F7: saveDraft(); return;
    case Qt::Key_F8: loadDraft(); return;
    default: PurchaseBillWindow::keyPressEvent(event);
    }
}

void TfrmStockCell::discardStaging()
{
    // Staging rows under this number are left only by postings of older versions.
    reportDataError(this, [this] { m_posting.discardStaging(m_billNumber); });
}

} // namespace qwn
