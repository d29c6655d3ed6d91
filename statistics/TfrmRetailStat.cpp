/*
 * Runs the retail sales queries for up to six tabs: drug sales summary, sale lines, split-pack
 * summary, split-pack lines, 医保 statistics and, outside the cashier variant, ordinary statistics.
 * Tabs 0 to 3 share the dataset m_userQry, which tabChanged closes and binds to the current tab's
 * grid, while the last two tabs own m_ybQry and m_ptQry with a chart and a grid each. Searches
 * read named child controls into input structs and open the SQL built by the statement classes.
 * The variant decides which filters, tabs, rights and deletions exist. firstShown must run before
 * searching, because it fills the supplier ids and pay ways that the inputs read.
 */
#include "statistics/TfrmRetailStat.h"

#include "common/DataErrorText.h"
#include "common/IniFile.h"
#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/InputQuery.h"
#include "common/widgets/LookUpBox.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "data/ToggleSortByField.h"
#include "masterdata/CategoryPicks.h"
#include "masterdata/CustomerReceivableText.h"
#include "masterdata/Tfrmseletreefl.h"
#include "platform/chart/DataSetBarChart.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/DisplayFormat.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "statistics/CashierSalesQuery.h"
#include "statistics/CustomerPick.h"
#include "statistics/DailySalesStatistics.h"
#include "statistics/SaleLineDeletion.h"
#include "statistics/SaleLineList.h"
#include "statistics/SalesSummaryQuery.h"
#include "statistics/SplitPackSales.h"
#include "wire/ResultSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

using namespace statform;

// The module name that applyRights passes to moduleRights. kSection is the ini section that every
// setting of this window is read from and written to.
const QString kModule = QStringLiteral("药品销售查询");
const QString kSection = QStringLiteral("System");
const QString kLoading = QStringLiteral("正在加载数据......");
const QString kNoTemplate = QStringLiteral("找不到打印模板！");
const QString kDeleteFailed = QStringLiteral("删除失败!");

// The title is converted as UTF-8 because the Chinese literals are UTF-8. The field and the format
// are converted as Latin-1. An empty format adds no display format.
GridColumn column(const char *field, const char *title, int width, const char *format = "")
{
    return GridColumn(QLatin1String(field), QString::fromUtf8(title), width, QLatin1String(format));
}

// Same as column, plus a sum footer. Money columns keep the default "0.00". Quantity columns pass
// an empty format, so their values and sums get no fixed decimals.
GridColumn summed(const char *field, const char *title, int width, const char *format = "0.00")
{
    return column(field, title, width, format).withFooter(GridFooter::sum());
}

// "合计" in the first column and the row count in the second.
void countFooter(QList<GridColumn> &columns)
{
    // Needs at least two columns. Any footer the first two columns already had, such as a sum, is
    // replaced.
    columns[0] = columns[0].withFooter(GridFooter::fixed(QStringLiteral("合计")));
    columns[1] = columns[1].withFooter(GridFooter::count());
}

// Builds the eleven summary columns. The gain title and the last column's title and field come
// from the summary mode, which setSummaryColumns supplies. The order matters because
// setSummaryColumns copies visibility by position.
QList<GridColumn> summaryColumns(const QString &gainTitle, const QString &lastTitle, const QString &lastField)
{
    QList<GridColumn> columns = {column("DrugNo", "编号", 80),
                                 column("DrugName", "通用名", 150),
                                 column("DrugSpec", "规格", 90),
                                 summed("SaleAmount", "销售数量", 70, ""),
                                 summed("inTotalMoney", "销售成本", 80),
                                 summed("hshj", "含税成本", 80),
                                 summed("TotalMoney", "销售金额", 80),
                                 GridColumn(QStringLiteral("gain"), gainTitle, 80, QStringLiteral("0.00")).withFooter(GridFooter::sum()),
                                 summed("gain2", "含税利润", 80),
                                 column("MLL", "毛利率", 60, "0.00"),
                                 GridColumn(lastField, lastTitle, 180)};
    countFooter(columns);
    return columns;
}

// The cashier's seven summary columns leave out cost, tax-inclusive figures and margin.
// buildSummaryTab freezes the first five or six of them.
QList<GridColumn> cashierSummaryColumns(const QString &gainTitle, const QString &lastTitle, const QString &lastField)
{
    QList<GridColumn> columns = {column("DrugNo", "编号", 80),
                                 column("DrugName", "通用名", 150),
                                 column("DrugSpec", "规格", 90),
                                 summed("SaleAmount", "销售数量", 70, ""),
                                 summed("TotalMoney", "销售金额", 80),
                                 GridColumn(QStringLiteral("gain"), gainTitle, 80, QStringLiteral("0.00")).withFooter(GridFooter::sum()),
                                 GridColumn(lastField, lastTitle, 180)};
    countFooter(columns);
    return columns;
}

// Matches lineColumns without the Sale_ID, hshj and gain2 columns. For users who are not
// administrators, hideMoneyColumnsFromCashiers later hides the 利润 and 进价 columns by title.
QList<GridColumn> cashierLineColumns()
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

// There is no row count here. 合计 sits in the second column's footer, and unlike
// splitSummaryColumns the retail price is summed.
QList<GridColumn> cashierSplitSummaryColumns()
{
    return {column("DrugNo", "编号", 80),
            column("PartName", "拆零药品名", 150).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
            column("PartSpec", "规格", 90),
            column("PartUnit", "单位", 50),
            summed("SaleAmount", "数量", 70, ""),
            summed("OutPrice", "零售价", 70),
            summed("Money", "金额", 80),
            summed("gain", "利润", 80)};
}

// Differs from splitLineColumns in two ways: the purchase and retail prices are summed, and there
// is no count footer; 合计 labels the sale-time column.
QList<GridColumn> cashierSplitLineColumns()
{
    return {column("DrugNo", "编号", 80),
            column("SaleTime", "销售时间", 130, "yyyy-mm-dd hh:nn:ss").withFooter(GridFooter::fixed(QStringLiteral("合计"))),
            column("DrugName", "拆零药品名", 150),
            column("PartSpec", "规格", 90),
            column("PartUnit", "单位", 50),
            summed("SaleAmount", "数量", 70, ""),
            summed("InPrice", "进价", 70),
            summed("OutPrice", "零售价", 70),
            column("Discount", "折扣率", 50),
            summed("Money", "金额", 80),
            summed("gain", "利润", 80),
            column("Oper_ID", "操作员代码", 80)};
}

// The full line list: 24 columns including the sale number, the tax-inclusive purchase price and
// the tax-inclusive profit. The row colouring in buildLineTab reads RT and TotalMoney from
// m_userQry itself, not from these columns.
QList<GridColumn> lineColumns()
{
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

// countFooter puts 合计 under the drug number and the row count under the drug name. The retail
// price is shown but not summed.
QList<GridColumn> splitSummaryColumns()
{
    QList<GridColumn> columns = {column("DrugNo", "编号", 80),           column("DrugName", "通用名", 150),
                                 column("PartSpec", "规格", 90),         column("PartUnit", "单位", 50),
                                 summed("SaleAmount", "销售数量", 70, ""), column("OutPrice", "销售价格", 70, "0.00"),
                                 summed("Money", "销售金额", 80),        summed("gain", "利润", 80)};
    countFooter(columns);
    return columns;
}

// Prices and the discount are per line, so only quantity, money and profit carry sums.
QList<GridColumn> splitLineColumns()
{
    QList<GridColumn> columns = {column("DrugNo", "编号", 80),
                                 column("SaleTime", "销售时间", 130, "yyyy-mm-dd hh:nn:ss"),
                                 column("DrugName", "通用名", 150),
                                 column("PartSpec", "规格", 90),
                                 column("PartUnit", "单位", 50),
                                 summed("SaleAmount", "销售数量", 70, ""),
                                 column("InPrice", "进价", 70, "0.00"),
                                 column("OutPrice", "销售价格", 70, "0.00"),
                                 column("Discount", "折扣率", 50),
                                 summed("Money", "销售金额", 80),
                                 summed("gain", "利润", 80),
                                 column("Oper_ID", "操作员代码", 80)};
    countFooter(columns);
    return columns;
}

// Long names (categories, suppliers) do not widen the filter rows beyond the window.
QComboBox *combo(const char *name, QWidget *parent, const QStringList &items = {})
{
    return filterBox(name, parent, 5, items);
}

// Takes the object name before the text, the reverse of namedButton's order.
QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    return namedButton(text, name, parent);
}

// Label and control pairs, placed from left to right in rows of a fixed number of pairs.
class FieldRows
{
public:
    // Each pair takes two grid columns: the label at 2*pair and the control at 2*pair+1. Only the
    // control columns stretch, so labels keep their natural width. With 5 pairs, columns 0 to 9
    // are used and columns 1, 3, 5, 7 and 9 stretch.
    FieldRows(QWidget *parent, int pairsPerRow) : m_parent(parent), m_layout(new QGridLayout), m_pairs(pairsPerRow)
    {
        for (int pair = 0; pair < pairsPerRow; ++pair)
            m_layout->setColumnStretch(pair * 2 + 1, 1);
    }
    QGridLayout *layout() const { return m_layout; }
    // Wraps to a new row when the span does not fit into what is left of the current row. The
    // control covers span*2-1 grid columns, i.e. its own column plus the label and control columns
    // of the pairs it swallows. Example with 5 pairs: m_next 4 and span 2 gives 6 > 5, so a new
    // row starts and the control goes at column 1 across 3 columns. An empty label leaves the
    // label cell empty.
    void add(const QString &label, QWidget *control, int span = 1)
    {
        if (m_next + span > m_pairs)
            newRow();
        if (!label.isEmpty())
            m_layout->addWidget(new QLabel(label, m_parent), m_row, m_next * 2, Qt::AlignRight);
        m_layout->addWidget(control, m_row, m_next * 2 + 1, 1, span * 2 - 1);
        m_next += span;
    }
    // Same placement as the widget overload, for a layout such as a box beside its button.
    void add(const QString &label, QLayout *controls, int span)
    {
        if (m_next + span > m_pairs)
            newRow();
        if (!label.isEmpty())
            m_layout->addWidget(new QLabel(label, m_parent), m_row, m_next * 2, Qt::AlignRight);
        m_layout->addLayout(controls, m_row, m_next * 2 + 1, 1, span * 2 - 1);
        m_next += span;
    }
    // With no label, the layout starts in the label column and covers span*2 columns. The tabs use
    // this for their button rows.
    void add(QLayout *controls, int span)
    {
        if (m_next + span > m_pairs)
            newRow();
        m_layout->addLayout(controls, m_row, m_next * 2, 1, span * 2);
        m_next += span;
    }
    // The next add starts at the first pair of the next row. Whatever cells the current row did
    // not use stay empty.
    void newRow()
    {
        ++m_row;
        m_next = 0;
    }

private:
    QWidget *m_parent;
    QGridLayout *m_layout;
    // Holds the pairs per row, the current row, and the index of the next free pair in that row.
    // m_next never exceeds m_pairs after an add.
    int m_pairs;
    int m_row = 0;
    int m_next = 0;
};

// Tool buttons get stretch 0 and keep their size, and every other widget gets stretch 1, so a box
// with its "..." button gives the width to the box. Zero margins keep the row aligned with single
// controls in the grid.
QHBoxLayout *beside(std::initializer_list<QWidget *> widgets)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets)
        row->addWidget(widget, qobject_cast<QToolButton *>(widget) ? 0 : 1);
    return row;
}

