/*
 * Builds the sales analysis window's three tabs: a per-day chart of one measure, totals per drug
 * category or kind, and totals per tax rate. Each tab reads its filter boxes into an input record,
 * passes it to a statement builder and reopens one of three datasets, which its chart or grid
 * shows. The write-off box above the tabs feeds all three queries, and its choice is read from and
 * written to the INI file. Rights applied in the constructor hide print buttons, exports, tabs and
 * columns. The box lists are filled on first show, and the category boxes again on every later
 * activation.
 */
#include "statistics/TfrmRetailStatFX.h"

#include "common/ExportDataSetToExcel.h"
#include "common/IniFile.h"
#include "common/LookupLists.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FileDialogs.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "platform/chart/DataSetDayChart.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"
#include "platform/services/MessageService.h"
#include "statistics/SalesAnalysis.h"
#include "statistics/StatisticsGridColumns.h"
#include "statistics/TaxRateStatistics.h"
#include "statistics/ResultGrids.h"
#include "statistics/ResultReports.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;
using namespace statgrid;
using namespace statisticsparts;

// INI section of the write-off choice; the constructor reads and writeOffChanged writes the same
// InCludeRTData key under it.
const QString kSection = QStringLiteral("System");

// Every combo of this window is made here, so unless items are given it holds only the kAll entry
// until firstShown fills it.
QComboBox *combo(const char *name, QWidget *parent, const QStringList &items = {kAll})
{
    return filterBox(name, parent, 6, items);
}

} // namespace

// The three datasets are created in the initializer list because the tab builders called in the
// body already bind grids to them.
TfrmRetailStatFX::TfrmRetailStatFX(const WindowContext &context, QWidget *parent)
    : StatisticsWindow(context, EnterKey::MovesOn, parent),
      m_userQry(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_userQry2(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_userQry22(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this))
{
    setObjectName(QStringLiteral("frmRetailStatFX"));
    setWindowTitle(QStringLiteral("销售分析"));
    m_writeOff = combo("InCludeRtData", this, Rules::writeOffItems());
    m_writeOff->setMinimumContentsLength(14);
    // The tabs are built in this order so they sit at indexes 0, 1 and 2, which applyRights relies
    // on when it hides tabs by position.
    m_pages = named<QTabWidget>("PageControl1", this);
    buildChartTab();
    buildCategoryTab();
    buildTaxRateTab();

    auto *top = new QHBoxLayout;
    top->addWidget(m_writeOff);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top);
    layout->addWidget(m_pages, 1);

    // The stored text is turned back into an item index. Setting it with signals blocked keeps
    // writeOffChanged from writing the value just read back to the INI file, so the box is
    // coloured by hand afterwards.
    const int item = Rules::writeOffItemFromText(readIniItem(kSection, QStringLiteral("InCludeRTData")));
    {
        const QSignalBlocker quiet(m_writeOff);
        m_writeOff->setCurrentIndex(item);
    }
    colourWriteOffBox(m_writeOff, item);

    // The dates follow the server's day: the chart tab starts at yesterday through today, and both
    // totals tabs start at today alone.
    const QDate today = serverToday(this, *m_context.connection);
    m_start->setDate(today.addDays(-1));
    for (QDateEdit *picker : {m_end, m_categoryFilters.start, m_categoryFilters.end, m_taxFilters.start, m_taxFilters.end})
        picker->setDate(today);
    m_pages->setCurrentIndex(0);
    // Runs after all three tabs exist, since it touches their buttons, grids and tab indexes.
    applyRights();

    // Connected only after the restored index is set, so opening the window writes nothing to the
    // INI file.
    connect(m_writeOff, &QComboBox::currentIndexChanged, this, &TfrmRetailStatFX::writeOffChanged);
    // Changing tabs changes nothing but flashes the wait window, as the other tabs' data load.
    connect(m_pages, &QTabWidget::currentChanged, this, [] { WaitWindowScope wait(QStringLiteral("正在加载数据......")); });
}

