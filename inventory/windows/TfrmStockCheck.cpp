/*
 * Shows stock-take data on three tabs: a sheet filtered by drug, warehouse and supplier or
 * manufacturer; this month's sales and stock per batch; and sales against stock over a chosen
 * period. The sheet reads either the current stock or a saved snapshot picked through
 * TfrmSaveStock. m_snapshotId and m_snapshotDate hold that choice, and sheetQuery turns it and the
 * filters into a StockCheckSheet::Query. The month and period tabs share the m_period data set,
 * which tabChanged closes on every switch, so each of those tabs must be queried again before it
 * can print. Rights are fetched into the login state and read later to enable printing and export;
 * the period's times and whole-days flag are kept in the workstation ini file.
 */
#include "inventory/TfrmStockCheck.h"

#include "common/IniFile.h"
#include "common/LookupLists.h"
#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/LookUpBox.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "inventory/StockTake.h"
#include "inventory/TfrmSaveStock.h"
#include "masterdata/CategoryNode.h"
#include "masterdata/Tfrmseletreefl.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

// fill puts this first in the type, sub-type, kind and import lists, so it stands for no choice
// there.
const QString kAll = QStringLiteral("全部");
const QString kQuery = QStringLiteral("UserQry");
// This is m_nameKind's text when the names list holds suppliers; fillNames, eventFilter and
// sheetQuery all test for it.
const QString kSupplier = QStringLiteral("供应商");
const QString kSection = QStringLiteral("System");
// These are keys under the System section of the workstation ini file: the whole-days flag and the
// period's start and end times.
const QString kWholeDaysKey = QStringLiteral("dongPandianCheckAllTime");
const QString kStartKey = QStringLiteral("dongPandianCheckAllTimeStart");
const QString kEndKey = QStringLiteral("dongPandianCheckAllTimeEnd");
// The format of the money columns, so both their cells and their footer sums show four decimals.
const QString kMoney = QStringLiteral("0.0000");
// The first and last field of the counted columns, hidden while the current stock is the source.
const QStringList kCountedFields = {QStringLiteral("spsl"), QStringLiteral("spje"), QStringLiteral("hshspje"),
                                    QStringLiteral("yksl"), QStringLiteral("ykje"), QStringLiteral("hshykje")};

QList<GridColumn> sheetColumns()
{
    // Builds a column whose footer sums the field, using the same format as its cells.
    const auto summed = [](const char *field, const char *title, int width, const QString &format = QString()) {
        return GridColumn(QString::fromLatin1(field), QString::fromUtf8(title), width, format).withFooter(GridFooter::sum(format));
    };
    // The 编号 footer shows a fixed 合计 label, the name column's footer counts rows, and the stock,
    // counted and difference columns are summed.
    return {GridColumn(QStringLiteral("DrugNo"), QStringLiteral("编号"), 70).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
            {QStringLiteral("ShelfNumber"), QStringLiteral("货架号"), 50},
            GridColumn(QStringLiteral("DrugName"), QStringLiteral("通用名"), 120).withFooter(GridFooter::count()),
            {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 80},
            {QStringLiteral("DrugUnit"), QStringLiteral("单位"), 40},
            {QStringLiteral("Manufacturer"), QStringLiteral("产地"), 120},
            {QStringLiteral("RetailMoney"), QStringLiteral("零售价"), 60},
            {QStringLiteral("PasselNo"), QStringLiteral("批号"), 80},
            summed("total", "库存数量", 65),
            summed("kcje", "库存金额", 80, kMoney),
            summed("hshkcje", "含税金额", 80, kMoney),
            summed("spsl", "实盘数量", 65),
            summed("spje", "实盘金额", 80, kMoney),
            summed("hshspje", "实盘含税金", 80, kMoney),
            summed("yksl", "盈亏数量", 65),
            summed("ykje", "盈亏金额", 80, kMoney),
            summed("hshykje", "含税盈亏", 80, kMoney),
            {QStringLiteral("shlv"), QStringLiteral("税率"), 45}};
}

QList<GridColumn> monthColumns()
{
    return {{QStringLiteral("DrugName"), QStringLiteral("通用名"), 120},
            {QStringLiteral("SaleAmount"), QStringLiteral("本月销售"), 65},
            {QStringLiteral("InstockTotal"), QStringLiteral("本月库存"), 65},
            {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 80},
            {QStringLiteral("DrugType"), QStringLiteral("类型"), 60},
            {QStringLiteral("DrugKind"), QStringLiteral("种类"), 60},
            {QStringLiteral("MedicamentType"), QStringLiteral("剂型"), 50},
            {QStringLiteral("DrugUnit"), QStringLiteral("单位"), 40},
            {QStringLiteral("Supplyer"), QStringLiteral("供应商"), 120},
            {QStringLiteral("InStocktime"), QStringLiteral("入库时间"), 85, QStringLiteral("yyyy-MM-dd")},
            {QStringLiteral("ManufacturerTime"), QStringLiteral("生产日期"), 85, QStringLiteral("yyyy-MM-dd")},
            {QStringLiteral("PasselNO"), QStringLiteral("批号"), 80},
            {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 130}};
}