// Looks up both pickers by object name under window and joins the picker date with the picker
// time. Both names must exist, because the pointers are used without a check.
QDateTime withTime(QWidget *window, const char *datePicker, const char *timePicker)
{
    return QDateTime(control<QDateEdit>(window, datePicker)->date(), control<QTimeEdit>(window, timePicker)->time());
}

} // namespace

TfrmRetailStat::TfrmRetailStat(const WindowContext &context, QWidget *parent)
    : TfrmRetailStat(context, Variant::SalesQuery, parent)
{
}

// The cashier variant passes EnterKey::MovesOn to the base, every other variant EnterKey::Stays.
// All five datasets are children of the window. m_userQry is opened under the name "UserQry" and
// the other four under "UsersQuery".
TfrmRetailStat::TfrmRetailStat(const WindowContext &context, Variant variant, QWidget *parent)
    : StatisticsWindow(context, variant == Variant::CashierOwnSales ? EnterKey::MovesOn : EnterKey::Stays, parent),
      m_variant(variant),
      m_userQry(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_ybQry(new ClientDataSet(context.connection, QStringLiteral("UsersQuery"), this)),
      m_ptQry(new ClientDataSet(context.connection, QStringLiteral("UsersQuery"), this)),
      m_supplierList(new ClientDataSet(context.connection, QStringLiteral("UsersQuery"), this)),
      m_customerList(new ClientDataSet(context.connection, QStringLiteral("UsersQuery"), this))
{
    // One flag chooses the object name, the title, the tab titles, which tabs and filters are
    // built, and later which statements run.
    const bool cashier = cashierOnly();
    setObjectName(cashier ? QStringLiteral("frmRetailStatSYY") : QStringLiteral("frmRetailStat"));
    setWindowTitle(cashier ? QStringLiteral("收银员销售明细查询") : QStringLiteral("销售查询"));

    m_writeOff = combo("InCludeRtData", this, Rules::writeOffItems());
    m_writeOff->setMinimumContentsLength(12);
    m_allTime = named<QCheckBox>("CheckAllTime", this, QStringLiteral("忽略具体时间"));
    m_pages = named<QTabWidget>("PageControl1", this);
    // The tab order is fixed. Each build function appends its grid to m_resultGrids, so for tabs 0
    // to 3 the tab index equals the grid's index, and tabChanged, setSummaryColumns and
    // orderedSplitRequery rely on that. The cashier variant has five tabs because the ordinary tab
    // is left out.
    m_pages->addTab(buildSummaryTab(), QStringLiteral("药品销售统计"));
    m_pages->addTab(buildLineTab(), cashier ? QStringLiteral("药品销售明细查询") : QStringLiteral("药品销售明细"));
    m_pages->addTab(buildSplitSummaryTab(), QStringLiteral("拆零药品销售统计"));
    m_pages->addTab(buildSplitLineTab(), cashier ? QStringLiteral("拆零药品销售明细查询") : QStringLiteral("拆零药品销售明细"));
    m_pages->addTab(buildInsuranceTab(), QStringLiteral("医保统计"));
    if (!cashier)
        m_pages->addTab(buildOrdinaryTab(), QStringLiteral("普通统计"));

    auto *options = new QHBoxLayout;
    options->addWidget(m_writeOff);
    options->addWidget(m_allTime);
    options->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(options);
    layout->addWidget(m_pages, 1);

    // Runs after all tabs exist, because it finds the four time pickers by name. The dates are not
    // stored, so every date picker, including those on the 医保 and ordinary tabs, starts at the
    // server's date.
    restoreSettings();
    const QDate today = serverToday(this, *m_context.connection);
    for (QDateEdit *picker : findChildren<QDateEdit *>())
        picker->setDate(today);
    // Only administrators see the line tab's delete button. The cashier variant then disables it
    // and never calls applyRights. btnDelpart exists only outside the cashier variant, which is
    // why it is touched only in the else branch.
    const bool admin = m_context.login->FIsAdmin;
    control<QPushButton>(this, "btnDel")->setVisible(admin);
    if (cashier) {
        // The cashier's window deletes nothing; it has no module rights.
        control<QPushButton>(this, "btnDel")->setEnabled(false);
        hideMoneyColumnsFromCashiers();
        // The tab signal is not connected yet, so this emits nothing. firstShown calls tabChanged
        // itself to bind m_userQry to the starting grid.
        m_pages->setCurrentIndex(1);
    } else {
        control<QPushButton>(this, "btnDelpart")->setVisible(admin);
        m_pages->setCurrentIndex(0);
        applyRights();
    }
    // The date signals are connected only after this, so the dates set above did not update the
    // names; this call does it once.
    updateExportNames();

    // The save dialog proposes the period shown, so the names follow the dates.
    for (const char *name : {"DTP1StartTime", "Dtp1EndTime", "DTPStartTime", "DTPEndTime"})
        connect(control<QDateEdit>(this, name), &QDateEdit::dateChanged, this, &TfrmRetailStat::updateExportNames);
    // Connected last, after the restored settings are in place. QCheckBox::clicked fires only on
    // user action, so restoring the checkbox writes nothing back.
    connect(m_writeOff, &QComboBox::currentIndexChanged, this, &TfrmRetailStat::writeOffChanged);
    connect(m_allTime, &QCheckBox::clicked, this, &TfrmRetailStat::timeOptionClicked);
    connect(m_pages, &QTabWidget::currentChanged, this, &TfrmRetailStat::tabChanged);
}

TfrmRetailStat::~TfrmRetailStat() = default;

// Every grid of this window is made here, so all of them share the workbook-first export order and
// the same print-date page header. No dataset is bound yet; tabChanged binds m_userQry, and the 医保
// and ordinary tabs bind their own.
DataGrid *TfrmRetailStat::makeGrid(const char *name, QWidget *parent)
{
    DataGrid *grid = resultGrid(name, parent, nullptr, ExportOrder::WorkbookFirst, QString());
    grid->printer()->setPageHeader(QString(), QString(), QStringLiteral("打印日期:%[Today]"));
    return grid;
}

// A first-level category box with its second-level box and the kind box; the first level
// refills the second.
QComboBox *TfrmRetailStat::categoryBoxes(QWidget *parent, const char *first, const char *second, const char *kind)
{
    // The kind box is made but not returned; callers fetch all three boxes by name. Each pair goes
    // to m_categoryBoxes, which firstShown hands to m_categories.refill. activated fires only on
    // user choice, so refilling the top box does not run follow.
    QComboBox *top = combo(first, parent, {kAll});
    QComboBox *below = combo(second, parent, {kAll});
    combo(kind, parent, {kAll});
    m_categoryBoxes << qMakePair(top, below);
    connect(top, &QComboBox::activated, this,
            [this, top, below] { m_categories.follow(this, *m_context.connection, top, below, Categories::NoneListed::EmptyBox); });
    return top;
}

// A drug-number box with its button: the category picker's code becomes the box's text, and the
// tab's query runs with it.
QLineEdit *TfrmRetailStat::drugNumberBox(QWidget *parent, const char *name, void (TfrmRetailStat::*search)())
{
    auto *box = named<QLineEdit>(name, parent);
    // The button's object name is the box's name plus "Button", e.g. "edtDrugNoButton", and
    // callers fetch it under that name. The event filter handles Enter and typing in the box by
    // object name.
    auto *pick = named<QToolButton>(QByteArray(name).append("Button").constData(), parent);
    pick->setText(QStringLiteral("..."));
    connect(pick, &QToolButton::clicked, this, [this, box, search] { pickDrugNumber(box, search); });
    box->installEventFilter(this);
    return box;
}

// A customer-name box with its "..." button: the pick list, also on a double click or Enter.
QLineEdit *TfrmRetailStat::customerBox(QWidget *parent, const char *name)
{
    auto *box = named<QLineEdit>(name, parent);
    // Named like the drug-number button, e.g. "CbxCustomer2Button". The filter sends a double
    // click or Enter in the box to pickCustomerInto.
    auto *pick = named<QToolButton>(QByteArray(name).append("Button").constData(), parent);
    pick->setText(QStringLiteral("..."));
    connect(pick, &QToolButton::clicked, this, [this, box] { pickCustomerInto(box); });
    box->installEventFilter(this);
    return box;
}

// Long but flat: the page's controls are made and laid out in the order they stand on it.
QWidget *TfrmRetailStat::buildSummaryTab()
{
    auto *page = named<QWidget>("TabSheet1", this);
    // Five label and control pairs per row. The two date cells pair a date picker with a time
    // picker, which restoreSettings fills and the all-time option disables.
    FieldRows rows(page, 5);
    rows.add(QStringLiteral("开始日期"), beside({namedDateEdit("DTP1StartTime", page), namedTimeEdit("AllTimeStart1", page)}), 1);
    rows.add(QStringLiteral("结束日期"), beside({namedDateEdit("Dtp1EndTime", page), namedTimeEdit("AllTimeEnd1", page)}), 1);
    rows.add(QStringLiteral("拼音代码"), named<QLineEdit>("EdtPY_Code", page));
    rows.add(QStringLiteral("通用名"), named<QLineEdit>("EdtDrugName", page));
    rows.add(QStringLiteral("操作员"), combo("cmbUser", page, {kAll}));
    // Creates the three category boxes first. The next three adds fetch them by name, and their
    // order fixes where the boxes stand.
    categoryBoxes(page, "CbxDrugType", "CbxDrugType1", "CbxDrugkind");
    rows.add(QStringLiteral("药品种类"), control<QComboBox>(page, "CbxDrugType"));
    rows.add(QStringLiteral("二级分类"), control<QComboBox>(page, "CbxDrugType1"));
    rows.add(QStringLiteral("药品类型"), control<QComboBox>(page, "CbxDrugkind"));
    rows.add(QStringLiteral("会员"), combo("cmbCustomer", page, {kAll}));
    // The cashier's drug-number box has the ★ prefix menu instead of the category picker. Both
    // variants get the event filter further down.
    if (cashierOnly()) {
        auto *drugNo = named<QLineEdit>("edtDrugNo", page);
        rows.add(QStringLiteral("编号"), beside({drugNo, drugNumberPrefixMenu(page)}), 1);
    } else {
        QLineEdit *drugNo = drugNumberBox(page, "edtDrugNo", &TfrmRetailStat::summarySearch);
        rows.add(QStringLiteral("编号"), beside({drugNo, control<QToolButton>(page, "edtDrugNoButton")}), 1);
    }
    // Index 0 means supplier and 1 means maker; summaryInput maps 1 to Maker and every other index
    // to Supplier. m_cboStr holds the name. firstShown and supplierOrMakerChanged fill it with a
    // blank entry, kAll and the names.
    m_cboSele = combo("cboSele", page, {QStringLiteral("供应商"), QStringLiteral("生产商")});
    m_cboSele->setMinimumContentsLength(4);
    m_cboStr = combo("cboStr", page);
    // The name box takes any name the look-up puts there, also one added after the window opened.
    m_cboStr->setEditable(true);
    // Clicks on an editable combo box land in its line edit, so both get the filter that brings up
    // the supplier look-up.
    m_cboStr->installEventFilter(this);
    m_cboStr->lineEdit()->installEventFilter(this);
    // Stays hidden until showSupplierLookUp lays it over m_cboStr. A move puts its name, or kAll
    // for none, into the box, and closing it hides it again.
    m_supplierLookUp = named<LookUpBox>("supplyerLookUp", page);
    m_supplierLookUp->setDropDownRows(50);
    m_supplierLookUp->hide();
    connect(m_supplierLookUp, &LookUpBox::moved, this,
            [this](const QString &name) { m_cboStr->setCurrentText(name.isEmpty() ? kAll : name); });
    connect(m_supplierLookUp, &LookUpBox::closedUp, m_supplierLookUp, &QWidget::hide);
    // No label: the supplier-or-maker selector in front of the name box stands in for one.
    rows.add(QString(), beside({m_cboSele, m_cboStr}), 1);
    rows.add(QStringLiteral("条形码"), named<QLineEdit>("EdtItemNO", page));
    rows.add(QStringLiteral("会员卡号"), named<QLineEdit>("edtInSureID", page));
    rows.add(QStringLiteral("方式"),
             combo("seleDeDuctOrReturn", page, {QStringLiteral("选择方式"), QStringLiteral("提成药品"), QStringLiteral("返利药品")}));
    // The cashier gets a customer combo box with a look-up. Everyone else gets a line edit with
    // the picker, plus the in-price, 医保, zone and shelf filters. Those four controls exist only
    // here, which is why summaryInput tests ckInprice0 for null and firstShown tests cmbquyu.
    if (cashierOnly()) {
        rows.add(QStringLiteral("客户名称"), customerComboBox(page, "CbxCustomer2", "CustomerLookUp", "SpeedButton3"));
        rows.add(QStringLiteral("付款方式"), combo("edtPayWay1", page, {kAll}));
    } else {
        QLineEdit *customer = customerBox(page, "CbxCustomer2");
        rows.add(QStringLiteral("客户名称"), beside({customer, control<QToolButton>(page, "CbxCustomer2Button")}), 1);
        rows.add(QString(), named<QCheckBox>("ckInprice0", page, QStringLiteral("进价大于零")));
        rows.add(QStringLiteral("付款方式"), combo("edtPayWay1", page, {kAll}));
        rows.add(QStringLiteral("医保"), combo("isYBSele", page, {kAll, QStringLiteral("医保"), QStringLiteral("非医保")}));
        rows.add(QStringLiteral("区域"), combo("cmbquyu", page, {kAll}));
        rows.add(QStringLiteral("货架号"), named<QLineEdit>("edtShelfNumber", page));
    }
    QPushButton *search = button("BtnTotalSearch", QStringLiteral("查  询"), page);
    QPushButton *print = button("BtnPrint", QStringLiteral("打  印"), page);
    QPushButton *exportButton = button("Button2", QStringLiteral("导  出"), page);
    // The buttons always start their own row, spanning all five pairs.
    rows.newRow();
    rows.add(buttonRow({search, print, exportButton}, RowAlign::Left), 5);

    DataGrid *grid = makeGrid("DBGridEh1", page);
    grid->setColumns(cashierOnly() ? cashierSummaryColumns(QStringLiteral("利润"), QStringLiteral("生产商"), QStringLiteral("Manufacturer"))
                                   : summaryColumns(QStringLiteral("利润"), QStringLiteral("生产商"), QStringLiteral("Manufacturer")));
    // Administrators get one more frozen column in the cashier's summary grid.
    if (cashierOnly())
        grid->setFrozenColumns(m_context.login->FIsAdmin ? 6 : 5);
    m_resultGrids << grid;
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(rows.layout());
    layout->addWidget(grid, 1);

    connect(search, &QPushButton::clicked, this, &TfrmRetailStat::summarySearch);
    connect(print, &QPushButton::clicked, this, &TfrmRetailStat::printSummary);
    // The summary export requires an open result. The other tabs' exports pass false.
    connect(exportButton, &QPushButton::clicked, this, [this, grid] { exportGrid(grid, true); });
    connect(m_cboSele, &QComboBox::activated, this, &TfrmRetailStat::supplierOrMakerChanged);
    // Picking a member class empties the card box. Enter in the card box, in turn, resets the
    // member class to its first item.
    connect(control<QComboBox>(page, "cmbCustomer"), &QComboBox::activated, this,
            [page] { control<QLineEdit>(page, "edtInSureID")->clear(); });
    // These boxes react to Enter and, for the pinyin and drug-number boxes, to each key release;
    // see eventFilter.
    for (const char *name : {"EdtPY_Code", "EdtItemNO", "edtInSureID", "edtDrugNo"})
        control<QLineEdit>(page, name)->installEventFilter(this);
    // Every change of a time picker is written straight to the ini, in HH:mm:ss, which
    // restoreSettings reads back with "H:mm:ss". The captured name points to a string literal, so
    // it stays valid for the lambda's life. restoreSettings blocks these signals while it sets the
    // pickers.
    for (const char *start : {"AllTimeStart1", "AllTimeEnd1"}) {
        connect(control<QTimeEdit>(page, start), &QTimeEdit::timeChanged, this, [start](const QTime &time) {
            writeIniItem(kSection, QLatin1String(start) == QLatin1String("AllTimeStart1") ? QStringLiteral("CheckAllTimeStart")
                                                                                           : QStringLiteral("CheckAllTimeEnd"),
                         time.toString(QStringLiteral("HH:mm:ss")));
        });
    }
    return page;
}

// Long but flat: the page's controls are made and laid out in the order they stand on it.
QWidget *TfrmRetailStat::buildLineTab()
{
    auto *page = named<QWidget>("TabSheet2", this);
    // The line tab has dates only and no time pickers. lineSearch passes the two dates as they
    // are.
    FieldRows rows(page, 5);
    QDateEdit *start = namedDateEdit("DTPStartTime", page);
    QDateEdit *end = namedDateEdit("DTPEndTime", page);
    start->setToolTip(QStringLiteral("只有输入会员号,才可以进行时间段设置查询"));
    end->setToolTip(start->toolTip());
    rows.add(QStringLiteral("开始日期"), start);
    rows.add(QStringLiteral("结束日期"), end);
    rows.add(QStringLiteral("拼音代码"), named<QLineEdit>("EditPY_Code", page));
    rows.add(QStringLiteral("通用名"), named<QLineEdit>("EditDrugName", page));
    categoryBoxes(page, "CmbDrugType", "CmbDrugType1", "CmbDrugkind");
    rows.add(QStringLiteral("药品种类"), control<QComboBox>(page, "CmbDrugType"));
    rows.add(QStringLiteral("二级分类"), control<QComboBox>(page, "CmbDrugType1"));
    rows.add(QStringLiteral("药品类型"), control<QComboBox>(page, "CmbDrugkind"));
    rows.add(QStringLiteral("操作员"), combo("cmbUser1", page, {kAll}));
    rows.add(QStringLiteral("条形码"), named<QLineEdit>("edtItemNo2", page));
    rows.add(QStringLiteral("会员卡号"), named<QLineEdit>("edtInsureID2", page));
    // The cashier's drug-number box has no picker, so its filter is installed here. drugNumberBox
    // installs it in the other variant.
    if (cashierOnly()) {
        auto *drugNo = named<QLineEdit>("edtDrugNo2", page);
        drugNo->installEventFilter(this);
        rows.add(QStringLiteral("编号"), drugNo);
        rows.add(QStringLiteral("客户名称"), customerComboBox(page, "CbxCustomer22", "CustomerLookUp2", "SpeedButton2"));
    } else {
        QLineEdit *drugNo = drugNumberBox(page, "edtDrugNo2", &TfrmRetailStat::lineSearch);
        rows.add(QStringLiteral("编号"), beside({drugNo, control<QToolButton>(page, "edtDrugNo2Button")}), 1);
        QLineEdit *customer = customerBox(page, "CbxCustomer22");
        rows.add(QStringLiteral("客户名称"), beside({customer, control<QToolButton>(page, "CbxCustomer22Button")}), 1);
        rows.add(QStringLiteral("医保"), combo("isYBSele2", page, {kAll, QStringLiteral("医保"), QStringLiteral("非医保")}));
        // Left empty here. firstShown fills it with a blank entry and the two prescription
        // classes, and lineSearch sends its index as prescriptionClass.
        rows.add(QStringLiteral("处方类别"), combo("edtcflb", page));
        rows.add(QStringLiteral("货架号"), named<QLineEdit>("edtShelfNumber2", page));
    }
    QPushButton *search = button("BtnFind", QStringLiteral("查  询"), page);
    QPushButton *print = button("Button1", QStringLiteral("打 印"), page);
    QPushButton *exportButton = button("Button3", QStringLiteral("导  出"), page);
    // The constructor decides whether the delete button is visible, and applyRights disables it
    // without the DELETE right.
    QPushButton *remove = button("btnDel", QStringLiteral("删 除"), page);
    auto *single = named<QToolButton>("SpeedButton4", page);
    single->setText(QStringLiteral("单轨输出"));
    auto *dual = named<QToolButton>("SpeedButton5", page);
    dual->setText(QStringLiteral("双轨输出"));
    rows.newRow();
    rows.add(buttonRow({search, print, exportButton, remove, single, dual}, RowAlign::Left), 6);

    DataGrid *grid = makeGrid("DBGridEh2", page);
    grid->setColumns(cashierOnly() ? cashierLineColumns() : lineColumns());
    grid->setFrozenColumns(0);
    m_resultGrids << grid;
    // A write-off line in red, any other negative amount in maroon (not in the cashier's own
    // list), both with white text.
    const bool maroon = !cashierOnly();
    // Reads the row straight from m_userQry and looks up the fields on every call, so a result
    // without RT or TotalMoney simply gets no colour. RT equal to 1 wins over a negative amount.
    // An invalid QColor leaves the grid's default.
    const auto background = [this, maroon](int row) -> QColor {
        if (m_userQry->fieldIndex(QStringLiteral("RT")) >= 0
            && m_userQry->value(row, m_userQry->fieldIndex(QStringLiteral("RT"))).toInt() == 1)
            return QColor(Qt::red);
        const int money = m_userQry->fieldIndex(QStringLiteral("TotalMoney"));
        return maroon && money >= 0 && m_userQry->value(row, money).toDouble() < 0 ? QColor(0x80, 0, 0) : QColor();
    };
    grid->setRowBackground(background);
    // The text turns white exactly when the background was coloured.
    grid->setRowColor([background](int row) { return background(row).isValid() ? QColor(Qt::white) : QColor(); });
    // Stays hidden until lineSearch reports a capped list. tabChanged hides it again.
    m_status = named<QStatusBar>("StatusBar1", page);
    m_status->setSizeGripEnabled(false);
    m_status->hide();
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(rows.layout());
    layout->addWidget(grid, 1);
    layout->addWidget(m_status);

    connect(search, &QPushButton::clicked, this, &TfrmRetailStat::lineSearch);
    connect(print, &QPushButton::clicked, this, &TfrmRetailStat::printLines);
    connect(exportButton, &QPushButton::clicked, this, [this, grid] { exportGrid(grid, false); });
    connect(remove, &QPushButton::clicked, this, &TfrmRetailStat::deleteSaleLine);
    connect(single, &QToolButton::clicked, this, [this] { printRegister(QStringLiteral("单轨制处方药销售台帐.frf")); });
    connect(dual, &QToolButton::clicked, this, [this] { printRegister(QStringLiteral("双轨制处方药登记销售记录表.frf")); });
    // Shows the current line's sale number in an input dialog. Anything typed into the dialog is
    // not used afterwards.
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (!m_userQry->active() || m_userQry->isEmpty())
            return;
        QString bill = m_userQry->fieldByName(QStringLiteral("Sale_ID")).asString();
        inputQueryEx(QStringLiteral("单号"), QStringLiteral("销售单号：      "), bill);
    });
    // Each picker tells sameDayRule which side moved, so the other side follows it.
    connect(start, &QDateEdit::dateChanged, this, [this] { sameDayRule(true); });
    connect(end, &QDateEdit::dateChanged, this, [this] { sameDayRule(false); });
    for (const char *name : {"EditPY_Code", "edtItemNo2", "edtInsureID2"})
        control<QLineEdit>(page, name)->installEventFilter(this);
    return page;
}

