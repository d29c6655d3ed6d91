/*
 * Builds the stock-finance window with two tabs. On the stock tab, a StockFilterPanel and its
 * buttons drive one shared m_stock result, shown in one of three grids: normal, batch-free or
 * maintenance. On the split-pack tab, its own filters drive m_parts in a single grid. stockQuery
 * builds the statement, switches which grid is visible and records the requested shape, and the
 * print, count-print, maintenance-print and export handlers read that shape together with the 忽略批号
 * box. firstShown fills the lists and hides money columns for non-administrators, then applies the
 * module rights, which may hide more buttons and columns. Rows expiring before the opening time
 * plus the configured warning days are coloured, except while a report is being produced.
 */
#include "statistics/TfrmStockFinancial.h"

#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "platform/services/MessageService.h"
#include "statistics/FilterBoxes.h"
#include "statistics/FilterLists.h"
#include "statistics/StockFilterPanel.h"
#include "wire/ResultSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qwn {

namespace {

// The module name under which applyRights asks getFormRights for this window's rights.
const QString kModule = QStringLiteral("库存药品查询");
const QString kAll = QStringLiteral("全部");
// Shown in the wait window while either the stock or the split-pack query runs.
const QString kLoading = QStringLiteral("正在加载数据......");
// The split-pack grid's expiry background: red 235, green 243, blue 217.
const QColor kPaleGreen(235, 243, 217);
// A batch's prices to the cent, with the third and fourth decimals a price may carry, so that a
// row's cost and amount read as its quantity times its prices.
const char *const kPriceFormat = "0.00##";

// Lets the column tables below be written with plain literals, with titles read as UTF-8, field
// names as Latin-1 and the format empty by default.
GridColumn column(const char *field, const char *title, int width, const char *format = "")
{
    return GridColumn(QLatin1String(field), QString::fromUtf8(title), width, QLatin1String(format));
}

// A column with a sum in its footer, formatted to two decimals unless told otherwise; the quantity
// columns pass an empty format instead.
GridColumn summed(const char *field, const char *title, int width, const char *format = "0.00")
{
    return column(field, title, width, format).withFooter(GridFooter::sum());
}

// The first column of a summed grid carries the fixed footer text 合计 to label the sums beside it;
// maintenanceColumns uses plain column for DrugNo, so that grid's footer has no label.
GridColumn totalTitle(const char *field, const char *title, int width)
{
    return column(field, title, width).withFooter(GridFooter::fixed(QStringLiteral("合计")));
}

// Besides laying out the normal grid, this list supplies the field names stockQuery passes to the
// statement for every shape, so adding a column here also asks the query for that field.
QList<GridColumn> normalColumns()
{
    return {totalTitle("DrugNo", "编号", 80),          column("DrugName", "通用名", 140),
            column("DrugSpec", "规格", 90),             column("CabinetName", "仓库", 70),
            summed("InstockTotal", "库存量", 60, ""),   column("InPrice", "进价", 60, kPriceFormat),
            column("shlv", "税率", 40),                 column("hshj", "含税进价", 70, "0.00"),
            column("RetailMoney", "零售价", 60, kPriceFormat), column("InStocktime", "入库时间", 80, "yyyy-mm-dd"),
            column("ManufacturerTime", "生产日期", 80, "yyyy-mm-dd"), column("DrugKind", "种类", 60),
            column("PasselNO", "批号", 80),             column("DrugUnit", "单位", 40),
            column("ValidTime", "有效时间", 80, "yyyy-mm-dd"), summed("Cost", "成本", 70),
            summed("Moeny", "金额", 70),                summed("Gain", "利润", 70),
            column("Quality", "质量", 50),              column("DrugType", "类型", 60),
            column("MedicamentType", "剂型", 50),       column("Manufacturer", "生产厂家", 140),
            column("ProducingArea", "产地", 70),        column("Supplyer", "供应商", 140),
            column("ybflag", "医保类型", 60),           column("zfbl", "自负比例", 60)};
}

QList<GridColumn> batchFreeColumns()
{
    return {totalTitle("DrugNo", "编号", 80),        column("DrugName", "通用名", 160),
            column("DrugSpec", "规格", 100),          summed("InstockTotal", "库存量", 70, ""),
            column("InPrice", "进价", 70, kPriceFormat), column("RetailMoney", "零售价", 70, kPriceFormat),
            summed("Cost", "成本", 80),               summed("Gain", "利润", 80),
            column("Manufacturer", "生产厂家", 160),  column("Supplyer", "供应商", 140)};
}

QList<GridColumn> maintenanceColumns()
{
    return {column("DrugNo", "编号", 80),            column("DrugName", "通用名", 160),
            column("DrugSpec", "规格", 100),          summed("InstockTotal", "库存量", 70, ""),
            column("PasselNO", "批号", 90),           column("DrugUnit", "单位", 50),
            column("ValidTime", "有效时间", 90, "yyyy-mm-dd"), column("Quality", "质量", 60),
            column("DrugType", "类型", 70),           column("MedicamentType", "剂型", 60),
            column("Manufacturer", "生产厂家", 160),  column("ProducingArea", "产地", 90)};
}

// The field names must match the columns the split-pack statement returns, spelled exactly as they
// stand here.
QList<GridColumn> splitPackColumns()
{
    return {totalTitle("DrugNo", "编号", 80),         column("PartName", "拆零药品名", 150),
            column("PartSpec", "规格", 80),            column("DrugType", "种类", 60),
            column("PasselNO", "批号", 80),            column("DrugKind", "类型", 60),
            column("PartUnit", "单位", 40),            column("InPrince", "进价", 60, kPriceFormat),
            summed("Cost", "成本", 70),                column("OutPrice", "零售价", 60, kPriceFormat),
            summed("StockAmount", "库存量", 60, ""),   summed("Money", "金额", 70),
            summed("Gain", "利润", 70),                column("Cabinet", "仓库", 70),
            column("InStocktime", "入库时间", 80, "yyyy-mm-dd"), column("ValidTime", "有效期", 80, "yyyy-mm-dd"),
            column("Manufacturer", "生产厂家", 140),   column("Name", "供应商", 140)};
}

// Matches by displayed title, not by field name, so every column with a listed title is hidden,
// and titles the grid lacks are simply ignored.
void hideTitles(DataGrid *grid, const QStringList &titles)
{
    const QList<GridColumn> columns = grid->columns();
    for (int k = 0; k < columns.size(); ++k) {
        if (titles.contains(columns.at(k).title))
            grid->setColumnVisible(k, false);
    }
}

// Every list box starts with 全部 as item 0; firstShown clears m_partType and m_partType1 and puts
// 全部 back first, so index 0 always means no restriction by type.
QComboBox *combo(const char *name, QWidget *parent)
{
    auto *box = named<QComboBox>(name, parent);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(6);
    box->addItem(kAll);
    return box;
}

} // namespace