QList<GridColumn> periodColumns()
{
    // The CabinetName column is hidden while 忽略存储仓库 is checked.
    return {{QStringLiteral("DrugNo"), QStringLiteral("编号"), 70},
            {QStringLiteral("DrugName"), QStringLiteral("通用名"), 130},
            {QStringLiteral("DrugType"), QStringLiteral("种类"), 60},
            {QStringLiteral("DrugKind"), QStringLiteral("类型"), 60},
            {QStringLiteral("SaleAmount"), QStringLiteral("销售数量"), 70},
            {QStringLiteral("InstockTotal"), QStringLiteral("当前库存"), 70},
            {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 80},
            {QStringLiteral("CabinetName"), QStringLiteral("仓库"), 80},
            {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 140}};
}

QComboBox *listBox(const char *name, QWidget *parent, int width = 6)
{
    auto *box = named<QComboBox>(name, parent);
    // The width is in characters, so the box is at least that many characters wide whatever its
    // items hold.
    box->setMinimumContentsLength(width);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

void fill(QComboBox *box, const QString &first, const QStringList &items)
{
    // Every list begins with the given first item, 全部, 供应商 or an empty one, and ends up showing
    // it, so a refill always resets the choice.
    box->clear();
    box->addItem(first);
    box->addItems(items);
    box->setCurrentIndex(0);
}

QTime iniTime(const QString &key, const QTime &fallback)
{
    // A missing or unparsable value gives the fallback; for example, an empty start-time entry
    // gives 00:00:00.
    const QTime time = QTime::fromString(readIniItem(kSection, key).trimmed(), QStringLiteral("HH:mm:ss"));
    return time.isValid() ? time : fallback;
}

} // namespace

TfrmStockCheck::TfrmStockCheck(const WindowContext &context) : m_context(context)
{
    setObjectName(QStringLiteral("frmStockCheck"));
    setWindowTitle(QStringLiteral("库存盘点"));
    // These three hooks are the default behaviour. Replacing them lets the print, preview and
    // history paths run without modal windows.
    showReport = [this](Report &report) {
        if (const ReportResult shown = report.previewModal(this); !shown)
            MessageService::error(shown.error(), QStringLiteral("错误"), this);
    };
    showGridPreview = [](DataGrid *grid) { grid->preview(); };
    runHistory = [](TfrmSaveStock &dialog) { dialog.exec(); };
    // All three data sets use one connection: m_sheet feeds the sheet grid, m_period feeds both
    // the month and period grids, and m_suppliers feeds the supplier lookup.
    m_sheet = new ClientDataSet(context.connection, kQuery, this);
    m_period = new ClientDataSet(context.connection, kQuery, this);
    m_suppliers = new ClientDataSet(context.connection, kQuery, this);

    // The option bar and pages must be built before the code below, which uses their widgets.
    QWidget *options = buildOptionBar();
    m_pages = named<QTabWidget>("PageControl1", this);
    m_pages->addTab(buildSheetPage(), QStringLiteral("库存盘点表"));
    m_pages->addTab(buildMonthPage(), QStringLiteral("本月库存盘点"));
    m_pages->addTab(buildPeriodPage(), QStringLiteral("销售与库存"));
    connect(m_pages, &QTabWidget::currentChanged, this, &TfrmStockCheck::tabChanged);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(options);
    layout->addWidget(m_pages, 1);

    const GridColors colors = GridColors::fromSettings();
    // Only the sheet and period grids get footer and alternate-row colours.
    for (DataGrid *grid : {m_sheetGrid, m_periodGrid}) {
        grid->setFooterColor(colors.footer);
        grid->setAlternateRowColor(colors.alternateRow);
    }
    for (DataGrid *grid : {m_sheetGrid, m_monthGrid, m_periodGrid}) {
        grid->setMultiSelect(true);
        grid->setExportFileName(QStringLiteral("Drugfile1"));
        grid->printer()->setPageHeader(QString(), QString(), QStringLiteral("%[Today]"));
    }
    // Replaces the plain header just given to all three grids with the sheet's own title and page
    // number.
    m_sheetGrid->printer()->setPageHeader(QStringLiteral("库存盘点输出(页:&[Page])"), QString(), QStringLiteral("%[Today]"));
    // The counted and difference columns start hidden because the current stock is the first
    // source.
    showCountedColumns(false);

    // The period's times: whole days unless the workstation said otherwise.
    const QDate today = QDate::currentDate();
    m_d1->setDate(today);
    m_d2->setDate(today);
    m_t1->setTime(iniTime(kStartKey, QTime(0, 0, 0)));
    m_t2->setTime(iniTime(kEndKey, QTime(23, 59, 59)));
    // Any stored value other than False, including no entry at all, turns whole days on.
    m_wholeDays->setChecked(readIniItem(kSection, kWholeDaysKey).trimmed() != QStringLiteral("False"));
    setWholeDays(m_wholeDays->isChecked());
    // clicked fires only for the user, unlike toggled, so the setChecked above writes nothing to
    // the ini file. The period print is disabled because the shown result no longer matches the
    // option.
    connect(m_wholeDays, &QCheckBox::clicked, this, [this](bool on) {
        writeIniItem(kSection, kWholeDaysKey, on ? QStringLiteral("True") : QStringLiteral("False"));
        setWholeDays(on);
        m_periodPrint->setEnabled(false);
    });
    connect(m_t1, &QTimeEdit::editingFinished, this,
            [this] { writeIniItem(kSection, kStartKey, m_t1->time().toString(QStringLiteral("HH:mm:ss"))); });
    connect(m_t2, &QTimeEdit::editingFinished, this,
            [this] { writeIniItem(kSection, kEndKey, m_t2->time().toString(QStringLiteral("HH:mm:ss"))); });
    // Called directly because no tab change happens during construction, so the option bar gets
    // its first-tab visibility.
    tabChanged(0);
}