// The split-pack summary has time pickers, and they follow the same all-time option as the summary
// tab.
QWidget *TfrmRetailStat::buildSplitSummaryTab()
{
    auto *page = named<QWidget>("TabSheet3", this);
    FieldRows rows(page, 5);
    rows.add(QStringLiteral("开始日期"), beside({namedDateEdit("DTPPartStartTime", page), namedTimeEdit("AllTimePStart1", page)}), 1);
    rows.add(QStringLiteral("结束日期"), beside({namedDateEdit("DtpPartEndTime", page), namedTimeEdit("AllTimePEnd1", page)}), 1);
    rows.add(QStringLiteral("拼音代码"), named<QLineEdit>("EdtPartPY_Code", page));
    rows.add(QStringLiteral("编号"), named<QLineEdit>("edtpDrugNo", page));
    rows.add(QStringLiteral("拆零药品名称"), named<QLineEdit>("EdtPartName", page));
    rows.add(QStringLiteral("操作员"), combo("cmbPUser", page, {kAll}));
    categoryBoxes(page, "CmbPartType", "CmbPartType1", "CmbPartKind");
    rows.add(QStringLiteral("药品种类"), control<QComboBox>(page, "CmbPartType"));
    rows.add(QStringLiteral("二级分类"), control<QComboBox>(page, "CmbPartType1"));
    rows.add(QStringLiteral("药品类型"), control<QComboBox>(page, "CmbPartKind"));
    QPushButton *search = button("BtnPartTotal", QStringLiteral("查  询"), page);
    QPushButton *print = button("BtnPartPrint", QStringLiteral("打  印"), page);
    QPushButton *exportButton = button("Button4", QStringLiteral("导  出"), page);
    rows.newRow();
    rows.add(buttonRow({search, print, exportButton}, RowAlign::Left), 6);

    DataGrid *grid = makeGrid("DBGrid3", page);
    grid->setColumns(cashierOnly() ? cashierSplitSummaryColumns() : splitSummaryColumns());
    m_resultGrids << grid;
    // The cashier's split-pack grids do not sort locally. A header click hands the logical column
    // index to orderedSplitRequery, which checks its range.
    if (cashierOnly()) {
        grid->setTitleSort(false);
        connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmRetailStat::orderedSplitRequery);
    }
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(rows.layout());
    layout->addWidget(grid, 1);

    connect(search, &QPushButton::clicked, this, &TfrmRetailStat::splitSummarySearch);
    connect(print, &QPushButton::clicked, this, [this] { printSplitPack(true); });
    connect(exportButton, &QPushButton::clicked, this, [this, grid] { exportGrid(grid, false); });
    for (const char *name : {"EdtPartPY_Code", "edtpDrugNo"})
        control<QLineEdit>(page, name)->installEventFilter(this);
    // Stored like the summary tab's times, under the CheckAllTimeP keys.
    for (const char *start : {"AllTimePStart1", "AllTimePEnd1"}) {
        connect(control<QTimeEdit>(page, start), &QTimeEdit::timeChanged, this, [start](const QTime &time) {
            writeIniItem(kSection, QLatin1String(start) == QLatin1String("AllTimePStart1") ? QStringLiteral("CheckAllTimePStart")
                                                                                            : QStringLiteral("CheckAllTimePEnd"),
                         time.toString(QStringLiteral("HH:mm:ss")));
        });
    }
    return page;
}

