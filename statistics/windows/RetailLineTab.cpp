/*
 * Builds the sales-line tab, which lists sold lines in a grid and lets an administrator delete
 * one. A cashier-only window gets fewer columns and a customer combo. A shop window gets
 * insurance, prescription-class and shelf filters and a customer box with a button. search gathers
 * the filters into a SaleLineInput, resolves the customer, counts the period's lines when it can
 * list the whole shop, and opens the search. Deletion, Enter in several boxes and typing in the
 * pinyin box all end in search. Key events reach keyPressed through eventFilter, and each date
 * change goes through sameDayRule and periodChanged.
 */
#include "statistics/RetailLineTab.h"

#include "common/DataErrorText.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/InputQuery.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/Report.h"
#include "platform/services/MessageService.h"
#include "statistics/LabelledRows.h"
#include "statistics/SaleLineDeletion.h"
#include "statistics/FilterBoxes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

using namespace statisticsparts;

RetailLineTab::RetailLineTab(SalesQueryContext &shared, QWidget *parent)
    : RetailStatTab(shared, "TabSheet2", parent),
      m_search(*shared.context.connection, shared.cashierOnly ? SalesScope::CashierOwn : SalesScope::Shop, this)
{
    buildFilters();
}

QList<GridColumn> RetailLineTab::shopColumns()
{
    // The shop's columns add the bill number, the taxed purchase price and the taxed profit, which
    // the cashier's list leaves out.
    QList<GridColumn> columns = {
        column("AutoIndex", "流水号", 60),        column("Sale_ID", "单号", 110),
        column("ST", "销售时间", 140, "yyyy-mm-dd hh:nn:ss"), column("CustomerName", "客户", 70),
        column("DrugNo", "编号", 70),             column("DrugName", "通用名", 120),
        column("PasselNO", "批号", 70),           column("DrugSpec", "规格", 80),
        column("DrugType", "药品种类", 70),       column("DrugKind", "药品类型", 70),
        column("MedicamentType", "剂型", 50),     column("DrugUnit", "单位", 40),
        column("UserName", "操作员", 60),         column("CabinetName", "仓库", 60),
        summed("SaleAmount", "销售数量", 60, ""), column("hshj", "含税进价", 60, "0.00"),
        column("InPrice", "进价", 60, "0.00"),    column("OutPrice", "销售价格", 60, "0.00"),
        column("Discount", "折扣率", 50),         summed("TotalMoney", "销售金额", 70),
        summed("gain", "利润", 70),               summed("gain2", "含税利润", 70),
        column("Manufacturer", "生产厂商", 150),  column("Name", "供应商", 150)};
    countFooter(columns);
    return columns;
}

QList<GridColumn> RetailLineTab::cashierColumns()
{
    QList<GridColumn> columns = {
        column("AutoIndex", "流水号", 60),        column("ST", "销售时间", 140, "yyyy-mm-dd hh:nn:ss"),
        column("CustomerName", "客户", 70),       column("DrugNo", "编号", 70),
        column("DrugName", "通用名", 120),        column("PasselNO", "批号", 70),
        column("DrugSpec", "规格", 80),           column("DrugType", "药品种类", 70),
        column("DrugKind", "药品类型", 70),       column("MedicamentType", "剂型", 50),
        column("DrugUnit", "单位", 40),           column("UserName", "操作员", 60),
        column("CabinetName", "仓库", 60),        summed("SaleAmount", "销售数量", 60, ""),
        column("InPrice", "进价", 60, "0.00"),    column("OutPrice", "销售价格", 60, "0.00"),
        column("Discount", "折扣率", 50),         summed("TotalMoney", "销售金额", 70),
        summed("gain", "利润", 70),               column("Manufacturer", "生产厂商", 150),
        column("Name", "供应商", 150)};
    countFooter(columns);
    return columns;
}

