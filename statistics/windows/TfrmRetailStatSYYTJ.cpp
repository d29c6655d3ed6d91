/*
 * Builds the cashier business window. Its first tab is a bill search with panes for bills, their
 * lines, and cancelled and abandoned sales; its other two tabs show insurance and ordinary daily
 * totals per cashier as bar charts. The bill search reads the filter boxes into one input and
 * reopens three datasets from it. Double-clicking a bill or a cancelled entry loads its lines into
 * a fourth dataset, and double-clicking a line or an abandoned entry shows its bill number. The
 * statistics tabs use helper objects that own their result tables, which are bound once to a grid
 * and a chart. The write-off choice persists in the INI file, and the lists are filled on first
 * show.
 */
#include "statistics/TfrmRetailStatSYYTJ.h"

#include "common/IniFile.h"
#include "common/LookupLists.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/InputQuery.h"
#include "common/widgets/LookUpBox.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "platform/chart/DataSetBarChart.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"
#include "statistics/CashierBusinessQuery.h"
#include "statistics/StatisticsGridColumns.h"
#include "statistics/ResultReports.h"
#include "statistics/QuietOpen.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;
using namespace statgrid;
using namespace statisticsparts;

// One wait text shared by the search, both statistics and the tab change.
const QString kLoading = QStringLiteral("正在加载数据......");

QComboBox *combo(const char *name, QWidget *parent, const QStringList &items = {kAll})
{
    return filterBox(name, parent, 6, items);
}

// Wraps a content widget in a captioned group with 2-pixel margins; the bill, failure and line
// panes are each made this way.
QGroupBox *pane(const QString &caption, QWidget *content, QWidget *parent)
{
    auto *group = new QGroupBox(caption, parent);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(content);
    return group;
}

} // namespace