TfrmStockFinancial::TfrmStockFinancial(const WindowContext &context, QWidget *parent)
    : StatisticsWindow(context, EnterKey::MovesOn, parent),
      m_stock(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_parts(new ClientDataSet(context.connection, QStringLiteral("UsersQuery"), this))
{
    setObjectName(QStringLiteral("frmStockFinancial"));
    setWindowTitle(QStringLiteral("药品库存财务管理"));
    m_pages = named<QTabWidget>("PageControl1", this);
    m_pages->addTab(buildStockTab(), QStringLiteral("库存药品"));
    m_pages->addTab(buildSplitPackTab(), QStringLiteral("拆零药品"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pages);

    // Colours are applied only after both tabs are built, because findChildren can reach only
    // grids that already exist.
    const GridColors colors = GridColors::fromSettings();
    for (DataGrid *grid : findChildren<DataGrid *>()) {
        grid->setFooterColor(colors.footer);
        grid->setAlternateRowColor(colors.alternateRow);
    }
    // The local clock is the fallback: if reading the server time fails, the error is reported and
    // this value stays, and both the default dates and the expiry cutoff come from it.
    m_openedAt = QDateTime::currentDateTime();
    reportDataError(this, [this] { m_openedAt = serverNow(*m_context.connection); });
    // The default stock range runs from the day before opening to the opening day; opened on the
    // 10th, it covers the 9th to the 10th.
    m_filters->setDates(m_openedAt.date().addDays(-1), m_openedAt.date());
    // Without settings, or with a blank or non-numeric value, toInt yields 0, so the expiry cutoff
    // is the opening moment itself.
    m_warnDays = m_context.settings ? m_context.settings->gWarnDays.trimmed().toInt() : 0;
    m_normalGrid->setRowColor([this](int row) { return stockRowColor(row); });
    // Split-pack rows that are expiring get red text on the pale green background; both callbacks
    // return an empty colour while m_printing is set.
    m_partGrid->setRowColor([this](int row) { return !m_printing && expiring(m_parts, row) ? QColor(Qt::red) : QColor(); });
    m_partGrid->setRowBackground([this](int row) { return !m_printing && expiring(m_parts, row) ? kPaleGreen : QColor(); });
}

// SaveSelectionAs makes saving cover the selected rows, which is why exportStock selects all rows
// before saving.
DataGrid *TfrmStockFinancial::makeGrid(const char *name, QWidget *parent, const QString &previewTitle)
{
    auto *grid = named<DataGrid>(name, parent);
    grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    grid->setExportFileName(QStringLiteral("库存药品"));
    grid->printer()->setPageHeader(previewTitle);
    return grid;
}

QWidget *TfrmStockFinancial::buildStockTab()
{
    auto *page = named<QWidget>("TabSheet1", this);
    m_filters = new StockFilterPanel(m_context,
                                     StockFilterPanel::StockDates | StockFilterPanel::Commission | StockFilterPanel::Advanced
                                         | StockFilterPanel::SupplierName | StockFilterPanel::Conclusion,
                                     page);
    auto *query = namedButton(QStringLiteral("查  询"), "BtnTotalOk", page);
    auto *print = m_print = namedButton(QStringLiteral("打  印"), "BtnPrint", page);
    m_countPrint = namedButton(QStringLiteral("盘存打印"), "Button4", page);
    // Stays hidden until noBatchToggled shows it, and only when 忽略批号 is ticked and printing is
    // allowed.
    m_countPrint->setVisible(false);
    m_saveAs = namedButton(QStringLiteral("导  出"), "btSaveAs", page);
    // Export stays disabled until a stock query opens successfully; ticking or clearing 忽略批号
    // disables it again.
    m_saveAs->setEnabled(false);
    m_noBatch = named<QCheckBox>("ckNoPasselNo", page, QStringLiteral("忽略批号(仅供盘存打印查询)"));

    auto *green = named<QFrame>("yanghuPanel", page);
    green->setAutoFillBackground(true);
    QPalette palette = green->palette();
    palette.setColor(QPalette::Window, QColor(204, 236, 204));
    green->setPalette(palette);
    auto *maintenanceQuery = namedButton(QStringLiteral("养护查询"), "Button5", green);
    m_maintenancePrint = namedButton(QStringLiteral("打印养护记录"), "yhPrint", green);
    m_maintenancePrint->setEnabled(false);
    auto *greenRow = new QHBoxLayout(green);
    greenRow->setContentsMargins(6, 2, 6, 2);
    greenRow->addWidget(new QLabel(QStringLiteral("养护方式"), green));
    greenRow->addWidget(m_filters->maintenanceWayBox());
    greenRow->addWidget(new QLabel(QStringLiteral("养护结论"), green));
    greenRow->addWidget(m_filters->conclusionBox());
    greenRow->addWidget(maintenanceQuery);
    greenRow->addWidget(m_maintenancePrint);

    auto *actions = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{query, print, m_countPrint, m_saveAs, m_noBatch})
        actions->addWidget(w);
    actions->addStretch();
    actions->addWidget(green);

    const QString title = QStringLiteral("库存药品输出(页:&[Page])");
    // All three grids share one page and one print title, and only one is visible at a time;
    // stockQuery chooses which one.
    m_normalGrid = makeGrid("DBGrid1", page, title);
    m_normalGrid->setColumns(normalColumns());
    m_batchFreeGrid = makeGrid("DBGrid11", page, title);
    m_batchFreeGrid->setColumns(batchFreeColumns());
    m_batchFreeGrid->hide();
    m_maintenanceGrid = makeGrid("DBGridEh1", page, title);
    m_maintenanceGrid->setColumns(maintenanceColumns());
    m_maintenanceGrid->hide();

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_filters);
    layout->addLayout(actions);
    // Each grid gets stretch 1, but the hidden ones take no space, so the visible grid fills the
    // page.
    for (DataGrid *grid : {m_normalGrid, m_batchFreeGrid, m_maintenanceGrid})
        layout->addWidget(grid, 1);

    connect(query, &QPushButton::clicked, this, [this] { stockQuery(Shape::Normal); });
    connect(maintenanceQuery, &QPushButton::clicked, this, [this] { stockQuery(Shape::Maintenance); });
    // The panel's own search request runs the same normal query as 查询, so it too becomes a
    // batch-free run when 忽略批号 is ticked.
    connect(m_filters, &StockFilterPanel::searchRequested, this, [this] { stockQuery(Shape::Normal); });
    connect(print, &QPushButton::clicked, this, &TfrmStockFinancial::printStock);
    connect(m_countPrint, &QPushButton::clicked, this, &TfrmStockFinancial::printStockCount);
    connect(m_maintenancePrint, &QPushButton::clicked, this, &TfrmStockFinancial::printMaintenance);
    connect(m_saveAs, &QPushButton::clicked, this, &TfrmStockFinancial::exportStock);
    connect(m_noBatch, &QCheckBox::toggled, this, &TfrmStockFinancial::noBatchToggled);
    return page;
}