// Long but flat: the page's controls are made and laid out in the order they stand on it.
void RetailLineTab::buildFilters()
{
    // Five pairs a row. LabelledRows wraps on its own, and the newRow before the buttons gives
    // them a row of their own.
    LabelledRows rows(this, 5);
    QDateEdit *start = m_startDate = namedDateEdit("DTPStartTime", this);
    QDateEdit *end = m_endDate = namedDateEdit("DTPEndTime", this);
    start->setToolTip(QStringLiteral("只有输入会员号,才可以进行时间段设置查询"));
    end->setToolTip(start->toolTip());
    rows.add(QStringLiteral("开始日期"), start);
    rows.add(QStringLiteral("结束日期"), end);
    m_drugBoxes.pinyin = named<QLineEdit>("EditPY_Code", this);
    rows.add(QStringLiteral("拼音代码"), m_drugBoxes.pinyin);
    m_drugBoxes.drugName = named<QLineEdit>("EditDrugName", this);
    rows.add(QStringLiteral("通用名"), m_drugBoxes.drugName);
    addCategoryBoxes(rows, m_drugBoxes, "CmbDrugType", "CmbDrugType1", "CmbDrugkind");
    m_drugBoxes.oper = combo("cmbUser1", this, {kAll});
    rows.add(QStringLiteral("操作员"), m_drugBoxes.oper);
    m_barCode = named<QLineEdit>("edtItemNo2", this);
    rows.add(QStringLiteral("条形码"), m_barCode);
    m_card = named<QLineEdit>("edtInsureID2", this);
    rows.add(QStringLiteral("会员卡号"), m_card);
    if (cashierOnly()) {
        m_drugBoxes.drugNo = named<QLineEdit>("edtDrugNo2", this);
        // Here the drug-number box has no button. Enter in it, caught by the event filter, is its
        // only way to list.
        m_drugBoxes.drugNo->installEventFilter(this);
        rows.add(QStringLiteral("编号"), m_drugBoxes.drugNo);
        // m_customerCombo is set only here and m_customerEdit only in the other branch; search
        // reads whichever is set.
        m_customerCombo = customerComboBox("CbxCustomer22", "CustomerLookUp2", "SpeedButton2");
        rows.add(QStringLiteral("客户名称"), m_customerCombo->parentWidget());
    } else {
        const BoxWithButton drugNo = drugNumberBox("edtDrugNo2", [this] { search(); });
        m_drugBoxes.drugNo = drugNo.box;
        rows.add(QStringLiteral("编号"), beside({drugNo.box, drugNo.button}), 1);
        const BoxWithButton customer = customerBox("CbxCustomer22");
        m_customerEdit = customer.box;
        rows.add(QStringLiteral("客户名称"), beside({customer.box, customer.button}), 1);
        m_insurance = combo("isYBSele2", this, {kAll, QStringLiteral("医保"), QStringLiteral("非医保")});
        rows.add(QStringLiteral("医保"), m_insurance);
        // The class box is built empty and filled by resetChoices.
        m_prescriptionClass = combo("edtcflb", this);
        rows.add(QStringLiteral("处方类别"), m_prescriptionClass);
        m_shelf = named<QLineEdit>("edtShelfNumber2", this);
        rows.add(QStringLiteral("货架号"), m_shelf);
    }
    QPushButton *searchButton = m_find = button("BtnFind", QStringLiteral("查  询"), this);
    QPushButton *printButton = button("Button1", QStringLiteral("打 印"), this);
    QPushButton *exportButton = button("Button3", QStringLiteral("导  出"), this);
    QPushButton *remove = m_remove = button("btnDel", QStringLiteral("删 除"), this);
    setRightsButtons(printButton, exportButton);
    auto *single = named<QToolButton>("SpeedButton4", this);
    single->setText(QStringLiteral("单轨输出"));
    auto *dual = named<QToolButton>("SpeedButton5", this);
    dual->setText(QStringLiteral("双轨输出"));
    rows.newRow();
    rows.add(buttonRow({searchButton, printButton, exportButton, remove, single, dual}, RowAlign::Left), 6);

    m_grid = makeGrid("DBGridEh2");
    m_grid->setColumns(cashierOnly() ? cashierColumns() : shopColumns());
    m_grid->setFrozenColumns(0);
    colourRows();
    m_status = named<QStatusBar>("StatusBar1", this);
    m_status->setSizeGripEnabled(false);
    // The status bar stays hidden until a search finds more lines than the list's limit.
    m_status->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(rows.layout());
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_status);

    connect(searchButton, &QPushButton::clicked, this, &RetailLineTab::search);
    connect(printButton, &QPushButton::clicked, this, &RetailLineTab::print);
    connect(exportButton, &QPushButton::clicked, this, [this] { exportGrid(false); });
    connect(remove, &QPushButton::clicked, this, &RetailLineTab::deleteLine);
    connect(single, &QToolButton::clicked, this, [this] { printRegister(QStringLiteral("单轨制处方药销售台帐.frf")); });
    connect(dual, &QToolButton::clicked, this, [this] { printRegister(QStringLiteral("双轨制处方药登记销售记录表.frf")); });
    // Shows the current line's bill number in an input box; whatever comes back in bill is not
    // used.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (!result()->active() || result()->isEmpty())
            return;
        QString bill = result()->fieldByName(QStringLiteral("Sale_ID")).asString();
        inputQueryEx(QStringLiteral("单号"), QStringLiteral("销售单号：      "), bill);
    });
    // Each date change may move the other date to the same day (see sameDayRule).
    connect(start, &QDateEdit::dateChanged, this, [this] { sameDayRule(true); });
    connect(end, &QDateEdit::dateChanged, this, [this] { sameDayRule(false); });
    // These boxes send their key presses and releases to eventFilter; the cashier's drug-number
    // box was added above.
    for (QLineEdit *box : {m_drugBoxes.pinyin, m_barCode, m_card})
        box->installEventFilter(this);
    // The save dialog proposes the period shown, so the name follows the dates.
    connect(start, &QDateEdit::dateChanged, this, &RetailLineTab::periodChanged);
    connect(end, &QDateEdit::dateChanged, this, &RetailLineTab::periodChanged);

    // Only an administrator sees the deletion; the cashier's window deletes nothing.
    remove->setVisible(context().login->FIsAdmin);
    if (cashierOnly())
        remove->setEnabled(false);
}