// The datasets and the two statistics helpers are made in the initializer list, before the tab
// builders bind grids and charts to their tables.
TfrmRetailStatSYYTJ::TfrmRetailStatSYYTJ(const WindowContext &context, QWidget *parent)
    : StatisticsWindow(context, EnterKey::Stays, parent),
      m_userQry(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_lines(new ClientDataSet(context.connection, kProvider, this)),
      m_cancelled(new ClientDataSet(context.connection, kProvider, this)),
      m_abandoned(new ClientDataSet(context.connection, kProvider, this)),
      m_insurance(*context.connection, this),
      m_ordinary(*context.connection, this),
      m_members(new ClientDataSet(context.connection, kProvider, this))
{
    setObjectName(QStringLiteral("frmRetailStatSYYTJ"));
    setWindowTitle(QStringLiteral("收银员经营情况"));
    m_writeOff = combo("InCludeRtData", this, Rules::writeOffItems());
    m_writeOff->setMinimumContentsLength(12);
    m_pages = named<QTabWidget>("PageControl1", this);
    // Tab indexes 0, 1 and 2 follow this order; tabChanged treats index 2 as the ordinary tab.
    m_pages->addTab(buildBusinessTab(), QStringLiteral("收银员经营情况统计"));
    m_pages->addTab(buildInsuranceTab(), QStringLiteral("医保统计"));
    m_pages->addTab(buildOrdinaryTab(), QStringLiteral("普通统计"));
    auto *options = new QHBoxLayout;
    options->addWidget(m_writeOff);
    options->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(options);
    layout->addWidget(m_pages, 1);

    {
        const QSignalBlocker quiet(m_writeOff);
        m_writeOff->setCurrentIndex(Rules::writeOffItemFromText(readIniItem(QStringLiteral("System"), QStringLiteral("InCludeRTData"))));
    }
    // Called with -1, it only colours the box for the restored index, because only a non-negative
    // item is written to the INI file.
    writeOffChanged(-1);
    const QDate today = serverToday(this, *m_context.connection);
    // Every date edit in the window, across all three tabs, is set to the server's day. Signals
    // are blocked so sameDayRule does not move one edit of the search pair while the other is
    // being set.
    for (QDateEdit *picker : findChildren<QDateEdit *>()) {
        const QSignalBlocker quiet(picker);
        picker->setDate(today);
    }
    m_pages->setCurrentIndex(0);
    connect(m_writeOff, &QComboBox::currentIndexChanged, this, &TfrmRetailStatSYYTJ::writeOffChanged);
    // Connected after the index is set to 0, so it first runs from firstShown.
    connect(m_pages, &QTabWidget::currentChanged, this, &TfrmRetailStatSYYTJ::tabChanged);
}

// Every grid here exports with ExportOrder::WorkbookFirst, carries the company name in its page
// header, and prints 打印日期 with the %[Today] text above its rows.
DataGrid *TfrmRetailStatSYYTJ::makeGrid(const char *name, QWidget *parent, ClientDataSet *data)
{
    DataGrid *grid = resultGrid(name, parent, data, ExportOrder::WorkbookFirst, QStringLiteral("Drugfile1"));
    grid->printer()->setPageHeader(QString(), m_context.login->FCompanyName);
    grid->printer()->setBeforeGridText(QStringLiteral("打印日期:%[Today]"));
    return grid;
}

// Long but flat: the page's controls are made and laid out in the order they stand on it.
QWidget *TfrmRetailStatSYYTJ::buildBusinessTab()
{
    auto *page = named<QWidget>("TabSheet2", this);
    auto *filters = new QGroupBox(QStringLiteral("销售统计"), page);
    auto *grid = new QGridLayout(filters);
    m_start = namedDateEdit("DTPStartTime", filters);
    m_end = namedDateEdit("DTPEndTime", filters);
    // The tooltip states the rule sameDayRule enforces: without a member number, a
    // non-administrator searches a single day.
    m_start->setToolTip(QStringLiteral("只有输入会员号,才可以进行时间段设置查询"));
    m_end->setToolTip(m_start->toolTip());
    m_barCode = named<QLineEdit>("edtItemNo2", filters);
    m_barCode->setToolTip(QStringLiteral("F3"));
    m_saleId = named<QLineEdit>("edtSaleID", filters);
    m_saleId->setToolTip(QStringLiteral("F3"));
    // customerChoice returns the editable customer box, its lookup list and the button that goes
    // beside it.
    const CustomerChoice customerChoice = statisticsparts::customerChoice(filters, "CbxCustomer22", "CustomerLookUp2", "SpeedButton2", 6);
    m_customer = customerChoice.box;
    m_customerLookUp = customerChoice.lookUp;
    QToolButton *allCustomers = customerChoice.all;
    m_find = namedButton(QStringLiteral("查  询"), "BtnFind", filters);
    auto *dates = new QHBoxLayout;
    dates->addWidget(m_start, 1);
    dates->addWidget(new QLabel(QStringLiteral("至"), filters));
    dates->addWidget(m_end, 1);
    auto *customer = new QHBoxLayout;
    customer->addWidget(m_customer, 1);
    customer->addWidget(allCustomers);
    const QList<QPair<QString, QWidget *>> rows = {
        {QStringLiteral("拼音代码"), m_drugBoxes.pinyin = named<QLineEdit>("EditPY_Code", filters)},
        {QStringLiteral("通用名"), m_drugBoxes.drugName = named<QLineEdit>("EditDrugName", filters)},
        {QStringLiteral("条形码"), m_barCode},
        {QStringLiteral("编 号"), m_drugBoxes.drugNo = named<QLineEdit>("edtDrugNo2", filters)},
        {QStringLiteral("销售单号"), m_saleId},
        {QStringLiteral("药品种类"), m_drugBoxes.category = combo("CmbDrugType", filters)},
        {QString(), m_drugBoxes.category2 = combo("CmbDrugType1", filters)},
        {QStringLiteral("药品类型"), m_drugBoxes.kind = combo("CmbDrugkind", filters)},
        {QStringLiteral("操 作 员"), m_drugBoxes.oper = combo("cmbUser1", filters)},
        {QStringLiteral("会 员 号"), m_card = named<QLineEdit>("edtInsureID2", filters)},
        {QStringLiteral("付款方式"), m_payWay = combo("edtPayWay1", filters)}};
    grid->addWidget(new QLabel(QStringLiteral("销售时间"), filters), 0, 0, Qt::AlignRight);
    grid->addLayout(dates, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("客户名称"), filters), 0, 4, Qt::AlignRight);
    grid->addLayout(customer, 0, 5, 1, 3);
    // The eleven entries fill four per row from grid row 1: entry k goes to row 1 + k/4, its label
    // to column (k%4)*2 and its field one column to the right. For example, k = 9 (会 员 号) lands at
    // row 3, columns 2 and 3. The empty caption of the second category box gets no label.
    for (int k = 0; k < rows.size(); ++k) {
        const int row = 1 + k / 4;
        const int column = (k % 4) * 2;
        if (!rows.at(k).first.isEmpty())
            grid->addWidget(new QLabel(rows.at(k).first, filters), row, column, Qt::AlignRight);
        grid->addWidget(rows.at(k).second, row, column + 1);
    }
    // Row 3, column 7 is the field column a twelfth entry would take, so the find button ends the
    // last row.
    grid->addWidget(m_find, 3, 7);
    // Columns 1, 3, 5 and 7, which hold the fields, share the spare width.
    for (int column = 1; column < 8; column += 2)
        grid->setColumnStretch(column, 1);

    DataGrid *billGrid = makeGrid("DBGridEh5", page, m_userQry);
    billGrid->setColumns({column("Sale_ID", "单号", 150), summed("TotalMoney", "销售金额", 90)});
    DataGrid *lineGrid = makeGrid("DBGridEh2", page, m_lines);
    lineGrid->setColumns({titled("AutoIndex", "流水号", 60), counted("Sale_ID", "单号", 140), summed("SaleAmount", "销售数量", 60, ""),
                          summed("TotalMoney", "销售金额", 70), column("UserName", "操作员", 60),
                          column("ST", "销售时间", 140, "yyyy-mm-dd hh:nn:ss"), column("CustomerName", "客户", 70),
                          column("DrugNo", "编号", 70), column("DrugName", "通用名", 120), column("PasselNO", "批号", 70),
                          column("DrugSpec", "规格", 80), column("DrugType", "药品种类", 70), column("DrugKind", "药品类型", 70),
                          column("MedicamentType", "剂型", 50), column("DrugUnit", "单位", 40), column("CabinetName", "仓库", 60),
                          column("InPrice", "进价", 60, "0.00"), column("OutPrice", "销售价格", 60, "0.00"),
                          column("Discount", "折扣率", 50), summed("gain", "利润", 70), column("Manufacturer", "生产厂商", 150),
                          column("Name", "供应商", 150)});
    // A line counts as returned when its RT field trims to "1". The field index is looked up at
    // each call, so a table without RT marks nothing, and returned lines are drawn white on red.
    const auto returned = [this](int row) {
        const int rt = m_lines->fieldIndex(QStringLiteral("RT"));
        return rt >= 0 && m_lines->text(row, rt).trimmed() == QStringLiteral("1");
    };
    lineGrid->setRowBackground([returned](int row) { return returned(row) ? QColor(Qt::red) : QColor(); });
    lineGrid->setRowColor([returned](int row) { return returned(row) ? QColor(Qt::white) : QColor(); });
    // The first three columns of the two failure lists stand under their list's name.
    DataGrid *cancelledGrid = makeGrid("DBGridEh4", page, m_cancelled);
    cancelledGrid->setColumns({titled("st", "取消销售\n销售时间", 140), counted("Sale_id", "取消销售\n单号", 140),
                               column("DrugName", "取消销售\n通用名", 120), column("DrugSpec", "规格", 80),
                               column("UserName", "操作员", 60), summed("SaleAmount", "销售数量", 60, ""),
                               column("OutPrice", "销售价格", 60, "0.00"), summed("TotalMoney", "金额", 70),
                               column("Discount", "折扣率", 50), column("Manufacturer", "生产厂商", 150)});
    DataGrid *abandonedGrid = makeGrid("DBGridEh1", page, m_abandoned);
    abandonedGrid->setColumns({titled("SaleTime", "放弃销售\n销售时间", 140), counted("Sale_id", "放弃销售\n单号", 140),
                               column("DrugName", "放弃销售\n通用名", 120), column("DrugSpec", "规格", 80),
                               column("Oper_id", "操作ID", 60), summed("SaleAmount", "销售数量", 60, ""),
                               column("OutPrice", "销售价格", 60, "0.00"), summed("SaleMoney", "金额", 70),
                               column("Discount", "折扣率", 50), column("Manufacturer", "生产厂商", 150)});

    auto *failures = new QWidget(page);
    auto *failureLayout = new QVBoxLayout(failures);
    failureLayout->setContentsMargins(0, 0, 0, 0);
    failureLayout->addWidget(cancelledGrid);
    failureLayout->addWidget(abandonedGrid);
    // Bills on the left and failures (cancelled above abandoned) on the right at a 1 to 3 stretch,
    // with the lines pane across the bottom.
    auto *top = new QSplitter(Qt::Horizontal, page);
    top->addWidget(pane(QStringLiteral("销售单"), billGrid, top));
    top->addWidget(pane(QStringLiteral("操作失败栏"), failures, top));
    top->setStretchFactor(0, 1);
    top->setStretchFactor(1, 3);
    auto *split = new QSplitter(Qt::Vertical, page);
    split->addWidget(top);
    split->addWidget(pane(QStringLiteral("明细栏"), lineGrid, split));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(filters);
    layout->addWidget(split, 1);

    connect(m_find, &QPushButton::clicked, this, &TfrmRetailStatSYYTJ::find);
    connect(m_drugBoxes.category, &QComboBox::activated, this, &TfrmRetailStatSYYTJ::categoryChanged);
    // The flag tells sameDayRule which date moved, so the other one follows it.
    connect(m_start, &QDateEdit::dateChanged, this, [this] { sameDayRule(true); });
    connect(m_end, &QDateEdit::dateChanged, this, [this] { sameDayRule(false); });
    // Bills and cancelled entries load their lines into m_lines; abandoned entries and lines only
    // show their bill number.
    connect(billGrid, &QAbstractItemView::doubleClicked, this, [this] { showBillLines(m_userQry); });
    connect(cancelledGrid, &QAbstractItemView::doubleClicked, this, [this] { showBillLines(m_cancelled); });
    connect(abandonedGrid, &QAbstractItemView::doubleClicked, this, [this] { showBillNumber(m_abandoned); });
    connect(lineGrid, &QAbstractItemView::doubleClicked, this, [this] { showBillNumber(m_lines); });
    // eventFilter turns key presses in these boxes into searches.
    for (QLineEdit *box : {m_drugBoxes.pinyin, m_drugBoxes.drugNo, m_card, m_barCode, m_saleId})
        box->installEventFilter(this);
    // Both the customer box and its line edit are watched, so the lookup list can open whichever
    // of them receives the event.
    m_customer->installEventFilter(this);
    m_customer->lineEdit()->installEventFilter(this);
    return page;
}