QWidget *TfrmStockFinancial::buildSplitPackTab()
{
    auto *page = named<QWidget>("TabSheet2", this);
    m_partName = named<QLineEdit>("EdtPartName", page);
    m_partType = combo("CmbPartType", page);
    m_partType1 = combo("CmbPartType1", page);
    m_partKind = combo("CmbPartKind", page);
    m_partPinyin = named<QLineEdit>("EdtPart_Code", page);
    m_partDrugNo = named<QLineEdit>("edtPDrugNo", page);
    auto *query = namedButton(QStringLiteral("查  询"), "BtnPartOK", page);
    auto *print = m_partPrint = namedButton(QStringLiteral("打  印"), "Button2", page);
    m_partDelete = namedButton(QStringLiteral("删 除"), "btPartDelete", page);

    auto *filters = new QGridLayout;
    const QList<QPair<QString, QWidget *>> pairs{{QStringLiteral("拆零药品名"), m_partName}, {QStringLiteral("药品类型"), m_partType},
                                                 {QString(), m_partType1},                   {QStringLiteral("药品种类"), m_partKind},
                                                 {QStringLiteral("拼音代码"), m_partPinyin}, {QStringLiteral("编号"), m_partDrugNo}};
    // Each filter takes two grid columns, its label at k*2 and its field at k*2+1; m_partType1 has
    // no label, so for k=2 column 4 stays empty and the box sits in column 5, right after
    // m_partType.
    for (int k = 0; k < pairs.size(); ++k) {
        if (!pairs.at(k).first.isEmpty())
            filters->addWidget(new QLabel(pairs.at(k).first, page), 0, k * 2, Qt::AlignRight);
        filters->addWidget(pairs.at(k).second, 0, k * 2 + 1);
        filters->setColumnStretch(k * 2 + 1, 1);
    }
    m_partGrid = makeGrid("DBGrid2", page, QStringLiteral("拆零库存药品输出(页:&[Page])"));
    m_partGrid->setColumns(splitPackColumns());

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(filters);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {query, print, m_partDelete})
        buttons->addWidget(button);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(m_partGrid, 1);

    connect(query, &QPushButton::clicked, this, &TfrmStockFinancial::splitPackQuery);
    connect(print, &QPushButton::clicked, this, &TfrmStockFinancial::printSplitPack);
    connect(m_partDelete, &QPushButton::clicked, this, &TfrmStockFinancial::deleteSplitPack);
    // Picking a type refills the second type box through the filter panel's cascade, and any data
    // error is reported rather than propagated.
    connect(m_partType, &QComboBox::activated, this,
            [this] { reportDataError(this, [this] { m_filters->cascade(m_partType, m_partType1, false); }); });
    // These three edits start a split-pack query from the keyboard; eventFilter decides which keys
    // count.
    for (QLineEdit *box : {m_partName, m_partPinyin, m_partDrugNo})
        box->installEventFilter(this);
    return page;
}

