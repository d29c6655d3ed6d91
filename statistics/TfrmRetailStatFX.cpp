/*
 * Implements a sales analysis window with three tabs. The first charts sales per day as quantity,
 * amount or profit, filtered by dates, drug, category, kind, operator, member and supplier or
 * maker. The second totals sales per category or per kind, and the third totals them per tax rate,
 * with a reconciliation variant. Each search copies the controls into an input struct, has a
 * statement built from it, and reopens one of three datasets: m_userQry for the chart, m_userQry2
 * for categories, m_userQry22 for tax rates. Lists are filled on first show, categories are
 * refilled on each activation, and rights decide which tabs, buttons and grid columns stay usable.
 */
#include "statistics/TfrmRetailStatFX.h"

#include "common/ExportDataSetToExcel.h"
#include "common/IniFile.h"
#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FileDialogs.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "platform/chart/DataSetDayChart.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "platform/services/MessageService.h"
#include "statistics/SalesAnalysis.h"
#include "statistics/StatisticsGridColumns.h"
#include "statistics/TaxRateStatistics.h"
#include "wire/ResultSet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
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

// Heads most boxes; searches compare box text against it to mean "no filter".
const QString kAll = QStringLiteral("全部");
const QString kSection = QStringLiteral("System");
// Provider name passed with every query this window runs.
const QString kProvider = QStringLiteral("UsersQuery");

// By default the box holds only kAll; a minimum of 6 characters keeps empty or short boxes from
// collapsing, and callers widen some boxes afterwards.
QComboBox *combo(const char *name, QWidget *parent, const QStringList &items = {kAll})
{
    auto *box = named<QComboBox>(name, parent);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(6);
    box->addItems(items);
    return box;
}

// Signals are blocked so a refill does not fire activated or currentIndexChanged handlers, such as
// the one that clears the member card box. With an empty list the index stays at -1.
void fillBox(QComboBox *box, const QStringList &items)
{
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(0);
}

// findChild searches all descendants by object name and returns null when nothing matches. Callers
// such as date() dereference the result directly, so every name used must match one given when the
// tabs were built.
template <typename T>
T *control(const QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

// A line edit is tried before a combo box; a name matching neither gives an empty string.
QString text(const QWidget *window, const char *name)
{
    if (auto *edit = control<QLineEdit>(window, name))
        return edit->text();
    if (auto *box = control<QComboBox>(window, name))
        return box->currentText();
    return {};
}

QDate date(const QWidget *window, const char *name)
{
    return control<QDateEdit>(window, name)->date();
}

QDateEdit *datePicker(const char *name, QWidget *parent)
{
    auto *picker = named<QDateEdit>(name, parent);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

// Yields one trimmed string per row, in row order, from the named column.
QStringList names(const ResultSet &rows, const char *column)
{
    QStringList out;
    const int k = rows.columnIndex(QLatin1String(column));
    for (int row = 0; row < rows.rowCount(); ++row)
        out << rows.value(row, k).toString().trimmed();
    return out;
}

// Label and control side by side in a grid layout's cell pair.
void pair(QGridLayout *grid, int row, int column, const QString &label, QWidget *control)
{
    // Each logical column takes two grid columns, label then control, so logical column 3 fills
    // grid columns 6 and 7. The label gets the control's parent so both belong to the same widget.
    grid->addWidget(new QLabel(label, control->parentWidget()), row, column * 2, Qt::AlignRight);
    grid->addWidget(control, row, column * 2 + 1);
}

// The grey of a box the user cannot change, the white of one open to choosing.
void setBoxColour(QWidget *box, bool open)
{
    QPalette palette = box->palette();
    // A closed box takes the window background colour for its base, so it reads as not editable.
    palette.setColor(QPalette::Base, open ? QColor(Qt::white) : box->palette().color(QPalette::Window));
    box->setPalette(palette);
}

void colourWriteOffBox(QComboBox *box, int item)
{
    QPalette palette = box->palette();
    // Rules decides the colour from the item index. ButtonText follows Text so a closed combo box
    // shows the same colour as its open list.
    palette.setColor(QPalette::Text, Rules::writeOffBoxIsBlack(item) ? Qt::black : Qt::red);
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Text));
    box->setPalette(palette);
}

// Buttons side by side from the left.
QHBoxLayout *leftRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    for (QWidget *button : buttons)
        row->addWidget(button);
    row->addStretch();
    return row;
}

} // namespace