QWidget *TfrmRetailStat::buildSplitLineTab()
{
    auto *page = named<QWidget>("TabSheet4", this);
    // Six pairs per row. There are no time pickers: splitInput(false) takes whole days.
    FieldRows rows(page, 6);
    rows.add(QStringLiteral("开始日期"), namedDateEdit("DtpPStartTime", page));
    rows.add(QStringLiteral("结束日期"), namedDateEdit("DtpPEndTime", page));
    rows.add(QStringLiteral("拼音代码"), named<QLineEdit>("EdtPPY_Code", page));
    rows.add(QStringLiteral("拆零药品名称"), named<QLineEdit>("EdtPName", page));
    categoryBoxes(page, "CmbPType", "CmbPType1", "CmbPKind");
    rows.add(QStringLiteral("药品种类"), control<QComboBox>(page, "CmbPType"));
    rows.add(QStringLiteral("二级分类"), control<QComboBox>(page, "CmbPType1"));
    rows.add(QStringLiteral("药品类型"), control<QComboBox>(page, "CmbPKind"));
    QPushButton *search = button("BtnPSearch", QStringLiteral("查  询"), page);
    QPushButton *print = button("BtnPPrint", QStringLiteral("打  印"), page);
    QPushButton *exportButton = button("Button5", QStringLiteral("导  出"), page);
    // Only the non-cashier variant can delete split-pack lines. applyRights and the constructor
    // reach this button by the name btnDelpart.
    QPushButton *remove = cashierOnly() ? nullptr : button("btnDelpart", QStringLiteral("删 除"), page);
    rows.newRow();
    if (remove)
        rows.add(buttonRow({search, print, exportButton, remove}, RowAlign::Left), 6);
    else
        rows.add(buttonRow({search, print, exportButton}, RowAlign::Left), 6);

    DataGrid *grid = makeGrid("DBGrid4", page);
    grid->setColumns(cashierOnly() ? cashierSplitLineColumns() : splitLineColumns());
    m_resultGrids << grid;
    if (cashierOnly()) {
        grid->setTitleSort(false);
        connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmRetailStat::orderedSplitRequery);
    }
    // Split-pack rows are coloured by RT and by a negative SaleAmount, not TotalMoney. The
    // colouring is applied only outside the cashier variant.
    const auto background = [this](int row) -> QColor {
        const int rt = m_userQry->fieldIndex(QStringLiteral("RT"));
        if (rt >= 0 && m_userQry->value(row, rt).toInt() == 1)
            return QColor(Qt::red);
        const int amount = m_userQry->fieldIndex(QStringLiteral("SaleAmount"));
        return amount >= 0 && m_userQry->value(row, amount).toDouble() < 0 ? QColor(0x80, 0, 0) : QColor();
    };
    if (!cashierOnly()) {
        grid->setRowBackground(background);
        grid->setRowColor([background](int row) { return background(row).isValid() ? QColor(Qt::white) : QColor(); });
    }
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(rows.layout());
    layout->addWidget(grid, 1);

    connect(search, &QPushButton::clicked, this, &TfrmRetailStat::splitLineSearch);
    connect(print, &QPushButton::clicked, this, [this] { printSplitPack(false); });
    connect(exportButton, &QPushButton::clicked, this, [this, grid] { exportGrid(grid, false); });
    if (remove)
        connect(remove, &QPushButton::clicked, this, &TfrmRetailStat::deleteSplitPackLine);
    // Only the pinyin box queries as it is typed. Drug number and operator do not filter the
    // split-pack lines.
    control<QLineEdit>(page, "EdtPPY_Code")->installEventFilter(this);
    return page;
}

QWidget *TfrmRetailStat::buildInsuranceTab()
{
    auto *page = named<QWidget>("TabSheet5", this);
    FieldRows rows(page, 6);
    rows.add(QStringLiteral("开始日期"), namedDateEdit("ybdate1", page));
    rows.add(QStringLiteral("结束日期"), namedDateEdit("ybdate2", page));
    rows.add(QStringLiteral("收银员"), combo("cmbUseryb", page, {kAll}));
    QPushButton *statistics = button("Button6", QStringLiteral("统 计"), page);
    QPushButton *print = button("Button7", QStringLiteral("打  印"), page);
    // Reconciliation exists only outside the cashier variant. Both buttons run
    // insuranceStatistics, which differs only in its flag.
    QPushButton *reconcile = cashierOnly() ? nullptr : button("Button10", QStringLiteral("对帐检索"), page);
    if (reconcile)
        rows.add(buttonRow({statistics, print, reconcile}, RowAlign::Left), 3);
    else
        rows.add(buttonRow({statistics, print}, RowAlign::Left), 3);

    auto *panel = named<QGroupBox>("Panel3", page);
    // The totals panel's fields are filled by insuranceStatistics through m_totals.show.
    m_totals = InsuranceTotals::build(panel);

    m_ybChart = named<DataSetBarChart>("DBChart1", page);
    m_ybChart->setMinimumHeight(260);
    // This grid is not in m_resultGrids, so tabChanged never rebinds it and applyRights does not
    // hide its columns. It still gets the print and export action rights, because applyRights
    // walks all DataGrid children.
    m_ybGrid = makeGrid("ybDBGrid1", page);
    m_ybGrid->setDataSet(m_ybQry);
    m_ybGrid->setColumns({column("rq", "日期", 100), column("UserName", "收银员", 100), summed("xjzf", "现金支付", 100),
                          summed("ybzf", "医保卡支付", 100), summed("zje", "总金额", 100)});
    // The chart plots the zje column against the rq column from the same dataset the grid shows,
    // so one open refreshes both.
    m_ybChart->bind(m_ybQry, QStringLiteral("rq"), QStringLiteral("zje"));
    auto *split = new QSplitter(Qt::Vertical, page);
    split->addWidget(m_ybChart);
    split->addWidget(m_ybGrid);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(rows.layout());
    layout->addWidget(panel);
    layout->addWidget(split, 1);

    connect(statistics, &QPushButton::clicked, this, [this] { insuranceStatistics(false); });
    if (reconcile)
        connect(reconcile, &QPushButton::clicked, this, [this] { insuranceStatistics(true); });
    connect(print, &QPushButton::clicked, this, &TfrmRetailStat::printInsurance);
    return page;
}