QWidget *TfrmStockCheck::buildOptionBar()
{
    auto *bar = named<QWidget>("Panel1", this);
    m_showZero = named<QCheckBox>("edtDisp0", bar, QStringLiteral("显示零库存,并且在"));
    m_days = named<QSpinBox>("edtDay", bar);
    m_days->setRange(0, 36500);
    // The day count stays disabled until 显示零库存 is checked, through the toggled connection below.
    m_days->setEnabled(false);
    m_daysLabel = named<QLabel>("Label12", bar, QStringLiteral("天内有过采购"));
    connect(m_showZero, &QCheckBox::toggled, m_days, &QWidget::setEnabled);
    m_onlyDifferences = named<QCheckBox>("ckYingKui", bar, QStringLiteral("仅盈亏输出"));
    // Enabled only while a snapshot is the source; useSnapshot turns it on and useCurrentStock
    // turns it off.
    m_onlyDifferences->setEnabled(false);
    m_wholeDays = named<QCheckBox>("CheckAllTime", bar, QStringLiteral("忽略具体时间"));
    // The three labels show the source: 当前库存, or a snapshot's date and [AutoID].
    m_source = named<QLabel>("isSaveStock", bar, QStringLiteral("当前库存"));
    m_sourceDate = named<QLabel>("isSaveDate", bar);
    m_sourceNo = named<QLabel>("edtNo", bar);
    m_source->setStyleSheet(QStringLiteral("color: blue"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : std::initializer_list<QWidget *>{m_showZero, m_days, m_daysLabel, m_onlyDifferences, m_wholeDays})
        layout->addWidget(widget);
    layout->addStretch();
    for (QWidget *widget : std::initializer_list<QWidget *>{m_source, m_sourceDate, m_sourceNo})
        layout->addWidget(widget);
    entryFields({m_days}, EnterKey::MovesOn);
    return bar;
}

// Long but flat: the page's controls are made and laid out in the order they stand on it.
QWidget *TfrmStockCheck::buildSheetPage()
{
    auto *page = named<QWidget>("TabSheet1", this);
    m_pinyin = named<QLineEdit>("EdtPY_Code", page);
    m_drugName = named<QLineEdit>("EdtDrugName", page);
    m_drugNo = named<QLineEdit>("edtDrugNo", page);
    m_itemCode = named<QLineEdit>("EdtItemNO", page);
    m_shelfNumber = named<QLineEdit>("edtShelfNumber", page);
    forceCase(m_pinyin, LetterCase::Upper);
    auto *pick = named<QToolButton>("SpeedButton1", page);
    pick->setText(QStringLiteral("..."));
    connect(pick, &QToolButton::clicked, this, [this] {
        Tfrmseletreefl picker(*m_context.connection, *m_context.login, this);
        // A cancelled pick gives an empty code, which clears 编号 and runs no query. A picked
        // category fills 编号 and queries at once.
        const QString code = picker.pick().value_or(CategoryNode()).code;
        m_drugNo->setText(code);
        if (!code.isEmpty())
            runSheet();
    });
    auto *numberRow = new QHBoxLayout;
    numberRow->setSpacing(0);
    numberRow->addWidget(m_drugNo);
    numberRow->addWidget(pick);
    m_drugType = listBox("CbxDrugType", page);
    m_drugType1 = listBox("CbxDrugType1", page);
    m_drugKind = listBox("CbxDrugkind", page);
    m_nation = listBox("CmbDrugNation", page, 5);
    fill(m_nation, kAll, {QStringLiteral("进口药"), QStringLiteral("非进口药")});
    m_cabinet = listBox("CmbCabinet", page);
    m_nameKind = listBox("cboSele", page, 4);
    fill(m_nameKind, kSupplier, {QStringLiteral("生产商")});
    m_names = listBox("cboStr", page, 12);
    // The box is editable so a name can be typed. The filters on the box and on its line edit let
    // eventFilter drop the supplier lookup over it.
    m_names->setEditable(true);
    m_names->installEventFilter(this);
    m_names->lineEdit()->installEventFilter(this);
    m_supplierLookUp = named<LookUpBox>("supplyerLookUp", page);
    m_supplierLookUp->setDropDownRows(20);
    m_supplierLookUp->hide();
    // Moving through the lookup copies the supplier name into the box; an empty key leaves the
    // text as it is.
    connect(m_supplierLookUp, &LookUpBox::moved, this, [this](const QString &key) {
        if (!key.isEmpty())
            m_names->setCurrentText(key);
    });
    connect(m_supplierLookUp, &LookUpBox::closedUp, m_supplierLookUp, &QWidget::hide);
    // activated fires only for user choices, so filling the lists in code does not rerun these
    // slots.
    connect(m_drugType, &QComboBox::activated, this, &TfrmStockCheck::fillSubTypes);
    connect(m_nameKind, &QComboBox::activated, this, &TfrmStockCheck::fillNames);
    m_ignoreRetail = named<QCheckBox>("ckRetailMoney", page, QStringLiteral("忽略零售价"));
    m_ignoreBatch = named<QCheckBox>("CkPasselNo", page, QStringLiteral("忽略批号"));

    QPushButton *query = namedButton(QStringLiteral("查 询"), "Button4", page);
    m_sheetPrint = namedButton(QStringLiteral("打 印"), "Button3", page);
    m_sheetExport = namedButton(QStringLiteral("导  出"), "Button7", page);
    m_history = namedButton(QStringLiteral("盘点记录"), "Button8", page);
    m_differencePrint = namedButton(QStringLiteral("盈亏打印"), "Button9", page);
    // The menu belongs to the button, but it is popped up by hand under the button's bottom-left
    // corner.
    auto *menu = named<QMenu>("PopupMenu1", m_differencePrint);
    connect(namedAction(menu, QStringLiteral("盈亏明细输出"), "N1"), &QAction::triggered, this, &TfrmStockCheck::printDifferences);
    connect(namedAction(menu, QStringLiteral("盘点分税率输出"), "N2"), &QAction::triggered, this, &TfrmStockCheck::printTaxRates);
    connect(m_differencePrint, &QPushButton::clicked, this,
            [this, menu] { menu->popup(m_differencePrint->mapToGlobal(QPoint(0, m_differencePrint->height()))); });
    connect(query, &QPushButton::clicked, this, &TfrmStockCheck::runSheet);
    connect(m_sheetPrint, &QPushButton::clicked, this, &TfrmStockCheck::printSheet);
    connect(m_sheetExport, &QPushButton::clicked, this, [this] { exportGrid(m_sheetGrid); });
    connect(m_history, &QPushButton::clicked, this, &TfrmStockCheck::openHistory);
    // These three boxes run the sheet while typing or on Enter, through eventFilter.
    for (QLineEdit *box : {m_pinyin, m_drugNo, m_itemCode})
        box->installEventFilter(this);

    auto *filters = new QGridLayout;
    filters->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char *, QWidget *> first[] = {{"拼音代码", m_pinyin}, {"通用名", m_drugName}, {"条形码", m_itemCode},
                                                        {"货架号", m_shelfNumber}, {"仓库", m_cabinet}, {"进口", m_nation}};
    const std::pair<const char *, QWidget *> second[] = {{"类型", m_drugType}, {"子类", m_drugType1}, {"种类", m_drugKind}};
    int column = 0;
    // Row 0 holds six label and box pairs. Row 1 starts with 编号 and the picker button, then three
    // pairs, then the supplier or manufacturer choice, which acts as its own label before the
    // names box.
    for (const auto &[label, box] : first) {
        filters->addWidget(new QLabel(QString::fromUtf8(label), page), 0, column++, Qt::AlignRight);
        filters->addWidget(box, 0, column++);
    }
    column = 0;
    filters->addWidget(new QLabel(QStringLiteral("编号"), page), 1, column++, Qt::AlignRight);
    filters->addLayout(numberRow, 1, column++);
    for (const auto &[label, box] : second) {
        filters->addWidget(new QLabel(QString::fromUtf8(label), page), 1, column++, Qt::AlignRight);
        filters->addWidget(box, 1, column++);
    }
    filters->addWidget(m_nameKind, 1, column++, Qt::AlignRight);
    filters->addWidget(m_names, 1, column++);
    auto *buttons = new QHBoxLayout;
    for (QWidget *widget : std::initializer_list<QWidget *>{m_ignoreRetail, m_ignoreBatch})
        buttons->addWidget(widget);
    buttons->addStretch();
    for (QWidget *widget : std::initializer_list<QWidget *>{query, m_sheetPrint, m_differencePrint, m_sheetExport, m_history})
        buttons->addWidget(widget);

    m_sheetGrid = named<DataGrid>("DBGrid2", page);
    m_sheetGrid->setColumns(sheetColumns());
    m_sheetGrid->setDataSet(m_sheet);
    // Keeps 编号, 货架号 and 通用名 in view when the grid scrolls sideways.
    m_sheetGrid->setFrozenColumns(3);
    m_status = named<QLabel>("StatusBar1", page);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(m_sheetGrid, 1);
    layout->addWidget(m_status);
    entryFields({m_drugName, m_shelfNumber, m_cabinet, m_nation, m_drugType, m_drugType1, m_drugKind, m_nameKind}, EnterKey::MovesOn);
    // These boxes keep focus on Enter, because eventFilter queries on their key releases.
    entryFields({m_pinyin, m_drugNo, m_itemCode}, EnterKey::Stays);
    return page;
}

QWidget *TfrmStockCheck::buildMonthPage()
{
    auto *page = named<QWidget>("TabSheet2", this);
    QPushButton *query = namedButton(QStringLiteral("查 询"), "Button1", page);
    m_monthPrint = namedButton(QStringLiteral("打  印"), "Button2", page);
    connect(query, &QPushButton::clicked, this, &TfrmStockCheck::runMonth);
    connect(m_monthPrint, &QPushButton::clicked, this, &TfrmStockCheck::printMonth);
    m_monthGrid = named<DataGrid>("DBGrid1", page);
    m_monthGrid->setColumns(monthColumns());
    // Shares m_period with the period grid, so whichever of the two tabs queried last fills it.
    m_monthGrid->setDataSet(m_period);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttonRow({new QLabel(QStringLiteral("本月每一批次的销售与库存"), page), query, m_monthPrint}, RowAlign::Spread));
    layout->addWidget(m_monthGrid, 1);
    return page;
}