// The three datasets share the command name "UserQry" but are separate objects, one per tab:
// m_userQry for the chart, m_userQry2 for category totals, m_userQry22 for tax-rate totals.
TfrmRetailStatFX::TfrmRetailStatFX(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_userQry(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_userQry2(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_userQry22(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this))
{
    setObjectName(QStringLiteral("frmRetailStatFX"));
    setWindowTitle(QStringLiteral("销售分析"));
    m_writeOff = combo("InCludeRtData", this, Rules::writeOffItems());
    m_writeOff->setMinimumContentsLength(14);
    m_pages = named<QTabWidget>("PageControl1", this);
    // The tabs must exist before the date setup and applyRights below, because both find controls
    // by the names the builders give.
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

    // Rules turns the saved ini text into an item index. The colour is applied directly because
    // writeOffChanged is not called for this restore.
    const int item = Rules::writeOffItemFromText(readIniItem(kSection, QStringLiteral("InCludeRTData")));
    {
        const QSignalBlocker quiet(m_writeOff);
        m_writeOff->setCurrentIndex(item);
    }
    colourWriteOffBox(m_writeOff, item);

    // If the server time cannot be read, the local date is kept. A server day D gives the chart a
    // range of D−1 to D, and both other tabs a range of D to D.
    QDate today = QDate::currentDate();
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    control<QDateEdit>(this, "DTP1StartTime")->setDate(today.addDays(-1));
    for (const char *name : {"Dtp1EndTime", "d1", "d2", "e1", "e2"})
        control<QDateEdit>(this, name)->setDate(today);
    m_pages->setCurrentIndex(0);
    applyRights();

    // This is connected after the saved item is restored, so only the user's own changes are
    // written back to the ini file.
    connect(m_writeOff, &QComboBox::currentIndexChanged, this, &TfrmRetailStatFX::writeOffChanged);
    // Changing tabs changes nothing but flashes the wait window, as the other tabs' data load.
    connect(m_pages, &QTabWidget::currentChanged, this, [] { WaitWindowScope wait(QStringLiteral("正在加载数据......")); });
}

// Gives every grid the same setup: a "save selection as" item, the export name and formats, footer
// and alternate-row colours from the settings, and today's date printed above the grid.
DataGrid *TfrmRetailStatFX::makeGrid(const char *name, QWidget *parent, ClientDataSet *data)
{
    auto *grid = named<DataGrid>(name, parent);
    grid->setDataSet(data);
    grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    grid->setExportFileName(QStringLiteral("Drugfile1"));
    grid->setExportFormats({TableExport::Format::Txt, TableExport::Format::Csv, TableExport::Format::Html, TableExport::Format::Rtf,
                            TableExport::Format::Xlsx});
    grid->printer()->setBeforeGridText(QStringLiteral("%[Today]"));
    const GridColors colors = GridColors::fromSettings();
    grid->setFooterColor(colors.footer);
    grid->setAlternateRowColor(colors.alternateRow);
    return grid;
}

QWidget *TfrmRetailStatFX::buildChartTab()
{
    QWidget *page = addPage(m_pages, "TabSheet1", QStringLiteral("药品销售-图形分析"));
    auto *group = new QGroupBox(QStringLiteral("销售统计"), page);
    auto *grid = new QGridLayout(group);
    auto *drugNo = named<QLineEdit>("edtDrugNo", group);
    auto *star = named<QToolButton>("SpeedButton1", group);
    star->setText(QStringLiteral("★"));
    auto *menu = named<QMenu>("PopupMenu1", star);
    // A menu pick writes the prefix into the drug number box and searches at once. The "0(全部)"
    // item clears the number instead.
    const auto choose = [this, drugNo](const QString &prefix) {
        drugNo->setText(prefix);
        dayQuery();
    };
    connect(namedAction(menu, QStringLiteral("0(全部)"), "N01"), &QAction::triggered, this, [choose] { choose(QString()); });
    for (int digit = 1; digit <= 9; ++digit) {
        QAction *item = menu->addAction(QString::number(digit));
        // Names the digit actions N11 to N91, so digit 3 becomes "N31", beside the N01 given to
        // the first action.
        item->setObjectName(QStringLiteral("N%1").arg(digit) + QStringLiteral("1"));
        connect(item, &QAction::triggered, this, [choose, digit] { choose(QString::number(digit)); });
    }
    // The menu opens just below the star button.
    connect(star, &QToolButton::clicked, menu, [star, menu] { menu->popup(star->mapToGlobal(QPoint(0, star->height()))); });
    auto *numberBox = new QWidget(group);
    auto *numberRow = new QHBoxLayout(numberBox);
    numberRow->setContentsMargins(0, 0, 0, 0);
    // The number box and the star are moved into one row widget so the pair fills a single grid
    // cell.
    drugNo->setParent(numberBox);
    star->setParent(numberBox);
    numberRow->addWidget(drugNo, 1);
    numberRow->addWidget(star);

    // Only the first three items are fixed here; fillLists appends the customer names after them.
    m_customer = combo("cmbCustomer", group, {kAll, QStringLiteral("会员"), QStringLiteral("非会员")});
    m_card = named<QLineEdit>("edtInSureID", group);
    m_cboSele = combo("cboSele", group, {QStringLiteral("供应商"), QStringLiteral("生产商")});
    m_cboSele->setMinimumContentsLength(4);
    m_cboStr = combo("cboStr", group, {});
    m_cboStr->setMinimumContentsLength(12);
    m_measure = combo("cSele", group, {QStringLiteral("销售数量"), QStringLiteral("销售金额"), QStringLiteral("销售利润")});
    m_shape = combo("cShape", group, {QStringLiteral("线状分析"), QStringLiteral("柱状分析"), QStringLiteral("饼状分析")});
    auto *supplier = new QWidget(group);
    auto *supplierRow = new QHBoxLayout(supplier);
    supplierRow->setContentsMargins(0, 0, 0, 0);
    m_cboSele->setParent(supplier);
    m_cboStr->setParent(supplier);
    supplierRow->addWidget(m_cboSele);
    supplierRow->addWidget(m_cboStr, 1);

    pair(grid, 0, 0, QStringLiteral("可始时间"), datePicker("DTP1StartTime", group));
    pair(grid, 0, 1, QStringLiteral("结束时间"), datePicker("Dtp1EndTime", group));
    pair(grid, 0, 2, QStringLiteral("拼音代码"), named<QLineEdit>("EdtPY_Code", group));
    pair(grid, 0, 3, QStringLiteral("通用名"), named<QLineEdit>("EdtDrugName", group));
    pair(grid, 1, 0, QStringLiteral("编  号"), numberBox);
    pair(grid, 1, 1, QStringLiteral("药品种类"), combo("CbxDrugType", group));
    pair(grid, 1, 2, QString(), combo("CbxDrugType1", group));
    pair(grid, 1, 3, QStringLiteral("药品种类"), combo("CbxDrugkind", group));
    pair(grid, 2, 0, QStringLiteral("操 作 员"), combo("cmbUser", group));
    pair(grid, 2, 1, QStringLiteral("会    员"), m_customer);
    pair(grid, 2, 2, QStringLiteral("会 员 号"), m_card);
    pair(grid, 2, 3, QStringLiteral("选择"), supplier);
    pair(grid, 3, 0, QStringLiteral("分析项目"), m_measure);
    pair(grid, 3, 1, QStringLiteral("图形"), m_shape);
    QPushButton *find = namedButton(QStringLiteral("查  询"), "BtnTotalSearch", group);
    QPushButton *print = namedButton(QStringLiteral("打  印"), "BtnPrint", group);
    QPushButton *exportButton = namedButton(QStringLiteral("输出Execl"), "Button2", group);
    // The button row starts at grid column 4 and spans four columns, which is the space of logical
    // pairs 2 and 3 on the last row.
    grid->addLayout(leftRow({find, print, exportButton}), 3, 4, 1, 4);
    // Only the control columns 1, 3, 5 and 7 stretch; label columns keep their natural width.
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
    // activated fires only on user picks, so the programmatic refills in fillBox never reload the
    // second-level box.
    connect(control<QComboBox>(group, "CbxDrugType"), &QComboBox::activated, this, &TfrmRetailStatFX::categoryChanged);
    connect(m_cboSele, &QComboBox::activated, this, &TfrmRetailStatFX::supplierOrMakerChanged);
    // Any change of member class empties the card number, so a stale card does not go into the
    // next search.
    connect(m_customer, &QComboBox::currentIndexChanged, m_card, &QLineEdit::clear);
    // These filters give the pinyin box its search-as-you-type behaviour and make Enter in the
    // card box run a search; eventFilter handles both.
    for (QObject *watched : std::initializer_list<QObject *>{control<QLineEdit>(group, "EdtPY_Code"), m_card})
        watched->installEventFilter(this);
    return page;
}

QWidget *TfrmRetailStatFX::buildCategoryTab()
{
    QWidget *page = addPage(m_pages, "TabSheet2", QStringLiteral("药品销售分类输出"));
    auto *filters = new QWidget(page);
    auto *grid = new QGridLayout(filters);
    pair(grid, 0, 0, QStringLiteral("销售时间从"), datePicker("d1", filters));
    pair(grid, 0, 1, QStringLiteral("至"), datePicker("d2", filters));
    pair(grid, 0, 2, QStringLiteral("收银员"), combo("cmbUser2", filters));
    pair(grid, 0, 3, QStringLiteral("付款方式"), combo("edtPayWay1", filters));
    // Button A totals per category and button B per kind, both through categoryTotals.
    QPushButton *a = namedButton(QStringLiteral("统 计[A]"), "Button1", filters);
    QPushButton *b = namedButton(QStringLiteral("统 计[B]"), "Button4", filters);
    QPushButton *print = namedButton(QStringLiteral("打 印"), "Button3", filters);
    // Printing stays off until a statistic has run; categoryTotals turns it on after a successful
    // open.
    print->setEnabled(false);
    grid->addLayout(leftRow({a, b, print}), 0, 8);
    grid->setColumnStretch(9, 1);

    m_categoryGrid = makeGrid("DBGrid1", page, m_userQry2);
    m_categoryGrid->setColumns({titled("DrugType", "种类", 160), summed("SaleAmount", "销售数量", 100, ""),
                                summed("TotalMoney", "销售金额(含税)", 120), summed("Gain", "利润(含税)", 110),
                                summed("CB", "成本(含税)", 110)});
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(filters);
    layout->addWidget(m_categoryGrid, 1);

    connect(a, &QPushButton::clicked, this, [this] { categoryTotals(false); });
    connect(b, &QPushButton::clicked, this, [this] { categoryTotals(true); });
    connect(print, &QPushButton::clicked, this, &TfrmRetailStatFX::printCategories);
    // Picking another pay way turns printing off again, because the printed pay way is the box
    // text and would no longer match the loaded totals.
    connect(control<QComboBox>(filters, "edtPayWay1"), &QComboBox::activated, print, [print] { print->setEnabled(false); });
    return page;
}

QWidget *TfrmRetailStatFX::buildTaxRateTab()
{
    QWidget *page = addPage(m_pages, "TabSheet3", QStringLiteral("药品销售利润统计"));
    auto *filters = new QWidget(page);
    auto *grid = new QGridLayout(filters);
    pair(grid, 0, 0, QStringLiteral("销售时间从"), datePicker("e1", filters));
    pair(grid, 0, 1, QStringLiteral("至"), datePicker("e2", filters));
    pair(grid, 0, 2, QStringLiteral("收银员"), combo("cmbUser3", filters));
    pair(grid, 0, 3, QStringLiteral("付款方式"), combo("edtPayWay2", filters));
    QPushButton *statistic = namedButton(QStringLiteral("统 计"), "Button5", filters);
    QPushButton *reconcile = namedButton(QStringLiteral("对帐检索"), "Button7", filters);
    QPushButton *print = namedButton(QStringLiteral("打 印"), "Button6", filters);
    // Printing stays off until taxRateStatistics runs, which turns it on even after a failed open.
    print->setEnabled(false);
    grid->addLayout(leftRow({statistic, reconcile, print}), 0, 8);
    grid->setColumnStretch(9, 1);

    m_taxGrid = makeGrid("DBGridEh1", page, m_userQry22);
    m_taxGrid->setColumns({titled("shlv", "含税率(%)", 80), summed("SaleAmount", "销售数量", 90, ""),
                           summed("TotalMoney0", "销售金额(不含税)", 120), summed("TotalMoney", "销售金额(含税)", 120),
                           summed("CB", "成本(不含税)", 100), summed("CB2", "成本(含税)", 100), summed("Gain", "毛利润", 100),
                           summed("Gain2", "利润(含税)", 100), column("mll", "毛利率(%)", 80, "0.00")});
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(filters);
    layout->addWidget(m_taxGrid, 1);

    connect(statistic, &QPushButton::clicked, this, [this] { taxRateStatistics(false); });
    connect(reconcile, &QPushButton::clicked, this, [this] { taxRateStatistics(true); });
    connect(print, &QPushButton::clicked, this, &TfrmRetailStatFX::printTaxRates);
    connect(control<QComboBox>(filters, "edtPayWay2"), &QComboBox::activated, print, [print] { print->setEnabled(false); });
    return page;
}

// Rights arrive as a single string and are tested by substring. If they cannot be read, the string
// stays empty: print and export are restricted, but every tab and column stays visible. The string
// is also stored in the login state.
void TfrmRetailStatFX::applyRights()
{
    QString rights;
    reportDataError(this, [&] { rights = getFormRights(*m_context.connection, m_context.login->FUserID, QStringLiteral("药品销售分析")); });
    m_context.login->gModuleRights = rights;
    if (!rights.contains(QLatin1String("PRINT"))) {
        for (const char *name : {"BtnPrint", "Button3", "Button6"})
            control<QPushButton>(this, name)->hide();
        m_categoryGrid->previewAction()->setEnabled(false);
        m_taxGrid->previewAction()->setEnabled(false);
    }
    if (!rights.contains(QLatin1String("EXP"))) {
        control<QPushButton>(this, "Button2")->setEnabled(false);
        m_categoryGrid->saveAction()->setEnabled(false);
        m_taxGrid->saveAction()->setEnabled(false);
    }
    // These names work in reverse: a tab is hidden when the rights string contains its name.
    const char *tabs[] = {"图形分析", "分类输出", "利润统计"};
    for (int tab = 0; tab < 3; ++tab)
        m_pages->setTabVisible(tab, !rights.contains(QString::fromUtf8(tabs[tab])));
    // A column is hidden when the rights string contains its title. For example, rights holding
    // "利润(含税)" hide that column in both grids.
    for (DataGrid *grid : {m_categoryGrid, m_taxGrid}) {
        const QList<GridColumn> columns = grid->columns();
        for (int k = 0; k < columns.size(); ++k) {
            if (rights.contains(columns.at(k).title))
                grid->setColumnVisible(k, false);
        }
    }
}

// m_shown makes the list filling run only on the first show; later shows change nothing.
void TfrmRetailStatFX::showEvent(QShowEvent *event)
{
    TMDIChild::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    fillLists();
    refillCategories();
}

bool TfrmRetailStatFX::event(QEvent *event)
{
    // Before the first show this is skipped, because showEvent fills the categories itself. After
    // that, every activation reloads them so changes made elsewhere appear.
    if (event->type() == QEvent::WindowActivate && m_shown)
        refillCategories();
    return TMDIChild::event(event);
}

// The items start with a blank entry and kAll, neither of which has an id. Each supplier name is
// paired with its trimmed Supplyer_ID so dayQuery can map the chosen name back to an id. Errors
// propagate to the caller, which wraps this in reportDataError.
void TfrmRetailStatFX::fillSuppliers()
{
    const ResultSet suppliers = m_context.connection->query(kProvider, QStringLiteral("Select * from SupplyerInfo"));
    m_supplierIds.clear();
    QStringList items{QStringLiteral(" "), kAll};
    const int id = suppliers.columnIndex(QStringLiteral("Supplyer_ID"));
    const int name = suppliers.columnIndex(QStringLiteral("Name"));
    for (int row = 0; row < suppliers.rowCount(); ++row) {
        items << suppliers.value(row, name).toString().trimmed();
        m_supplierIds.append({items.last(), suppliers.value(row, id).toString().trimmed()});
    }
    fillBox(m_cboStr, items);
}

void TfrmRetailStatFX::fillLists()
{
    // All queries run inside one error handler, so a failing query stops the rest of the filling
    // and leaves the later boxes as they were.
    reportDataError(this, [this] {
        WaitWindowScope wait(QStringLiteral("正在打开窗口......"));
        SocketConnection &c = *m_context.connection;
        m_cboSele->setCurrentIndex(0);
        fillSuppliers();
        const QStringList users = QStringList{kAll} + names(c.query(kProvider, QStringLiteral("Select UserID from UserInfo")), "UserID");
        for (const char *box : {"cmbUser", "cmbUser2", "cmbUser3"})
            fillBox(control<QComboBox>(this, box), users);
        fillBox(m_customer, QStringList{kAll, QStringLiteral("会员"), QStringLiteral("非会员")}
                                + names(c.query(kProvider, QStringLiteral("Select Name from Customer")), "Name"));
        // m_payCodes is kept in the same order as the pay-way boxes after their leading kAll: box
        // index k maps to m_payCodes[k-1].
        const ResultSet payWays = c.query(kProvider, QStringLiteral("Select * from PayWay"));
        m_payCodes.clear();
        const int payName = payWays.columnIndex(QStringLiteral("PayName"));
        const int code = payWays.columnIndex(QStringLiteral("PayCode"));
        for (int row = 0; row < payWays.rowCount(); ++row)
            m_payCodes.append({payWays.value(row, payName).toString().trimmed(), payWays.value(row, code).toString().trimmed()});
        QStringList payNames{kAll};
        for (const auto &[name, payCode] : std::as_const(m_payCodes))
            payNames << name;
        fillBox(control<QComboBox>(this, "edtPayWay1"), payNames);
        fillBox(control<QComboBox>(this, "edtPayWay2"), payNames);
        // Defaults the chart to sales amount drawn as bars.
        m_measure->setCurrentIndex(1);
        m_shape->setCurrentIndex(1);
        // A user whose figures are divided never sees one supplier's or maker's sales.
        const bool open = m_context.login->FSalesDivisor < 1;
        m_cboSele->setEnabled(open);
        m_cboStr->setEnabled(open);
        setBoxColour(m_cboStr, open);
    });
}

// Every activation puts the category and kind boxes back to 全部 with the lists as they stand.
void TfrmRetailStatFX::refillCategories()
{
    // A table that returns no rows leaves that box's previous list and codes in place rather than
    // emptying them.
    reportDataError(this, [this] {
        SocketConnection &c = *m_context.connection;
        const ResultSet types = c.query(kProvider, QStringLiteral("Select * from DrugType"));
        if (types.rowCount() > 0) {
            m_categoryCodes.clear();
            const int name = types.columnIndex(QStringLiteral("Name"));
            const int code = types.columnIndex(QStringLiteral("CodeID"));
            QStringList categories{kAll};
            for (int row = 0; row < types.rowCount(); ++row) {
                // Names go into the box untrimmed but are stored trimmed; categoryChanged trims
                // the current text before comparing, so the two still match.
                categories << types.value(row, name).toString();
                m_categoryCodes.append({types.value(row, name).toString().trimmed(), types.value(row, code).toString().trimmed()});
            }
            fillBox(control<QComboBox>(this, "CbxDrugType"), categories);
            fillBox(control<QComboBox>(this, "CbxDrugType1"), {kAll});
        }
        const ResultSet kinds = c.query(kProvider, QStringLiteral("Select * from DrugKind"));
        if (kinds.rowCount() > 0)
            fillBox(control<QComboBox>(this, "CbxDrugkind"), QStringList{kAll} + names(kinds, "Name"));
    });
}

// Choosing kAll resets the second level to kAll alone. Otherwise the trimmed name is looked up to
// get its code, which stays empty if no name matches. The second box is refilled only when the
// query succeeds and returns more than one name; otherwise it keeps its previous items.
void TfrmRetailStatFX::categoryChanged()
{
    auto *first = control<QComboBox>(this, "CbxDrugType");
    auto *second = control<QComboBox>(this, "CbxDrugType1");
    if (first->currentText() == kAll) {
        fillBox(second, {kAll});
        return;
    }
    QString code;
    for (const auto &[name, codeId] : std::as_const(m_categoryCodes)) {
        if (name == first->currentText().trimmed())
            code = codeId;
    }
    QStringList names;
    if (reportDataError(this, [&] { names = Rules::secondLevelCategories(*m_context.connection, kProvider, code); }) && names.size() > 1)
        fillBox(second, names);
}

// Index 0 reloads suppliers along with their ids, and index 1 loads maker names only. Either way
// the choice goes back to the blank first entry, meaning no supplier or maker filter.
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
        const ResultSet makers = m_context.connection->query(kProvider, QStringLiteral("Select * from ManufactureInfo"));
        fillBox(m_cboStr, QStringList{QStringLiteral(" "), kAll} + names(makers, "manu_Name"));
    });
    m_cboStr->setCurrentIndex(0);
}