QWidget *TfrmRetailStat::buildOrdinaryTab()
{
    auto *page = named<QWidget>("TabSheet6", this);
    FieldRows rows(page, 6);
    rows.add(QStringLiteral("开始日期"), namedDateEdit("ddd1", page));
    rows.add(QStringLiteral("结束日期"), namedDateEdit("ddd2", page));
    rows.add(QStringLiteral("收银员"), combo("opMan000", page, {kAll}));
    rows.add(QStringLiteral("付款方式"), combo("edtPayWay2", page, {kAll}));
    QPushButton *statistics = button("Button8", QStringLiteral("统 计"), page);
    QPushButton *print = button("Button9", QStringLiteral("打  印"), page);
    rows.add(buttonRow({statistics, print}, RowAlign::Left), 2);

    m_ptChart = named<DataSetBarChart>("DBChart2", page);
    m_ptChart->setMinimumHeight(260);
    m_ptGrid = makeGrid("DBGridEh3", page);
    m_ptGrid->setDataSet(m_ptQry);
    // The 备注 column is given no field.
    m_ptGrid->setColumns({column("SaleTime", "日期", 100), column("UserName", "收银员", 100), summed("SaleAmount", "销售数量", 100, ""),
                          summed("zje", "总金额", 100), GridColumn(QString(), QStringLiteral("备注"), 200)});
    m_ptChart->bind(m_ptQry, QStringLiteral("SaleTime"), QStringLiteral("zje"));
    auto *split = new QSplitter(Qt::Vertical, page);
    split->addWidget(m_ptChart);
    split->addWidget(m_ptGrid);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(rows.layout());
    layout->addWidget(split, 1);

    connect(statistics, &QPushButton::clicked, this, &TfrmRetailStat::ordinaryStatistics);
    connect(print, &QPushButton::clicked, this, &TfrmRetailStat::printOrdinary);
    // Changing the pay way closes the result, so grid and chart never show figures for a pay way
    // other than the one selected.
    connect(control<QComboBox>(page, "edtPayWay2"), &QComboBox::currentIndexChanged, this, [this] { m_ptQry->close(); });
    return page;
}

void TfrmRetailStat::applyRights()
{
    // Each right is a word in the list that moduleRights returns. A button is enabled only when
    // its word is there, so an empty list disables printing and export. btnDel is only ever
    // disabled here, never enabled.
    m_rights = moduleRights(this, m_context, kModule);
    const auto has = [this](const char *word) { return m_rights.contains(QLatin1String(word)); };
    for (const char *name : {"BtnPrint", "Button1", "Button7", "Button9", "BtnPartPrint", "BtnPPrint"})
        control<QPushButton>(this, name)->setEnabled(has("PRINT"));
    if (!has("DELETE"))
        control<QPushButton>(this, "btnDel")->setEnabled(false);
    for (const char *name : {"Button2", "Button3", "Button4", "Button5"})
        control<QPushButton>(this, name)->setEnabled(has("EXP"));
    for (DataGrid *grid : findChildren<DataGrid *>()) {
        grid->previewAction()->setEnabled(has("PRINT"));
        grid->saveAction()->setEnabled(has("EXP"));
    }
    // Every other entry is read as a tab title or column to hide: a tab whose text appears in the
    // list is hidden. Example: with rights PRINT and 普通统计, printing stays enabled, export and
    // delete are disabled, and the ordinary tab is hidden.
    if (m_rights.isEmpty())
        return;
    for (int tab = m_pages->count() - 1; tab >= 0; --tab) {
        if (m_rights.contains(m_pages->tabText(tab)))
            m_pages->setTabVisible(tab, false);
    }
    // Only the four result grids pass through hideRightsColumns. setSummaryColumns keeps that
    // hiding when it rebuilds the summary columns.
    for (DataGrid *grid : std::as_const(m_resultGrids))
        hideRightsColumns(grid, m_rights);
}