QWidget *TfrmRetailStatSYYTJ::buildInsuranceTab()
{
    auto *page = named<QWidget>("TabSheet5", this);
    QPushButton *statistics = namedButton(QStringLiteral("统 计"), "Button6", page);
    QPushButton *print = namedButton(QStringLiteral("打  印"), "Button7", page);
    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("开始时间"), page));
    filters->addWidget(m_insuranceStart = namedDateEdit("ybdate1", page));
    filters->addWidget(new QLabel(QStringLiteral("结束时间"), page));
    filters->addWidget(m_insuranceEnd = namedDateEdit("ybdate2", page));
    filters->addWidget(new QLabel(QStringLiteral("操 作 员"), page));
    filters->addWidget(m_insuranceCashier = combo("cmbUseryb", page));
    filters->addWidget(statistics);
    filters->addWidget(print);
    filters->addStretch();

    auto *panel = named<QGroupBox>("Panel3", page);
    // The panel's totals are filled by insuranceStatistics.
    m_totals = InsuranceTotals::build(panel);

    m_ybChart = named<DataSetBarChart>("DBChart1", page);
    m_ybChart->setMinimumHeight(260);
    DataGrid *grid = makeGrid("ybDBGrid1", page, m_insurance.result());
    grid->setColumns({column("rq", "日期", 100), column("UserName", "收银员", 100), summed("xjzf", "现金支付", 100),
                      summed("ybzf", "医保卡支付", 100), summed("zje", "总金额", 100)});
    // This grid has no popup menu.
    grid->setContextMenuPolicy(Qt::NoContextMenu);
    for (QAction *action : grid->popupMenu()->actions())
        action->setVisible(false);
    // Bound once here to the helper's table; insuranceStatistics only reopens that table and sets
    // the titles.
    m_ybChart->bind(m_insurance.result(), QStringLiteral("rq"), QStringLiteral("zje"));
    auto *split = new QSplitter(Qt::Vertical, page);
    split->addWidget(m_ybChart);
    split->addWidget(grid);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(filters);
    layout->addWidget(panel);
    layout->addWidget(split, 1);
    connect(statistics, &QPushButton::clicked, this, &TfrmRetailStatSYYTJ::insuranceStatistics);
    connect(print, &QPushButton::clicked, this, &TfrmRetailStatSYYTJ::printInsurance);
    return page;
}