void TfrmStockFinancial::firstShown()
{
    // Money columns are hidden before applyRights runs, and the rights can only hide further
    // columns, never show these again.
    if (!m_context.login->FIsAdmin)
        hideMoneyColumns();
    reportDataError(this, [this] {
        m_filters->fillLists();
        const QList<QPair<QString, QString>> &categories = m_filters->categoryCodes();
        // The category boxes are rebuilt only when categories came back; otherwise they keep the
        // lone 全部 item combo added.
        if (!categories.isEmpty()) {
            m_partType->clear();
            m_partType->addItem(kAll);
            // Only the names go into the box, so item i corresponds to category i-1 because 全部
            // sits in front.
            for (const auto &[name, code] : categories)
                m_partType->addItem(name);
            m_partType1->clear();
            m_partType1->addItem(kAll);
        }
        statisticsparts::fillKinds(*m_context.connection, {m_partKind});
    });
    // Deletion is offered to administrators only, and applyRights may still hide it when the
    // DELETE right is absent.
    m_partDelete->setVisible(m_context.login->FIsAdmin);
    m_pages->setCurrentIndex(0);
    applyRights();
}

void TfrmStockFinancial::hideMoneyColumns()
{
    // Purchase prices (with tax too), cost and profit are the administrator's to see.
    const QStringList money{QStringLiteral("进价"), QStringLiteral("含税进价"), QStringLiteral("成本"), QStringLiteral("利润")};
    hideTitles(m_normalGrid, money);
    hideTitles(m_partGrid, money);
    // The batch-free grid has no 含税进价 column and hides only 进价 and 利润; the maintenance grid
    // carries no money columns and is left alone.
    hideTitles(m_batchFreeGrid, {QStringLiteral("进价"), QStringLiteral("利润")});
}