// Every grid of this window exports with ExportOrder::TextFirst, passes Drugfile1 to resultGrid,
// and prints the %[Today] text above its rows.
DataGrid *TfrmRetailStatFX::makeGrid(const char *name, QWidget *parent, ClientDataSet *data)
{
    DataGrid *grid = resultGrid(name, parent, data, ExportOrder::TextFirst, QStringLiteral("Drugfile1"));
    grid->printer()->setBeforeGridText(QStringLiteral("%[Today]"));
    return grid;
}

QWidget *TfrmRetailStatFX::buildChartTab()
{
    QWidget *page = addPage(m_pages, "TabSheet1", QStringLiteral("药品销售-图形分析"));
    auto *group = new QGroupBox(QStringLiteral("销售统计"), page);
    auto *grid = new QGridLayout(group);
    auto *drugNo = m_drugBoxes.drugNo = named<QLineEdit>("edtDrugNo", group);
    auto *star = named<QToolButton>("SpeedButton1", group);
    // Picking a prefix from the menu replaces the drug number box's whole text with it and runs
    // the day query at once.
    QMenu *menu = numberPrefixMenu(star, [this, drugNo](const QString &prefix) {
        drugNo->setText(prefix);
        dayQuery();
    });
    // The menu pops up just under the button: mapToGlobal of the point (0, button height).
    connect(star, &QToolButton::clicked, menu, [star, menu] { menu->popup(star->mapToGlobal(QPoint(0, star->height()))); });
    QWidget *numberBox = beside(group, {drugNo, star});

    m_customer = combo("cmbCustomer", group, {kAll, QStringLiteral("会员"), QStringLiteral("非会员")});
    m_card = named<QLineEdit>("edtInSureID", group);
    m_cboSele = combo("cboSele", group, {QStringLiteral("供应商"), QStringLiteral("生产商")});
    m_cboSele->setMinimumContentsLength(4);
    m_cboStr = combo("cboStr", group, {});
    m_cboStr->setMinimumContentsLength(12);
    m_measure = combo("cSele", group, {QStringLiteral("销售数量"), QStringLiteral("销售金额"), QStringLiteral("销售利润")});
    m_shape = combo("cShape", group, {QStringLiteral("线状分析"), QStringLiteral("柱状分析"), QStringLiteral("饼状分析")});
    // The supplier-or-maker switch and the name list share one grid cell. Both are reparented into
    // one row widget, and the name list takes the spare width.
    auto *supplier = new QWidget(group);
    auto *supplierRow = new QHBoxLayout(supplier);
    supplierRow->setContentsMargins(0, 0, 0, 0);
    m_cboSele->setParent(supplier);
    m_cboStr->setParent(supplier);
    supplierRow->addWidget(m_cboSele);
    supplierRow->addWidget(m_cboStr, 1);

    pair(grid, 0, 0, QStringLiteral("可始时间"), m_start = namedDateEdit("DTP1StartTime", group));
    pair(grid, 0, 1, QStringLiteral("结束时间"), m_end = namedDateEdit("Dtp1EndTime", group));
    pair(grid, 0, 2, QStringLiteral("拼音代码"), m_drugBoxes.pinyin = named<QLineEdit>("EdtPY_Code", group));
    pair(grid, 0, 3, QStringLiteral("通用名"), m_drugBoxes.drugName = named<QLineEdit>("EdtDrugName", group));
    pair(grid, 1, 0, QStringLiteral("编  号"), numberBox);
    pair(grid, 1, 1, QStringLiteral("药品种类"), m_drugBoxes.category = combo("CbxDrugType", group));
    pair(grid, 1, 2, QString(), m_drugBoxes.category2 = combo("CbxDrugType1", group));
    pair(grid, 1, 3, QStringLiteral("药品种类"), m_drugBoxes.kind = combo("CbxDrugkind", group));
    pair(grid, 2, 0, QStringLiteral("操 作 员"), m_drugBoxes.oper = combo("cmbUser", group));
    pair(grid, 2, 1, QStringLiteral("会    员"), m_customer);
    pair(grid, 2, 2, QStringLiteral("会 员 号"), m_card);
    pair(grid, 2, 3, QStringLiteral("选择"), supplier);
    pair(grid, 3, 0, QStringLiteral("分析项目"), m_measure);
    pair(grid, 3, 1, QStringLiteral("图形"), m_shape);
    QPushButton *find = namedButton(QStringLiteral("查  询"), "BtnTotalSearch", group);
    QPushButton *print = m_printChart = namedButton(QStringLiteral("打  印"), "BtnPrint", group);
    QPushButton *exportButton = m_exportDays = namedButton(QStringLiteral("输出Execl"), "Button2", group);
    // The three buttons start in row 3 at column 4 and span four columns.
    grid->addLayout(buttonRow({find, print, exportButton}, RowAlign::Left), 3, 4, 1, 4);
    // Columns 1, 3, 5 and 7 share the spare width equally.
    for (int column = 1; column < 8; column += 2)
        grid->setColumnStretch(column, 1);

    m_chart = named<DataSetDayChart>("DBChart1", page);
    m_chart->setTitles(QStringLiteral("药品销售情况分析"), QString(), QStringLiteral("销 售 日 期"));
    m_chart->setMinimumHeight(240);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addWidget(m_chart, 1);

    connect(find, &QPushButton::clicked, this, &TfrmRetailStatFX::dayQuery);
    connect(print, &QPushButton::clicked, this, &TfrmRetailStatFX::printChart);
    connect(exportButton, &QPushButton::clicked, this, &TfrmRetailStatFX::exportDayTable);
    connect(m_drugBoxes.category, &QComboBox::activated, this, &TfrmRetailStatFX::categoryChanged);
    connect(m_cboSele, &QComboBox::activated, this, &TfrmRetailStatFX::supplierOrMakerChanged);
    // A new member class empties the card box, so a card number is never sent together with a
    // class chosen after it was typed.
    connect(m_customer, &QComboBox::currentIndexChanged, m_card, &QLineEdit::clear);
    // eventFilter acts on these two boxes: each key release in the pinyin box queries, and Enter
    // in the card box queries.
    for (QLineEdit *watched : {m_drugBoxes.pinyin, m_card})
        watched->installEventFilter(this);
    return page;
}