QWidget *TfrmStockCheck::buildPeriodPage()
{
    auto *page = named<QWidget>("TabSheet3", this);
    m_d1 = named<QDateEdit>("d1", page);
    m_d2 = named<QDateEdit>("d2", page);
    m_t1 = named<QTimeEdit>("t1", page);
    m_t2 = named<QTimeEdit>("t2", page);
    for (QDateEdit *date : {m_d1, m_d2}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    for (QTimeEdit *time : {m_t1, m_t2})
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_allWarehouses = named<QCheckBox>("ckCabinet", page, QStringLiteral("忽略存储仓库"));
    QPushButton *query = namedButton(QStringLiteral("查 询"), "Button5", page);
    m_periodPrint = namedButton(QStringLiteral("打  印"), "Button6", page);
    m_periodExport = namedButton(QStringLiteral("导  出"), "Button10", page);
    connect(query, &QPushButton::clicked, this, &TfrmStockCheck::runPeriod);
    connect(m_periodPrint, &QPushButton::clicked, this, &TfrmStockCheck::printPeriod);
    connect(m_periodExport, &QPushButton::clicked, this, [this] { exportGrid(m_periodGrid); });
    m_periodGrid = named<DataGrid>("DBGrid3", page);
    m_periodGrid->setColumns(periodColumns());
    m_periodGrid->setDataSet(m_period);
    connect(m_allWarehouses, &QCheckBox::toggled, this,
            [this](bool on) { m_periodGrid->setColumnVisible(m_periodGrid->columnOfField(QStringLiteral("CabinetName")), !on); });
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttonRow({new QLabel(QStringLiteral("统计时间从"), page), m_d1, m_t1, new QLabel(QStringLiteral("至"), page), m_d2, m_t2,
                                 m_allWarehouses, query, m_periodPrint, m_periodExport},
                                RowAlign::Spread));
    layout->addWidget(m_periodGrid, 1);
    entryFields({m_d1, m_t1, m_d2, m_t2}, EnterKey::MovesOn);
    return page;
}

