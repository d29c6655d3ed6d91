/*
 * Lists stock batches, edits a batch's prices and counts a single batch on the first tab, and
 * queries the price-change log on the second. Every list query goes through openList, which keeps
 * the statement in m_lastStatement so that reopenList and clearMarks can run it again and return
 * to the same rows. showEvent applies the mode from the window context and the user's rights text:
 * the mode decides which tab and which buttons show, and any column title found in the rights text
 * is hidden. openBatchDialog passes the same rights text to TfCongfigInfo, whose afterSave
 * callback reopens the list on the saved batch. Lookup maps from warehouse and supplier names to
 * ids are loaded at construction and reloaded when needed, and countCurrent and panelQuery depend
 * on them.
 */
#include "inventory/TfrmChangePrice.h"

#include "common/LookupLists.h"
#include "common/widgets/GridExport.h"
#include "inventory/TfCongfigInfo.h"

#include "common/IniFile.h"
#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmInputDlg.h"
#include "common/widgets/TfrmWaitForm.h"
#include "common/widgets/WindowModes.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "masterdata/CategoryNode.h"
#include "masterdata/Tfrmseletreefl.h"
#include "purchasing/StockInPickers.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridPrinter.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {


namespace {

// Module name passed to getFormRights; the rights text it returns drives applyMode and the batch
// dialog.
const QString kModule = QStringLiteral("库存药品信息");
// First item of the warehouse and operator boxes; refillActivationBoxes always selects it again
// after refilling.
const QString kAll = QStringLiteral("全部");
// Shown by printList when the user is not an administrator.
const QString kNoRight = QStringLiteral("对不起！权限不够，不能执行本操作");
// Text of the wait window shown while showAll, panelQuery and queryChangeLog open their data.
const QString kLoading = QStringLiteral("正在加载数据......");

// Indexes the array directly by the enum value, so the value must lie in 0 to 3. showEvent clamps
// the stored value with qBound and nextSearchType wraps it with % 4, so both callers stay in
// range; for example, value 1 shows 条形码.
QString searchTypeName(StockListSearchType type)
{
    static const QString names[] = {QStringLiteral("拼音编码"), QStringLiteral("条形码"), QStringLiteral("药品编号"), QStringLiteral("通用名")};
    return names[int(type)];
}

// Shows the wait cursor for as long as the object lives. The cursor is restored when the scope
// ends, including an early return, so reopenList and clearMarks cannot leave it stuck.
struct BusyCursor
{
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// Each field name must match a field of the list's result set. applyMode matches the titles
// against its list of price names and against the rights text, so renaming a title changes which
// columns those checks hide.
QList<GridColumn> listColumns()
{
    // Money columns share a 60-pixel width and the "0.00" format. The field names are Latin-1 and
    // the titles are UTF-8 literals.
    const auto money = [](const char *field, const char *title) {
        return GridColumn(QString::fromLatin1(field), QString::fromUtf8(title), 60, QStringLiteral("0.00"));
    };
    return {
        {QStringLiteral("DrugNo"), QStringLiteral("编号"), 80},
        {QStringLiteral("DrugName"), QStringLiteral("通用名"), 130},
        {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 80},
        {QStringLiteral("PasselNO"), QStringLiteral("批号"), 80},
        {QStringLiteral("InStocktime"), QStringLiteral("入库时间"), 80, QStringLiteral("yyyy-mm-dd")},
        {QStringLiteral("ValidTime"), QStringLiteral("有效期"), 80, QStringLiteral("yyyy-mm-dd")},
        money("InPrice", "进货价"),
        money("hshj", "含税进价"),
        money("RetailMoney", "零售价"),
        money("TradePrice", "批发价"),
        money("TradePrice2", "会员价"),
        {QStringLiteral("MLL"), QStringLiteral("毛利率"), 55},
        {QStringLiteral("InstockTotal"), QStringLiteral("库存量"), 60},
        {QStringLiteral("Shlv"), QStringLiteral("税率"), 40},
        {QStringLiteral("CabinetName"), QStringLiteral("仓库"), 70},
        {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 130},
        {QStringLiteral("Supplyer"), QStringLiteral("供应商"), 130},
        {QStringLiteral("ProducingArea"), QStringLiteral("产地"), 60},
        money("Retail1", "价格1"),
        money("Retail2", "价格2"),
        money("Retail3", "价格3"),
        money("Retail4", "价格4"),
        money("DeDuctMoney", "提成金"),
        money("ReturnMoney", "返利金"),
        {QStringLiteral("InVoiceNo"), QStringLiteral("发票号"), 70},
        {QStringLiteral("flag"), QStringLiteral("盘数标志"), 55},
        {QStringLiteral("Item_Code"), QStringLiteral("条码"), 100},
        {QStringLiteral("shelfNumber"), QStringLiteral("货架号"), 60},
        {QStringLiteral("isTj"), QStringLiteral("特价"), 40},
    };
}

// Columns of the change-log grid m_dbGridEh1, filled by queryChangeLog.
QList<GridColumn> logColumns()
{
    return {
        {QStringLiteral("ChangeDate"), QStringLiteral("变更日期"), 85, QStringLiteral("yyyy-mm-dd")},
        {QStringLiteral("DrugNo"), QStringLiteral("编号"), 80},
        {QStringLiteral("DrugName"), QStringLiteral("通用名"), 130},
        {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 80},
        {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 130},
        {QStringLiteral("PasselNO"), QStringLiteral("批号"), 80},
        {QStringLiteral("PriceBefore"), QStringLiteral("前零售价"), 60},
        {QStringLiteral("PriceAfter"), QStringLiteral("后零售价"), 60},
        {QStringLiteral("TradePriceBefore"), QStringLiteral("前批价"), 60},
        {QStringLiteral("TradePriceAfter"), QStringLiteral("后批价"), 60},
        {QStringLiteral("TradePrice2Before"), QStringLiteral("前会员价"), 60},
        {QStringLiteral("TradePrice2After"), QStringLiteral("后会员价"), 60},
        {QStringLiteral("CabinetName"), QStringLiteral("仓库名称"), 70},
        {QStringLiteral("Oper_ID"), QStringLiteral("操作工号"), 60},
        {QStringLiteral("ChangeCase"), QStringLiteral("修改情况"), 60},
        {QStringLiteral("Item_Code"), QStringLiteral("条形码"), 100},
        {QStringLiteral("Remark"), QStringLiteral("备注"), 200},
    };
}

// Shared setup for both grids: binds the data set, sets the export file name and offers "save
// selection as" in the grid's menu.
DataGrid *makeGrid(const char *name, QWidget *parent, ClientDataSet *dataSet)
{
    auto *grid = named<DataGrid>(name, parent);
    grid->setDataSet(dataSet);
    grid->setExportFileName(QStringLiteral("OutFileName"));
    grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    return grid;
}

} // namespace

// Builds both tabs, colours the grids and loads the lookup maps. Mode and rights are applied
// later, in showEvent, not here.
TfrmChangePrice::TfrmChangePrice(const WindowContext &context, QWidget *parent) : TMDIChild(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmChangePrice"));
    setWindowTitle(QStringLiteral("药品调价处理"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_pages = named<QTabWidget>("PageControl1", this);
    m_pages->addTab(buildListPage(), QStringLiteral("TabSheet1"));
    m_pages->addTab(buildLogPage(), QStringLiteral("调价查询"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pages);

    const GridColors colors = GridColors::fromSettings();
    for (DataGrid *grid : {m_dbGrid1, m_dbGridEh1}) {
        grid->setFooterColor(colors.footer);
        grid->setAlternateRowColor(colors.alternateRow);
    }
    // A failed lookup load is reported rather than thrown, so the window still opens, with empty
    // maps.
    reportDataError(this, [this] { loadMaps(); });
    // Starts from the local date, so it is kept if reading the server time fails.
    QDate today = QDate::currentDate();
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    // The panel's purchase range defaults to yesterday through today, while the log range covers
    // only today.
    m_dtpStartTime->setDate(today.addDays(-1));
    m_dtpEndTime->setDate(today);
    m_dt1->setDate(today);
    m_dt2->setDate(today);
    m_edtPY_Code->clear();

    // F3 cycles the search type only while the list tab is current; on the log tab it does
    // nothing.
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, [this] {
        if (m_pages->currentIndex() == 0)
            nextSearchType();
    });
    // countCurrent calls this with the shown stock as pre-filled text. An empty answer counts as a
    // cancel.
    askCount = [this](const QString &shown) {
        return TfrmInputDlg::ask(this, QStringLiteral("输入窗(确保本商品当前无销售，否则要刷新)"), QStringLiteral("实际库存数量: "), shown);
    };
}

TfrmChangePrice::~TfrmChangePrice() = default;

// Without a modes object the mode is 0, which hides the edit and panel buttons in applyMode.
int TfrmChangePrice::mode() const
{
    return m_context.modes ? m_context.modes->FChangePriceMode : 0;
}

// Long but flat: the page's controls are made and laid out in the order they stand on it.
QWidget *TfrmChangePrice::buildListPage()
{
    auto *page = named<QWidget>("TabSheet1", this);
    m_searchTypeLabel = named<QLabel>("SearchType", page, QStringLiteral("拼音编码"));
    m_edtPY_Code = named<QLineEdit>("EdtPY_Code", page);
    // The event filter sends key releases here to search() and turns Up and Down presses into
    // moves in the list.
    m_edtPY_Code->installEventFilter(this);
    auto *category = named<QToolButton>("EdtPY_CodeButton", page);
    category->setText(QStringLiteral("..."));
    connect(category, &QToolButton::clicked, this, &TfrmChangePrice::chooseCategory);
    const auto button = [page](const QString &text, const char *name) { return namedButton(text, name, page); };
    m_print = button(QStringLiteral("打 印"), "SpeedButton2");
    m_panelButton = button(QStringLiteral(">>>"), "SpeedButton1");
    auto *all = button(QStringLiteral("显示全部"), "Button3");
    m_exportButton = button(QStringLiteral("导 出"), "btSaveAs");
    m_editButton = button(QStringLiteral("修 改"), "btSave");
    m_countButton = button(QStringLiteral("更 改"), "btPanChun");
    m_clearFlagButton = button(QStringLiteral("清除标志"), "btClearflag");
    auto *close = button(QStringLiteral("关 闭"), "SpeedButton10");
    // These controls start hidden. Because currentSearch ticks withEmptyStock only while m_ckDisp0
    // is visible, a hidden tick never reaches a query.
    m_countButton->hide();
    m_clearFlagButton->hide();
    m_ckDisp0 = named<QCheckBox>("ckDisp0", page, QStringLiteral("显示库存量为\"0\"数据"));
    m_ckDisp0->hide();
    connect(m_print, &QPushButton::clicked, this, &TfrmChangePrice::printList);
    connect(m_panelButton, &QPushButton::clicked, this, &TfrmChangePrice::togglePanel);
    connect(all, &QPushButton::clicked, this, &TfrmChangePrice::showAll);
    connect(m_exportButton, &QPushButton::clicked, this, [this] { exportList(m_dbGrid1); });
    connect(m_editButton, &QPushButton::clicked, this, &TfrmChangePrice::openBatchDialog);
    connect(m_countButton, &QPushButton::clicked, this, &TfrmChangePrice::countCurrent);
    connect(m_clearFlagButton, &QPushButton::clicked, this, &TfrmChangePrice::clearMarks);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // The search on the left, the buttons beside it; the row wraps below a narrow main window.
    auto *top = new QGridLayout;
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_searchTypeLabel);
    searchRow->addWidget(new QLabel(QStringLiteral("(F3切换)"), page));
    searchRow->addWidget(m_edtPY_Code);
    searchRow->addWidget(category);
    searchRow->addWidget(m_ckDisp0);
    searchRow->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {m_print, m_panelButton, all, m_exportButton, m_editButton, m_countButton, m_clearFlagButton, close})
        buttons->addWidget(b);
    top->addLayout(searchRow, 0, 0);
    top->addLayout(buttons, 1, 0);

    // One data set serves search, showAll, panelQuery and chooseCategory. All of them fill it
    // through openList.
    m_userQry = new ClientDataSet(m_context.connection, QStringLiteral("UserQry"), this);
    m_userQry->setObjectName(QStringLiteral("UserQry"));
    m_dbGrid1 = makeGrid("DBGrid1", page, m_userQry);
    m_dbGrid1->setColumns(listColumns());
    // A counted batch in red in the count mode; a special-price drug in bold in the others.
    m_dbGrid1->setRowColor([this](int row) {
        if (mode() != 6)
            return QColor();
        // The field is looked up on each paint because some statements return no flag column; a
        // missing field leaves the row uncoloured.
        const int field = m_userQry->fieldIndex(QStringLiteral("flag"));
        return field >= 0 && m_userQry->value(row, field).toInt() != 0 ? QColor(Qt::red) : QColor();
    });
    // A double-click goes through editCurrent, which runs the count or opens the batch dialog
    // depending on the mode.
    connect(m_dbGrid1, &QAbstractItemView::doubleClicked, this, &TfrmChangePrice::editCurrent);
    // Clicks on the grid's viewport are watched so listPressed can set up the special-price menu
    // for the clicked row.
    m_dbGrid1->viewport()->installEventFilter(this);
    QMenu *popup = m_dbGrid1->popupMenu();
    popup->addSeparator();
    QAction *details = namedAction(popup, QStringLiteral("详细信息"), "N3");
    connect(details, &QAction::triggered, this, &TfrmChangePrice::editCurrent);
    // The action group makes 是 and 否 exclusive. listPressed ticks the one that matches the row's
    // isTj.
    auto *special = new QMenu(QStringLiteral("特价设置"), popup);
    m_specialPrice = popup->addMenu(special);
    m_specialPrice->setObjectName(QStringLiteral("N5"));
    auto *group = new QActionGroup(special);
    m_specialYes = namedAction(special, QStringLiteral("是"), "N6");
    m_specialNo = namedAction(special, QStringLiteral("否"), "N7");
    for (QAction *a : {m_specialYes, m_specialNo}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    connect(m_specialYes, &QAction::triggered, this, [this] { setSpecialPrice(true); });
    connect(m_specialNo, &QAction::triggered, this, [this] { setSpecialPrice(false); });

    // Explains the merged list. It is shown only while m_ckHe is ticked, through the connection
    // made in buildPanel.
    m_statusDisp = named<QStatusBar>("StatusBar_disp", page);
    m_statusDisp->setSizeGripEnabled(false);
    m_statusDisp->addWidget(new QLabel(QStringLiteral("注：选择了[合并与价格无关的数据],同时过滤进价为零的记录,价格1:单品利润差额[零售价－进价];"
                                                      "价格2:单品利润百分率[（零售价－进价）÷进价]"),
                                       m_statusDisp));
    m_statusDisp->hide();

    // The hidden panel sits between the buttons and the grid. Only the grid stretches.
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(buildPanel(page));
    layout->addWidget(m_dbGrid1, 1);
    layout->addWidget(m_statusDisp);
    return page;
}

// Must run after m_statusDisp exists, because m_ckHe is connected to it here. buildListPage
// creates the status bar before calling this.
QWidget *TfrmChangePrice::buildPanel(QWidget *parent)
{
    m_panel2 = named<QWidget>("Panel2", parent);
    // The supplier is chosen in the pick list (Enter or the button), which shows its payable as the
    // box's hint; a name no supplier has is emptied when the box is left.
    m_cboStr = named<QLineEdit>("cboStr", m_panel2);
    m_cboStr->setMinimumWidth(160);
    m_cboStr->installEventFilter(this);
    auto *supplierButton = named<QToolButton>("cboStrButton", m_panel2);
    supplierButton->setText(QStringLiteral("..."));
    connect(supplierButton, &QToolButton::clicked, this, &TfrmChangePrice::pickSupplier);
    // Enter and the button both open the pick list.
    connect(m_cboStr, &QLineEdit::returnPressed, this, &TfrmChangePrice::pickSupplier);
    auto *supplierRow = new QHBoxLayout;
    supplierRow->setSpacing(0);
    supplierRow->addWidget(m_cboStr);
    supplierRow->addWidget(supplierButton);
    m_edtShelfNumber = named<QLineEdit>("edtShelfNumber", m_panel2);
    // The item index is passed as-is to q.deductOrReturn: 0 for no choice, 1 for commission, 2 for
    // rebate drugs.
    m_seleDeDuctOrReturn = named<QComboBox>("seleDeDuctOrReturn", m_panel2);
    m_seleDeDuctOrReturn->addItems({QStringLiteral("选择方式"), QStringLiteral("提成药品"), QStringLiteral("返利药品")});
    m_checkInDay = named<QCheckBox>("CheckInDay", m_panel2, QStringLiteral("购进日"));
    m_dtpStartTime = named<QDateEdit>("DtpStartTime", m_panel2);
    m_dtpEndTime = named<QDateEdit>("DtpEndTime", m_panel2);
    // The date range stays disabled until the purchase-day box is ticked. The toggle enables or
    // disables both edits together.
    for (QDateEdit *d : {m_dtpStartTime, m_dtpEndTime}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setEnabled(false);
        connect(m_checkInDay, &QCheckBox::toggled, d, &QWidget::setEnabled);
    }
    // Hidden by default. applyMode shows it in mode 2 and hides it again in mode 6.
    m_panelSeleGain = named<QWidget>("PanelSeleGain", m_panel2);
    m_ckSeleGain = named<QCheckBox>("ckSeleGain", m_panelSeleGain, QStringLiteral("选择利润从"));
    m_edtGain = named<QLineEdit>("edtGain", m_panelSeleGain);
    m_edtGain2 = named<QLineEdit>("edtGain2", m_panelSeleGain);
    // Both bounds start at "0". They are sent as text, and validation is left to the refusal
    // checks.
    m_edtGain->setText(QStringLiteral("0"));
    m_edtGain2->setText(QStringLiteral("0"));
    m_ckHe = named<QCheckBox>("ckHe", m_panelSeleGain, QStringLiteral("合并与价格无关的数据"));
    connect(m_ckHe, &QCheckBox::toggled, m_statusDisp, &QWidget::setVisible);
    auto *gain = new QHBoxLayout(m_panelSeleGain);
    gain->setContentsMargins(0, 0, 0, 0);
    gain->addWidget(m_ckSeleGain);
    gain->addWidget(m_edtGain);
    gain->addWidget(new QLabel(QStringLiteral("至"), m_panelSeleGain));
    gain->addWidget(m_edtGain2);
    gain->addWidget(m_ckHe);
    m_panelSeleGain->hide();
    // editCurrent and openBatchDialog show this when the current list has no Stock_ID, which means
    // it is merged.
    m_panelMes = named<QLabel>("PanelMes", m_panel2, QStringLiteral("要调价,请去掉<合>前的\"√\",重新查找!"));
    m_panelMes->setStyleSheet(QStringLiteral("color: red"));
    m_panelMes->hide();
    auto *query = namedButton(QStringLiteral("查 询"), "SpeedButton3", m_panel2);
    connect(query, &QPushButton::clicked, this, &TfrmChangePrice::panelQuery);

    auto *grid = new QGridLayout(m_panel2);
    grid->addWidget(new QLabel(QStringLiteral("供应商"), m_panel2), 0, 0);
    grid->addLayout(supplierRow, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("货架号"), m_panel2), 0, 2);
    grid->addWidget(m_edtShelfNumber, 0, 3);
    grid->addWidget(m_seleDeDuctOrReturn, 0, 4);
    grid->addWidget(m_checkInDay, 0, 5);
    grid->addWidget(m_dtpStartTime, 0, 6);
    grid->addWidget(new QLabel(QStringLiteral("至"), m_panel2), 0, 7);
    grid->addWidget(m_dtpEndTime, 0, 8);
    grid->addWidget(m_panelSeleGain, 1, 0, 1, 6);
    grid->addWidget(m_panelMes, 1, 6, 1, 2);
    grid->addWidget(query, 1, 8);
    // cboStr is registered separately, with EnterKey::Stays, because its returnPressed already
    // runs pickSupplier.
    entryFields({m_cboStr}, EnterKey::Stays);
    entryFields({m_edtShelfNumber, m_seleDeDuctOrReturn, m_dtpStartTime, m_dtpEndTime, m_edtGain, m_edtGain2});
    // Stays hidden until togglePanel shows it.
    m_panel2->hide();
    return m_panel2;
}

QWidget *TfrmChangePrice::buildLogPage()
{
    auto *page = named<QWidget>("TabSheet2", this);
    m_dt1 = named<QDateEdit>("dt1", page);
    m_dt2 = named<QDateEdit>("dt2", page);
    for (QDateEdit *d : {m_dt1, m_dt2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_edtItemNO2 = named<QLineEdit>("EdtItemNO2", page);
    m_edtDrugNO2 = named<QLineEdit>("edtDrugNO2", page);
    m_cmbCabinet2 = named<QComboBox>("CmbCabinet2", page);
    m_opID = named<QComboBox>("opID", page);
    m_edtDrugName2 = named<QLineEdit>("edtDrugName2", page);
    m_edtPy_Code2 = named<QLineEdit>("edtPy_Code2", page);
    // The event filter runs queryChangeLog on Enter in the bar code and drug number boxes, and on
    // every key release in a non-empty pinyin box.
    for (QLineEdit *e : {m_edtItemNO2, m_edtDrugNO2, m_edtPy_Code2})
        e->installEventFilter(this);
    m_cLSJ = named<QCheckBox>("cLSJ", page, QStringLiteral("零售价有变动"));
    m_cPFJ = named<QCheckBox>("cPFJ", page, QStringLiteral("批发价有变动"));
    m_cHYJ = named<QCheckBox>("cHYJ", page, QStringLiteral("会员价有变动"));
    m_c3j1 = named<QCheckBox>("c3j1", page, QStringLiteral("零售或批发或会员价有变动"));
    // Any of the three single-price ticks may be combined with each other, but each excludes the
    // "any price" tick, and the reverse also holds. The handlers use clicked, which setChecked
    // does not emit, so one unticking does not set off another.
    for (QCheckBox *single : {m_cLSJ, m_cPFJ, m_cHYJ})
        connect(single, &QCheckBox::clicked, this, [this](bool on) {
            if (on)
                m_c3j1->setChecked(false);
        });
    connect(m_c3j1, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            for (QCheckBox *single : {m_cLSJ, m_cPFJ, m_cHYJ})
                single->setChecked(false);
    });
    auto *query = namedButton(QStringLiteral("查 询"), "Button2", page);
    m_exportLogButton = namedButton(QStringLiteral("导 出"), "btSaveAs2", page);
    connect(query, &QPushButton::clicked, this, &TfrmChangePrice::queryChangeLog);
    connect(m_exportLogButton, &QPushButton::clicked, this, [this] { exportList(m_dbGridEh1); });

    auto *box = named<QGroupBox>("GroupBox2", page);
    box->setTitle(QStringLiteral("库存药品信息"));
    auto *filters = new QGridLayout(box);
    const auto label = [box](const QString &text) { return new QLabel(text, box); };
    filters->addWidget(label(QStringLiteral("变更日期")), 0, 0);
    filters->addWidget(m_dt1, 0, 1);
    filters->addWidget(label(QStringLiteral("至")), 0, 2);
    filters->addWidget(m_dt2, 0, 3);
    filters->addWidget(label(QStringLiteral("条码")), 0, 4);
    filters->addWidget(m_edtItemNO2, 0, 5);
    filters->addWidget(label(QStringLiteral("编号")), 0, 6);
    filters->addWidget(m_edtDrugNO2, 0, 7);
    filters->addWidget(label(QStringLiteral("存放仓库")), 1, 0);
    filters->addWidget(m_cmbCabinet2, 1, 1);
    filters->addWidget(label(QStringLiteral("操作工号")), 1, 2);
    filters->addWidget(m_opID, 1, 3);
    filters->addWidget(label(QStringLiteral("通 用 名")), 1, 4);
    filters->addWidget(m_edtDrugName2, 1, 5);
    filters->addWidget(label(QStringLiteral("药品代码")), 1, 6);
    filters->addWidget(m_edtPy_Code2, 1, 7);
    auto *ticks = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{m_cLSJ, m_cPFJ, m_cHYJ, m_c3j1})
        ticks->addWidget(w);
    ticks->addStretch();
    ticks->addWidget(query);
    ticks->addWidget(m_exportLogButton);
    filters->addLayout(ticks, 2, 0, 1, 8);
    entryFields({m_dt1, m_dt2, m_edtItemNO2, m_edtDrugNO2, m_cmbCabinet2, m_opID, m_edtDrugName2, m_edtPy_Code2}, EnterKey::Stays);

    // The log uses its own data set, so querying it leaves the stock list and m_lastStatement
    // untouched.
    m_userQry2 = new ClientDataSet(m_context.connection, QStringLiteral("UsersQuery"), this);
    m_userQry2->setObjectName(QStringLiteral("UserQry2"));
    m_dbGridEh1 = makeGrid("DBGridEh1", page, m_userQry2);
    m_dbGridEh1->setColumns(logColumns());
    auto *status = named<QStatusBar>("StatusBar1", page);
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(QStringLiteral("注：修改情况，为1,则仅更改本条记录；为2,则更改了与之相同的所有记录；为空，以前版本则未知。"
                                                "备注，仅记录部分修改情况。"),
                                 status));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(box);
    layout->addWidget(m_dbGridEh1, 1);
    layout->addWidget(status);
    return page;
}