// The totals tabs' filters: the period of the sales, the cashier and the pay way.
TfrmRetailStatFX::PeriodFilters TfrmRetailStatFX::periodFilters(QWidget *page, const char *start, const char *end, const char *cashier,
                                                                  const char *payWay)
{
    // A fresh widget holds each tab's filters; callers reach it again through grid->parentWidget()
    // to put their buttons beside the boxes.
    auto *filters = new QWidget(page);
    PeriodFilters made;
    made.grid = new QGridLayout(filters);
    pair(made.grid, 0, 0, QStringLiteral("销售时间从"), made.start = namedDateEdit(start, filters));
    pair(made.grid, 0, 1, QStringLiteral("至"), made.end = namedDateEdit(end, filters));
    pair(made.grid, 0, 2, QStringLiteral("收银员"), made.cashier = combo(cashier, filters));
    pair(made.grid, 0, 3, QStringLiteral("付款方式"), made.payWay = combo(payWay, filters));
    return made;
}

QWidget *TfrmRetailStatFX::buildCategoryTab()
{
    QWidget *page = addPage(m_pages, "TabSheet2", QStringLiteral("药品销售分类输出"));
    // The second tab's boxes get their own object names, so both tabs can be built by
    // periodFilters.
    m_categoryFilters = periodFilters(page, "d1", "d2", "cmbUser2", "edtPayWay1");
    QGridLayout *grid = m_categoryFilters.grid;
    QWidget *filters = grid->parentWidget();
    QPushButton *a = namedButton(QStringLiteral("统 计[A]"), "Button1", filters);
    QPushButton *b = namedButton(QStringLiteral("统 计[B]"), "Button4", filters);
    QPushButton *print = m_printCategories = namedButton(QStringLiteral("打 印"), "Button3", filters);
    // Print stays off until categoryTotals has opened the table. Picking another pay way turns it
    // off again, because the report's 付款方式 variable is read from the box at print time and would
    // no longer match the rows.
    print->setEnabled(false);
    // The buttons go in column 8, after the four label and field pairs, and column 9 takes the
    // spare width, so the filters stay packed to the left.
    grid->addLayout(buttonRow({a, b, print}, RowAlign::Left), 0, 8);
    grid->setColumnStretch(9, 1);

    m_categoryGrid = makeGrid("DBGrid1", page, m_userQry2);
    m_categoryGrid->setColumns({titled("DrugType", "种类", 160), summed("SaleAmount", "销售数量", 100, ""),
                                summed("TotalMoney", "销售金额(含税)", 120), summed("Gain", "利润(含税)", 110),
                                summed("CB", "成本(含税)", 110)});
    filtersOverGrid(page, filters, m_categoryGrid);

    // Button A groups the totals by category and button B by kind; both share one query path.
    connect(a, &QPushButton::clicked, this, [this] { categoryTotals(false); });
    connect(b, &QPushButton::clicked, this, [this] { categoryTotals(true); });
    connect(print, &QPushButton::clicked, this, &TfrmRetailStatFX::printCategories);
    connect(m_categoryFilters.payWay, &QComboBox::activated, print, [print] { print->setEnabled(false); });
    return page;
}