void TfrmStockCheck::firstShown()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    // fillLists runs before applyRights, both under one wait window.
    m_pages->setCurrentIndex(0);
    fillLists();
    applyRights();
}

void TfrmStockCheck::applyRights()
{
    LoginState &login = *m_context.login;
    // If fetching fails, gModuleRights keeps its previous value and the checks below use that.
    reportDataError(this, [&] { login.gModuleRights = getFormRights(*m_context.connection, login.FUserID, QStringLiteral("库存盘点")); });
    const QString &rights = login.gModuleRights;
    const bool mayPrint = rights.contains(QLatin1String("PRINT"));
    const bool mayExport = rights.contains(QLatin1String("EXP"));
    // The period tabs' prints wait for their query besides.
    m_sheetPrint->setEnabled(mayPrint);
    m_differencePrint->setEnabled(mayPrint);
    // The month and period prints are only turned off here; runMonth and runPeriod turn them on
    // after a successful query.
    if (!mayPrint) {
        m_monthPrint->setEnabled(false);
        m_periodPrint->setEnabled(false);
    }
    for (DataGrid *grid : {m_sheetGrid, m_monthGrid, m_periodGrid}) {
        grid->previewAction()->setEnabled(mayPrint);
        grid->saveAction()->setEnabled(mayExport);
    }
    m_sheetExport->setEnabled(mayExport);
    // Period export also needs the period data to be loaded.
    m_periodExport->setEnabled(mayExport && m_period->active());
    // The history button is enabled only when the rights text lacks this entry.
    m_history->setEnabled(!rights.contains(QStringLiteral("盘点记录查询")));
}

void TfrmStockCheck::fillLists()
{
    reportDataError(this, [this] {
        SocketConnection &connection = *m_context.connection;
        // m_typeCodes maps each trimmed category name to its trimmed key for fillSubTypes; with
        // duplicate names, the last key wins.
        m_typeCodes.clear();
        const LookupLists lists(connection);
        QStringList types;
        for (const LookupEntry &type : lists.categories()) {
            types << type.name.trimmed();
            m_typeCodes.insert(type.name.trimmed(), type.key.trimmed());
        }
        fill(m_drugType, kAll, types);
        fill(m_drugType1, kAll, {});
        fill(m_drugKind, kAll, LookupLists::trimmedNames(lists.kinds()));
        // The warehouse list starts with an empty item rather than 全部.
        fill(m_cabinet, QString(), LookupLists::trimmedNames(lists.warehouses()));
        lists.openSuppliersByPinyin(*m_suppliers);
        m_supplierLookUp->setListSource(m_suppliers, {QStringLiteral("PY_Code"), QStringLiteral("Name")}, QStringLiteral("Name"));
    });
    // This runs outside the error wrapper, so the names list is rebuilt even if loading failed. In
    // supplier mode it is then empty, because m_suppliers is not open.
    fillNames();
}