void TfrmStockFinancial::applyRights()
{
    QString rights;
    // If the lookup fails, rights stay empty, so every print button, delete and export are hidden
    // and preview and save are disabled on all four grids.
    reportDataError(this, [&] { rights = getFormRights(*m_context.connection, m_context.login->FUserID, kModule); });
    // Stored on the shared login state so that other code can read the rights this window loaded.
    m_context.login->gModuleRights = rights;
    const QList<DataGrid *> grids{m_normalGrid, m_batchFreeGrid, m_maintenanceGrid, m_partGrid};
    // Kept for noBatchToggled, which may show the count-print button only when printing is
    // allowed.
    m_mayPrint = rights.contains(QLatin1String("PRINT"));
    if (!m_mayPrint) {
        for (QPushButton *print : {m_print, m_maintenancePrint, m_countPrint, m_partPrint})
            print->setVisible(false);
    }
    if (!rights.contains(QLatin1String("DELETE")))
        m_partDelete->setVisible(false);
    const bool mayExport = rights.contains(QLatin1String("EXP"));
    if (!mayExport)
        m_saveAs->setVisible(false);
    for (DataGrid *grid : grids) {
        grid->previewAction()->setEnabled(m_mayPrint);
        grid->saveAction()->setEnabled(mayExport);
        const QList<GridColumn> columns = grid->columns();
        // Any column whose title occurs inside the rights text is hidden; because contains tests
        // substrings, rights containing 含税进价 also hide the 进价 column. Empty titles are skipped
        // because every string contains the empty string.
        for (int k = 0; k < columns.size(); ++k) {
            if (!columns.at(k).title.isEmpty() && rights.contains(columns.at(k).title))
                grid->setColumnVisible(k, false);
        }
    }
}