QWidget *TfrmRetailStatFX::buildTaxRateTab()
{
    QWidget *page = addPage(m_pages, "TabSheet3", QStringLiteral("药品销售利润统计"));
    m_taxFilters = periodFilters(page, "e1", "e2", "cmbUser3", "edtPayWay2");
    QGridLayout *grid = m_taxFilters.grid;
    QWidget *filters = grid->parentWidget();
    QPushButton *statistic = namedButton(QStringLiteral("统 计"), "Button5", filters);
    QPushButton *reconcile = namedButton(QStringLiteral("对帐检索"), "Button7", filters);
    QPushButton *print = m_printTaxRates = namedButton(QStringLiteral("打 印"), "Button6", filters);
    // The tax print button follows the same rule as the category one, enabled after a statistic
    // and disabled when another pay way is picked.
    print->setEnabled(false);
    grid->addLayout(buttonRow({statistic, reconcile, print}, RowAlign::Left), 0, 8);
    grid->setColumnStretch(9, 1);

    m_taxGrid = makeGrid("DBGridEh1", page, m_userQry22);
    m_taxGrid->setColumns({titled("shlv", "含税率(%)", 80), summed("SaleAmount", "销售数量", 90, ""),
                           summed("TotalMoney0", "销售金额(不含税)", 120), summed("TotalMoney", "销售金额(含税)", 120),
                           summed("CB", "成本(不含税)", 100), summed("CB2", "成本(含税)", 100), summed("Gain", "毛利润", 100),
                           summed("Gain2", "利润(含税)", 100), column("mll", "毛利率(%)", 80, "0.00")});
    filtersOverGrid(page, filters, m_taxGrid);

    // false runs the plain statistic and true runs the reconciliation search; openTaxRateSales
    // gets the flag as it is.
    connect(statistic, &QPushButton::clicked, this, [this] { taxRateStatistics(false); });
    connect(reconcile, &QPushButton::clicked, this, [this] { taxRateStatistics(true); });
    connect(print, &QPushButton::clicked, this, &TfrmRetailStatFX::printTaxRates);
    connect(m_taxFilters.payWay, &QComboBox::activated, print, [print] { print->setEnabled(false); });
    return page;
}

// The rights text is searched for keywords. Without PRINT, all three print buttons are hidden and
// both grids lose preview. Without EXP, the day export and both grids' save are disabled. A tab's
// name found in the text hides that tab, the opposite sense. For example, rights holding 分类输出 but
// neither PRINT nor EXP show tabs 0 and 2 only, with no print or export.
void TfrmRetailStatFX::applyRights()
{
    const QString rights = moduleRights(this, m_context, QStringLiteral("药品销售分析"));
    if (!rights.contains(QLatin1String("PRINT"))) {
        for (QPushButton *print : {m_printChart, m_printCategories, m_printTaxRates})
            print->hide();
        m_categoryGrid->previewAction()->setEnabled(false);
        m_taxGrid->previewAction()->setEnabled(false);
    }
    if (!rights.contains(QLatin1String("EXP"))) {
        m_exportDays->setEnabled(false);
        m_categoryGrid->saveAction()->setEnabled(false);
        m_taxGrid->saveAction()->setEnabled(false);
    }
    // These names are matched against tab indexes 0 to 2 in build order, not against the tab
    // captions.
    const char *tabs[] = {"图形分析", "分类输出", "利润统计"};
    for (int tab = 0; tab < 3; ++tab)
        m_pages->setTabVisible(tab, !rights.contains(QString::fromUtf8(tabs[tab])));
    // Runs for both totals grids under the same rights text; the chart tab has no grid.
    for (DataGrid *grid : {m_categoryGrid, m_taxGrid})
        hideRightsColumns(grid, rights);
}