// The index is saved as a number; the constructor reads it back through
// Rules::writeOffItemFromText.
void TfrmRetailStatFX::writeOffChanged(int item)
{
    writeIniItem(kSection, QStringLiteral("InCludeRTData"), QString::number(item));
    colourWriteOffBox(m_writeOff, item);
}

int TfrmRetailStatFX::divisor() const
{
    return Rules::divisor(m_context.login->FSalesDivisor);
}

// Index 0 (kAll) or an index past the list gives an empty code, meaning any pay way. For example,
// index 2 returns m_payCodes[1].second.
QString TfrmRetailStatFX::payCode(const char *box) const
{
    const int index = control<QComboBox>(this, box)->currentIndex();
    return index > 0 && index <= m_payCodes.size() ? m_payCodes.at(index - 1).second : QString();
}

void TfrmRetailStatFX::dayQuery()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    SalesAnalysisInput input;
    input.start = date(this, "DTP1StartTime");
    input.end = date(this, "Dtp1EndTime");
    // Without workstation settings the like-prefix is empty.
    input.likePrefix = m_context.settings ? m_context.settings->gLikePrefix : QString();
    input.pinyin = text(this, "EdtPY_Code");
    input.drugNo = text(this, "edtDrugNo");
    input.drugName = text(this, "EdtDrugName");
    input.category = text(this, "CbxDrugType");
    input.category2 = text(this, "CbxDrugType1");
    input.kind = text(this, "CbxDrugkind");
    input.oper = text(this, "cmbUser");
    input.memberClass = m_customer->currentText();
    input.card = m_card->text();
    input.nameKind = m_cboSele->currentIndex() == 1 ? SalesAnalysisInput::NameKind::Maker : SalesAnalysisInput::NameKind::Supplier;
    input.name = m_cboStr->currentText();
    // The loop does not stop at a match, so with duplicate names the last pair's id wins. A blank
    // or kAll choice leaves supplierId empty.
    for (const auto &[name, id] : std::as_const(m_supplierIds)) {
        if (name == input.name.trimmed())
            input.supplierId = id;
    }
    input.divisor = divisor();
    input.writeOff = m_writeOff->currentIndex();
    input.invoiceNo = m_context.login->FUserInvoiceNo;
    // The day table and its chart stay as a failure leaves them, without a message.
    try {
        // Member class kAll passes an empty name, so only the card can identify a customer.
        const QString memberName = input.memberClass == kAll ? QString() : input.memberClass;
        input.customerNumber = Rules::customerNumber(*m_context.connection, kProvider, input.card, memberName);
        m_userQry->close();
        m_userQry->setCommandText(SalesAnalysis::dayStatement(input));
        m_userQry->open();
    } catch (const DataError &) {
    }
    // The chart is redrawn even when the query failed, so it shows whatever the dataset still
    // holds.
    drawChart();
}