// A write-off line in red, any other negative amount in maroon (not in the cashier's own list),
// both with white text.
void RetailLineTab::colourRows()
{
    // Negative amounts are coloured maroon only outside the cashier window.
    const bool maroon = !cashierOnly();
    ClientDataSet *lines = result();
    const auto background = [lines, maroon](int row) -> QColor {
        // RT equal to 1 marks a write-off line. The field is looked up by name for each row, so a
        // result without RT colours nothing red.
        if (lines->fieldIndex(QStringLiteral("RT")) >= 0 && lines->value(row, lines->fieldIndex(QStringLiteral("RT"))).toInt() == 1)
            return QColor(Qt::red);
        const int money = lines->fieldIndex(QStringLiteral("TotalMoney"));
        // For example, a line with TotalMoney -3.5 in a shop window gets maroon. A row that
        // matches neither case gets an invalid colour.
        return maroon && money >= 0 && lines->value(row, money).toDouble() < 0 ? QColor(0x80, 0, 0) : QColor();
    };
    m_grid->setRowBackground(background);
    // The text turns white exactly where a background was given. The background lambda is captured
    // by value, so both follow the same rule.
    m_grid->setRowColor([background](int row) { return background(row).isValid() ? QColor(Qt::white) : QColor(); });
}

void RetailLineTab::fillLists(SocketConnection &, const QStringList &operators)
{
    // The shop window's customer boxes are emptied on each refill; the cashier's combo is left as
    // it is.
    if (!cashierOnly())
        clearCustomerBoxes();
    fillOperators(m_drugBoxes.oper, operators);
}