// Each window activation after the first show refills the category and kind boxes. Before the
// first show, firstShown does that fill itself.
bool TfrmRetailStatFX::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && hasShown())
        refillCategories();
    return TMDIChild::event(event);
}

// The names and m_suppliers are refilled together, because dayQuery turns the chosen name back
// into a key through m_suppliers. The list starts with a blank entry and then kAll, so index 0 is
// the blank.
void TfrmRetailStatFX::fillSuppliers()
{
    m_suppliers = SupplierChoices::read(*m_context.connection);
    fillBox(m_cboStr, QStringList{QStringLiteral(" "), kAll} + m_suppliers.names());
}

void TfrmRetailStatFX::firstShown()
{
    readLists([this](SocketConnection &c) {
        // The switch is set to 供应商 before fillSuppliers, so the name list and the switch agree.
        m_cboSele->setCurrentIndex(0);
        fillSuppliers();
        const QStringList users = operatorIds(c);
        for (QComboBox *box : {m_drugBoxes.oper, m_categoryFilters.cashier, m_taxFilters.cashier})
            fillBox(box, users);
        fillBox(m_customer, QStringList{kAll, QStringLiteral("会员"), QStringLiteral("非会员")}
                                + LookupLists::trimmedNames(LookupLists(c).members()));
        m_payWays = PayWays::read(c);
        fillBox(m_categoryFilters.payWay, m_payWays.boxItems());
        fillBox(m_taxFilters.payWay, m_payWays.boxItems());
        // Index 1 of each box: 销售金额 as the measure and 柱状分析 as the shape.
        m_measure->setCurrentIndex(1);
        m_shape->setCurrentIndex(1);
        // A user whose figures are divided never sees one supplier's or maker's sales.
        const bool open = m_context.login->FSalesDivisor < 1;
        // With FSalesDivisor 0 the test 0 < 1 holds, so both boxes are enabled. Any divisor of 1
        // or more disables them and recolours the name box.
        m_cboSele->setEnabled(open);
        m_cboStr->setEnabled(open);
        setBoxColour(m_cboStr, open);
    });
    // Runs outside readLists, through refillCategories' own error report, which is the same path
    // event() uses on later activations.
    refillCategories();
}

// Every activation puts the category and kind boxes back to 全部 with the lists as they stand.
void TfrmRetailStatFX::refillCategories()
{
    reportDataError(this, [this] {
        SocketConnection &c = *m_context.connection;
        m_categories.refill(c, {{m_drugBoxes.category, m_drugBoxes.category2}});
        fillKinds(c, {m_drugBoxes.kind});
    });
}

// With KeepBox, a first-level category that lists nothing leaves the second box as it was.
void TfrmRetailStatFX::categoryChanged()
{
    m_categories.follow(this, *m_context.connection, m_drugBoxes.category, m_drugBoxes.category2, Categories::NoneListed::KeepBox);
}

// With no switch choice the name list is cleared. Index 0 refills the supplier names together with
// their keys, and index 1 fills manufacturer names only. Either way the name box then goes to
// index 0, the blank entry at the head of both lists, even if reading the list failed.
void TfrmRetailStatFX::supplierOrMakerChanged()
{
    if (m_cboSele->currentIndex() < 0) {
        m_cboStr->clear();
        return;
    }
    reportDataError(this, [this] {
        if (m_cboSele->currentIndex() == 0) {
            fillSuppliers();
            return;
        }
        fillBox(m_cboStr, QStringList{QStringLiteral(" "), kAll}
                              + LookupLists::trimmedNames(LookupLists(*m_context.connection).manufacturers()));
    });
    m_cboStr->setCurrentIndex(0);
}