// The measure index picks the chart title, the axis title and the plotted field together. The
// shape index is clamped so that -1 from an empty box, or any larger index, stays within the three
// shapes.
void TfrmRetailStatFX::drawChart()
{
    const int measure = m_measure->currentIndex();
    m_chart->setTitles(SalesAnalysis::measureChartTitle(measure), SalesAnalysis::measureAxisTitle(measure), QStringLiteral("销 售 日 期"));
    m_chart->setShape(DataSetDayChart::Shape(std::clamp(m_shape->currentIndex(), 0, 2)));
    m_chart->bind(m_userQry, QStringLiteral("SaleTime"), SalesAnalysis::measureField(measure));
}

void TfrmRetailStatFX::printChart()
{
    // An empty string means the print succeeded; anything else is the message shown.
    const QString failure = m_chart->printOnDefaultPrinter();
    if (!failure.isEmpty())
        MessageService::error(failure, QStringLiteral("错误"), this);
}

// Export returns silently unless the user's figures are undivided and the day table is open, so
// users with a sales divisor can never export.
void TfrmRetailStatFX::exportDayTable()
{
    if (divisor() != 0 || !m_userQry->active())
        return;
    const QString file = askSaveFileName(this, QString(), QString(), QStringLiteral("Execl文件|*.xlsx"), QStringLiteral("xlsx"));
    if (file.isEmpty())
        return;
    WaitWindowScope wait(QStringLiteral("正在输出文件请请待......"));
    exportDataSetToExcel(m_userQry, file, QStringLiteral("Title"));
}