void TfrmRetailStat::restoreSettings()
{
    // The blocker keeps setCurrentIndex from reaching writeOffChanged, which would write the value
    // straight back.
    const QSignalBlocker block(m_writeOff);
    const int item = Rules::writeOffItemFromText(readIniItem(kSection, QStringLiteral("InCludeRTData")));
    m_writeOff->setCurrentIndex(item);
    colourWriteOffBox(m_writeOff, item);

    // Any stored text other than exactly False checks the box.
    m_allTime->setChecked(readIniItem(kSection, QStringLiteral("CheckAllTime")) != QStringLiteral("False"));
    const char *keys[] = {"CheckAllTimeStart", "CheckAllTimeEnd", "CheckAllTimePStart", "CheckAllTimePEnd"};
    const char *pickers[] = {"AllTimeStart1", "AllTimeEnd1", "AllTimePStart1", "AllTimePEnd1"};
    QList<QTime> times;
    for (const char *key : keys) {
        const QString stored = readIniItem(kSection, QLatin1String(key)).trimmed();
        // Accepts times with or without milliseconds. If any of the four keys fails to parse, all
        // four fall back to midnight and Rules::endOfDayTime(), so a start and end are never taken
        // from different sources.
        QTime time = QTime::fromString(stored, QStringLiteral("H:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(stored, QStringLiteral("H:mm:ss.zzz"));
        times << time;
    }
    const bool allRead = std::all_of(times.cbegin(), times.cend(), [](const QTime &t) { return t.isValid(); });
    if (!allRead)
        times = {QTime(0, 0), Rules::endOfDayTime(), QTime(0, 0), Rules::endOfDayTime()};
    // All four pickers exist in both variants. Each is set with its signals blocked, so its ini
    // key is not rewritten, and it is disabled while the all-time option is on.
    for (int k = 0; k < 4; ++k) {
        auto *picker = control<QTimeEdit>(this, pickers[k]);
        const QSignalBlocker quiet(picker);
        picker->setTime(times.at(k));
        picker->setEnabled(!m_allTime->isChecked());
    }
}

void TfrmRetailStat::writeOffChanged(int item)
{
    // Stores the index as decimal text. restoreSettings turns it back into an item through
    // Rules::writeOffItemFromText.
    writeIniItem(kSection, QStringLiteral("InCludeRTData"), QString::number(item));
    colourWriteOffBox(m_writeOff, item);
}

void TfrmRetailStat::timeOptionClicked(bool on)
{
    // Writes True or False; restoreSettings checks the box for anything but False. The pickers'
    // state changes at once, but the summary and split-pack searches read the checkbox only when
    // they run.
    writeIniItem(kSection, QStringLiteral("CheckAllTime"), on ? QStringLiteral("True") : QStringLiteral("False"));
    for (const char *name : {"AllTimeStart1", "AllTimeEnd1", "AllTimePStart1", "AllTimePEnd1"})
        control<QTimeEdit>(this, name)->setEnabled(!on);
}

// The lists are read once the window shows; their errors are the user's to see. Long but flat:
// one list after the other, in the order of the pages that show them.
void TfrmRetailStat::firstShown()
{
    // Everything inside runs with the connection that readLists hands in.
    readLists([this](SocketConnection &c) {
        const QString provider = kProvider;
        // m_supplierList feeds the supplier look-up, which lists PY_Code and Name and returns
        // Name.
        m_supplierList->close();
        m_supplierList->setCommandText(QStringLiteral("Select PY_Code,Name from SupplyerInfo order by Py_Code"));
        m_supplierList->open();
        m_supplierLookUp->setListSource(m_supplierList, {QStringLiteral("PY_Code"), QStringLiteral("Name")}, QStringLiteral("Name"));
        // The cashier's customer list feeds every look-up registered by customerComboBox. The
        // other variant has line edits instead, and only the line tab's box is cleared.
        if (cashierOnly()) {
            m_customerList->close();
            m_customerList->setCommandText(QStringLiteral("Select * from Customer order by Py_Code"));
            m_customerList->open();
            for (const auto &[box, lookUp] : std::as_const(m_customerLookUps))
                lookUp->setListSource(m_customerList, {QStringLiteral("PY_Code"), QStringLiteral("Name")}, QStringLiteral("Name"));
        } else {
            control<QLineEdit>(this, "CbxCustomer22")->clear();
        }

        // m_supplierIds maps name to id and starts with one empty pair; the box gets a blank entry
        // and kAll ahead of the names. summaryInput matches by name, not index, so the differing
        // leading entries do not matter. With duplicate names the last id wins, and kAll matches
        // nothing.
        const ResultSet suppliers = c.query(provider, QStringLiteral("Select Supplyer_ID,Name from SupplyerInfo"));
        m_supplierIds = {{QString(), QString()}};
        QStringList names{QString(), kAll};
        for (int row = 0; row < suppliers.rowCount(); ++row) {
            m_supplierIds.append({suppliers.value(row, 1).toString(), suppliers.value(row, 0).toString()});
            names << suppliers.value(row, 1).toString();
        }
        // setCurrentIndex does not emit activated, so supplierOrMakerChanged does not run; the box
        // is filled right here instead.
        m_cboSele->setCurrentIndex(0);
        m_cboStr->clear();
        m_cboStr->addItems(names);
        m_cboStr->setCurrentIndex(0);

        // summaryInput and ordinaryStatistics turn a box index into a code with m_payWays.codeAt,
        // so both boxes must keep boxItems' order.
        m_payWays = PayWays::read(c);
        for (const char *name : {"edtPayWay1", "edtPayWay2"}) {
            if (auto *box = control<QComboBox>(this, name)) // the cashier's window has no ordinary statistics
                fillBox(box, m_payWays.boxItems());
        }

        // The zone box exists only outside the cashier variant. Its names are read from the Name
        // column by name, not by position.
        if (auto *zoneBox = control<QComboBox>(this, "cmbquyu")) {
            const ResultSet zones = c.query(provider, QStringLiteral("select * from QuYu"));
            zoneBox->clear();
            zoneBox->addItem(kAll);
            for (int row = 0; row < zones.rowCount(); ++row)
                zoneBox->addItem(zones.value(row, zones.columnIndex(QStringLiteral("Name"))).toString());
        }

        // The boxes missing in the cashier variant are skipped. For a cashier each box is filled,
        // then the login's trimmed user id is added if absent, selected and locked, so every query
        // runs for that user.
        const QStringList users = operatorIds(c);
        for (const char *name : {"cmbUser", "cmbPUser", "cmbUser1", "cmbUseryb", "opMan000"}) {
            auto *box = control<QComboBox>(this, name);
            if (!box)
                continue;
            fillBox(box, users);
            if (cashierOnly()) {
                // A cashier sees the own sales only.
                const QString me = m_context.login->FUserID.trimmed();
                if (box->findText(me) < 0)
                    box->addItem(me);
                box->setCurrentIndex(box->findText(me));
                box->setEnabled(false);
            }
        }
        auto *members = control<QComboBox>(this, "cmbCustomer");
        members->clear();
        members->addItems({kAll, QStringLiteral("会员"), QStringLiteral("非会员")});

        // A user whose figures are divided never sees one supplier's or maker's sales.
        const bool divided = m_context.login->FSalesDivisor > 0;
        m_cboSele->setEnabled(!divided);
        m_cboStr->setEnabled(!divided);

        // Refills each top-level category box paired in categoryBoxes, plus the four kind boxes.
        m_categories.refill(c, m_categoryBoxes);
        fillKinds(c, {control<QComboBox>(this, "CbxDrugkind"), control<QComboBox>(this, "CmbDrugkind"),
                      control<QComboBox>(this, "CmbPartKind"), control<QComboBox>(this, "CmbPKind")});
    });
    // The constructor selected the starting tab before this signal was connected, so the call is
    // made here. It binds m_userQry to that tab's grid.
    tabChanged(m_pages->currentIndex());
    // The first header click flips this to true, so orderedSplitRequery's direction argument
    // starts at false and alternates after that.
    m_requeryAscending = false;
    if (cashierOnly())
        return;
    auto *prescription = control<QComboBox>(this, "edtcflb");
    prescription->clear();
    // Index 0 is blank, so lineSearch sends prescription class 0 until one of the two classes is
    // chosen.
    prescription->addItems({QString(), QStringLiteral("单轨制处方"), QStringLiteral("双轨制处方")});
    prescription->setCurrentIndex(0);
    control<QComboBox>(this, "isYBSele")->setCurrentIndex(0);
    control<QComboBox>(this, "isYBSele2")->setCurrentIndex(0);
}

void TfrmRetailStat::tabChanged(int tab)
{
    // The all-time option is shown only on tabs 0 and 2, the ones with time pickers. The cashier
    // sees the write-off box everywhere except the split-pack tabs, the other variant only on the
    // summary and line tabs.
    m_allTime->setVisible(tab == 0 || tab == 2);
    if (cashierOnly()) {
        m_writeOff->setVisible(tab != 2 && tab != 3);
        // Matches lineSearch, which refuses a cashier whose divisor is not zero.
        control<QPushButton>(this, "BtnFind")->setEnabled(divisor() == 0);
    } else {
        m_writeOff->setVisible(tab == 0 || tab == 1);
        // Both customer boxes are emptied on every tab change, so a customer chosen on one tab
        // never filters another.
        control<QLineEdit>(this, "CbxCustomer2")->clear();
        control<QLineEdit>(this, "CbxCustomer22")->clear();
    }
    WaitWindowScope wait(kLoading);
    // The 医保 and ordinary tabs use their own datasets and leave m_userQry as it is. So does -1,
    // when no tab is current.
    if (tab < 0 || tab > 3)
        return;
    m_status->hide();
    // One dataset serves four grids with different columns, so it is closed and shown only by the
    // current tab's grid. A result never survives a tab change.
    m_userQry->close();
    for (DataGrid *grid : std::as_const(m_resultGrids))
        grid->setDataSetModel(nullptr);
    m_resultGrids.at(tab)->setDataSet(m_userQry);
    updateExportNames();
    // The cashier's split-pack tabs show their lines as soon as they are chosen.
    if (cashierOnly() && tab == 2)
        splitSummarySearch();
    else if (cashierOnly() && tab == 3)
        splitLineSearch();
}

// A positive divisor locks the supplier filter, masks the 医保 totals and refuses ordinary
// statistics. Any nonzero value refuses the cashier's line search and line printing.
int TfrmRetailStat::divisor() const
{
    return m_context.login->FSalesDivisor;
}

// Goes into the printed end text of the summary and line reports.
QString TfrmRetailStat::writeOffText() const
{
    return m_writeOff->currentText();
}

// A card or a name typed resolves to one customer before the statement is built; the look-ups'
// errors end the query with the server's message.
int TfrmRetailStat::resolveCustomer(const QString &card, const QString &name, bool *ok)
{
    // Stays kNoCustomer when the look-up fails. ok is false then, and every caller returns before
    // building a statement.
    int number = Rules::kNoCustomer;
    *ok = reportDataError(this, [&] { number = Rules::customerNumber(*m_context.connection, QStringLiteral("UserQry"), card, name); });
    return number;
}

// Opens the result; a statement the database refuses leaves the grid empty without a message.
bool TfrmRetailStat::openGuarded(const QString &sql)
{
    if (openQuietly(m_userQry, sql))
        return true;
    // Closing makes the grid show nothing instead of an earlier result.
    m_userQry->close();
    return false;
}

SalesSummaryInput TfrmRetailStat::summaryInput()
{
    SalesSummaryInput input;
    // With the option on, the pickers' times are ignored and each date is widened by
    // Rules::dayStart and Rules::dayEnd. With it off and the pickers at 8:00 and 20:00, a one-day
    // search runs from 8:00 to 20:00 of that day.
    if (m_allTime->isChecked()) {
        input.start = Rules::dayStart(date(this, "DTP1StartTime"));
        input.end = Rules::dayEnd(date(this, "Dtp1EndTime"));
    } else {
        input.start = withTime(this, "DTP1StartTime", "AllTimeStart1");
        input.end = withTime(this, "Dtp1EndTime", "AllTimeEnd1");
    }
    input.ignoreTimeOfDay = m_allTime->isChecked();
    readDrugBoxes(input, this, m_context, kSummaryDrugBoxes);
    input.barCode = text(this, "EdtItemNO");
    // The pay-way index maps to its code through m_payWays, filled by firstShown.
    input.payCode = m_payWays.codeAt(control<QComboBox>(this, "edtPayWay1")->currentIndex());
    input.zone = text(this, "cmbquyu");
    input.shelf = text(this, "edtShelfNumber");
    input.memberClass = text(this, "cmbCustomer");
    input.customerName = text(this, "CbxCustomer2");
    input.card = text(this, "edtInSureID");
    // currentIndex is -1 when nothing is selected; std::max turns that into 0, the first mode.
    input.mode = SalesSummaryInput::Mode(std::max(0, control<QComboBox>(this, "seleDeDuctOrReturn")->currentIndex()));
    input.nameKind = m_cboSele->currentIndex() == 1 ? SalesSummaryInput::NameKind::Maker : SalesSummaryInput::NameKind::Supplier;
    input.name = m_cboStr->currentText();
    // Matched on the trimmed name. No match, kAll for example, leaves supplierId as the struct
    // default, and with duplicate names the last one wins.
    for (const auto &[name, id] : std::as_const(m_supplierIds)) {
        if (name == input.name.trimmed())
            input.supplierId = id;
    }
    input.writeOff = m_writeOff->currentIndex();
    input.userInvoiceNo = m_context.login->FUserInvoiceNo;
    input.salesDivisor = divisor();
    const auto *inPrice = control<QCheckBox>(this, "ckInprice0");
    // ckInprice0 exists only outside the cashier variant; without it the flag is false.
    input.inPriceAboveZero = inPrice && inPrice->isChecked();
    input.insurance = text(this, "isYBSele");
    return input;
}

void TfrmRetailStat::setSummaryColumns(const SalesSummaryInput &input)
{
    DataGrid *grid = m_resultGrids.at(0);
    QList<GridColumn> columns;
    // The gain title and last column follow the filters of the search just run. They are rebuilt
    // even when the open failed.
    if (cashierOnly()) {
        // The supplier and maker summary keeps the title 利润 whatever it sums.
        const QString gain = SalesSummaryQuery::bySupplierOrMaker(input) ? QStringLiteral("利润")
                                                                         : SalesSummaryQuery::gainTitle(input.mode);
        columns = cashierSummaryColumns(gain, SalesSummaryQuery::lastColumnTitle(input), SalesSummaryQuery::lastColumnField(input));
    } else {
        columns = summaryColumns(SalesSummaryQuery::gainTitle(input.mode), SalesSummaryQuery::lastColumnTitle(input),
                                 SalesSummaryQuery::lastColumnField(input));
    }
    // Visibility is copied by position, so columns hidden by rights or from cashiers stay hidden
    // even when their title changes.
    const QList<GridColumn> shown = grid->columns();
    for (int k = 0; k < columns.size() && k < shown.size(); ++k)
        columns[k].visible = shown.at(k).visible;
    grid->setColumns(columns);
}

void TfrmRetailStat::summarySearch()
{
    WaitWindowScope wait(QStringLiteral("正在统计中......"));
    SalesSummaryInput input = summaryInput();
    // The customer is resolved before the statement is built. A failed look-up has already shown
    // its message, and nothing is queried.
    bool ok = false;
    input.customerNumber = resolveCustomer(input.card, input.customerName, &ok);
    if (!ok)
        return;
    // Each successful open is sorted by DrugName, toggling the direction, so repeated searches
    // alternate ascending and descending.
    if (openGuarded(cashierOnly() ? CashierSalesQuery::summaryStatement(input) : SalesSummaryQuery::statement(input))) {
        // Successive results come ordered by the generic name, the direction alternating.
        try {
            toggleSortByField(m_userQry, QStringLiteral("DrugName"));
        } catch (const DataError &) {
            // The figures are the same in the order they came.
        }
    }
    setSummaryColumns(input);
}

void TfrmRetailStat::lineSearch()
{
    // The cashier is refused with any nonzero divisor. Otherwise SaleLineList::refused decides
    // from the divisor and the 医保 choice. A refusal returns silently and leaves the grid as it
    // was.
    const QString insurance = text(this, "isYBSele2");
    if (cashierOnly() ? divisor() != 0 : SaleLineList::refused(divisor(), insurance))
        return;
    WaitWindowScope wait(kLoading);
    SaleLineInput input;
    // Only dates: the line list has no time pickers and ignores the all-time option.
    input.start = date(this, "DTPStartTime");
    input.end = date(this, "DTPEndTime");
    readDrugBoxes(input, this, m_context, kLineDrugBoxes);
    input.barCode = text(this, "edtItemNo2");
    input.shelf = text(this, "edtShelfNumber2");
    input.card = text(this, "edtInsureID2");
    input.customerName = text(this, "CbxCustomer22");
    input.prescriptionClass = cashierOnly() ? 0 : control<QComboBox>(this, "edtcflb")->currentIndex();
    input.writeOff = m_writeOff->currentIndex();
    input.userInvoiceNo = m_context.login->FUserInvoiceNo;
    input.insurance = insurance;
    bool ok = false;
    input.customerNumber = resolveCustomer(input.card, input.customerName, &ok);
    if (!ok)
        return;
    // The cashier's list runs without a count and never shows the capped message.
    if (cashierOnly()) {
        openGuarded(CashierSalesQuery::lineStatement(input));
        return;
    }
    int count = 0;
    // The count covers the period only, not the other filters, and is passed into the statement.
    // If the count query fails, its message is shown and the list is not opened.
    if (!reportDataError(this, [&] {
            count = m_context.connection->query(QStringLiteral("CommandQry"), SaleLineList::countStatement(input.start, input.end))
                        .value(0, 0)
                        .toInt();
        }))
        return;
    openGuarded(SaleLineList::statement(input, count));
    // Above SaleLineList::kLimit the status bar carries the capped message. Otherwise it is
    // hidden, so a message from an earlier search never stays up.
    if (count > SaleLineList::kLimit) {
        m_status->showMessage(SaleLineList::cappedMessage(count));
        m_status->show();
    } else {
        m_status->hide();
    }
}

SplitPackInput TfrmRetailStat::splitInput(bool summary)
{
    SplitPackInput input;
    // The summary always joins date and time. The all-time option reaches its statement as a
    // separate flag, unlike summaryInput, which widens the dates itself.
    if (summary) {
        input.start = withTime(this, "DTPPartStartTime", "AllTimePStart1");
        input.end = withTime(this, "DtpPartEndTime", "AllTimePEnd1");
        // The names go in the order pinyin, drug number, name, category, second category, kind,
        // operator. A nullptr skips that filter.
        readDrugBoxes(input, this, m_context,
                      {"EdtPartPY_Code", "edtpDrugNo", "EdtPartName", "CmbPartType", "CmbPartType1", "CmbPartKind", "cmbPUser"});
        return input;
    }
    // The lines take whole days, from 0:00 to 23:59:59.
    input.start = QDateTime(date(this, "DtpPStartTime"), QTime(0, 0));
    input.end = QDateTime(date(this, "DtpPEndTime"), QTime(23, 59, 59));
    // The split-pack lines are not chosen by drug number or operator.
    readDrugBoxes(input, this, m_context, {"EdtPPY_Code", nullptr, "EdtPName", "CmbPType", "CmbPType1", "CmbPKind", nullptr});
    return input;
}

void TfrmRetailStat::splitSummarySearch()
{
    WaitWindowScope wait(kLoading);
    const SplitPackInput input = splitInput(true);
    // The cashier's statement and the general one take the same input and the same all-time flag.
    openGuarded(cashierOnly() ? CashierSalesQuery::splitSummaryStatement(input, m_allTime->isChecked())
                              : SplitPackSales::summaryStatement(input, m_allTime->isChecked()));
}

void TfrmRetailStat::splitLineSearch()
{
    WaitWindowScope wait(kLoading);
    // Both variants use the same line statement.
    openGuarded(SplitPackSales::linesStatement(splitInput(false)));
}

// A title button of the cashier's split-pack grids orders the tab's lines anew on the server,
// ascending and descending in turn; the database's message is shown when it refuses.
void TfrmRetailStat::orderedSplitRequery(int column)
{
    const int tab = m_pages->currentIndex();
    // Only the split-pack tabs have the server-side ordering. A click that reaches here with
    // another tab current does nothing.
    if (tab != 2 && tab != 3)
        return;
    const QList<GridColumn> columns = m_resultGrids.at(tab)->columns();
    if (column < 0 || column >= columns.size())
        return;
    // Flipped before the statement is built. The first click after firstShown therefore passes
    // false as the direction argument, the next true.
    m_requeryAscending = !m_requeryAscending;
    SplitPackInput input = splitInput(tab == 2);
    const QString field = columns.at(column).fieldName;
    const QString sql = tab == 2 ? CashierSalesQuery::orderedSplitSummary(input, field, !m_requeryAscending)
                                 : CashierSalesQuery::orderedSplitLines(input, field, !m_requeryAscending);
    // Opens directly rather than through openGuarded, so a refused statement shows the database's
    // message, as the comment above says.
    reportDataError(this, [&] {
        m_userQry->close();
        m_userQry->setCommandText(sql);
        m_userQry->open();
    });
}

void TfrmRetailStat::insuranceStatistics(bool reconciliation)
{
    WaitWindowScope wait(kLoading);
    // Masking happens only for the statistics button outside the cashier variant. It is set both
    // ways each time, so it clears once the divisor is zero.
    if (!reconciliation && !cashierOnly()) {
        // A user whose figures are divided sees the insurance figures, but not the sales totals.
        const QLineEdit::EchoMode echo = divisor() > 0 ? QLineEdit::Password : QLineEdit::Normal;
        m_totals.total->setEchoMode(echo);
        m_totals.cash->setEchoMode(echo);
    }
    const QDate start = date(this, "ybdate1");
    const QDate end = date(this, "ybdate2");
    const QString cashier = text(this, "cmbUseryb");
    // The dates and cashier are read before the lambda. A failing open, total or sum shows one
    // message through reportDataError.
    reportDataError(this, [&] {
        m_ybQry->close();
        m_ybQry->setCommandText(DailySalesStatistics::insuranceStatement(start, end, cashier, reconciliation));
        m_ybQry->open();
        m_ybChart->setTitles(QStringLiteral("销售情况"), QStringLiteral("销售金额"), QStringLiteral("销 售 日 期"));
        // The cashier's own total is taken before discount, as the reconciliation takes it.
        m_totals.show(DailySalesStatistics::salesTotal(*m_context.connection, QStringLiteral("UsersQuery"), start, end, cashier,
                                                       reconciliation || cashierOnly()),
                      m_ybQry->sum(QStringLiteral("ybzf")));
    });
}

void TfrmRetailStat::ordinaryStatistics()
{
    // The cashier never runs this; its window has no ordinary tab. A divided user is refused
    // silently.
    if (divisor() > 0 || cashierOnly())
        return;
    WaitWindowScope wait(kLoading);
    const QString payCode = m_payWays.codeAt(control<QComboBox>(this, "edtPayWay2")->currentIndex());
    reportDataError(this, [&] {
        m_ptQry->close();
        m_ptQry->setCommandText(DailySalesStatistics::ordinaryStatement(date(this, "ddd1"), date(this, "ddd2"), payCode,
                                                                        text(this, "opMan000"), m_context.login->FUserInvoiceNo));
        m_ptQry->open();
        m_ptChart->setTitles(QStringLiteral("销售情况"), QStringLiteral("销售金额"), QStringLiteral("销 售 日 期"));
    });
}

void TfrmRetailStat::deleteSaleLine()
{
    // Acts on m_userQry's current row, which is the line tab's row while that tab is shown.
    if (!m_userQry->active() || m_userQry->isEmpty() || cashierOnly())
        return;
    const QString name = m_userQry->fieldByName(QStringLiteral("DrugName")).asString();
    if (MessageService::box(QStringLiteral("你真的要删除[") + name + QStringLiteral("]吗？"), QStringLiteral("警告"),
                            MessageButtons::OkCancel, MessageIcon::Warning, this)
        != MsgOk)
        return;
    const int autoIndex = m_userQry->fieldByName(QStringLiteral("AutoIndex")).asInteger();
    bool splitCopy = false;
    try {
        // Returns whether the deleted line had a split copy. A DataError shows its text with
        // kDeleteFailed, and the list is then not refreshed.
        splitCopy = SaleLineDeletion(*m_context.connection, m_context.login->FUserName).deleteSaleLine(autoIndex);
    } catch (const DataError &e) {
        MessageService::notice(dataErrorText(e, kDeleteFailed), this);
        return;
    }
    // The reminder comes after the refreshed list, so the user sees the line gone first.
    lineSearch();
    if (splitCopy)
        MessageService::notice(SaleLineDeletion::reminderAfterSplitCopy(), this);
}

void TfrmRetailStat::deleteSplitPackLine()
{
    if (!m_userQry->active() || m_userQry->isEmpty() || cashierOnly())
        return;
    const QString name = m_userQry->fieldByName(QStringLiteral("DrugName")).asString();
    // The warning adds that split-pack data outside the sales statistics is not included.
    if (MessageService::box(QStringLiteral("你真的要删除[") + name + QStringLiteral("]吗？（注不包括在销售统计中的拆零数据）"),
                            QStringLiteral("警告"), MessageButtons::OkCancel, MessageIcon::Warning, this)
        != MsgOk)
        return;
    try {
        SaleLineDeletion(*m_context.connection, m_context.login->FUserName)
            .deleteSplitPackLine(m_userQry->fieldByName(QStringLiteral("AutoIndex")).asInteger());
    } catch (const DataError &e) {
        MessageService::notice(dataErrorText(e, kDeleteFailed), this);
        return;
    }
    // Refreshes with the split-pack line statement, so the deleted line disappears.
    splitLineSearch();
}

// Loads and previews a template with the result; a missing template is said and nothing printed.
void TfrmRetailStat::printTemplate(const QString &name, ClientDataSet *data, const QList<QPair<QString, QVariant>> &variables)
{
    if (!Report::templateExists(name)) {
        MessageService::notice(kNoTemplate, this);
        return;
    }
    // The name given with the data depends on which dataset was passed: ybQry, ptQry, or UserQry
    // for everything else.
    previewReport(this, name, data,
                  data == m_ybQry   ? QStringLiteral("ybQry")
                  : data == m_ptQry ? QStringLiteral("ptQry")
                                    : QStringLiteral("UserQry"),
                  variables, IfMissing::Fail);
}

void TfrmRetailStat::printSummary()
{
    if (!m_userQry->active())
        return;
    // The end text is built from the end date, the supplier or maker name in m_cboStr and the
    // write-off choice.
    const QString endText = SalesSummaryQuery::printEndTime(date(this, "Dtp1EndTime"), m_cboStr->currentText(), writeOffText());
    printTemplate(QStringLiteral("销售统计表.frf"), m_userQry,
                  {{QStringLiteral("StartTime"), date(this, "DTP1StartTime").toString(QStringLiteral("yyyy-MM-dd"))},
                   {QStringLiteral("EndTime"), endText},
                   {QStringLiteral("DrugType"), text(this, "CbxDrugType")},
                   {QStringLiteral("isShopMan"), m_context.login->FIsAdmin}});
}

QString TfrmRetailStat::lineEndText() const
{
    // Same as the summary's end text, but with no supplier or maker name.
    return SalesSummaryQuery::printEndTime(date(this, "DTPEndTime"), QString(), writeOffText());
}

void TfrmRetailStat::printLines()
{
    // Refused for any nonzero divisor, like the cashier's line search.
    if (divisor() != 0 || !m_userQry->active())
        return;
    printTemplate(QStringLiteral("销售明细表.frf"), m_userQry,
                  {{QStringLiteral("StartTime"), date(this, "DTPStartTime").toString(QStringLiteral("yyyy-MM-dd"))},
                   {QStringLiteral("EndTime"), lineEndText()},
                   {QStringLiteral("DrugType"), text(this, "CmbDrugType")},
                   {QStringLiteral("isShopMan"), m_context.login->FIsAdmin}});
}

// The registers print the list as it stands: the prescription class is chosen in its filter.
void TfrmRetailStat::printRegister(const QString &templateName)
{
    // A missing template returns silently here, before printTemplate could show its notice.
    if (!m_userQry->active() || !Report::templateExists(templateName))
        return;
    printTemplate(templateName, m_userQry,
                  {{QStringLiteral("StartTime"), date(this, "DTPStartTime").toString(QStringLiteral("yyyy-MM-dd"))},
                   {QStringLiteral("EndTime"), lineEndText()}});
}

void TfrmRetailStat::printSplitPack(bool summary)
{
    // Outside the cashier variant an open result is required. The cashier prints even with the
    // dataset closed.
    if (!m_userQry->active() && !cashierOnly())
        return;
    // Only dates are printed, even though the split summary is searched with times.
    const char *start = summary ? "DTPPartStartTime" : "DtpPStartTime";
    const char *end = summary ? "DtpPartEndTime" : "DtpPEndTime";
    printTemplate(summary ? QStringLiteral("拆零药品销售统计表.frf") : QStringLiteral("拆零药品销售明细表.frf"), m_userQry,
                  {{QStringLiteral("StartTime"), date(this, start).toString(QStringLiteral("yyyy-MM-dd"))},
                   {QStringLiteral("EndTime"), date(this, end).toString(QStringLiteral("yyyy-MM-dd"))},
                   {QStringLiteral("DrugType"), text(this, summary ? "CmbPartType" : "CmbPType")},
                   {QStringLiteral("isShopMan"), m_context.login->FIsAdmin}});
}

void TfrmRetailStat::printInsurance()
{
    const QString name = QStringLiteral("医保统计输出.frf");
    // Does nothing, without a message, when the template is missing or there is no result.
    if (Report::templateExists(name) && m_ybQry->active())
        printTemplate(name, m_ybQry, {});
}

void TfrmRetailStat::printOrdinary()
{
    if (!m_ptQry->active() || cashierOnly())
        return;
    const QString name = QStringLiteral("前台收银员销售统计.frf");
    // Without the template, the grid itself is previewed with its own page header instead.
    if (Report::templateExists(name)) {
        printTemplate(name, m_ptQry, {{QStringLiteral("付款方式"), text(this, "edtPayWay2").trimmed()}});
        return;
    }
    m_ptGrid->setFocus();
    m_ptGrid->printer()->setPageHeader(QStringLiteral("〖前台收银统计输出〗 (页:&[Page])"));
    m_ptGrid->preview();
}

void TfrmRetailStat::exportGrid(DataGrid *grid, bool needsResult)
{
    // Only administrators export, whatever the EXP right says. applyRights may also have disabled
    // the export buttons.
    if (!m_context.login->FIsAdmin) {
        MessageService::notice(QStringLiteral("对不起！权限不够，不能执行本操作"), this);
        return;
    }
    if (needsResult && !m_userQry->active())
        return;
    // Names are refreshed first, so the save dialog proposes the dates currently set. All rows are
    // selected only for the save and deselected after it.
    updateExportNames();
    grid->setFocus();
    grid->selectAllRows();
    grid->saveAs();
    grid->clearSelection();
}

void TfrmRetailStat::updateExportNames()
{
    const QString company = QStringLiteral("(") + m_context.login->FCompanyName + QStringLiteral(")");
    const auto period = [this](const char *start, const char *end) -> QString {
        return date(this, start).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("至")
               + date(this, end).toString(QStringLiteral("yyyy-MM-dd"));
    };
    // The cashier's grids all share one fixed name, whatever their period.
    if (cashierOnly()) {
        for (DataGrid *grid : findChildren<DataGrid *>())
            grid->setExportFileName(QStringLiteral("Drugfile1"));
        return;
    }
    // Every grid gets the company name in parentheses. The summary and line grids also get their
    // period, e.g. 销售明细 + start yyyy-MM-dd + 至 + end yyyy-MM-dd + (company). Both result grids
    // must already be built.
    for (DataGrid *grid : findChildren<DataGrid *>())
        grid->setExportFileName(QStringLiteral("销售记录") + company);
    m_resultGrids.at(0)->setExportFileName(QStringLiteral("销售记录") + period("DTP1StartTime", "Dtp1EndTime") + company);
    m_resultGrids.at(1)->setExportFileName(QStringLiteral("销售明细") + period("DTPStartTime", "DTPEndTime") + company);
}

void TfrmRetailStat::supplierOrMakerChanged()
{
    m_cboStr->clear();
    // Index 1 lists the makers from the manu_Name column. If the query fails, its message is shown
    // and only the blank entry and kAll remain.
    if (m_cboSele->currentIndex() == 1) {
        QStringList names{QString(), kAll};
        reportDataError(this, [&] {
            const ResultSet makers
                = m_context.connection->query(QStringLiteral("UsersQuery"), QStringLiteral("Select * from ManufactureInfo"));
            const int column = makers.columnIndex(QStringLiteral("manu_Name"));
            for (int row = 0; row < makers.rowCount(); ++row)
                names << makers.value(row, column).toString();
        });
        m_cboStr->addItems(names);
    } else {
        if (cashierOnly()) {
            // The cashier's window reads the suppliers again, so one added meanwhile has its key.
            reportDataError(this, [&] {
                const ResultSet suppliers = m_context.connection->query(QStringLiteral("UsersQuery"),
                                                                        QStringLiteral("Select Supplyer_ID,Name from SupplyerInfo"));
                m_supplierIds = {{QString(), QString()}};
                for (int row = 0; row < suppliers.rowCount(); ++row)
                    m_supplierIds.append({suppliers.value(row, 1).toString(), suppliers.value(row, 0).toString()});
            });
        }
        // The supplier names come from m_supplierIds, skipping its empty first pair, after the
        // same blank entry and kAll. Index 0, the blank entry, is selected in both cases.
        QStringList names{QString(), kAll};
        for (int k = 1; k < m_supplierIds.size(); ++k)
            names << m_supplierIds.at(k).first;
        m_cboStr->addItems(names);
    }
    m_cboStr->setCurrentIndex(0);
}

void TfrmRetailStat::showSupplierLookUp()
{
    // The look-up is only for suppliers, and not while the box is disabled for a divided user.
    if (m_cboSele->currentIndex() != 0 || !m_cboStr->isEnabled())
        return;
    m_supplierLookUp->showOver(m_cboStr);
}

void TfrmRetailStat::pickCustomerInto(QLineEdit *box)
{
    QString name;
    // The current text seeds the pick. A failed pick leaves the box unchanged.
    if (!reportDataError(this, [&] { name = pickCustomer(*m_context.connection, box->text(), this); }))
        return;
    box->setText(name);
    QString hint;
    // The tool tip shows the chosen customer's receivable text. It is cleared when no name was
    // chosen or the look-up fails.
    if (!name.isEmpty())
        reportDataError(this, [&] { hint = customerReceivableText(*m_context.connection, name); });
    box->setToolTip(hint);
}

void TfrmRetailStat::pickDrugNumber(QLineEdit *box, void (TfrmRetailStat::*search)())
{
    Tfrmseletreefl picker(*m_context.connection, *m_context.login, this);
    // The picker is modal, and its choice is read from the global gPickedClassCode. The box takes
    // that value even when it is empty, but the tab's search runs only for a non-empty code.
    picker.exec();
    box->setText(gPickedClassCode);
    if (!gPickedClassCode.isEmpty())
        (this->*search)();
}

// Without a member card a user who is not an administrator lists one day at a time.
void TfrmRetailStat::sameDayRule(bool startChanged)
{
    // SaleLineList::sameDay decides from the admin flag and the card box. When it holds, the other
    // picker takes the moved picker's date.
    if (!SaleLineList::sameDay(m_context.login->FIsAdmin, text(this, "edtInsureID2")))
        return;
    auto *start = control<QDateEdit>(this, "DTPStartTime");
    auto *end = control<QDateEdit>(this, "DTPEndTime");
    // Blocked so the follower's dateChanged neither re-enters this method nor triggers
    // updateExportNames.
    const QSignalBlocker quietStart(start);
    const QSignalBlocker quietEnd(end);
    if (startChanged)
        end->setDate(start->date());
    else
        start->setDate(end->date());
}

QWidget *TfrmRetailStat::customerComboBox(QWidget *parent, const char *name, const char *lookUpName, const char *allName)
{
    // The look-up lies over the box, so both share one parent.
    auto *holder = new QWidget(parent);
    // Each box and look-up pair is registered for eventFilter, which shows the look-up over its
    // box, and for firstShown, which gives every look-up the customer list.
    const CustomerChoice choice = customerChoice(holder, name, lookUpName, allName, 3);
    m_customerLookUps.append({choice.box, choice.lookUp});
    choice.box->installEventFilter(this);
    choice.box->lineEdit()->installEventFilter(this);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(choice.box, 1);
    row->addWidget(choice.all);
    return holder;
}

// "★": a one-digit prefix into the drug-number box (0 for every number), then the summary.
QToolButton *TfrmRetailStat::drugNumberPrefixMenu(QWidget *parent)
{
    auto *star = named<QToolButton>("SpeedButton1", parent);
    // The chosen prefix replaces the box's text, and the summary is run at once.
    QMenu *menu = numberPrefixMenu(star, [this](const QString &prefix) {
        control<QLineEdit>(this, "edtDrugNo")->setText(prefix);
        summarySearch();
    });
    // The menu opens just below the button.
    connect(star, &QToolButton::clicked, this, [star, menu] { menu->popup(star->mapToGlobal(QPoint(0, star->height()))); });
    return star;
}

void TfrmRetailStat::hideMoneyColumnsFromCashiers()
{
    // Administrators keep every column.
    if (m_context.login->FIsAdmin)
        return;
    // Columns are matched by exact title, 利润 or 进价, as built at construction. Later rebuilds by
    // setSummaryColumns keep the hiding by position.
    for (DataGrid *grid : std::as_const(m_resultGrids)) {
        const QList<GridColumn> columns = grid->columns();
        for (int k = 0; k < columns.size(); ++k) {
            if (columns.at(k).title == QStringLiteral("利润") || columns.at(k).title == QStringLiteral("进价"))
                grid->setColumnVisible(k, false);
        }
    }
}

bool TfrmRetailStat::eventFilter(QObject *watched, QEvent *event)
{
    // Events on a registered customer box or its line edit bring up that box's look-up when
    // reachedByUser holds. They are always passed on to the base filter.
    for (const auto &[box, lookUp] : std::as_const(m_customerLookUps)) {
        if (watched != box && watched != box->lineEdit())
            continue;
        if (reachedByUser(event))
            lookUp->showOver(box);
        return TMDIChild::eventFilter(watched, event);
    }
    // A click in the name box, or entering it by the keyboard, brings the look-up over it.
    if (watched == m_cboStr || watched == m_cboStr->lineEdit()) {
        if (reachedByUser(event))
            showSupplierLookUp();
        return TMDIChild::eventFilter(watched, event);
    }
    // Past this test only key presses, key releases and double clicks on line edits remain.
    // Everything else goes to the base filter.
    const auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box || (event->type() != QEvent::KeyRelease && event->type() != QEvent::KeyPress
                 && event->type() != QEvent::MouseButtonDblClick))
        return TMDIChild::eventFilter(watched, event);
    const QString name = box->objectName();
    const bool hasText = !box->text().isEmpty();
    // A double click means something only on the two customer boxes: it opens the pick list.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (name == QLatin1String("CbxCustomer2") || name == QLatin1String("CbxCustomer22"))
            pickCustomerInto(const_cast<QLineEdit *>(box));
        return TMDIChild::eventFilter(watched, event);
    }
    // Double clicks returned above, so the event is a key event here and the cast holds.
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (event->type() == QEvent::KeyPress) {
        if (!enter)
            return TMDIChild::eventFilter(watched, event);
        // A scanned barcode searches and is cleared, so the next scan starts from an empty box.
        if (name == QLatin1String("EdtItemNO") && hasText) {
            summarySearch();
            const_cast<QLineEdit *>(box)->clear();
        } else if (name == QLatin1String("edtInSureID")) {
            control<QComboBox>(this, "cmbCustomer")->setCurrentIndex(0);
            summarySearch();
        } else if (name == QLatin1String("edtItemNo2") && hasText) {
            lineSearch();
            const_cast<QLineEdit *>(box)->clear();
        } else if (name == QLatin1String("edtInsureID2")) {
            lineSearch();
        } else if (name == QLatin1String("edtDrugNo2") && hasText) {
            lineSearch();
        } else if (name == QLatin1String("edtpDrugNo") && hasText) {
            splitSummarySearch();
        } else if (name == QLatin1String("CbxCustomer2") || name == QLatin1String("CbxCustomer22")) {
            pickCustomerInto(const_cast<QLineEdit *>(box));
        } else {
            return TMDIChild::eventFilter(watched, event);
        }
        // A handled Enter is consumed, so neither the box nor the base filter sees it.
        return true;
    }
    // Key released: the pinyin boxes (and the summary's drug number) query as they are typed.
    if (name == QLatin1String("EdtPY_Code") || name == QLatin1String("edtDrugNo")) {
        if (hasText && !enter)
            summarySearch();
    } else if (name == QLatin1String("EditPY_Code")) {
        if (hasText && !enter)
            lineSearch();
    } else if (name == QLatin1String("EdtPartPY_Code")) {
        if (hasText && !enter)
            splitSummarySearch();
    } else if (name == QLatin1String("EdtPPY_Code")) {
        if (hasText && !enter)
            splitLineSearch();
    } else if (name == QLatin1String("edtInsureID2") && !hasText) {
        auto *end = control<QDateEdit>(this, "DTPEndTime");
        const QSignalBlocker quiet(end);
        end->setDate(date(this, "DTPStartTime"));
    }
    return TMDIChild::eventFilter(watched, event);
}

} // namespace qwn