void TfrmStockCheck::fillSubTypes()
{
    const QString type = m_drugType->currentText().trimmed();
    QStringList subTypes;
    // 全部 or an unknown type gives a sub-type list holding only 全部, without a server call.
    if (type != kAll && m_typeCodes.contains(type))
        reportDataError(this, [&] { subTypes = drugSubTypeList(*m_context.connection, m_typeCodes.value(type)); });
    fill(m_drugType1, kAll, subTypes);
}

void TfrmStockCheck::fillNames()
{
    m_names->clear();
    m_supplierIds.clear();
    // With no choice of name kind, both the list and the id map are left empty.
    if (m_nameKind->currentText().isEmpty())
        return;
    QStringList names;
    if (m_nameKind->currentText() == kSupplier) {
        // If the set is closed or has no Name field, name is -1 and the loop adds nothing.
        const int name = m_suppliers->active() ? m_suppliers->fieldIndex(QStringLiteral("Name")) : -1;
        const int id = m_suppliers->active() ? m_suppliers->fieldIndex(QStringLiteral("Supplyer_ID")) : -1;
        for (int r = 0; name >= 0 && r < m_suppliers->recordCount(); ++r) {
            const QString text = m_suppliers->text(r, name).trimmed();
            names << text;
            // With duplicate names, the last supplier id is kept.
            m_supplierIds.insert(text, m_suppliers->value(r, id).toInt());
        }
    } else {
        // Manufacturers are fetched from the server each time the choice switches to them.
        reportDataError(this, [&] { names = LookupLists::trimmedNames(LookupLists(*m_context.connection).manufacturersByPinyin()); });
    }
    fill(m_names, QString(), names);
}

bool TfrmStockCheck::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the names box, or focus arriving there, in supplier mode drops the lookup over
    // it, but only while it is not already showing.
    if ((watched == m_names || watched == m_names->lineEdit()) && m_nameKind->currentText() == kSupplier
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) && !m_supplierLookUp->isVisible()) {
        m_supplierLookUp->showOver(m_names);
    } else if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Pinyin and 编号 search as the user types: any key release while there is text, except
        // Enter and Tab, reruns the sheet.
        if ((watched == m_pinyin || watched == m_drugNo) && !static_cast<QLineEdit *>(watched)->text().isEmpty() && !enter
            && key != Qt::Key_Tab) {
            runSheet();
        } else if (watched == m_itemCode && enter && !m_itemCode->text().trimmed().isEmpty()) {
            runSheet();
            m_itemCode->clear();
        }
    }
    // Every event is still passed on, so the filter only adds behaviour and never swallows input.
    return TMDIChild::eventFilter(watched, event);
}

QDate TfrmStockCheck::serverDate()
{
    QDate today = QDate::currentDate();
    // Falls back to the local date when the server time can't be read.
    reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); });
    return today;
}

StockCheckSheet::Query TfrmStockCheck::sheetQuery() const
{
    StockCheckSheet::Query query;
    query.snapshotId = m_snapshotId;
    query.snapshotDate = m_snapshotDate;
    query.showZero = m_showZero->isChecked();
    query.zeroDays = m_days->value();
    query.ignoreRetail = m_ignoreRetail->isChecked();
    query.ignoreBatch = m_ignoreBatch->isChecked();
    // Only-differences counts only while it is enabled, that is, while a snapshot is the source.
    query.onlyDifferences = m_onlyDifferences->isEnabled() && m_onlyDifferences->isChecked();
    query.invoiceNo = m_context.login->FUserInvoiceNo;
    // With no workstation settings, the prefix is empty.
    query.likePrefix = m_context.settings ? m_context.settings->gLikePrefix : QString();
    query.pinyin = m_pinyin->text();
    query.itemCode = m_itemCode->text();
    query.drugName = m_drugName->text();
    query.drugNo = m_drugNo->text();
    query.drugType = m_drugType->currentText();
    query.drugType1 = m_drugType1->currentText();
    query.drugKind = m_drugKind->currentText();
    query.nation = m_nation->currentText();
    query.cabinet = m_cabinet->currentText();
    query.shelfNumber = m_shelfNumber->text();
    const QString name = m_names->currentText().trimmed();
    if (!name.isEmpty()) {
        // A supplier name that is not in the loaded list becomes id -1; a manufacturer name is
        // sent as text.
        if (m_nameKind->currentText() == kSupplier)
            query.supplierId = m_supplierIds.value(name, -1);
        else
            query.manufacturer = name;
    }
    return query;
}