// Maps trimmed warehouse names to ids. A later entry with the same name replaces the earlier one,
// and a key that is not a number maps to 0.
void TfrmChangePrice::loadCabinetMap()
{
    m_cabinetMap.clear();
    for (const LookupEntry &cabinet : LookupLists(*m_context.connection).warehouses())
        m_cabinetMap.insert(cabinet.name.trimmed(), cabinet.key.trimmed().toInt());
}

// Loads both name maps; countCurrent uses the warehouse map and panelQuery the supplier map.
void TfrmChangePrice::loadMaps()
{
    loadCabinetMap();
    m_supplierMap.clear();
    for (const LookupEntry &supplier : LookupLists(*m_context.connection).suppliers())
        m_supplierMap.insert(supplier.name.trimmed(), supplier.key.trimmed().toInt());
}

// pickSupplierInto writes the chosen name into the box. A name missing from the map, for example a
// supplier added after the map was loaded, triggers a reload.
void TfrmChangePrice::pickSupplier()
{
    pickSupplierInto(m_context, this, m_cboStr);
    const QString name = m_cboStr->text().trimmed();
    if (!name.isEmpty() && !m_supplierMap.contains(name))
        reportDataError(this, [this] { loadMaps(); });
}

// Checks the name against the server, not the map. If the check itself fails, known stays true and
// the text is kept.
void TfrmChangePrice::leaveSupplier()
{
    const QString name = m_cboStr->text().trimmed();
    if (name.isEmpty())
        return;
    bool known = true;
    reportDataError(this, [&] { known = LookupLists(*m_context.connection).supplierExists(name); });
    if (!known) {
        m_cboStr->clear();
        m_cboStr->setToolTip(QString());
    }
}