// The index is stored as decimal text under the key the constructor reads; choosing item 2 writes
// "2".
void TfrmRetailStatFX::writeOffChanged(int item)
{
    writeIniItem(kSection, QStringLiteral("InCludeRTData"), QString::number(item));
    colourWriteOffBox(m_writeOff, item);
}

// The login's sales divisor as SalesStatisticsRules maps it; exportDayTable only runs when this is
// 0.
int TfrmRetailStatFX::divisor() const
{
    return Rules::divisor(m_context.login->FSalesDivisor);
}

// The pay-way code is taken by row position, so the box must keep the item order boxItems gave it.
QString TfrmRetailStatFX::payCode(const QComboBox *box) const
{
    return m_payWays.codeAt(box->currentIndex());
}

// Reads every box of the chart tab into one input, resolves the card number and member class to a
// customer number, reopens the day table from the built statement, and then redraws the chart.
void TfrmRetailStatFX::dayQuery()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    SalesAnalysisInput input;
    input.start = m_start->date();
    input.end = m_end->date();
    readDrugBoxes(input, m_context, m_drugBoxes);
    input.memberClass = m_customer->currentText();
    input.card = m_card->text();
    // Index 1 means maker; any other index, including -1 with nothing chosen, means supplier.
    input.nameKind = m_cboSele->currentIndex() == 1 ? SalesAnalysisInput::NameKind::Maker : SalesAnalysisInput::NameKind::Supplier;
    input.name = m_cboStr->currentText();
    // The key is looked up by the name text shown, so the blank entry and kAll are looked up as
    // they stand.
    input.supplierId = m_suppliers.keyOf(input.name);
    input.divisor = divisor();
    input.writeOff = m_writeOff->currentIndex();
    input.invoiceNo = m_context.login->FUserInvoiceNo;
    try {
        // kAll is passed to customerNumber as an empty member name.
        const QString memberName = input.memberClass == kAll ? QString() : input.memberClass;
        input.customerNumber = Rules::customerNumber(*m_context.connection, kProvider, input.card, memberName);
        m_userQry->close();
        m_userQry->setCommandText(SalesAnalysis::dayStatement(input));
        m_userQry->open();
    } catch (const DataError &) {
        // The day table and its chart stay as a failure leaves them, without a message.
    }
    // drawChart runs after the catch, so the chart is rebound to m_userQry even when the query
    // failed.
    drawChart();
}

// The titles and the plotted field follow the measure box. Because no signal is connected to the
// measure or shape box, changing either shows nothing until the next query.
void TfrmRetailStatFX::drawChart()
{
    const int measure = m_measure->currentIndex();
    m_chart->setTitles(SalesAnalysis::measureChartTitle(measure), SalesAnalysis::measureAxisTitle(measure), QStringLiteral("销 售 日 期"));
    // The shape index is clamped to 0..2, the three items of the shape box, so an empty choice
    // (-1) draws shape 0.
    m_chart->setShape(DataSetDayChart::Shape(std::clamp(m_shape->currentIndex(), 0, 2)));
    m_chart->bind(m_userQry, QStringLiteral("SaleTime"), SalesAnalysis::measureField(measure));
}

void TfrmRetailStatFX::printChart()
{
    // An empty returned text means the chart printed; any other text is shown as the error.
    const QString failure = m_chart->printOnDefaultPrinter();
    if (!failure.isEmpty())
        MessageService::error(failure, QStringLiteral("错误"), this);
}

void TfrmRetailStatFX::exportDayTable()
{
    // Only a user whose divisor is 0 can export, and only after a day query has opened the table.
    // This check holds apart from the EXP right, which only disables the button.
    if (divisor() != 0 || !m_userQry->active())
        return;
    const QString file = askSaveFileName(this, QString(), QString(), QStringLiteral("Execl文件|*.xlsx"), QStringLiteral("xlsx"));
    // A cancelled save dialog gives an empty name.
    if (file.isEmpty())
        return;
    WaitWindowScope wait(QStringLiteral("正在输出文件请请待......"));
    exportDataSetToExcel(m_userQry, file, QStringLiteral("Title"), {QStringLiteral("TotalMoney"), QStringLiteral("Gain")});
}