void RetailLineTab::resetChoices()
{
    // The cashier window has no prescription or insurance boxes, so there is nothing to reset.
    if (cashierOnly())
        return;
    m_prescriptionClass->clear();
    // Index 0 is an empty entry, and search sends it as class 0, the same value the cashier window
    // always sends.
    m_prescriptionClass->addItems({QString(), QStringLiteral("单轨制处方"), QStringLiteral("双轨制处方")});
    m_prescriptionClass->setCurrentIndex(0);
    m_insurance->setCurrentIndex(0);
}

void RetailLineTab::applyRights(const QString &rights)
{
    RetailStatTab::applyRights(rights);
    // Without DELETE in the rights the button is disabled; nothing in this tab enables it again.
    if (!rights.contains(QLatin1String("DELETE")))
        m_remove->setEnabled(false);
}

void RetailLineTab::detach()
{
    // The capped-list message is hidden before the base class detaches.
    m_status->hide();
    RetailStatTab::detach();
}

void RetailLineTab::enableSearch(bool enabled)
{
    // Only the search button follows this; Enter in the boxes still lists.
    m_find->setEnabled(enabled);
}

void RetailLineTab::search()
{
    const QString insurance = text(m_insurance);
    // refused decides from the divisor and the insurance choice before the wait window opens, so a
    // refused query shows no wait window.
    if (m_search.refused(divisor(), insurance))
        return;
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    SaleLineInput input;
    input.start = m_startDate->date();
    input.end = m_endDate->date();
    readDrugBoxes(input, context(), m_drugBoxes);
    input.barCode = m_barCode->text();
    input.shelf = text(m_shelf);
    input.card = m_card->text();
    input.customerName = m_customerCombo ? m_customerCombo->currentText() : m_customerEdit->text();
    input.prescriptionClass = cashierOnly() ? 0 : m_prescriptionClass->currentIndex();
    // The write-off choice comes from the box the tabs share.
    input.writeOff = m_shared.writeOff->currentIndex();
    input.userInvoiceNo = context().login->FUserInvoiceNo;
    input.insurance = insurance;
    // A card or a name typed resolves to one customer before the statement is built; the
    // look-up's errors end the query with the server's message.
    if (!reportDataError(owner(), [&] { input.customerNumber = m_search.customerNumber(input); }))
        return;
    if (cashierOnly()) {
        // The cashier's list opens with a count of 0 and never shows the status bar.
        m_search.open(input, 0);
        return;
    }
    int count = 0;
    if (!reportDataError(owner(), [&] { count = m_search.periodCount(input); }))
        return;
    m_search.open(input, count);
    // A count above kLimit shows the capped message. At kLimit or below, the bar is hidden again,
    // so an earlier message disappears.
    if (count > SaleLineList::kLimit) {
        m_status->showMessage(SaleLineList::cappedMessage(count));
        m_status->show();
    } else {
        m_status->hide();
    }
}

void RetailLineTab::deleteLine()
{
    ClientDataSet *lines = result();
    // Nothing happens without a current line, and never in the cashier window, whatever the
    // button's state.
    if (!lines->active() || lines->isEmpty() || cashierOnly())
        return;
    const QString name = lines->fieldByName(QStringLiteral("DrugName")).asString();
    if (MessageService::box(QStringLiteral("你真的要删除[") + name + QStringLiteral("]吗？"), QStringLiteral("警告"),
                            MessageButtons::OkCancel, MessageIcon::Warning, owner())
        != MsgOk)
        return;
    // The line is identified by AutoIndex, the grid's 流水号 column, read from the row named in the
    // prompt.
    const int autoIndex = lines->fieldByName(QStringLiteral("AutoIndex")).asInteger();
    bool splitCopy = false;
    try {
        // deleteSaleLine returns whether the line was a split copy. A DataError shows the server's
        // text and returns before the list is refreshed.
        splitCopy = SaleLineDeletion(connection(), context().login->FUserName).deleteSaleLine(autoIndex);
    } catch (const DataError &e) {
        MessageService::notice(dataErrorText(e, QStringLiteral("删除失败!")), owner());
        return;
    }
    // The list is queried again before the reminder, so the deleted line is already gone behind
    // it.
    search();
    if (splitCopy)
        MessageService::notice(SaleLineDeletion::reminderAfterSplitCopy(), owner());
}