// Spontaneous shows, such as a restore from the window system, are skipped. Every other show
// reloads the search type, the mode and rights, and the boxes.
void TfrmChangePrice::showEvent(QShowEvent *event)
{
    TMDIChild::showEvent(event);
    if (event->spontaneous())
        return;
    // A stored value that is missing or not a number becomes 0. Anything above 3 is clamped to 3.
    m_searchType
        = StockListSearchType(qBound(0, readIniItem(QStringLiteral("searchF3"), QStringLiteral("ChangePrice")).trimmed().toInt(), 3));
    showSearchType();
    applyMode();
    refillActivationBoxes();
}

// The rights text lists what the user is denied, except PRINT and EXP, which must be present to
// allow printing and export. The checks are substring matches on the whole text.
void TfrmChangePrice::applyMode()
{
    QString rights;
    // If the call fails, rights stays empty. Print and export are then disabled and nothing else
    // is withheld.
    reportDataError(this, [&] { rights = getFormRights(*m_context.connection, m_context.login->FUserID, kModule); });
    m_context.login->gModuleRights = rights;
    const int m = mode();
    const bool mayPrint = rights.contains(QStringLiteral("PRINT"));
    const bool mayExport = rights.contains(QStringLiteral("EXP"));
    m_print->setEnabled(mayPrint);
    for (DataGrid *grid : {m_dbGrid1, m_dbGridEh1}) {
        grid->previewAction()->setEnabled(mayPrint);
        grid->saveAction()->setEnabled(mayExport);
    }
    m_exportButton->setEnabled(mayExport);
    m_exportLogButton->setEnabled(mayExport);
    // The special-price menu shows unless the rights text names it.
    m_specialPrice->setVisible(!rights.contains(QStringLiteral("特价设置")));
    // Outside mode 0, the rights text can disable the panel button. Mode 0 hides it anyway below.
    if (m != 0 && rights.contains(QStringLiteral(">>>")))
        m_panelButton->setEnabled(false);
    // Mode 4 shows only the log tab; every other mode shows only the list tab.
    if (m == 4) {
        m_pages->setTabVisible(0, false);
        m_pages->setCurrentIndex(1);
    } else {
        m_pages->setTabVisible(1, false);
        m_pages->setCurrentIndex(0);
        if (m == 6) {
            // The count shows no prices.
            const QStringList prices{QStringLiteral("进货价"), QStringLiteral("含税进价"), QStringLiteral("零售价"), QStringLiteral("会员价"),
                                     QStringLiteral("批发价"), QStringLiteral("价格1"),   QStringLiteral("价格2"),   QStringLiteral("价格3"),
                                     QStringLiteral("价格4"),   QStringLiteral("提成金"), QStringLiteral("返利金"), QStringLiteral("毛利率")};
            // In mode 6, a column whose title is in the list, such as 进货价, is hidden whatever the
            // user's rights.
            const QList<GridColumn> columns = m_dbGrid1->columns();
            for (int i = 0; i < columns.size(); ++i)
                if (prices.contains(columns.at(i).title))
                    m_dbGrid1->setColumnVisible(i, false);
        }
        // A column is hidden when its title occurs anywhere in the rights text. For example,
        // rights text containing 药品编号 also contains 编号, so the 编号 column is hidden.
        const QList<GridColumn> columns = m_dbGrid1->columns();
        for (int i = 0; i < columns.size(); ++i)
            if (rights.contains(columns.at(i).title))
                m_dbGrid1->setColumnVisible(i, false);
        m_edtPY_Code->setFocus();
    }
    // Mode 0 allows neither the batch dialog button nor the filter panel.
    if (m == 0) {
        m_editButton->hide();
        m_panelButton->hide();
    }
    if (m == 2)
        m_panelSeleGain->show();
    // Mode 6 removes the edit button and the profit range. Double-click then counts instead,
    // through editCurrent.
    if (m == 6) {
        m_editButton->hide();
        m_panelSeleGain->hide();
    }
    // Kept for openBatchDialog, which passes it to the dialog as the fields to withhold. It is
    // empty until the first showEvent.
    m_rights = rights.trimmed();
}

