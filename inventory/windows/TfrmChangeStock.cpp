/*
 * Stages stock transfers between warehouses and lists past transfer bills, on two tabs. On the
 * first tab the stock list (m_userQuery in DBGrid1) is filled by the search box, the warehouse
 * boxes or 显示全部. A key or mouse release on the grid queues takeTransferBatch, which loads the
 * current batch into the entry box and sets m_takenStockId and m_takenTotal. Button2Click turns
 * that into a TransferLine for m_transfer, which stages it; m_bQry shows the staged lines,
 * Button1Click ships them and closeEvent discards any left. On the second tab btSearchClick fills
 * the bill list (m_aQry) or the detail lines (m_cQry), and picking a bill loads its lines into
 * m_cQry.
 */
#include "inventory/TfrmChangeStock.h"

#include "common/IniFile.h"
#include "common/LookupLists.h"
#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "data/NumberText.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace qwn {

namespace {

// The module name handed to getFormRights; the rights text that comes back decides which print,
// export, columns, tabs and amount this window shows.
const QString kModule = QStringLiteral("库存调拨");
const QString kLoading = QStringLiteral("正在加载数据......");
// Template of the staged transfer print, loaded by printTransfer; the second one is for the query
// tab's line print.
const QString kTransferTemplate = QStringLiteral("库存调拨单.frf");
const QString kQueryTemplate = QStringLiteral("库存调拨单2.frf");

// Every grid of this window is made here, bound to its data set and set to save the selection.
DataGrid *makeGrid(const char *name, QWidget *parent, ClientDataSet *dataSet)
{
    auto *grid = named<DataGrid>(name, parent);
    grid->setDataSet(dataSet);
    grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    return grid;
}

// Combo boxes of warehouses and staff share this minimum width of 120.
QComboBox *listBox(const char *name, QWidget *parent)
{
    auto *box = named<QComboBox>(name, parent);
    box->setMinimumWidth(120);
    return box;
}

// The query's line print: its own copy of the lines as the report's data "CQry".
class QueryLineReport : public QObject
{
public:
    // Copies the rows into its own data set, so the report keeps reading them after m_cQry is
    // reopened or closed.
    explicit QueryLineReport(const ResultSet &rows)
    {
        lines.setData(rows);
        report.setDataSource(QStringLiteral("CQry"), &source);
    }
    ClientDataSet lines;
    // Built from lines during member initialisation, so lines must stay declared above it; report
    // is declared last and is therefore destroyed first, before the source it points at.
    DataSetReportSource source{lines};
    Report report;
};

// Shows the wait cursor for one scope and restores it in the destructor, so every return path from
// btSearchClick restores it.
struct BusyCursor
{
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Both pages are built first because the colour loop, the date boxes and applyRights below all use
// their widgets.
TfrmChangeStock::TfrmChangeStock(const WindowContext &context, QWidget *parent) : TMDIChild(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmChangeStock"));
    setWindowTitle(QStringLiteral("库存调拔处理"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_pages = named<QTabWidget>("PageControl1", this);
    m_pages->addTab(buildTransferPage(), QStringLiteral("库存调拔"));
    m_pages->addTab(buildQueryPage(), QStringLiteral("调拔单查询"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pages);

    const GridColors colors = GridColors::fromSettings();
    for (DataGrid *grid : {m_dbGrid1, m_dbGrid2, m_dbGridEh1, m_dbGridEh2}) {
        grid->setFooterColor(colors.footer);
        grid->setAlternateRowColor(colors.alternateRow);
    }
    SocketConnection &c = *m_context.connection;
    QDate today = QDate::currentDate();
    // The local date stands unless the server time call succeeds; either way D1 is set one day
    // before D2.
    reportDataError(this, [&] { today = serverNow(c).date(); });
    m_d1->setDate(today.addDays(-1));
    m_d2->setDate(today);
    // Opens the first stock list under the wait window, with the search box empty and no batch
    // taken.
    reportDataError(this, [&] {
        WaitWindowScope wait(kLoading);
        m_edtPY_Code->clear();
        clearTaken();
        openStockList(transferTopStockStatement());
    });
    // Each handler box starts with one empty entry, so index 0 means nobody is chosen; the names
    // are added after it and the boxes return to that empty entry at the end.
    for (QComboBox *box : {m_edtOpMan, m_edtOpMan2, m_edtOpMan3}) {
        box->clear();
        box->addItem(QString());
    }
    reportDataError(this, [&] {
        const LookupLists lists(c);
        m_edtOpMan2->addItems(LookupLists::trimmedNames(lists.users()));
        const QStringList staff = LookupLists::trimmedNames(lists.employees());
        m_edtOpMan->addItems(staff);
        m_edtOpMan3->addItems(staff);
    });
    for (QComboBox *box : {m_edtOpMan, m_edtOpMan2, m_edtOpMan3})
        box->setCurrentIndex(0);
    // m_transfer exists only from here on; nothing earlier in the constructor may reach it.
    m_transfer = std::make_unique<StockTransfer>(c, m_context.login->FUserID);
    m_pages->setCurrentIndex(0);
    applyRights();
    // F3 cycles the search type only while the transfer tab is showing.
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, [this] {
        if (m_pages->currentIndex() == 0)
            nextSearchType();
    });
    // Each switch to the query tab reruns the bill query with the filters as they stand.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            btSearchClick();
    });
}

TfrmChangeStock::~TfrmChangeStock() = default;

// Long but flat: the page's controls are made and laid out in the order they stand on it.
QWidget *TfrmChangeStock::buildTransferPage()
{
    auto *page = named<QWidget>("TabSheet1", this);
    auto *search = named<QGroupBox>("GroupBox1", page);
    search->setTitle(QStringLiteral("库存药品信息查询"));
    m_searchTypeLabel = named<QLabel>("SearchType", search, QStringLiteral("拼音编码"));
    m_edtPY_Code = named<QLineEdit>("EdtPY_Code", search);
    // Key releases in the search box reach searchKeyReleased through eventFilter.
    m_edtPY_Code->installEventFilter(this);
    m_cmbCabinet2 = listBox("CmbCabinet2", search);
    auto *showAllButton = namedButton(QStringLiteral("显示全部"), "Button6", search);
    m_cmbCabinet = listBox("CmbCabinet", search);
    auto *close = namedButton(QStringLiteral("关  闭"), "SpeedButton1", search);
    auto *searchRow = new QHBoxLayout(search);
    searchRow->addWidget(m_searchTypeLabel);
    searchRow->addWidget(new QLabel(QStringLiteral("(F3切换)"), search));
    searchRow->addWidget(m_edtPY_Code);
    searchRow->addWidget(new QLabel(QStringLiteral("发货仓库"), search));
    searchRow->addWidget(m_cmbCabinet2);
    searchRow->addWidget(showAllButton);
    searchRow->addWidget(new QLabel(QStringLiteral("选择仓库"), search));
    searchRow->addWidget(m_cmbCabinet);
    searchRow->addStretch();
    searchRow->addWidget(close);
    connect(showAllButton, &QPushButton::clicked, this, &TfrmChangeStock::showAll);
    // activated fires only on a user's choice, so clearTaken setting the index inside
    // cabinetChosen does not call it again.
    connect(m_cmbCabinet, &QComboBox::activated, this, &TfrmChangeStock::cabinetChosen);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // The stock list; openStockList replaces its statement and reopens it.
    m_userQuery = new ClientDataSet(m_context.connection, QStringLiteral("UserQry"), this);
    m_userQuery->setObjectName(QStringLiteral("UserQuery"));
    m_dbGrid1 = makeGrid("DBGrid1", page, m_userQuery);
    m_dbGrid1->setMultiSelect(false);
    m_dbGrid1->setColumns({
        {QStringLiteral("DrugNo"), QStringLiteral("编号"), 80},
        {QStringLiteral("DrugName"), QStringLiteral("通用名"), 140},
        {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 80},
        {QStringLiteral("InStocktime"), QStringLiteral("入库时间"), 85, QStringLiteral("yyyy-mm-dd")},
        {QStringLiteral("PasselNO"), QStringLiteral("批号"), 80},
        {QStringLiteral("ValidTime"), QStringLiteral("有效期"), 85, QStringLiteral("yyyy-mm-dd")},
        GridColumn(QStringLiteral("InPrice"), QStringLiteral("单价(不含税)"), 80),
        {QStringLiteral("InstockTotal"), QStringLiteral("数量"), 60},
        {QStringLiteral("TradePrice"), QStringLiteral("批发价"), 60},
        {QStringLiteral("TradePrice2"), QStringLiteral("会员价"), 60},
        {QStringLiteral("RetailMoney"), QStringLiteral("零售价"), 60},
        {QStringLiteral("CabinetName"), QStringLiteral("仓库名称"), 80},
        {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 140},
        {QStringLiteral("Supplyer"), QStringLiteral("供货商"), 140},
    });
    // Column 6 is the tax-free unit price, shown only to administrators; applyRights may hide
    // further columns later.
    m_dbGrid1->setColumnVisible(6, m_context.login->FIsAdmin);
    // Mouse releases go to the viewport, not the grid, so both are watched to catch clicks as well
    // as keys.
    m_dbGrid1->installEventFilter(this);
    m_dbGrid1->viewport()->installEventFilter(this);

    m_dbDrugName = named<QGroupBox>("DBDrugName", page);
    auto *heading = new QLabel(QStringLiteral("调 拨 单"), m_dbDrugName);
    makeHeading(heading, 4);
    heading->setAlignment(Qt::AlignCenter);
    m_edtOutStock = listBox("edtOutStock", m_dbDrugName);
    // The sending warehouse is only ever set from the taken batch, never picked by hand.
    m_edtOutStock->setEnabled(false);
    // Shows the taken batch's warehouse even when it is none of the known ones: the transfer row
    // names it, and shipping a whole batch finds the batch still there.
    m_edtOutStock->setEditable(true);
    m_edtInStock = listBox("edtInStock", m_dbDrugName);
    m_edtChangeStock = named<QDoubleSpinBox>("edtChangeStock", m_dbDrugName);
    m_edtChangeStock->setDecimals(2);
    // The upper bound is lowered per batch in takeTransferBatch.
    m_edtChangeStock->setRange(0, std::numeric_limits<int>::max());
    // Leaving the quantity box clamps it through quantityLeft.
    m_edtChangeStock->installEventFilter(this);
    m_edtOpMan = listBox("edtOpMan", m_dbDrugName);
    m_edtRemark = named<QLineEdit>("edtRemark", m_dbDrugName);
    m_countLock = named<QCheckBox>("CountLock", m_dbDrugName, QStringLiteral("锁定发货数量"));
    m_ckAutoNext = named<QCheckBox>("ckAutoNext", m_dbDrugName, QStringLiteral("添加后自动跳至下一记录"));
    m_lbMoney = named<QLabel>("LbMoney", m_dbDrugName, QStringLiteral("0"));
    auto *add = namedButton(QStringLiteral("添 加"), "Button2", m_dbDrugName);
    auto *remove = namedButton(QStringLiteral("删 除"), "Button5", m_dbDrugName);
    auto *ship = namedButton(QStringLiteral("发 货"), "Button1", m_dbDrugName);
    m_btnPreview = namedButton(QStringLiteral("预 览"), "Button3", m_dbDrugName);
    // Both pointers name one button, so hiding either hides the only print this tab has.
    m_btnPrint = m_btnPreview; // the transfer tab's print is its preview and the print at shipping
    auto *entry = new QGridLayout(m_dbDrugName);
    entry->addWidget(heading, 0, 0, 1, 4);
    entry->addWidget(new QLabel(QStringLiteral("发货仓库"), m_dbDrugName), 1, 0);
    entry->addWidget(m_edtOutStock, 1, 1);
    entry->addWidget(new QLabel(QStringLiteral("收货仓库"), m_dbDrugName), 1, 2);
    entry->addWidget(m_edtInStock, 1, 3);
    entry->addWidget(new QLabel(QStringLiteral("发货数量"), m_dbDrugName), 2, 0);
    entry->addWidget(m_edtChangeStock, 2, 1);
    entry->addWidget(new QLabel(QStringLiteral("经手人"), m_dbDrugName), 2, 2);
    entry->addWidget(m_edtOpMan, 2, 3);
    entry->addWidget(new QLabel(QStringLiteral("摘要"), m_dbDrugName), 3, 0);
    entry->addWidget(m_edtRemark, 3, 1, 1, 3);
    entry->addWidget(m_countLock, 4, 0, 1, 2);
    entry->addWidget(m_ckAutoNext, 4, 2, 1, 2);
    auto *money = new QHBoxLayout;
    money->addWidget(new QLabel(QStringLiteral("调拔金额"), m_dbDrugName));
    money->addWidget(m_lbMoney);
    money->addStretch();
    entry->addLayout(money, 5, 0, 1, 4);
    entry->addLayout(buttonRow({add, remove, ship, m_btnPreview}, RowAlign::Spread), 6, 0, 1, 4);
    entry->setRowStretch(7, 1);
    connect(add, &QPushButton::clicked, this, &TfrmChangeStock::Button2Click);
    connect(remove, &QPushButton::clicked, this, &TfrmChangeStock::Button5Click);
    connect(ship, &QPushButton::clicked, this, &TfrmChangeStock::Button1Click);
    connect(m_btnPreview, &QPushButton::clicked, this, &TfrmChangeStock::previewTransfer);
    entryFields({m_edtPY_Code, m_cmbCabinet2, m_cmbCabinet, m_edtInStock, m_edtChangeStock, m_edtOpMan, m_edtRemark}, EnterKey::Stays);

    // The staged lines of the transfer, reopened from m_transfer's statement after every change.
    m_bQry = new ClientDataSet(m_context.connection, QStringLiteral("UserQry"), this);
    m_bQry->setObjectName(QStringLiteral("BQry"));
    m_dbGrid2 = makeGrid("DBGrid2", page, m_bQry);
    m_dbGrid2->setColumns({
        {QStringLiteral("DrugName"), QStringLiteral("通用名"), 140},
        {QStringLiteral("ManufacturerTime"), QStringLiteral("生产时间"), 85, QStringLiteral("yyyy-mm-dd")},
        {QStringLiteral("PasselNO"), QStringLiteral("批号"), 80},
        {QStringLiteral("ValidTime"), QStringLiteral("有效期至"), 85, QStringLiteral("yyyy-mm-dd")},
        {QStringLiteral("InstockTotal"), QStringLiteral("调拔数量"), 70},
        {QStringLiteral("InStockMoney"), QStringLiteral("金额"), 80, QStringLiteral("0.00")},
        {QStringLiteral("CabinetName"), QStringLiteral("收货仓库"), 80},
        {QStringLiteral("Quality"), QStringLiteral("质量情况"), 70},
        {QStringLiteral("PassNo"), QStringLiteral("批准文号"), 120},
        {QStringLiteral("Supplyer"), QStringLiteral("供货商"), 140},
        {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 140},
    });

    auto *middle = new QHBoxLayout;
    middle->addWidget(m_dbGrid1, 3);
    middle->addWidget(m_dbDrugName, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(search);
    layout->addLayout(middle, 3);
    layout->addWidget(m_dbGrid2, 2);
    return page;
}

// Long but flat: the page's controls are made and laid out in the order they stand on it.
QWidget *TfrmChangeStock::buildQueryPage()
{
    auto *page = named<QWidget>("TabSheet2", this);
    m_d1 = named<QDateEdit>("D1", page);
    m_d2 = named<QDateEdit>("D2", page);
    for (QDateEdit *d : {m_d1, m_d2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_edtOpMan2 = listBox("edtOpMan2", page);
    m_edtOpMan3 = listBox("edtOpMan3", page);
    m_edtDBID = named<QLineEdit>("edtDBID", page);
    m_checkBox1 = named<QCheckBox>("CheckBox1", page, QStringLiteral("仅列明细"));
    auto *search = namedButton(QStringLiteral("查    询"), "btSearch", page);
    m_btprn1 = named<QToolButton>("btprn1", page);
    m_btprn1->setText(QStringLiteral("打    印"));
    // A click opens the menu at once: 打印 previews the current lines, 自定义 opens the designer.
    m_btprn1->setPopupMode(QToolButton::InstantPopup);
    auto *printMenu = new QMenu(m_btprn1);
    connect(namedAction(printMenu, QStringLiteral("打印"), "MenuItem1"), &QAction::triggered, this, [this] { printQueryLine(false); });
    connect(namedAction(printMenu, QStringLiteral("自定义"), "N4"), &QAction::triggered, this, [this] { printQueryLine(true); });
    m_btprn1->setMenu(printMenu);
    m_edtDrugName2 = named<QLineEdit>("edtDrugName2", page);
    // An Enter press in this box runs the name search, handled in eventFilter.
    m_edtDrugName2->installEventFilter(this);
    auto *byName = namedButton(QStringLiteral("确定"), "btnDrugNameSch", page);
    m_lTimes = named<QLabel>("LTimes", page);
    connect(search, &QPushButton::clicked, this, &TfrmChangeStock::btSearchClick);
    connect(byName, &QPushButton::clicked, this, &TfrmChangeStock::searchByDrugName);
    entryFields({m_d1, m_d2, m_edtOpMan2, m_edtOpMan3, m_edtDBID, m_edtDrugName2}, EnterKey::Stays);

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("调拔时间从"), page));
    filters->addWidget(m_d1);
    filters->addWidget(new QLabel(QStringLiteral("至"), page));
    filters->addWidget(m_d2);
    filters->addWidget(new QLabel(QStringLiteral("操作人"), page));
    filters->addWidget(m_edtOpMan2);
    filters->addWidget(new QLabel(QStringLiteral("经手人"), page));
    filters->addWidget(m_edtOpMan3);
    filters->addWidget(new QLabel(QStringLiteral("单号"), page));
    filters->addWidget(m_edtDBID);
    filters->addWidget(m_checkBox1);
    filters->addWidget(search);
    filters->addWidget(m_btprn1);
    filters->addStretch();
    auto *names = new QHBoxLayout;
    names->addWidget(m_lTimes);
    names->addStretch();
    names->addWidget(new QLabel(QStringLiteral("通用名查询"), page));
    names->addWidget(m_edtDrugName2);
    names->addWidget(byName);

    // m_aQry holds the bill headers; m_cQry holds lines, either of one bill, of a name search, or
    // all details of the range.
    m_aQry = new ClientDataSet(m_context.connection, QStringLiteral("UsersQuery"), this);
    m_aQry->setObjectName(QStringLiteral("AQry"));
    m_cQry = new ClientDataSet(m_context.connection, QStringLiteral("UsersQuery"), this);
    m_cQry->setObjectName(QStringLiteral("CQry"));
    m_dbGridEh1 = makeGrid("DBGridEh1", page, m_aQry);
    // The first column's footer shows a fixed 合计 and the money column's footer shows the sum over
    // the listed bills.
    m_dbGridEh1->setColumns({
        GridColumn(QStringLiteral("InStock_ID"), QStringLiteral("单号"), 170).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
        {QStringLiteral("TiaoBoDate"), QStringLiteral("调拔日期"), 90, QStringLiteral("yyyy-mm-dd")},
        {QStringLiteral("Oper_Man"), QStringLiteral("操作人"), 90},
        {QStringLiteral("S_Man"), QStringLiteral("经手人"), 90},
        GridColumn(QStringLiteral("Money"), QStringLiteral("金额"), 90, QStringLiteral("0.00"))
            .withFooter(GridFooter::sum(QStringLiteral("0.00"))),
    });
    m_dbGridEh2 = makeGrid("DBGridEh2", page, m_cQry);
    m_dbGridEh2->setColumns({
        GridColumn(QStringLiteral("DrugName"), QStringLiteral("通用名"), 140).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
        {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 80},
        {QStringLiteral("Manufacturer"), QStringLiteral("生产厂商"), 140},
        {QStringLiteral("PasselNO"), QStringLiteral("批号"), 80},
        GridColumn(QStringLiteral("TiaoBototal"), QStringLiteral("数量"), 60).withFooter(GridFooter::sum()),
        {QStringLiteral("InPrice"), QStringLiteral("单价"), 60},
        GridColumn(QStringLiteral("TiaoBoMoney"), QStringLiteral("金额"), 80, QStringLiteral("0.00"))
            .withFooter(GridFooter::sum(QStringLiteral("0.00"))),
        {QStringLiteral("fCabinetName"), QStringLiteral("发货仓"), 80},
        {QStringLiteral("SCabinetName"), QStringLiteral("收货仓"), 80},
        {QStringLiteral("TiaoBotime"), QStringLiteral("时间"), 70, QStringLiteral("hh:nn:ss")},
        {QStringLiteral("TiaoBoDate"), QStringLiteral("日期"), 85, QStringLiteral("yyyy-mm-dd")},
    });
    // Column 5 is the unit price, shown only to administrators.
    m_dbGridEh2->setColumnVisible(5, m_context.login->FIsAdmin);
    // Clicks load the bill's lines directly; key releases queue the same load through eventFilter.
    connect(m_dbGridEh1, &QAbstractItemView::clicked, this, &TfrmChangeStock::loadTransferLines);
    m_dbGridEh1->installEventFilter(this);
    // The grid's own handlers are cut from its preview action, so a preview runs only
    // previewFocusedGrid with its print date.
    for (DataGrid *grid : {m_dbGrid1, m_dbGrid2, m_dbGridEh1, m_dbGridEh2}) {
        disconnect(grid->previewAction(), nullptr, grid, nullptr);
        connect(grid->previewAction(), &QAction::triggered, this, [this, grid] { previewFocusedGrid(grid); });
    }

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(filters);
    layout->addLayout(names);
    layout->addWidget(m_dbGridEh1, 1);
    layout->addWidget(m_dbGridEh2, 1);
    return page;
}

void TfrmChangeStock::applyRights()
{
    QString rights;
    // If the rights call fails the text stays empty: print and export are then disabled, while no
    // column, tab or amount is hidden.
    reportDataError(this, [&] { rights = getFormRights(*m_context.connection, m_context.login->FUserID, kModule); });
    // The fetched rights replace whatever text the shared login state held before.
    m_context.login->gModuleRights = rights;
    if (!rights.contains(QStringLiteral("PRINT"))) {
        // FMayPrint off also removes the print prompt when shipping.
        FMayPrint = false;
        m_btprn1->hide();
        m_btnPreview->hide();
        for (DataGrid *grid : {m_dbGrid1, m_dbGrid2, m_dbGridEh1, m_dbGridEh2})
            grid->previewAction()->setEnabled(false);
    }
    if (!rights.contains(QStringLiteral("EXP"))) {
        for (DataGrid *grid : {m_dbGrid1, m_dbGrid2, m_dbGridEh1, m_dbGridEh2})
            grid->saveAction()->setEnabled(false);
    }
    // The names withheld from the user: grid columns by their titles, the two tabs and the amount.
    for (DataGrid *grid : {m_dbGrid1, m_dbGrid2, m_dbGridEh1, m_dbGridEh2}) {
        const QList<GridColumn> columns = grid->columns();
        for (int i = 0; i < columns.size(); ++i) {
            if (!columns.at(i).title.isEmpty() && rights.contains(columns.at(i).title))
                grid->setColumnVisible(i, false);
        }
    }
    if (rights.contains(QStringLiteral("库存调拨")))
        m_pages->setTabVisible(0, false);
    if (rights.contains(QStringLiteral("调拨单查询")))
        m_pages->setTabVisible(1, false);
    if (rights.contains(QStringLiteral("金额"))) {
        m_lbMoney->hide();
        FShowAmount = false;
    }
}

void TfrmChangeStock::showEvent(QShowEvent *event)
{
    TMDIChild::showEvent(event);
    // Show events from the window system, such as a restore, skip the reload; each show the
    // application makes reloads the search type and the warehouses.
    if (event->spontaneous())
        return;
    // Reads the type that nextSearchType saves under the same section and key.
    m_searchType = transferSearchFromText(readIniItem(QStringLiteral("searchF3"), QStringLiteral("ChangeStack")));
    showSearchType();
    reportDataError(this, [this] { loadCabinets(); });
}

void TfrmChangeStock::loadCabinets()
{
    SocketConnection &c = *m_context.connection;
    const QList<LookupEntry> cabinets = LookupLists(c).warehouses();
    // With no warehouses returned the two search boxes keep their old entries, while the entry
    // boxes and both maps are still emptied.
    if (!cabinets.isEmpty()) {
        m_cmbCabinet->clear();
        m_cmbCabinet->addItem(unsetCabinetEntry());
        m_cmbCabinet2->clear();
        m_cmbCabinet2->addItem(QString());
    }
    m_edtOutStock->clear();
    m_edtInStock->clear();
    FCabinetMap.clear();
    FCabinetIds.clear();
    for (const LookupEntry &cabinet : cabinets) {
        const QString name = cabinet.name.trimmed();
        // A key that is not a number becomes id 0.
        const int id = cabinet.key.trimmed().toInt();
        m_cmbCabinet->addItem(name);
        m_cmbCabinet2->addItem(name);
        m_edtOutStock->addItem(name);
        m_edtInStock->addItem(name);
        // With a repeated name the later id wins in the map, while FCabinetIds keeps both ids.
        FCabinetMap.insert(name, id);
        FCabinetIds << id;
    }
    // A non-empty holding list replaces the choice box's entries, skipping empty names; the other
    // boxes keep the full warehouse list.
    const QStringList holding = transferHoldingCabinets(c);
    if (!holding.isEmpty()) {
        m_cmbCabinet->clear();
        m_cmbCabinet->addItem(unsetCabinetEntry());
        for (const QString &name : holding) {
            if (!name.isEmpty())
                m_cmbCabinet->addItem(name);
        }
    }
    // The sending filter starts on its empty first entry; the other three boxes start with nothing
    // chosen, so their text reads empty until picked.
    m_cmbCabinet2->setCurrentIndex(0);
    m_cmbCabinet->setCurrentIndex(-1);
    m_edtInStock->setCurrentIndex(-1);
    m_edtOutStock->setCurrentIndex(-1);
}

QString TfrmChangeStock::invoiceCode() const
{
    return m_context.login->FUserInvoiceNo.trimmed();
}

void TfrmChangeStock::openStockList(const Sql &sql)
{
    // The statement must be set before open, which runs it on the connection given at
    // construction.
    m_userQuery->setCommandText(sql);
    m_userQuery->open();
}

void TfrmChangeStock::showSearchType()
{
    m_searchTypeLabel->setText(transferSearchName(m_searchType));
}

void TfrmChangeStock::nextSearchType()
{
    // The new type is saved as its integer value, the form showEvent reads back.
    m_searchType = nextTransferSearch(m_searchType);
    showSearchType();
    writeIniItem(QStringLiteral("searchF3"), QStringLiteral("ChangeStack"), QString::number(int(m_searchType)));
    m_edtPY_Code->setFocus();
    m_edtPY_Code->selectAll();
}

void TfrmChangeStock::searchKeyReleased(QKeyEvent *event)
{
    // Navigation keys, Escape and F3 never run a search.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_F3:
        return;
    default:
        break;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString text = m_edtPY_Code->text().trimmed();
    // Pinyin searches on every other key release, even with the box emptied; the other types
    // search only on Enter with text, so typing 12 runs nothing until Enter.
    if (m_searchType != TransferSearch::PinYin && (!enter || text.isEmpty()))
        return;
    reportDataError(this, [&] {
        // Without workstation settings the like prefix is empty.
        openStockList(transferSearchStatement(m_searchType, text, m_context.settings ? m_context.settings->gLikePrefix : QString(),
                                              invoiceCode(), m_cmbCabinet2->currentText().trimmed()));
    });
}

void TfrmChangeStock::showAll()
{
    reportDataError(this, [this] {
        WaitWindowScope wait(kLoading);
        openStockList(transferAllStockStatement(invoiceCode(), m_cmbCabinet2->currentText().trimmed()));
    });
}

void TfrmChangeStock::cabinetChosen()
{
    const QString entry = m_cmbCabinet->currentText().trimmed();
    // An empty choice, such as after clearTaken reset the box, does nothing.
    if (entry.isEmpty())
        return;
    reportDataError(this, [&] {
        // Both branches run the same statement; only the unset entry skips the wait window.
        if (entry == unsetCabinetEntry()) {
            openStockList(transferCabinetStatement(entry, FCabinetIds, invoiceCode()));
        } else {
            WaitWindowScope wait(kLoading);
            openStockList(transferCabinetStatement(entry, FCabinetIds, invoiceCode()));
        }
    });
    // Clearing afterwards drops any taken batch, since it may not belong to the new list.
    m_edtPY_Code->clear();
    clearTaken();
}

void TfrmChangeStock::clearTaken()
{
    // An empty title and a zero stock id together mean no batch is taken; Button2Click tests both.
    m_dbDrugName->setTitle(QString());
    m_cmbCabinet->setCurrentIndex(-1);
    m_takenStockId = 0;
    m_takenTotal = 0;
}

void TfrmChangeStock::takeTransferBatch()
{
    // Called queued after the grid event, so the grid's current row has already moved to the
    // picked batch.
    if (!m_userQuery->active() || m_userQuery->isEmpty())
        return;
    ClientDataSet *ds = m_userQuery;
    m_edtPY_Code->setText(ds->fieldByName(QStringLiteral("PY_Code")).asString().trimmed());
    m_dbDrugName->setTitle(ds->fieldByName(QStringLiteral("DrugName")).asString().trimmed());
    const QString cabinet = ds->fieldByName(QStringLiteral("CabinetName")).asString().trimmed();
    // A warehouse missing from the choice box gives index -1, leaving nothing chosen.
    m_cmbCabinet->setCurrentIndex(m_cmbCabinet->findText(cabinet));
    const int sending = m_edtOutStock->findText(cabinet);
    // The editable sending box shows a name it does not list as plain text.
    if (sending >= 0)
        m_edtOutStock->setCurrentIndex(sending);
    else
        m_edtOutStock->setCurrentText(cabinet);
    m_takenStockId = int(ds->fieldByName(QStringLiteral("Stock_ID")).asInteger());
    m_takenTotal = ds->fieldByName(QStringLiteral("InstockTotal")).asFloat();
    // The box holds at most the whole part of the stock; 0 sets no bound.
    const int limit = transferQuantityLimit(m_takenTotal);
    m_edtChangeStock->setMaximum(limit > 0 ? limit : std::numeric_limits<int>::max());
    // With the lock on, the quantity typed before is kept; otherwise it starts at the batch's
    // whole stock.
    if (!m_countLock->isChecked())
        m_edtChangeStock->setValue(m_takenTotal);
}

void TfrmChangeStock::quantityLeft()
{
    const int limit = transferQuantityLimit(m_takenTotal);
    // A limit of 0 leaves the value as typed.
    if (limit > 0 && m_edtChangeStock->value() > limit)
        m_edtChangeStock->setValue(limit);
}

void TfrmChangeStock::Button2Click()
{
    // Needs a taken batch and an open, non-empty stock list; otherwise nothing is staged.
    if (m_dbDrugName->title().isEmpty() || m_takenStockId == 0 || !m_userQuery->active() || m_userQuery->isEmpty())
        return;
    // Clamping first means the refusal check and the line see the bounded quantity.
    quantityLeft();
    const double quantity = m_edtChangeStock->value();
    const QString receiving = m_edtInStock->currentText().trimmed();
    if (const auto refusal = transferLineRefusal(quantity, m_takenTotal, receiving)) {
        MessageService::notice(refusal->text, this);
        // The refusal names which box to focus: the quantity, or else the receiving warehouse.
        QWidget *box = refusal->focus == TransferBox::Quantity ? static_cast<QWidget *>(m_edtChangeStock) : m_edtInStock;
        box->setFocus();
        return;
    }
    TransferLine line;
    line.stockId = m_takenStockId;
    line.quantity = quantity;
    line.listedTotal = m_takenTotal;
    line.sendingName = m_edtOutStock->currentText().trimmed();
    line.receivingName = receiving;
    // A receiving name missing from the map gives id 0.
    line.receivingId = FCabinetMap.value(receiving);
    line.userName = m_context.login->FUserName;
    line.handlerName = m_edtOpMan->currentText().trimmed();
    StockTransfer::AddResult added;
    // A failed add is reported and stops here, leaving the batch taken.
    if (!reportDataError(this, [&] { added = m_transfer->add(line); }))
        return;
    // A non-empty refusal from StockTransfer means nothing was staged.
    if (!added.refusal.isEmpty()) {
        MessageService::information(added.refusal, QStringLiteral("提示"), this);
        return;
    }
    reopenStagedLines();
    m_edtPY_Code->clear();
    clearTaken();
    sumMoney();
    // With five rows and row 3 current, row 4 is selected and taken at once; with row 4 current
    // the last row is reached, so focus returns to the search box.
    if (m_ckAutoNext->isChecked() && m_dbGrid1->currentRow() < m_userQuery->recordCount() - 1) {
        m_dbGrid1->setCurrentRow(m_dbGrid1->currentRow() + 1);
        takeTransferBatch();
    } else {
        m_edtPY_Code->setFocus();
    }
}

void TfrmChangeStock::reopenStagedLines()
{
    reportDataError(this, [this] {
        // The statement comes from m_transfer, so the staged lines are read back from where they
        // were stored.
        m_bQry->setCommandText(m_transfer->stagedLinesStatement());
        m_bQry->open();
    });
}

void TfrmChangeStock::sumMoney()
{
    // The label shows the staged lines' money as plain number text; after shipping Button1Click
    // shows the shipped money instead.
    reportDataError(this, [this] { m_lbMoney->setText(plainNumberText(m_transfer->stagedMoney())); });
}

void TfrmChangeStock::Button5Click()
{
    if (!m_bQry->active() || m_bQry->isEmpty())
        return;
    // The current staged row names the line to remove and gives its Stock_ID as the key.
    const QString name = m_bQry->fieldByName(QStringLiteral("DrugName")).asString().trimmed();
    if (!MessageService::confirm(QStringLiteral("你真的要删除[") + name + QStringLiteral("]吗？"), QStringLiteral("警告"),
                                 MessageIcon::Warning, this))
        return;
    const int key = int(m_bQry->fieldByName(QStringLiteral("Stock_ID")).asInteger());
    reportDataError(this, [&] { m_transfer->remove(key); });
    reopenStagedLines();
    sumMoney();
}

void TfrmChangeStock::Button1Click()
{
    // Reopening first makes the emptiness check and the print see the lines as stored, not as last
    // shown.
    reopenStagedLines();
    if (!m_bQry->active() || m_bQry->isEmpty())
        return;
    if (!MessageService::confirm(QStringLiteral("确定对调拔单中的药品进行发货吗？"), QStringLiteral("信息"), MessageIcon::Question, this))
        return;
    // The print runs before shipping, so it shows the staged lines; declining or lacking print
    // rights still ships.
    if (FMayPrint && MessageService::box(QStringLiteral("打印调拨单？"), QStringLiteral("提示"), MessageButtons::YesNo, MessageIcon::Question, this)
                         == MsgYes)
        printTransfer(true);
    // A failed shipment is reported and stops here, leaving the lines staged and the stock list as
    // it was.
    if (!reportDataError(this, [this] { m_transfer->ship(); }))
        return;
    reopenStagedLines();
    // A whole batch moves with what it holds at shipping, which a sale since staging lowered:
    // the total shown is what moved, not what was staged.
    reportDataError(this, [this] { m_lbMoney->setText(plainNumberText(m_transfer->shippedMoney())); });
    reportDataError(this, [this] {
        WaitWindowScope wait(kLoading);
        m_edtPY_Code->clear();
        m_cmbCabinet->setCurrentIndex(-1);
        // After shipping the stock list reopens from the first statement, with no search and no
        // warehouse chosen.
        openStockList(transferTopStockStatement());
    });
}

void TfrmChangeStock::setTransferVariables(Report &report, bool forShipping) const
{
    report.setVariable(QStringLiteral("发贷仓库"), m_edtOutStock->currentText());
    report.setVariable(QStringLiteral("收贷仓库"), m_edtInStock->currentText());
    report.setVariable(QStringLiteral("经手人"), m_edtOpMan->currentText());
    report.setVariable(QStringLiteral("摘要"), m_edtRemark->text());
    // The amount is masked with *** only for the shipping print when the amount is withheld; a
    // preview passes the label's text.
    report.setVariable(QStringLiteral("合计金额"), forShipping && !FShowAmount ? QStringLiteral("***") : m_lbMoney->text());
    report.setVariable(QStringLiteral("isShopMan"), m_context.login->FIsAdmin);
}

void TfrmChangeStock::printTransfer(bool direct)
{
    Report report;
    // The source borrows m_bQry for this call only; the report does not outlive it.
    DataSetReportSource lines(*m_bQry);
    report.setDataSource(QStringLiteral("BQry"), &lines);
    setTransferVariables(report, direct);
    // A missing template fails here with its error, and nothing is printed.
    ReportResult loaded = report.loadTemplate(kTransferTemplate, Report::MissingTemplate::Fail);
    if (!loaded.ok()) {
        MessageService::error(loaded.error(), QStringLiteral("错误"), this);
        return;
    }
    // direct prints without a preview; otherwise the preview is modal, so m_bQry stays unchanged
    // while it reads it.
    const ReportResult printed = direct ? report.printDirect() : report.previewModal(this);
    if (!printed.ok())
        MessageService::error(printed.error(), QStringLiteral("错误"), this);
}

void TfrmChangeStock::previewTransfer()
{
    reopenStagedLines();
    printTransfer(false);
}

void TfrmChangeStock::btSearchClick()
{
    BusyCursor busy;
    // Filters are read once, trimmed, into the query: date range, operator, handler and bill
    // number.
    TransferQuery query{m_d1->date(), m_d2->date(), m_edtOpMan2->currentText().trimmed(), m_edtOpMan3->currentText().trimmed(),
                        m_edtDBID->text().trimmed()};
    reportDataError(this, [&] {
        // Detail mode fills only the lines grid and leaves the bill list and its count label as
        // they were.
        if (m_checkBox1->isChecked()) {
            m_cQry->setCommandText(transferDetailStatement(query));
            m_cQry->open();
            return;
        }
        m_cQry->close();
        const ResultSet count = m_context.connection->query(QStringLiteral("UsersQuery"), transferBillCountStatement(query));
        // A count query with no row gives a total of 0.
        const int total = count.rowCount() ? count.value(0, 0).toInt() : 0;
        m_aQry->setCommandText(transferBillListStatement(query));
        m_aQry->open();
        // The label gets both the counted total and the number of bills actually listed.
        m_lTimes->setText(transferCountText(total, m_aQry->recordCount()));
    });
}

void TfrmChangeStock::loadTransferLines()
{
    // With no bill to pick, the lines grid is closed rather than left showing another bill.
    if (!m_aQry->active() || m_aQry->isEmpty()) {
        m_cQry->close();
        return;
    }
    const QString number = m_aQry->fieldByName(QStringLiteral("InStock_ID")).asString().trimmed();
    reportDataError(this, [&] {
        m_cQry->setCommandText(transferBillLinesStatement(number));
        m_cQry->open();
    });
}

void TfrmChangeStock::searchByDrugName()
{
    const QString name = m_edtDrugName2->text().trimmed();
    // An empty name runs no search; otherwise the search uses the tab's date range.
    if (name.isEmpty())
        return;
    reportDataError(this, [&] {
        m_cQry->setCommandText(transferDrugLinesStatement(name, m_d1->date(), m_d2->date()));
        m_cQry->open();
    });
}

void TfrmChangeStock::setQueryLineVariables(Report &report) const
{
    ClientDataSet *ds = m_cQry;
    // Without a current line every text is empty and both date parts are invalid, so 调拔时间 becomes
    // a single space.
    const bool row = ds->active() && !ds->isEmpty();
    const auto text
        = [ds, row](const char *field) { return row ? ds->fieldByName(QString::fromLatin1(field)).asString().trimmed() : QString(); };
    const QDateTime date = row ? ds->fieldByName(QStringLiteral("TiaoBoDate")).asDateTime() : QDateTime();
    const QDateTime time = row ? ds->fieldByName(QStringLiteral("TiaoBoTime")).asDateTime() : QDateTime();
    report.setVariable(QStringLiteral("调拔时间"), QString(date.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
                                                               + time.time().toString(QStringLiteral("hh:mm:ss"))));
    report.setVariable(QStringLiteral("发贷仓库"), text("fCabinetName"));
    report.setVariable(QStringLiteral("收贷仓库"), text("sCabinetName"));
    report.setVariable(QStringLiteral("经手人"), text("s_Man"));
    report.setVariable(QStringLiteral("制表"), m_context.login->FUserName);
    // The query print always gets an empty 摘要.
    report.setVariable(QStringLiteral("摘要"), QString());
    report.setVariable(QStringLiteral("isShopMan"), m_context.login->FIsAdmin);
}

void TfrmChangeStock::printQueryLine(bool design)
{
    // Printing needs at least one line; the designer opens even with none, on an empty copy.
    if (!design && (!m_cQry->active() || m_cQry->isEmpty()))
        return;
    // The report reads a copy of the lines, so a designer left open outlives the window's data.
    auto session = std::make_unique<QueryLineReport>(m_cQry->active() ? m_cQry->data() : ResultSet());
    setQueryLineVariables(session->report);
    // A missing template keeps the report's current layout instead of failing.
    session->report.loadTemplate(kQueryTemplate, Report::MissingTemplate::KeepLayout);
    if (!design) {
        const ReportResult shown = session->report.previewModal(this);
        if (!shown.ok())
            MessageService::error(shown.error(), QStringLiteral("错误"), this);
        // The report session is freed here, when the modal preview returns.
        return;
    }
    auto *designer = new ReportDesigner(&session->report, Report::templatePath(kQueryTemplate));
    // Ownership moves to the designer only after it exists, and its close deletes the session
    // along with it.
    session.release()->setParent(designer);
    designer->setAttribute(Qt::WA_DeleteOnClose);
    designer->setWindowTitle(kQueryTemplate);
    designer->show();
}

void TfrmChangeStock::previewFocusedGrid(DataGrid *grid)
{
    GridPrinter *printer = grid->printer();
    printer->setPageHeader(QString(), QString(), QString());
    // The print date is the workstation's date, not the server's.
    printer->setBeforeGridText(QStringLiteral("打印日期:") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    printer->preview(grid);
}

void TfrmChangeStock::closeEvent(QCloseEvent *event)
{
    // Lines staged and not shipped would stay under a number no window opens again.
    reportDataError(this, [this] { m_transfer->discard(); });
    TMDIChild::closeEvent(event);
}

bool TfrmChangeStock::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edtPY_Code && event->type() == QEvent::KeyRelease)
        searchKeyReleased(static_cast<QKeyEvent *>(event));
    if ((watched == m_dbGrid1 && event->type() == QEvent::KeyRelease)
        || (watched == m_dbGrid1->viewport() && event->type() == QEvent::MouseButtonRelease))
        QMetaObject::invokeMethod(this, &TfrmChangeStock::takeTransferBatch, Qt::QueuedConnection);
    if (watched == m_edtChangeStock && event->type() == QEvent::FocusOut)
        quantityLeft();
    if (watched == m_dbGridEh1 && event->type() == QEvent::KeyRelease)
        QMetaObject::invokeMethod(this, &TfrmChangeStock::loadTransferLines, Qt::QueuedConnection);
    if (watched == m_edtDrugName2 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            searchByDrugName();
            // Only an Enter press here is consumed; every other event goes on to the base filter.
            return true;
        }
    }
    return TMDIChild::eventFilter(watched, event);
}

} // namespace qwn