// m_shape records the requested shape, which stockQuery leaves Normal even when a batch-free query
// ran, so the batch-free case is recovered from the box; noBatchToggled disables export whenever
// the box changes, so exportStock reaches this only while the box still matches the last query.
DataGrid *TfrmStockFinancial::shownStockGrid() const
{
    if (m_shape == Shape::Maintenance)
        return m_maintenanceGrid;
    return m_noBatch->isChecked() && m_shape == Shape::Normal ? m_batchFreeGrid : m_normalGrid;
}

void TfrmStockFinancial::noBatchToggled(bool on)
{
    // The open result was shaped for the other grid layout, so it is dropped and export disabled
    // until the next query.
    m_stock->close();
    m_countPrint->setVisible(on && m_mayPrint);
    m_saveAs->setEnabled(false);
}

void TfrmStockFinancial::stockQuery(Shape shape)
{
    // 查询 with 忽略批号 ticked runs BatchFree, without it Normal; 养护查询 always runs Maintenance,
    // whatever the box says.
    const Shape run = shape == Shape::Normal && m_noBatch->isChecked() ? Shape::BatchFree : shape;
    StockFilter filter = m_filters->filter();
    filter.userInvoiceNo = m_context.login->FUserInvoiceNo;
    QStringList fields;
    for (const GridColumn &column : m_normalGrid->columns())
        fields << column.fieldName;
    // A 高级 condition that is no single expression is refused before the last result goes.
    Sql statement;
    if (!reportDataError(this, [&] { statement = StockValuationQuery::statement(run, filter, fields); }))
        return;
    // The shape and the maintenance-print button change only once a statement exists, so a refused
    // condition leaves them as the last query set them.
    m_shape = shape;
    m_maintenancePrint->setEnabled(shape == Shape::Maintenance);
    WaitWindowScope wait(kLoading);
    m_stock->close();
    // Every grid drops its data set after the close, so none keeps showing rows from the closed
    // result.
    for (DataGrid *grid : {m_normalGrid, m_batchFreeGrid, m_maintenanceGrid})
        grid->setDataSetModel(nullptr);
    DataGrid *grid = run == Shape::Maintenance ? m_maintenanceGrid : run == Shape::BatchFree ? m_batchFreeGrid : m_normalGrid;
    for (DataGrid *each : {m_normalGrid, m_batchFreeGrid, m_maintenanceGrid})
        each->setVisible(each == grid);
    // Orders the result by drug name.
    m_stock->setIndexFieldNames(QStringLiteral("DrugName"));
    m_stock->setCommandText(statement);
    // On failure the chosen grid stays visible but empty, with no data set attached.
    if (!reportDataError(this, [this] { m_stock->open(); }))
        return;
    grid->setDataSet(m_stock);
    m_saveAs->setEnabled(true);
}