QString RetailLineTab::endText() const
{
    // The end text passed to the report combines the end date with the write-off choice's text;
    // the middle argument is left empty.
    return SalesSummaryQuery::printEndTime(m_endDate->date(), QString(), m_shared.writeOff->currentText());
}

void RetailLineTab::print()
{
    // A user whose figures are divided cannot print, and without an open result there is nothing
    // to print.
    if (divisor() != 0 || !result()->active())
        return;
    printTemplate(QStringLiteral("销售明细表.frf"), QStringLiteral("UserQry"),
                  {{QStringLiteral("StartTime"), m_startDate->date().toString(QStringLiteral("yyyy-MM-dd"))},
                   {QStringLiteral("EndTime"), endText()},
                   {QStringLiteral("DrugType"), m_drugBoxes.category->currentText()},
                   {QStringLiteral("isShopMan"), context().login->FIsAdmin}});
}

// The registers print the list as it stands: the prescription class is chosen in its filter.
void RetailLineTab::printRegister(const QString &templateName)
{
    // A missing template or a closed result makes a register button do nothing.
    if (!result()->active() || !Report::templateExists(templateName))
        return;
    printTemplate(templateName, QStringLiteral("UserQry"),
                  {{QStringLiteral("StartTime"), m_startDate->date().toString(QStringLiteral("yyyy-MM-dd"))},
                   {QStringLiteral("EndTime"), endText()}});
}

// Without a member card a user who is not an administrator lists one day at a time.
void RetailLineTab::sameDayRule(bool startChanged)
{
    // sameDay decides from the administrator flag and the card text whether both dates must match.
    // For example, moving the start to the 3rd while the end is the 5th moves the end to the 3rd.
    if (!SaleLineList::sameDay(context().login->FIsAdmin, m_card->text()))
        return;
    QDateEdit *start = m_startDate;
    QDateEdit *end = m_endDate;
    // Blocking both boxes keeps setDate from emitting dateChanged, which would run this rule again
    // and call periodChanged.
    const QSignalBlocker quietStart(start);
    const QSignalBlocker quietEnd(end);
    if (startChanged)
        end->setDate(start->date());
    else
        start->setDate(end->date());
}

// Enter in the bar-code box (with a code), the card box or the drug-number box (with a number)
// lists; true when the key was taken.
bool RetailLineTab::keyPressed(QLineEdit *box, int key)
{
    // Only Return and Enter are taken; any other key passes on.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    const bool hasText = !box->text().isEmpty();
    // A bar code lists and the box is then emptied. Enter in an empty bar-code box passes on.
    if (box == m_barCode && hasText) {
        search();
        box->clear();
        return true;
    }
    // The card box lists on Enter even when empty, while the drug-number box lists only when it
    // holds a number.
    if (box == m_card || (box == m_drugBoxes.drugNo && hasText)) {
        search();
        return true;
    }
    return false;
}

bool RetailLineTab::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    // A taken key stops here, so the line edit never receives it.
    if (box && event->type() == QEvent::KeyPress && keyPressed(box, static_cast<QKeyEvent *>(event)->key()))
        return true;
    // By the time of the release the line edit already holds the typed key, so hasText sees the
    // new text.
    if (box && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool hasText = !box->text().isEmpty();
        // The pinyin box lists as it is typed; an emptied card box brings the period back to one day.
        if (box == m_drugBoxes.pinyin && hasText && key != Qt::Key_Return && key != Qt::Key_Enter) {
            search();
        } else if (box == m_card && !hasText) {
            // The block keeps the moved end date from running sameDayRule or periodChanged.
            const QSignalBlocker quiet(m_endDate);
            m_endDate->setDate(m_startDate->date());
        }
    }
    // Events not taken on a key press also reach the base class filter.
    return RetailStatTab::eventFilter(watched, event);
}

} // namespace qwn