// Refills the boxes each time the window becomes active, so warehouses or users added elsewhere
// appear.
void TfrmChangePrice::changeEvent(QEvent *event)
{
    TMDIChild::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refillActivationBoxes();
}

// The warehouse box is replaced only when the lookup returns names; the operator box is always
// cleared and refilled. On a lookup error the boxes keep their old items, and either way the
// selection returns to 全部.
void TfrmChangePrice::refillActivationBoxes()
{
    reportDataError(this, [this] {
        const LookupLists lists(*m_context.connection);
        if (const QStringList cabinets = LookupLists::trimmedNames(lists.warehouses()); !cabinets.isEmpty()) {
            m_cmbCabinet2->clear();
            m_cmbCabinet2->addItem(kAll);
            m_cmbCabinet2->addItems(cabinets);
        }
        loadCabinetMap();
        const QList<LookupEntry> users = lists.users();
        m_opID->clear();
        m_opID->addItem(kAll);
        for (const LookupEntry &user : users)
            m_opID->addItem(user.key.trimmed());
    });
    m_cmbCabinet2->setCurrentIndex(0);
    m_opID->setCurrentIndex(0);
}

void TfrmChangePrice::showSearchType()
{
    m_searchTypeLabel->setText(searchTypeName(m_searchType));
}