void TfrmStockFinancial::splitPackQuery()
{
    WaitWindowScope wait(kLoading);
    SplitPackFilter filter;
    // Without settings the prefix is empty; the combo texts are passed as shown, including 全部.
    filter.likePrefix = m_context.settings ? m_context.settings->gLikePrefix : QString();
    filter.partName = m_partName->text();
    filter.drugType = m_partType->currentText();
    filter.drugType1 = m_partType1->currentText();
    filter.drugKind = m_partKind->currentText();
    filter.pinyinCode = m_partPinyin->text();
    filter.drugNo = m_partDrugNo->text();
    m_parts->close();
    m_parts->setCommandText(StockValuationQuery::splitPackStatement(filter));
    // The grid is attached only when the open succeeds.
    if (reportDataError(this, [this] { m_parts->open(); }))
        m_partGrid->setDataSet(m_parts);
}

void TfrmStockFinancial::deleteSplitPack()
{
    // Nothing happens on a closed or empty result.
    if (!m_parts->active() || m_parts->isEmpty())
        return;
    const QString name = m_parts->fieldByName(QStringLiteral("PartName")).asString().trimmed();
    if (MessageService::box(QStringLiteral("你真的要删除[") + name + QStringLiteral("]吗？"), QStringLiteral("警告"),
                            MessageButtons::OkCancel, MessageIcon::Warning, this)
        == MsgCancel)
        return;
    // The current row is identified by its AutoIndex, and after a successful delete the whole
    // query reruns so the grid drops the row.
    const qint64 key = m_parts->fieldByName(QStringLiteral("AutoIndex")).asInteger();
    if (reportDataError(this, [&] { StockValuationQuery::deleteSplitPack(*m_context.connection, key); }))
        splitPackQuery();
}

bool TfrmStockFinancial::expiring(ClientDataSet *data, int row) const
{
    // The cutoff is the opening time plus m_warnDays; opened on 1 March with 30 warning days, the
    // cutoff is 31 March.
    return expiresBefore(data, row, m_openedAt.addDays(m_warnDays));
}

QColor TfrmStockFinancial::stockRowColor(int row) const
{
    // Colours rows only while the normal grid is attached to m_stock; after a batch-free or
    // maintenance query stockQuery leaves it detached, so no row there is coloured.
    return !m_printing && m_normalGrid->dataSet() == m_stock && expiring(m_stock, row) ? QColor(Qt::red) : QColor();
}

void TfrmStockFinancial::print(const QString &templateName, ClientDataSet *data, const QHash<QString, QVariant> &variables)
{
    if (!Report::templateExists(templateName)) {
        MessageService::notice(QStringLiteral("找不到打印模板！"), this);
        return;
    }
    // Set for the whole load and preview so the row colour callbacks return no colour, and cleared
    // whatever the result.
    m_printing = true;
    DataSetReportSource source(*data);
    Report report;
    // Templates reach the rows as PartQry for the split-pack result and StockQry for everything
    // else.
    report.setDataSource(data == m_parts ? QStringLiteral("PartQry") : QStringLiteral("StockQry"), &source);
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        report.setVariable(it.key(), it.value());
    ReportResult result = report.loadTemplate(templateName, Report::MissingTemplate::Fail);
    if (result)
        result = m_context.mdiArea ? report.previewInMdiArea(m_context.mdiArea) : report.previewModal(this);
    m_printing = false;
    if (!result)
        MessageService::error(result.error(), QStringLiteral("错误"), this);
}