QWidget *TfrmRetailStatSYYTJ::buildOrdinaryTab()
{
    auto *page = named<QWidget>("TabSheet6", this);
    QPushButton *statistics = namedButton(QStringLiteral("统 计"), "Button8", page);
    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("开始时间"), page));
    filters->addWidget(m_ordinaryStart = namedDateEdit("ddd1", page));
    filters->addWidget(new QLabel(QStringLiteral("结束时间"), page));
    filters->addWidget(m_ordinaryEnd = namedDateEdit("ddd2", page));
    filters->addWidget(new QLabel(QStringLiteral("操 作 员"), page));
    filters->addWidget(m_ordinaryCashier = combo("opMan000", page));
    filters->addWidget(new QLabel(QStringLiteral("付款方式"), page));
    filters->addWidget(m_ordinaryPayWay = combo("edtPayWay2", page));
    filters->addWidget(statistics);
    filters->addStretch();
    m_ptChart = named<DataSetBarChart>("DBChart2", page);
    m_ptChart->setMinimumHeight(260);
    DataGrid *grid = makeGrid("DBGridEh3", page, m_ordinary.result());
    grid->setColumns({column("SaleTime", "日期", 100), column("UserName", "收银员", 100), summed("zje", "总金额", 100),
                      GridColumn(QString(), QStringLiteral("备 注"), 200)});
    m_ptChart->bind(m_ordinary.result(), QStringLiteral("SaleTime"), QStringLiteral("zje"));
    auto *split = new QSplitter(Qt::Vertical, page);
    split->addWidget(m_ptChart);
    split->addWidget(grid);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(filters);
    layout->addWidget(split, 1);
    connect(statistics, &QPushButton::clicked, this, &TfrmRetailStatSYYTJ::ordinaryStatistics);
    return page;
}