void TfrmChangePrice::nextSearchType()
{
    // Wraps from 3 back to 0. The value is stored in the ini file, so the next showEvent starts
    // from it.
    m_searchType = StockListSearchType((int(m_searchType) + 1) % 4);
    showSearchType();
    writeIniItem(QStringLiteral("searchF3"), QStringLiteral("ChangePrice"), QString::number(int(m_searchType)));
    m_edtPY_Code->setFocus();
    m_edtPY_Code->selectAll();
}

// Gathers the list-tab filters for the statement builders. Empty stock is requested only while its
// tick is both visible and checked.
StockListSearch TfrmChangePrice::currentSearch() const
{
    StockListSearch s;
    s.type = m_searchType;
    s.text = m_edtPY_Code->text();
    s.likePrefix = m_context.settings ? m_context.settings->gLikePrefix : QString();
    s.withEmptyStock = m_ckDisp0->isVisible() && m_ckDisp0->isChecked();
    s.invoiceCode = m_context.login->FUserInvoiceNo;
    s.profitBound = m_ckSeleGain->isChecked();
    s.profitFrom = m_edtGain->text();
    s.merged = m_ckHe->isChecked();
    return s;
}

// Remembers the statement before opening it, so reopenList and clearMarks can repeat the last
// query. With a callback, the first rows are shown before the rest load.
void TfrmChangePrice::openList(const Sql &sql, const std::function<void()> &firstRowsShown)
{
    m_lastStatement = sql;
    m_userQry->setCommandText(sql);
    if (firstRowsShown)
        m_userQry->openFirstRowsFirst(firstRowsShown);
    else
        m_userQry->open();
}