void TfrmRetailStatFX::categoryTotals(bool byKind)
{
    CategoryTotalsInput input;
    input.by = byKind ? CategoryTotalsInput::By::Kind : CategoryTotalsInput::By::Category;
    input.start = m_categoryFilters.start->date();
    input.end = m_categoryFilters.end->date();
    input.oper = m_categoryFilters.cashier->currentText();
    input.payCode = payCode(m_categoryFilters.payWay);
    input.writeOff = m_writeOff->currentIndex();
    input.invoiceNo = m_context.login->FUserInvoiceNo;
    // The input is captured by reference, which holds because reportDataError runs the lambda
    // before returning. Print is enabled only when the open inside it got that far.
    reportDataError(this, [&] {
        WaitWindowScope wait(QStringLiteral("正在统计,请等候......"));
        m_userQry2->close();
        m_userQry2->setCommandText(SalesAnalysis::categoryStatement(input));
        m_userQry2->open();
        m_printCategories->setEnabled(true);
    });
}

void TfrmRetailStatFX::taxRateStatistics(bool reconciliation)
{
    TaxRateSalesInput input;
    input.start = m_taxFilters.start->date();
    input.end = m_taxFilters.end->date();
    input.oper = m_taxFilters.cashier->currentText();
    input.payCode = payCode(m_taxFilters.payWay);
    input.writeOff = m_writeOff->currentIndex();
    input.invoiceNo = m_context.login->FUserInvoiceNo;
    // Print is enabled after the call whatever its outcome; printTaxRates still checks that the
    // table is open before previewing.
    openTaxRateSales(this, m_userQry22, input, reconciliation);
    m_printTaxRates->setEnabled(true);
}

void TfrmRetailStatFX::printCategories()
{
    // Nothing is previewed until a category statistic has opened the table.
    if (!m_userQry2->active())
        return;
    // The report gets the table under the name UserQry2, with the pay way and period from the
    // tab's filters.
    previewReport(this, QStringLiteral("销售统计分类报表.frf"), m_userQry2, QStringLiteral("UserQry2"), periodVariables(m_categoryFilters),
                  IfMissing::Fail);
}

void TfrmRetailStatFX::printTaxRates()
{
    if (!m_userQry22->active())
        return;
    // The same preview as the category report, under the name UserQry22, passing IfMissing::Skip
    // where the category report passes IfMissing::Fail.
    previewReport(this, QStringLiteral("销售统计税率分类报表.frf"), m_userQry22, QStringLiteral("UserQry22"),
                  periodVariables(m_taxFilters), IfMissing::Skip);
}

// The pay way and the period a total was asked for, as its report names them.
QList<QPair<QString, QVariant>> TfrmRetailStatFX::periodVariables(const PeriodFilters &filters)
{
    // The pay way is sent as the box's display text, not its code, and the dates as yyyy-MM-dd
    // text.
    return {{QStringLiteral("付款方式"), filters.payWay->currentText()},
            {QStringLiteral("StartTime"), filters.start->date().toString(QStringLiteral("yyyy-MM-dd"))},
            {QStringLiteral("EndTime"), filters.end->date().toString(QStringLiteral("yyyy-MM-dd"))}};
}

// Enter in the card box first resets the member class to kAll with signals blocked; otherwise
// currentIndexChanged would clear the card just typed. It then queries and swallows the key. In
// the pinyin box, each key release other than Enter queries while the text is not blank, so typing
// "ab" runs two queries.
bool TfrmRetailStatFX::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == m_card) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            {
                const QSignalBlocker keepCard(m_customer);
                m_customer->setCurrentIndex(0);
            }
            dayQuery();
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease && watched == m_drugBoxes.pinyin) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && !m_drugBoxes.pinyin->text().trimmed().isEmpty())
            dayQuery();
    }
    return TMDIChild::eventFilter(watched, event);
}

} // namespace qwn