void TfrmStockFinancial::printStock()
{
    // The stock template needs the normal grid's fields, so output is refused after a maintenance
    // query or while 忽略批号 is ticked.
    if (m_shape == Shape::Maintenance) {
        MessageService::notice(QStringLiteral("点击了<养护查询>,不包括部分字段名,不能[普通打印]输出\n要<打印>请重新<查询>!"), this);
        return;
    }
    if (m_noBatch->isChecked()) {
        MessageService::notice(QStringLiteral("不能[普通打印]输出,不包括部分字段名,请去掉<忽略批号>选项\n重新<查询>后再<打印>!"), this);
        return;
    }
    if (m_stock->active())
        print(QStringLiteral("药品库存报表.frf"), m_stock,
              QHash<QString, QVariant>{{QStringLiteral("PartType"), m_filters->filter().drugType}, {QStringLiteral("isShopman"), m_context.login->FIsAdmin}});
}

void TfrmStockFinancial::printStockCount()
{
    const QString name = QStringLiteral("药品库存报表(无批号).frf");
    // Unlike print(), a missing template here gives no notice; the button silently does nothing.
    if (!m_noBatch->isChecked() || !Report::templateExists(name))
        return;
    if (m_shape == Shape::Maintenance) {
        MessageService::notice(QStringLiteral("点击了<养护查询>,不包括部分字段名,不能[普通打印]输出\n要<打印>请重新<查询>!"), this);
        return;
    }
    if (m_stock->active())
        print(name, m_stock, QHash<QString, QVariant>{{QStringLiteral("PartType"), m_filters->filter().drugType}, {QStringLiteral("isShopman"), m_context.login->FIsAdmin}});
}

void TfrmStockFinancial::printMaintenance()
{
    // The button is enabled only after a maintenance query, so the open result has the maintenance
    // shape.
    if (!m_stock->active())
        return;
    // The company name is followed by the maintenance way in 【】 brackets, and the chosen
    // conclusion is passed as 合格.
    const QString company = m_context.login->gCompanyName + QStringLiteral("【") + m_filters->maintenanceWayText() + QStringLiteral("】");
    print(QStringLiteral("库存药品养护记录报表.frf"), m_stock,
          QHash<QString, QVariant>{{QStringLiteral("otcPartType"), m_filters->filter().drugKind},
           {QStringLiteral("PartType"), m_filters->filter().drugType},
           {QStringLiteral("isShopman"), m_context.login->FIsAdmin},
           {QStringLiteral("单位名称"), company},
           {QStringLiteral("合格"), m_filters->conclusionBox()->currentText().trimmed()}});
}

void TfrmStockFinancial::printSplitPack()
{
    // Takes the type from the split-pack tab's own box, not from the stock filter panel.
    if (m_parts->active())
        print(QStringLiteral("拆零药品库存报表.frf"), m_parts,
              QHash<QString, QVariant>{{QStringLiteral("PartType"), m_partType->currentText()}, {QStringLiteral("isShopMan"), m_context.login->FIsAdmin}});
}

void TfrmStockFinancial::exportStock()
{
    // Requires administrator status on top of the EXP right that governs the button's visibility.
    if (!m_context.login->FIsAdmin) {
        MessageService::notice(QStringLiteral("对不起！权限不够，不能执行本操作"), this);
        return;
    }
    DataGrid *grid = shownStockGrid();
    grid->setFocus();
    // Saving covers only the selected rows, so all rows are selected first and the selection is
    // cleared afterwards.
    grid->selectAllRows();
    grid->saveAs();
    grid->clearSelection();
}

bool TfrmStockFinancial::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (box && (event->type() == QEvent::KeyRelease || event->type() == QEvent::KeyPress) && !box->text().isEmpty()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // The part-name box queries on an Enter press. The pinyin and number boxes query on every
        // non-Enter key release, so each typed character reruns the query. Once a box is emptied,
        // for example by deleting its last character, nothing runs.
        if (box == m_partName ? (enter && event->type() == QEvent::KeyPress) : (!enter && event->type() == QEvent::KeyRelease))
            splitPackQuery();
    }
    // The event is never consumed here; it always goes on to the base filter.
    return TMDIChild::eventFilter(watched, event);
}

} // namespace qwn