// Opens the member list by pinyin as the customer lookup's source, which lists PY_Code and Name
// and returns Name. It then fills the operator, category, pay-way and kind boxes from the same
// connection. Unlike the analysis window, the categories are filled only here.
void TfrmRetailStatSYYTJ::firstShown()
{
    readLists([this](SocketConnection &c) {
        LookupLists(c).openMembersByPinyin(*m_members);
        m_customerLookUp->setListSource(m_members, {QStringLiteral("PY_Code"), QStringLiteral("Name")}, QStringLiteral("Name"));
        // The customer box starts empty, so find sends no customer name until one is chosen or
        // typed.
        m_customer->setCurrentText(QString());

        const QStringList users = operatorIds(c);
        for (QComboBox *box : {m_drugBoxes.oper, m_insuranceCashier, m_ordinaryCashier})
            fillBox(box, users);
        m_categories.refill(c, {{m_drugBoxes.category, m_drugBoxes.category2}});
        m_payWays = PayWays::read(c);
        fillBox(m_payWay, m_payWays.boxItems());
        fillBox(m_ordinaryPayWay, m_payWays.boxItems());
        fillKinds(c, {m_drugBoxes.kind});
    });
    // Applies the tab settings once for the starting tab, because the constructor set index 0
    // before tabChanged was connected.
    tabChanged(m_pages->currentIndex());
}