// Called on each key release in the search box, with enter telling whether the key was Enter or
// Return. An empty box does nothing.
void TfrmChangePrice::search(bool enter)
{
    if (m_edtPY_Code->text().trimmed().isEmpty())
        return;
    // A pinyin code searches on every key, the other types on Enter.
    const StockListSearch s = currentSearch();
    // For example, with the 条形码 type, typing does nothing until Enter is pressed.
    if (s.type != StockListSearchType::PinYin && !enter)
        return;
    // A refusal text is shown instead of the query, and the list keeps its previous rows.
    if (const auto refusal = stockListSearchRefusal(s)) {
        MessageService::notice(*refusal, this);
        return;
    }
    reportDataError(this, [&] { openList(stockListSearchStatement(s)); });
}

// Ignores the search text. Only the profit bounds are checked before everything is loaded.
void TfrmChangePrice::showAll()
{
    const StockListSearch s = currentSearch();
    if (const auto refusal = stockListProfitRefusal(s)) {
        MessageService::notice(*refusal, this);
        return;
    }
    reportDataError(this, [&] {
        WaitWindowScope wait(kLoading);
        // Repaints as soon as the first rows arrive, while the wait window is still up.
        openList(stockListAllStatement(s), [this] { m_dbGrid1->repaint(); });
    });
}

// Runs the panel's filters as a single query, replacing whatever the list showed.
void TfrmChangePrice::panelQuery()
{
    StockPanelQuery q;
    q.invoiceCode = m_context.login->FUserInvoiceNo;
    q.profitBound = m_ckSeleGain->isChecked();
    q.profitFrom = m_edtGain->text();
    q.profitTo = m_edtGain2->text();
    q.merged = m_ckHe->isChecked();
    q.shelfNumber = m_edtShelfNumber->text();
    q.deductOrReturn = m_seleDeDuctOrReturn->currentIndex();
    // A name that is empty or not in the map gives supplier id 0.
    q.supplierId = m_supplierMap.value(m_cboStr->text().trimmed());
    q.purchaseDays = m_checkInDay->isChecked();
    q.purchaseFrom = m_dtpStartTime->date();
    q.purchaseTo = m_dtpEndTime->date();
    if (const auto refusal = stockPanelRefusal(q)) {
        MessageService::notice(*refusal, this);
        return;
    }
    reportDataError(this, [&] {
        WaitWindowScope wait(kLoading);
        openList(stockPanelStatement(q));
    });
}