// Printing is enabled only when the open succeeds, because that step runs after open inside the
// error handler.
void TfrmRetailStatFX::categoryTotals(bool byKind)
{
    CategoryTotalsInput input;
    input.by = byKind ? CategoryTotalsInput::By::Kind : CategoryTotalsInput::By::Category;
    input.start = date(this, "d1");
    input.end = date(this, "d2");
    input.oper = text(this, "cmbUser2");
    input.payCode = payCode("edtPayWay1");
    input.writeOff = m_writeOff->currentIndex();
    input.invoiceNo = m_context.login->FUserInvoiceNo;
    reportDataError(this, [&] {
        WaitWindowScope wait(QStringLiteral("正在统计,请等候......"));
        m_userQry2->close();
        m_userQry2->setCommandText(SalesAnalysis::categoryStatement(input));
        m_userQry2->open();
        control<QPushButton>(this, "Button3")->setEnabled(true);
    });
}

void TfrmRetailStatFX::taxRateStatistics(bool reconciliation)
{
    TaxRateSalesInput input;
    input.start = date(this, "e1");
    input.end = date(this, "e2");
    input.oper = text(this, "cmbUser3");
    input.payCode = payCode("edtPayWay2");
    input.writeOff = m_writeOff->currentIndex();
    input.invoiceNo = m_context.login->FUserInvoiceNo;
    // The wait window closes at the end of this block, before any notice is shown.
    bool failed = false;
    {
        WaitWindowScope wait(QStringLiteral("正在统计,请等候......"));
        m_userQry22->close();
        m_userQry22->setCommandText(reconciliation ? TaxRateStatistics::reconciliationStatement(input) : TaxRateStatistics::salesStatement(input));
        try {
            m_userQry22->open();
        } catch (const DataError &) {
            failed = true;
        }
    }
    // The views of the tax rates may be missing on a database not brought up to date.
    if (failed)
        MessageService::notice(reconciliation ? QStringLiteral("找不到数据结构，请升级！（医保接口数据）") : QStringLiteral("找不到数据结构，请升级！"), this);
    control<QPushButton>(this, "Button6")->setEnabled(true);
}