void TfrmRetailStatSYYTJ::tabChanged(int tab)
{
    // The write-off box is hidden on tab 2, the ordinary statistics. The wait window that follows
    // only opens and closes at once. 查  询 is enabled only while the sales divisor is 0, the same
    // test find makes.
    m_writeOff->setVisible(tab != 2);
    { WaitWindowScope wait(kLoading); }
    // A user whose figures are divided never lists single bills.
    m_find->setEnabled(m_context.login->FSalesDivisor == 0);
}

// A non-negative item is stored as decimal text. The colour always follows the box's current
// index, which is why the constructor's -1 still colours it.
void TfrmRetailStatSYYTJ::writeOffChanged(int item)
{
    if (item >= 0)
        writeIniItem(QStringLiteral("System"), QStringLiteral("InCludeRTData"), QString::number(item));
    colourWriteOffBox(m_writeOff, m_writeOff->currentIndex());
}

void TfrmRetailStatSYYTJ::categoryChanged()
{
    // A category without second-level entries keeps the box as it was.
    m_categories.follow(this, *m_context.connection, m_drugBoxes.category, m_drugBoxes.category2, Categories::NoneListed::KeepBox);
}

QString TfrmRetailStatSYYTJ::payCode(const QComboBox *box) const
{
    return m_payWays.codeAt(box->currentIndex());
}

// The divisor test is repeated here because eventFilter calls find directly from keys in the
// filter boxes, whether or not the button is enabled. The customer number is resolved first; if
// that fails, the error is reported and no pane is reopened.
void TfrmRetailStatSYYTJ::find()
{
    if (m_context.login->FSalesDivisor != 0)
        return;
    WaitWindowScope wait(kLoading);
    CashierBusinessInput input;
    input.start = m_start->date();
    input.end = m_end->date();
    readDrugBoxes(input, m_context, m_drugBoxes);
    input.barCode = m_barCode->text();
    input.saleId = m_saleId->text();
    input.card = m_card->text();
    input.customerName = m_customer->currentText();
    input.payCode = payCode(m_payWay);
    input.writeOff = m_writeOff->currentIndex();
    input.userInvoiceNo = m_context.login->FUserInvoiceNo;
    if (!reportDataError(this, [&] {
            input.customerNumber = Rules::customerNumber(*m_context.connection, QStringLiteral("UserQry"), input.card,
                                                         input.customerName);
        }))
        return;
    // Each pane stays as a failure leaves it.
    openQuietly(m_userQry, CashierBusinessQuery::billsStatement(input));
    openQuietly(m_abandoned, CashierBusinessQuery::abandonedStatement(input));
    openQuietly(m_cancelled, CashierBusinessQuery::cancelledStatement(input));
}

// Loads the lines of the bill at the source table's current record into m_lines. A closed or empty
// source does nothing.
void TfrmRetailStatSYYTJ::showBillLines(ClientDataSet *source)
{
    if (!source->active() || source->isEmpty())
        return;
    reportDataError(this, [&] {
        m_lines->close();
        m_lines->setCommandText(CashierBusinessQuery::billLinesStatement(source->fieldByName(QStringLiteral("Sale_ID")).asString()));
        m_lines->open();
    });
}

// The number stands in a box so that it can be copied; what is typed there is not used.
void TfrmRetailStatSYYTJ::showBillNumber(ClientDataSet *source)
{
    if (!source->active() || source->isEmpty())
        return;
    // The abandoned and line tables are read through the field name Sale_id, trimmed before it is
    // shown.
    QString bill = source->fieldByName(QStringLiteral("Sale_id")).asString().trimmed();
    inputQueryEx(QStringLiteral("单号"), QStringLiteral("销售单号：      "), bill);
}