void TfrmChangePrice::togglePanel()
{
    const bool show = m_panel2->isHidden();
    m_panel2->setVisible(show);
    m_panelButton->setText(show ? QStringLiteral("<<<") : QStringLiteral(">>>"));
}

// A cancelled picker returns no node, and the list is left unchanged.
void TfrmChangePrice::chooseCategory()
{
    Tfrmseletreefl picker(*m_context.connection, *m_context.login, this);
    const std::optional<CategoryNode> node = picker.pick();
    if (!node)
        return;
    StockListSearch s = currentSearch();
    s.type = StockListSearchType::DrugNo;
    s.text = node->code;
    // The category's merged list leaves the special-price flag out of its groups.
    s.specialPriceApart = false;
    if (const auto refusal = stockListSearchRefusal(s)) {
        MessageService::notice(*refusal, this);
        return;
    }
    reportDataError(this, [&] { openList(stockListSearchStatement(s)); });
}

// Merged statements return no Stock_ID. Without it, a row is not a single batch, so it cannot be
// edited or counted.
bool TfrmChangePrice::listIsMerged() const
{
    return m_userQry->fieldIndex(QStringLiteral("Stock_ID")) < 0;
}

// The double-click path: checks the list, then counts in mode 6 or opens the batch dialog
// otherwise.
void TfrmChangePrice::editCurrent()
{
    m_panelMes->hide();
    if (m_ckHe->isChecked() || !m_userQry->active() || m_userQry->isEmpty())
        return;
    if (listIsMerged()) {
        m_panelMes->show();
        return;
    }
    if (mode() == 6) {
        countCurrent();
        return;
    }
    openBatchDialog();
}

// The edit button path. It repeats editCurrent's checks and refuses modes 4 and 6 itself, because
// the button bypasses editCurrent.
void TfrmChangePrice::openBatchDialog()
{
    m_panelMes->hide();
    if (m_ckHe->isChecked() || !m_userQry->active() || m_userQry->isEmpty() || mode() == 4 || mode() == 6)
        return;
    if (listIsMerged()) {
        m_panelMes->show();
        return;
    }
    TfCongfigInfo dialog(m_context, m_rights, this);
    dialog.fillFrom(*m_userQry);
    // The dialog calls this after its save, so the list reruns and lands on the saved batch.
    dialog.afterSave = [this](int stockId) { reopenList(stockId); };
    dialog.exec();
}

// Reruns the last statement and moves to the given batch. recNo is 1-based and the grid row is
// 0-based, so record 5 becomes row 4.
void TfrmChangePrice::reopenList(int stockId)
{
    // Empty while no list has been opened yet; there is nothing to rerun then.
    if (m_lastStatement.isEmpty())
        return;
    BusyCursor busy;
    reportDataError(this, [&] {
        openList(m_lastStatement);
        m_userQry->locate(QStringLiteral("Stock_ID"), stockId);
        m_dbGrid1->setCurrentRow(m_userQry->recNo() - 1);
    });
}

// Reads the row, checks on the server that the stock still equals what is shown, asks for the real
// quantity, confirms any surplus or loss, posts, and reopens the list on the batch.
void TfrmChangePrice::countCurrent()
{
    if (!m_userQry->active() || m_userQry->isEmpty() || listIsMerged())
        return;
    SingleItemCount count;
    count.stockId = int(m_userQry->fieldByName(QStringLiteral("Stock_ID")).asInteger());
    count.shown = m_userQry->fieldByName(QStringLiteral("InstockTotal")).asFloat();
    count.inPrice = m_userQry->fieldByName(QStringLiteral("InPrice")).asFloat();
    // The batch's warehouse is found by name in the map; an unknown name gives 0.
    count.cabinetId = m_cabinetMap.value(m_userQry->fieldByName(QStringLiteral("CabinetName")).asString().trimmed());
    count.userId = m_context.login->FUserID;
    bool unchanged = false;
    // reportDataError returns false when the call failed, and the count then stops without asking
    // anything.
    if (!reportDataError(this, [&] { unchanged = stockUnchanged(*m_context.connection, count.stockId, count.shown); }))
        return;
    if (!unchanged) {
        MessageService::notice(stockChangedText(), this);
        return;
    }
    // The prompt is pre-filled with the shown stock. An empty answer cancels.
    const QString typed = askCount(plainNumberText(count.shown));
    if (typed.isEmpty())
        return;
    // A refusal means the typed text was rejected; otherwise countRefusal stores the parsed
    // quantity in count.counted.
    if (const auto refusal = countRefusal(typed, &count.counted)) {
        MessageService::notice(*refusal, this);
        return;
    }
    // A positive difference asks to confirm a surplus and a negative one a loss, shown as a
    // positive number. A zero difference posts without asking.
    const double d = countDifference(count);
    if (d > 0
        && !MessageService::question(QStringLiteral("盘盈数量为：") + plainNumberText(d) + QStringLiteral(",确定报溢？"),
                                     QStringLiteral("盘盈"), this))
        return;
    if (d < 0
        && !MessageService::question(QStringLiteral("盘亏数量为：") + plainNumberText(-d) + QStringLiteral(",确定报损？"),
                                     QStringLiteral("盘亏"), this))
        return;
    bool posted = false;
    // posted stays false when the stock changed between the check and the post. The bill is
    // written to m_lastCountBill.
    if (!reportDataError(this, [&] { posted = postSingleItemCount(*m_context.connection, count, &m_lastCountBill); }))
        return;
    if (!posted) {
        MessageService::notice(stockChangedText(), this);
        return;
    }
    reopenList(count.stockId);
}

// Asks first. After the marks are cleared, an open list is rerun so the red rows of mode 6
// disappear.
void TfrmChangePrice::clearMarks()
{
    if (!MessageService::question(QStringLiteral("清除盘点标志,进行新一次库存数据的盘点,是否确认?"), QStringLiteral("提示"), this))
        return;
    BusyCursor busy;
    reportDataError(this, [this] {
        clearCountMarks(*m_context.connection);
        if (m_userQry->active())
            openList(m_lastStatement);
    });
}