void TfrmStockCheck::runSheet()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    StockCheckSheet::Query query = sheetQuery();
    // Only a current-stock query showing zero stock over a positive day count needs today's date,
    // taken from the server. For example, 30 days sends the server date, while 0 days sends none.
    if (query.showZero && query.zeroDays > 0 && !query.fromSnapshot())
        query.today = serverDate();
    // The set is closed before its command and sort field change, and then reopened.
    m_sheet->close();
    m_sheet->setIndexFieldNames(QStringLiteral("DrugName"));
    m_sheet->setCommandText(StockCheckSheet::sheetSql(query));
    reportDataError(this, [this] { m_sheet->open(); });
    // The counted columns are shown only for a snapshot.
    showCountedColumns(query.fromSnapshot());
    // A failed open shows a count of 0.
    m_status->setText(QStringLiteral("当前显示药品数:") + QString::number(m_sheet->active() ? m_sheet->recordCount() : 0));
}

void TfrmStockCheck::showCountedColumns(bool shown)
{
    for (const QString &field : kCountedFields)
        m_sheetGrid->setColumnVisible(m_sheetGrid->columnOfField(field), shown);
}

void TfrmStockCheck::openHistory()
{
    QString rights;
    // Rights are fetched again and stored. A failed fetch leaves them empty, so delete is off and
    // later rights checks find nothing.
    reportDataError(this, [&] { rights = getFormRights(*m_context.connection, m_context.login->FUserID, QStringLiteral("库存盘点")); });
    m_context.login->gModuleRights = rights;
    TfrmSaveStock dialog(m_context.connection, rights.contains(QLatin1String("DELETE")), this);
    runHistory(dialog);
    // No pick (当前库存, a click with no current row, or closing the dialog) switches back to the
    // current stock.
    if (const auto snapshot = dialog.picked())
        useSnapshot(snapshot->autoId, snapshot->saveDate);
    else
        useCurrentStock();
}

void TfrmStockCheck::useSnapshot(int autoId, const QString &saveDate)
{
    m_snapshotId = autoId;
    m_snapshotDate = saveDate;
    m_source->setText(QStringLiteral("历史库存:"));
    m_source->setToolTip(QString::number(autoId));
    m_sourceDate->setText(saveDate);
    m_sourceNo->setText(QLatin1Char('[') + QString::number(autoId) + QLatin1Char(']'));
    m_onlyDifferences->setEnabled(true);
    // A snapshot starts with only differences shown and zero stock shown over 0 days, and then the
    // sheet is queried again.
    m_onlyDifferences->setChecked(true);
    m_showZero->setChecked(true);
    m_days->setValue(0);
    runSheet();
}

void TfrmStockCheck::useCurrentStock()
{
    m_snapshotId = 0;
    m_snapshotDate.clear();
    m_source->setText(QStringLiteral("当前库存"));
    m_source->setToolTip(QString());
    m_sourceDate->clear();
    m_sourceNo->clear();
    // Unlike useSnapshot, this does not query again, so the grid keeps its rows until the next 查询.
    m_onlyDifferences->setChecked(false);
    m_onlyDifferences->setEnabled(false);
    m_showZero->setChecked(false);
}

bool TfrmStockCheck::print(Report &report, ClientDataSet *list, const QString &sourceName, const QString &templateName)
{
    // The source lives only inside this call, so it is removed from the report before returning.
    DataSetReportSource source(*list);
    report.setDataSource(sourceName, &source);
    // A report whose template is already loaded, as in printSheet, is not loaded again, which
    // keeps any text already set on its objects.
    if (!report.fileName().endsWith(templateName)) {
        const ReportResult loaded = report.loadTemplate(templateName, Report::MissingTemplate::Fail);
        if (!loaded) {
            MessageService::error(loaded.error(), QStringLiteral("错误"), this);
            return false;
        }
    }
    showReport(report);
    report.removeDataSource(sourceName);
    return true;
}

void TfrmStockCheck::printSheet()
{
    if (!m_sheet->active())
        return;
    Report report;
    report.setVariable(QStringLiteral("PartType"), m_drugType->currentText());
    report.setVariable(QStringLiteral("otcPartType"), m_drugKind->currentText());
    const QString name = QStringLiteral("药品库存盘点报表.frf");
    const ReportResult loaded = report.loadTemplate(name, Report::MissingTemplate::Fail);
    if (!loaded) {
        MessageService::error(loaded.error(), QStringLiteral("错误"), this);
        return;
    }
    // Unless batches are ignored, the Memo13 object shows the trimmed batch number.
    if (!m_ignoreBatch->isChecked())
        report.setObjectText(QStringLiteral("Memo13"), QStringLiteral("[TRIM([ClientDataSet1.\"PasselNo\"])]"));
    print(report, m_sheet, QStringLiteral("ClientDataSet1"), name);
}

void TfrmStockCheck::printDifferences()
{
    const QString name = QStringLiteral("盘点盈亏输出.frf");
    // The template output is used only for a snapshot and only when the template file exists.
    // Otherwise the sheet grid is previewed with a company header, and that header stays on the
    // grid's printer for later previews.
    if (m_onlyDifferences->isEnabled() && Report::templateExists(name)) {
        if (!m_sheet->active())
            return;
        Report report;
        report.setVariable(QStringLiteral("No"), QString(m_snapshotDate + QLatin1Char('-') + m_sourceNo->text()));
        print(report, m_sheet, QStringLiteral("ClientDataSet1"), name);
        return;
    }
    m_sheetGrid->printer()->setPageHeader(m_context.login->gCompanyName + QStringLiteral("盘点盈亏输出") + QStringLiteral("(页:&[Page])"),
                                          QString(), QStringLiteral("%[Today]"));
    showGridPreview(m_sheetGrid);
}