// Returns silently when no totals are loaded. A missing template or a failed preview is reported
// as an error.
void TfrmRetailStatFX::printCategories()
{
    if (!m_userQry2->active())
        return;
    DataSetReportSource source(*m_userQry2);
    Report report;
    report.setDataSource(QStringLiteral("UserQry2"), &source);
    report.setVariable(QStringLiteral("付款方式"), text(this, "edtPayWay1"));
    report.setVariable(QStringLiteral("StartTime"), date(this, "d1").toString(QStringLiteral("yyyy-MM-dd")));
    report.setVariable(QStringLiteral("EndTime"), date(this, "d2").toString(QStringLiteral("yyyy-MM-dd")));
    ReportResult result = report.loadTemplate(QStringLiteral("销售统计分类报表.frf"), Report::MissingTemplate::Fail);
    if (result)
        result = report.previewModal(this);
    if (!result)
        MessageService::error(result.error(), QStringLiteral("错误"), this);
}

// Unlike printCategories, a missing template here returns silently with no message.
void TfrmRetailStatFX::printTaxRates()
{
    const QString name = QStringLiteral("销售统计税率分类报表.frf");
    if (!Report::templateExists(name) || !m_userQry22->active())
        return;
    DataSetReportSource source(*m_userQry22);
    Report report;
    report.setDataSource(QStringLiteral("UserQry22"), &source);
    report.setVariable(QStringLiteral("付款方式"), text(this, "edtPayWay2"));
    report.setVariable(QStringLiteral("StartTime"), date(this, "e1").toString(QStringLiteral("yyyy-MM-dd")));
    report.setVariable(QStringLiteral("EndTime"), date(this, "e2").toString(QStringLiteral("yyyy-MM-dd")));
    ReportResult result = report.loadTemplate(name, Report::MissingTemplate::Fail);
    if (result)
        result = report.previewModal(this);
    if (!result)
        MessageService::error(result.error(), QStringLiteral("错误"), this);
}

// Enter in the card box resets the member class to kAll with its signals blocked, so the
// connection that clears the card does not wipe the number just typed. It then searches, and the
// key is consumed so keyPressEvent does not move focus. In the pinyin box, every key release other
// than Enter searches while the text is not blank.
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
    } else if (event->type() == QEvent::KeyRelease && watched->objectName() == QLatin1String("EdtPY_Code")) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && !static_cast<QLineEdit *>(watched)->text().trimmed().isEmpty())
            dayQuery();
    }
    return TMDIChild::eventFilter(watched, event);
}

// Keys other than Return and Enter go to the base class unchanged.
void TfrmRetailStatFX::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on through the window's controls.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    TMDIChild::keyPressEvent(event);
}

} // namespace qwn