// Queued from the viewport filter, so it runs after the grid has handled the press. The menu stays
// disabled for an empty list or one without Drug_ID.
void TfrmChangePrice::listPressed()
{
    m_specialPrice->setEnabled(false);
    if (!m_userQry->active() || m_userQry->isEmpty())
        return;
    m_specialPrice->setEnabled(m_userQry->fieldIndex(QStringLiteral("Drug_ID")) >= 0);
    const int field = m_userQry->fieldIndex(QStringLiteral("isTj"));
    // A missing isTj field counts as not special, so 否 is ticked.
    const bool special = field >= 0 && m_userQry->fieldByName(QStringLiteral("isTj")).asInteger() != 0;
    m_specialYes->setChecked(special);
    m_specialNo->setChecked(!special);
}

// Writes the flag to the server first. The local row is changed only if that succeeds.
void TfrmChangePrice::setSpecialPrice(bool special)
{
    if (!m_userQry->active() || m_userQry->isEmpty() || m_userQry->fieldIndex(QStringLiteral("Drug_ID")) < 0)
        return;
    const int drugId = int(m_userQry->fieldByName(QStringLiteral("Drug_ID")).asInteger());
    if (!reportDataError(this,
                         [&] { setDrugSpecialPrice(*m_context.connection, drugId, special); }))
        return;
    // The window's copy shows the flag at once; other rows of the drug after the next search.
    reportDataError(this, [&] {
        m_userQry->edit();
        m_userQry->fieldByName(QStringLiteral("isTj")).setAsInteger(special ? 1 : 0);
        m_userQry->post();
    });
}

// Sends the log tab's filters to changeLogStatement. The box texts, 全部 included, are passed as
// they stand.
void TfrmChangePrice::queryChangeLog()
{
    ChangeLogFilter f;
    f.from = m_dt1->date();
    f.to = m_dt2->date();
    f.barCode = m_edtItemNO2->text();
    f.drugNo = m_edtDrugNO2->text();
    f.cabinet = m_cmbCabinet2->currentText();
    f.operatorId = m_opID->currentText();
    f.drugName = m_edtDrugName2->text();
    f.pinyin = m_edtPy_Code2->text();
    f.likePrefix = m_context.settings ? m_context.settings->gLikePrefix : QString();
    f.retailChanged = m_cLSJ->isChecked();
    f.tradeChanged = m_cPFJ->isChecked();
    f.memberChanged = m_cHYJ->isChecked();
    f.anyPriceChanged = m_c3j1->isChecked();
    reportDataError(this, [&] {
        WaitWindowScope wait(kLoading);
        m_userQry2->setCommandText(changeLogStatement(f));
        m_userQry2->open();
    });
}

// The list and the log get different titles; the log's title carries its date range. The print
// time comes from the server and is empty if that read fails.
void TfrmChangePrice::previewGrid(DataGrid *grid)
{
    QString today;
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date().toString(QStringLiteral("yyyy-MM-dd")); });
    const QString title = grid == m_dbGrid1 ? QStringLiteral("库存药品信息")
                                            : QStringLiteral("库存药品更改信息\n") + m_dt1->date().toString(QStringLiteral("yyyy-MM-dd"))
                                                  + QStringLiteral("至") + m_dt2->date().toString(QStringLiteral("yyyy-MM-dd"));
    GridPrinter *printer = grid->printer();
    // Centres the title, with the page number at the right.
    printer->setPageHeader(QString(), title, QStringLiteral("-&[Page]-"));
    printer->setBeforeGridText(QStringLiteral("打印时间:") + today);
    printer->preview(grid);
}

// Needs an administrator even when the PRINT right has enabled the button.
void TfrmChangePrice::printList()
{
    if (!m_context.login->FIsAdmin) {
        MessageService::notice(kNoRight, this);
        return;
    }
    m_dbGrid1->setFocus();
    previewGrid(m_dbGrid1);
}

// Both export buttons share this path; exportAllRowsForAdmin receives the login to decide the
// export.
void TfrmChangePrice::exportList(DataGrid *grid)
{
    exportAllRowsForAdmin(grid, *m_context.login, this);
}

// Every event is passed on to the base filter afterwards. Only Up and Down presses in the search
// box are consumed.
bool TfrmChangePrice::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Keys that move or switch the search type do not rerun it. F3 is excluded so that cycling
        // the type does not search.
        const bool ignored = key == Qt::Key_Escape || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left
                             || key == Qt::Key_Right || key == Qt::Key_F3;
        if (watched == m_edtPY_Code && !ignored)
            search(enter);
        if (watched == m_edtItemNO2 && enter) {
            queryChangeLog();
            // Cleared after the query so the next bar code can be typed or scanned into an empty
            // box.
            m_edtItemNO2->clear();
        }
        if (watched == m_edtDrugNO2 && enter && !m_edtDrugNO2->text().trimmed().isEmpty())
            queryChangeLog();
        // The pinyin box queries on every key release, not only on Enter.
        if (watched == m_edtPy_Code2 && !m_edtPy_Code2->text().trimmed().isEmpty())
            queryChangeLog();
    }
    if (event->type() == QEvent::KeyPress && watched == m_edtPY_Code) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Up and Down move the list while the search box has the focus.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            m_dbGrid1->moveCurrentRow(key == Qt::Key_Up ? -1 : 1);
            // Consumed so the key moves the list and not the cursor in the search box.
            return true;
        }
    }
    // Leaving the box, not opening the pick list or another window over it.
    if (watched == m_cboStr && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Window and popup focus changes are excluded, so opening the pick list or another window
        // does not empty the supplier name.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            leaveSupplier();
    }
    if (watched == m_dbGrid1->viewport() && event->type() == QEvent::MouseButtonPress)
        QMetaObject::invokeMethod(this, &TfrmChangePrice::listPressed, Qt::QueuedConnection);
    return TMDIChild::eventFilter(watched, event);
}

} // namespace qwn