void TfrmStockCheck::printTaxRates()
{
    const QString name = QStringLiteral("盘点分税率输出.frf");
    if (!Report::templateExists(name)) {
        MessageService::information(QStringLiteral("找不到表<盘点分税率输出>"), QStringLiteral("提示"), this);
        return;
    }
    // This data set is local to the call, and the wait window covers only its query.
    ClientDataSet rates(m_context.connection, kQuery);
    {
        WaitWindowScope wait(QStringLiteral("正在统计分税率......"));
        rates.setCommandText(StockCheckSheet::taxRateSql(sheetQuery()));
        if (!reportDataError(this, [&] { rates.open(); }))
            return;
    }
    Report report;
    // The report number is the snapshot date with [AutoID] for a snapshot; otherwise it is 当前库存
    // with the server date.
    const QString number = m_snapshotId > 0 ? QString(QStringLiteral("日期:") + m_snapshotDate + QLatin1Char('-') + m_sourceNo->text())
                                            : QString(QStringLiteral("当前库存:") + serverDate().toString(QStringLiteral("yyyy-MM-dd")));
    report.setVariable(QStringLiteral("No"), number);
    print(report, &rates, QStringLiteral("ClientDataSet2"), name);
}

void TfrmStockCheck::runMonth()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    m_period->close();
    // Clears the sort left by runPeriod, so the month's rows come in the query's order.
    m_period->setIndexFieldNames(QString());
    m_period->setCommandText(StockCheckSheet::monthSql(serverDate()));
    // The print is enabled only after a successful open, and only with the PRINT right.
    if (reportDataError(this, [this] { m_period->open(); }))
        m_monthPrint->setEnabled(m_context.login->gModuleRights.contains(QLatin1String("PRINT")));
}

void TfrmStockCheck::printMonth()
{
    if (!m_period->active())
        return;
    Report report;
    print(report, m_period, QStringLiteral("ClientDataSet3"), QStringLiteral("库存盘点.frf"));
}

void TfrmStockCheck::runPeriod()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    m_period->close();
    m_period->setIndexFieldNames(QStringLiteral("DrugName"));
    // Start and end each combine a date with a time; the whole-days flag is passed to the query as
    // well.
    m_period->setCommandText(StockCheckSheet::periodSql(m_allWarehouses->isChecked(), QDateTime(m_d1->date(), m_t1->time()),
                                                        QDateTime(m_d2->date(), m_t2->time()), m_wholeDays->isChecked()));
    // A failed query leaves print and export as they were, which after a tab switch means
    // disabled.
    if (!reportDataError(this, [this] { m_period->open(); }))
        return;
    const QString &rights = m_context.login->gModuleRights;
    m_periodPrint->setEnabled(rights.contains(QLatin1String("PRINT")));
    m_periodExport->setEnabled(rights.contains(QLatin1String("EXP")));
}

void TfrmStockCheck::printPeriod()
{
    const QString name = QStringLiteral("库存盘点二.frf");
    if (!Report::templateExists(name) || !m_period->active())
        return;
    // Whole days print dates only; otherwise times are printed to the second.
    const QString format = m_wholeDays->isChecked() ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss");
    Report report;
    const QString period = QStringLiteral("统计时间从:") + QDateTime(m_d1->date(), m_t1->time()).toString(format) + QStringLiteral("至:")
                           + QDateTime(m_d2->date(), m_t2->time()).toString(format);
    report.setVariable(QStringLiteral("seleday"), period);
    print(report, m_period, QStringLiteral("ClientDataSet3"), name);
}

void TfrmStockCheck::exportGrid(DataGrid *grid)
{
    // Export needs an admin login, whatever the EXP right says.
    if (!m_context.login->FIsAdmin) {
        MessageService::information(QStringLiteral("对不起！权限不够，不能执行本操作"), QStringLiteral("提示"), this);
        return;
    }
    grid->setFocus();
    // All rows are selected first so that the whole list is saved.
    grid->selectAllRows();
    grid->saveAs();
}

void TfrmStockCheck::setWholeDays(bool on)
{
    for (QTimeEdit *time : {m_t1, m_t2})
        time->setEnabled(!on);
}

void TfrmStockCheck::tabChanged(int index)
{
    // Switching tabs closes the shared data set and disables both prints, so the month and period
    // tabs must be queried again. The option-bar items show only on the sheet tab, and the
    // whole-days box only on the period tab.
    m_monthPrint->setEnabled(false);
    m_periodPrint->setEnabled(false);
    m_period->close();
    const bool sheet = index == 0;
    m_showZero->setVisible(sheet);
    m_days->setVisible(sheet);
    m_daysLabel->setVisible(sheet);
    m_onlyDifferences->setVisible(sheet);
    m_wholeDays->setVisible(index == 2);
}

} // namespace qwn