// Without a member number a user who is not an administrator looks at one day at a time.
void TfrmRetailStatSYYTJ::sameDayRule(bool startChanged)
{
    // An administrator, or anyone with a member number typed, keeps a free range. Otherwise,
    // moving the start to some day moves the end to that same day, and the reverse. Both edits are
    // blocked so the moved one does not call back into this rule.
    if (m_context.login->FIsAdmin || !m_card->text().isEmpty())
        return;
    const QSignalBlocker quietStart(m_start);
    const QSignalBlocker quietEnd(m_end);
    if (startChanged)
        m_end->setDate(m_start->date());
    else
        m_start->setDate(m_end->date());
}

void TfrmRetailStatSYYTJ::insuranceStatistics()
{
    WaitWindowScope wait(kLoading);
    // The filters are read before the guarded block, so the statistics and the totals use the same
    // period and cashier.
    const QDate start = m_insuranceStart->date();
    const QDate end = m_insuranceEnd->date();
    const QString cashier = m_insuranceCashier->currentText();
    reportDataError(this, [&] {
        m_insurance.open(start, end, cashier, false);
        m_ybChart->setTitles(QStringLiteral("销售情况"), QStringLiteral("销售金额"), QStringLiteral("销 售 日 期"));
        // Every posted line of the chosen cashier's days at its unit price, insurance or not.
        m_totals.show(m_insurance.salesTotal(start, end, cashier, true), m_insurance.cardTotal());
    });
}

void TfrmRetailStatSYYTJ::printInsurance()
{
    // Previews only once a statistic has opened the table, passing it under the name ybQry with no
    // variables.
    if (m_insurance.result()->active())
        previewReport(this, QStringLiteral("医保统计输出.frf"), m_insurance.result(), QStringLiteral("ybQry"), {}, IfMissing::Skip);
}

void TfrmRetailStatSYYTJ::ordinaryStatistics()
{
    WaitWindowScope wait(kLoading);
    // The code is taken by row from the ordinary tab's own pay-way box; the last argument to open
    // is always an empty text.
    const QString code = payCode(m_ordinaryPayWay);
    reportDataError(this, [&] {
        m_ordinary.open(m_ordinaryStart->date(), m_ordinaryEnd->date(), code, m_ordinaryCashier->currentText(), QString());
        m_ptChart->setTitles(QStringLiteral("销售情况"), QStringLiteral("销售金额"), QStringLiteral("销 售 日 期"));
    });
}

bool TfrmRetailStatSYYTJ::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_customer || watched == m_customer->lineEdit()) {
        // reachedByUser decides whether the event opens the lookup list over the box; the event is
        // passed on either way.
        if (reachedByUser(event))
            m_customerLookUp->showOver(m_customer);
        return TMDIChild::eventFilter(watched, event);
    }
    auto *box = qobject_cast<QLineEdit *>(watched);
    // Only key presses and releases in watched line edits are handled below; anything else goes to
    // the base class.
    if (!box || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return TMDIChild::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (event->type() == QEvent::KeyRelease) {
        if (box == m_drugBoxes.pinyin && !box->text().trimmed().isEmpty() && !enter)
            find();
        else if (box == m_card && box->text().isEmpty()) {
            const QSignalBlocker quiet(m_end);
            m_end->setDate(m_start->date());
        }
        return TMDIChild::eventFilter(watched, event);
    }
    // Enter presses end below. In the drug number, card, bar code and bill number boxes they are
    // swallowed, while Enter in the pinyin box falls through to the base class.
    if (!enter)
        return TMDIChild::eventFilter(watched, event);
    if (box == m_drugBoxes.drugNo) {
        // An empty drug number does not search, but Enter in the card box always does.
        if (!box->text().isEmpty())
            find();
    } else if (box == m_card) {
        find();
    } else if (box == m_barCode || box == m_saleId) {
        // A bill number typed alone is searched too, not only alongside a bar code.
        if (!m_barCode->text().trimmed().isEmpty() || !m_saleId->text().trimmed().isEmpty()) {
            find();
            // Only the bar code is cleared after the search; the bill number stays for the next
            // one.
            m_barCode->clear();
        }
    } else {
        return TMDIChild::eventFilter(watched, event);
    }
    return true;
}

} // namespace qwn
