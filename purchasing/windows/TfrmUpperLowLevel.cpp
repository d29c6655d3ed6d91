/*
 * Builds a three-tab window over three client data sets: tabs 1 and 2 list the drugs above their
 * upper or below their lower stock limit, and tab 3 lists the purchase plan. A tab number n always
 * maps to index n - 1 in m_lists and m_grids, and in m_search for tabs 1 and 2. Each button
 * handler runs its StockLimitPlan (m_plan) call inside reportDataError. Only when that call
 * succeeds does the handler reopen the list through openList or change the cached row locally. One
 * GridPrinter serves all three grids, so printGrid sets its page header just before each preview,
 * and the rights read at construction decide the print and export controls.
 */
#include "purchasing/TfrmUpperLowLevel.h"

#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/InputQuery.h"
#include "common/widgets/TfrmInputDlg.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "masterdata/CloseGlyph.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridPrinter.h"
#include "purchasing/ListSearchBox.h"
#include "purchasing/PlanPick.h"
#include "purchasing/TfrmDruginfoSearchCaiGou.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

const QString kModule = QStringLiteral("计划采购单");
const QString kLoading = QStringLiteral("正在加载数据......");
const QString kNotLoaded = QStringLiteral("请先<加载数据>后再操作!");

// Field and format are Latin-1 literals, while the title goes through fromUtf8 so the Chinese
// column titles keep their characters.
GridColumn column(const char *field, const char *title, int width, const char *format = "")
{
    return GridColumn(QLatin1String(field), QString::fromUtf8(title), width, QLatin1String(format));
}

// "合计" under the first column and the row count under the second.
QList<GridColumn> withCountFooter(QList<GridColumn> columns)
{
    // Needs at least two columns, since indexes 0 and 1 are used directly; the two callers pass
    // nine and eleven columns.
    columns[0] = columns[0].withFooter(GridFooter::fixed(QStringLiteral("合计")));
    columns[1] = columns[1].withFooter(GridFooter::count());
    return columns;
}

QList<GridColumn> warningColumns()
{
    // The nine columns shared by tabs 1 and 2; InputCount holds the confirmed quantity that the
    // row colouring in buildWarningTab reads.
    return withCountFooter({column("DrugNo", "编号", 80), column("DrugName", "通用名", 160), column("DrugSpec", "规格", 100),
                            column("Manufacturer", "生产厂家", 180), column("InstockTotal", "当前库存", 70),
                            column("LowLevel", "最少库存", 70), column("UpperLevel", "最多库存", 70),
                            column("Need", "将调整数量", 80), column("InputCount", "确认数量", 70)});
}

QList<GridColumn> planColumns()
{
    return withCountFooter({column("DrugNo", "编号", 80), column("DrugName", "通用名", 160), column("DrugSpec", "规格", 100),
                            column("DrugUnit", "单位", 45), column("shlV", "税率", 45), column("RetailMoney", "零售价", 65, "0.00"),
                            column("Manufacturer", "生产厂家", 180), column("Need", "计划进货", 70),
                            column("inprice", "进价", 70, "0.0000"), column("name", "供应商", 180),
                            column("saleAmount", "销量", 60)});
}

QString trimmedField(ClientDataSet *list, const char *field)
{
    return list->fieldByName(QLatin1String(field)).asString().trimmed();
}

QString rowDescription(ClientDataSet *list)
{
    // Joins number, name, spec and origin with carriage returns into the multi-line text that
    // deleteDrug shows in its confirmation and changeNeed shows in its input box.
    return QStringLiteral("编号:") + trimmedField(list, "DrugNo") + QLatin1Char('\r') + QStringLiteral("品名:")
        + trimmedField(list, "DrugName") + QLatin1Char('\r') + QStringLiteral("规格:") + trimmedField(list, "DrugSpec")
        + QLatin1Char('\r') + QStringLiteral("产地:") + trimmedField(list, "Manufacturer");
}

} // namespace

TfrmUpperLowLevel::TfrmUpperLowLevel(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent), m_context(context), m_plan(*context.connection)
{
    setObjectName(QStringLiteral("frmUpperLowLevel"));
    setWindowTitle(QStringLiteral("库存上下限输出"));
    // The data sets are created before any tab is built, because makeGrid binds each grid to
    // m_lists[tab - 1].
    for (int tab = 0; tab < 3; ++tab)
        m_lists[tab] = new ClientDataSet(context.connection, QStringLiteral("UserQry"), this);
    m_printer = new GridPrinter(this);
    // Only an initial header: printGrid replaces it with the tab's own header before each preview.
    m_printer->setPageHeader(QStringLiteral("药品信息输出(页:&[Page])"));

    m_pages = named<QTabWidget>("PageControl1", this);
    // The tabs are added in the order of their numbers (index 0 is tab 1, index 2 is the plan).
    // keyPressEvent and the index-based arrays depend on this order.
    m_pages->addTab(buildWarningTab(1), QStringLiteral("库存上限药品预警"));
    m_pages->addTab(buildWarningTab(2), QStringLiteral("库存药品下限预警"));
    m_pages->addTab(buildPlanTab(), QStringLiteral("库存需求量采购单"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pages);

    // Settings may be null, and then the grids keep their default footer and row colours.
    if (context.settings) {
        for (DataGrid *grid : m_grids) {
            grid->setFooterColor(GridColors::fromWindowsColor(context.settings->gGridFooterColor));
            grid->setAlternateRowColor(GridColors::fromWindowsColor(context.settings->gGridAltRowColor));
        }
    }
    // The window first shows on the plan's tab and reads the plan's rights in every mode; the
    // menu then hides the tabs its mode does not show.
    m_pages->setCurrentIndex(2);
    // applyRights uses m_planPrint, m_planExport and all three grids, so it can run only after
    // every tab is built.
    applyRights();
}

TfrmUpperLowLevel::~TfrmUpperLowLevel() = default;

// tab is 1-based. Multi-select is turned on so that exportGrid can select every row before the
// grid saves its selection.
DataGrid *TfrmUpperLowLevel::makeGrid(int tab, const char *name, const QList<GridColumn> &columns, QWidget *parent)
{
    auto *grid = named<DataGrid>(name, parent);
    grid->setDataSet(m_lists[tab - 1]);
    grid->setColumns(columns);
    grid->setMultiSelect(true);
    grid->setPrinter(m_printer);
    grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    grid->setExportFileName(QStringLiteral("采购输出"));
    grid->setExportFormats({TableExport::Format::Xlsx, TableExport::Format::Txt, TableExport::Format::Csv,
                            TableExport::Format::Html, TableExport::Format::Rtf});
    m_grids[tab - 1] = grid;
    return grid;
}

QWidget *TfrmUpperLowLevel::buildWarningTab(int tab)
{
    // over is true only for tab 1. Tab 2 gets the lower-limit object names and two extra buttons.
    const bool over = tab == 1;
    auto *page = named<QWidget>(over ? "TabSheet1" : "TabSheet2", m_pages);
    auto *rebuild = namedButton(QStringLiteral("重新加载"), over ? "Button3" : "Button6", page);
    auto *load = namedButton(QStringLiteral("加 载"), over ? "Button4" : "Button5", page);
    auto *search = new ListSearchBox(page, over ? "uEdtPY_Code" : "lEdtPY_Code", over ? "uSearchType" : "lSearchType");
    // The search box calls back with its own tab, so each warning tab reopens only its own list
    // with a filtered statement.
    search->search = [this, tab] { this->search(tab); };
    m_search[tab - 1] = search;
    auto *hint = new QLabel(QStringLiteral("(F3切换)"), page);
    auto *confirm = namedButton(QStringLiteral("修 改"), over ? "btnUpperEnter" : "btnLowEnter", page);
    auto *print = namedButton(QStringLiteral("打 印"), over ? "SpeedButton2" : "SpeedButton1", page);
    auto *exportButton = namedButton(QStringLiteral("导  出"), over ? "btSaveAs" : "Button1", page);
    DataGrid *grid = makeGrid(tab, over ? "DBGrid1" : "DBGrid2", warningColumns(), page);
    ClientDataSet *list = m_lists[tab - 1];
    // A row is red when its InputCount is above zero; for example 5 paints the row red and 0
    // leaves the default colour. The field is looked up on each call, so a list that lacks the
    // column paints nothing.
    grid->setRowColor([list](int row) {
        const int field = list->fieldIndex(QStringLiteral("InputCount"));
        return field >= 0 && list->value(row, field).toDouble() > 0 ? QColor(Qt::red) : QColor();
    });

    auto *bar = new QHBoxLayout;
    bar->addWidget(rebuild);
    bar->addWidget(load);
    bar->addSpacing(12);
    bar->addWidget(hint);
    bar->addWidget(search->typeLabel());
    bar->addWidget(search->edit());
    bar->addWidget(confirm);
    // Only the lower-limit tab gets auto-confirm and plan generation; autoConfirm works on
    // m_lists[1], which is tab 2's list.
    if (!over) {
        auto *autoConfirm = namedButton(QStringLiteral("自动确认"), "SpeedButton4", page);
        auto *generate = namedButton(QStringLiteral("生成采购单"), "btcgjc", page);
        bar->addWidget(autoConfirm);
        bar->addWidget(generate);
        connect(autoConfirm, &QPushButton::clicked, this, &TfrmUpperLowLevel::autoConfirm);
        connect(generate, &QPushButton::clicked, this, &TfrmUpperLowLevel::generatePlan);
    }
    bar->addWidget(print);
    bar->addWidget(exportButton);
    bar->addStretch();
    bar->addWidget(closeGlyph(this, page));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addWidget(grid, 1);

    connect(rebuild, &QPushButton::clicked, this, [this, tab] { this->rebuild(tab); });
    connect(load, &QPushButton::clicked, this, [this, tab] { this->load(tab); });
    connect(confirm, &QPushButton::clicked, this, [this, tab] { confirmQuantity(tab); });
    // A double click does the same as the 修 改 button.
    connect(grid, &QAbstractItemView::doubleClicked, this, [this, tab] { confirmQuantity(tab); });
    connect(print, &QPushButton::clicked, this, [this, tab] { printGrid(tab); });
    connect(exportButton, &QPushButton::clicked, this, [this, tab] { exportGrid(tab); });
    return page;
}

QWidget *TfrmUpperLowLevel::buildPlanTab()
{
    auto *page = named<QWidget>("TabSheet3", m_pages);
    auto *load = namedButton(QStringLiteral("加载数据"), "SpeedButton3", page);
    m_ckInprice = named<QCheckBox>("ckInprice", page, QStringLiteral("进价参考最近"));
    m_edtMonth = named<QSpinBox>("edtMonth", page);
    // The month count runs from 0 to 1000 and stays disabled until ckInprice is ticked (connected
    // below). loadPlan fetches the server date only when this count is above 0.
    m_edtMonth->setRange(0, 1000);
    m_edtMonth->setSuffix(QStringLiteral(" 个月"));
    m_edtMonth->setEnabled(false);
    auto *add = namedButton(QStringLiteral("新 增"), "Button7", page);
    auto *remove = namedButton(QStringLiteral("删 除"), "Button8", page);
    auto *change = namedButton(QStringLiteral("修改数量"), "Button9", page);
    auto *clear = namedButton(QStringLiteral("清 除"), "Button10", page);
    m_planPrint = namedButton(QStringLiteral("打 印"), "SpeedButton6", page);
    m_planExport = namedButton(QStringLiteral("导  出"), "Button2", page);
    DataGrid *grid = makeGrid(3, "DBGrid3", planColumns(), page);

    auto *bar = new QHBoxLayout;
    for (QWidget *control : std::initializer_list<QWidget *>{load, m_ckInprice, m_edtMonth, add, remove, change, clear, m_planPrint, m_planExport})
        bar->addWidget(control);
    bar->addStretch();
    bar->addWidget(closeGlyph(this, page));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addWidget(grid, 1);

    connect(m_ckInprice, &QCheckBox::toggled, m_edtMonth, &QWidget::setEnabled);
    connect(load, &QPushButton::clicked, this, &TfrmUpperLowLevel::loadPlan);
    connect(add, &QPushButton::clicked, this, &TfrmUpperLowLevel::addDrug);
    connect(remove, &QPushButton::clicked, this, &TfrmUpperLowLevel::deleteDrug);
    connect(change, &QPushButton::clicked, this, &TfrmUpperLowLevel::changeNeed);
    connect(grid, &QAbstractItemView::doubleClicked, this, &TfrmUpperLowLevel::changeNeed);
    connect(clear, &QPushButton::clicked, this, &TfrmUpperLowLevel::clearPlan);
    connect(m_planPrint, &QPushButton::clicked, this, [this] { printGrid(3); });
    connect(m_planExport, &QPushButton::clicked, this, [this] { exportGrid(3); });
    return page;
}

void TfrmUpperLowLevel::applyRights()
{
    QString rights;
    // When reading the rights fails, rights stays empty, so print and export are hidden and every
    // plan column stays visible. The result is also stored in the login state.
    reportDataError(this, [&] { rights = getFormRights(*m_context.connection, m_context.login->FUserID, kModule); });
    m_context.login->gModuleRights = rights;
    const bool print = rights.contains(QStringLiteral("PRINT"));
    const bool exp = rights.contains(QStringLiteral("EXP"));
    m_planPrint->setVisible(print);
    m_planExport->setVisible(exp);
    // One popup serves the three grids, so its items follow the plan's rights on every tab.
    for (DataGrid *grid : m_grids) {
        grid->previewAction()->setEnabled(print);
        grid->saveAction()->setEnabled(exp);
    }
    // Any plan column whose non-empty title occurs as a substring of the rights string is hidden.
    // For example, rights that contain "进价" hide the purchase-price column.
    const QList<GridColumn> columns = m_grids[2]->columns();
    for (int k = 0; k < columns.size(); ++k) {
        if (!columns.at(k).title.isEmpty() && rights.contains(columns.at(k).title))
            m_grids[2]->setColumnVisible(k, false);
    }
}

StockLimitPlan::List TfrmUpperLowLevel::listOf(int tab) const
{
    // Tab 1 maps to the Over list and any other number to Short; it is only called with 1 or 2.
    return tab == 1 ? StockLimitPlan::List::Over : StockLimitPlan::List::Short;
}

bool TfrmUpperLowLevel::openList(int tab, const Sql &sql)
{
    ClientDataSet *list = m_lists[tab - 1];
    // The list is closed before the statement is swapped, so the new statement takes effect on the
    // next open. The return value tells whether the open succeeded, and a failure is reported to
    // the user.
    list->close();
    list->setCommandText(sql);
    return reportDataError(this, [list] { list->open(); });
}

void TfrmUpperLowLevel::rebuild(int tab)
{
    // Rebuilding on the server discards the quantities already confirmed, hence the confirmation.
    // The list is reopened only when the rebuild succeeded, and the wait window lasts for the
    // whole scope.
    if (!MessageService::confirm(QStringLiteral("重新加载将清除原已确认的数量，确定继续?")))
        return;
    WaitWindowScope wait(kLoading);
    if (reportDataError(this, [&] { m_plan.rebuild(listOf(tab)); }))
        openList(tab, StockLimitPlan::listSql(listOf(tab)));
}

void TfrmUpperLowLevel::load(int tab)
{
    // Reopens the current server list without rebuilding it.
    openList(tab, StockLimitPlan::listSql(listOf(tab)));
}

void TfrmUpperLowLevel::search(int tab)
{
    ListSearchBox *box = m_search[tab - 1];
    // The filter comes from the box's search type, its typed text and the workstation's like
    // prefix, which is empty when there are no settings.
    openList(tab, StockLimitPlan::searchSql(listOf(tab), box->type(), box->edit()->text(),
                                           m_context.settings ? m_context.settings->gLikePrefix : QString()));
}

void TfrmUpperLowLevel::confirmQuantity(int tab)
{
    ClientDataSet *list = m_lists[tab - 1];
    // Does nothing without an open, non-empty list. The input dialog starts with the row's current
    // Need.
    if (!list->active() || list->isEmpty())
        return;
    // The drug id is read before the list is reopened, because reopening moves the cursor; locate
    // then brings the cursor back to the same drug.
    const int drugId = int(list->fieldByName(QStringLiteral("Drug_ID")).asInteger());
    const QString typed = TfrmInputDlg::ask(this, QStringLiteral("输入窗"), QStringLiteral("修改数量: "),
                                            list->fieldByName(QStringLiteral("Need")).asBoxText().trimmed());
    // m_plan.confirm decides the outcome. NotANumber gives a notice, Empty and any other outcome
    // that is not Written return silently, and only Written reloads the list.
    StockLimitPlan::Typed outcome = StockLimitPlan::Typed::Empty;
    if (!reportDataError(this, [&] { outcome = m_plan.confirm(listOf(tab), drugId, typed); }))
        return;
    if (outcome == StockLimitPlan::Typed::NotANumber) {
        MessageService::notice(QStringLiteral("输入的不是数量！"), this);
        return;
    }
    if (outcome != StockLimitPlan::Typed::Written)
        return;
    // The list again with its last statement (a search included), on the same drug.
    if (openList(tab, list->command()))
        list->locate(QStringLiteral("Drug_ID"), drugId);
}

void TfrmUpperLowLevel::autoConfirm()
{
    // Needs only an active list, not a non-empty one, and always works on tab 2's list.
    ClientDataSet *list = m_lists[1];
    if (!list->active()) {
        MessageService::notice(QStringLiteral("请先加载数据！"), this);
        return;
    }
    if (!MessageService::confirm(QStringLiteral("自动生成确认数量,将覆盖原先被修改的确认数量，确定继续吗?")))
        return;
    WaitWindowScope wait(QStringLiteral("正在自动生成确认数量......"));
    if (reportDataError(this, [this] { m_plan.autoConfirm(); }))
        openList(2, list->command());
}

void TfrmUpperLowLevel::generatePlan()
{
    if (!MessageService::confirm(QStringLiteral("确定生成药品采购数量单?")))
        return;
    bool done = false;
    {
        WaitWindowScope wait(QStringLiteral("正在生成药品采购数量单......"));
        done = reportDataError(this, [this] { m_plan.generatePlan(); });
    }
    if (done)
        MessageService::notice(QStringLiteral("药品采购数量单已生成，请到计划采购单中<加载数据>后查看!"), this);
}

void TfrmUpperLowLevel::loadPlan()
{
    WaitWindowScope wait(kLoading);
    // The local date is used unless the recent-price option is ticked with a month count above 0.
    // In that case the server date is fetched, and if that fails the plan is not loaded.
    QDate today = QDate::currentDate();
    if (m_ckInprice->isChecked() && m_edtMonth->value() > 0
        && !reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); }))
        return;
    openList(3, StockLimitPlan::planListSql(m_ckInprice->isChecked(), m_edtMonth->value(), today));
}

void TfrmUpperLowLevel::addDrug()
{
    ClientDataSet *list = m_lists[2];
    if (!list->active()) {
        MessageService::notice(kNotLoaded, this);
        return;
    }
    PlannedDrug drug;
    {
        TfrmDruginfoSearchCaiGou picker(m_context, this);
        picker.setSearchText(QString());
        drug = picker.pick().value_or(PlannedDrug());
    }
    // A drug already in the loaded list is not added again.
    if (drug.drugId == 0 || list->locate(QStringLiteral("Drug_id"), drug.drugId))
        return;
    bool listed = false;
    // The server is checked as well. If the plan there already holds the drug, nothing is added,
    // and the local row is appended only after addToPlan succeeded.
    if (!reportDataError(this, [&] {
            listed = m_plan.planHas(drug.drugId);
            if (!listed)
                m_plan.addToPlan(drug.drugId, drug.quantity);
        }) || listed)
        return;
    // The new row is appended to the cached list so the grid shows it without a reload.
    list->append();
    list->fieldByName(QStringLiteral("Drug_id")).setValue(drug.drugId);
    list->fieldByName(QStringLiteral("shlv")).setAsString(drug.taxRate);
    list->fieldByName(QStringLiteral("DrugNo")).setAsString(drug.drugNo);
    list->fieldByName(QStringLiteral("DrugName")).setAsString(drug.drugName);
    list->fieldByName(QStringLiteral("DrugSpec")).setAsString(drug.drugSpec);
    list->fieldByName(QStringLiteral("DrugUnit")).setAsString(drug.drugUnit);
    list->fieldByName(QStringLiteral("Manufacturer")).setAsString(drug.manufacturer);
    list->fieldByName(QStringLiteral("RetailMoney")).setAsFloat(drug.retailPrice);
    list->fieldByName(QStringLiteral("Need")).setAsFloat(drug.quantity);
    list->post();
}

void TfrmUpperLowLevel::deleteDrug()
{
    ClientDataSet *list = m_lists[2];
    if (!list->active() || list->isEmpty())
        return;
    if (!MessageService::confirm(QStringLiteral("确认删除记录:") + QLatin1Char('\r') + rowDescription(list)))
        return;
    const int drugId = int(list->fieldByName(QStringLiteral("Drug_id")).asInteger());
    // The local row is removed only after the server delete succeeded, so the grid never drops a
    // row the plan still holds.
    if (reportDataError(this, [&] { m_plan.deleteFromPlan(drugId); }))
        list->deleteRecord();
}

void TfrmUpperLowLevel::changeNeed()
{
    ClientDataSet *list = m_lists[2];
    if (!list->active() || list->isEmpty())
        return;
    QString typed;
    // A cancelled input box returns without any change.
    if (!inputBoxEx(QStringLiteral("计划进货数量"), rowDescription(list) + QLatin1Char('\r') + QStringLiteral("计划进货数量:"),
                    QString(), typed))
        return;
    const int drugId = int(list->fieldByName(QStringLiteral("Drug_id")).asInteger());
    StockLimitPlan::Typed outcome = StockLimitPlan::Typed::Empty;
    double need = 0;
    // setPlanNeed parses the typed text and stores the parsed value in need. The cached Need is
    // updated only when the outcome is Written, and then with that parsed value.
    if (!reportDataError(this, [&] { outcome = m_plan.setPlanNeed(drugId, typed, &need); }))
        return;
    if (outcome == StockLimitPlan::Typed::NotANumber) {
        MessageService::notice(QStringLiteral("计划进货数量输入有误!"), this);
        return;
    }
    if (outcome != StockLimitPlan::Typed::Written)
        return;
    list->edit();
    list->fieldByName(QStringLiteral("Need")).setAsFloat(need);
    list->post();
}

void TfrmUpperLowLevel::clearPlan()
{
    ClientDataSet *list = m_lists[2];
    if (!list->active()) {
        MessageService::notice(kNotLoaded, this);
        return;
    }
    if (!MessageService::confirm(QStringLiteral("清除计划采购单,需要重新生成数据,确认要清除?")))
        return;
    // After a successful clear the list is closed, so no stale rows remain and the user must load
    // the data again.
    if (reportDataError(this, [this] { m_plan.clearPlan(); }))
        list->close();
}

void TfrmUpperLowLevel::printGrid(int tab)
{
    // Printing, like exporting below, is refused to non-admins regardless of the module rights
    // checked in applyRights.
    if (!m_context.login->FIsAdmin) {
        MessageService::notice(QStringLiteral("对不起！权限不够，不能执行本操作"), this);
        return;
    }
    QString header;
    if (tab == 1) {
        header = QStringLiteral("药品库存上限报警(页:&[Page])");
    } else if (tab == 2) {
        header = QStringLiteral("药品库存下限报警(页:&[Page])");
    } else {
        QDate today = QDate::currentDate();
        // The plan header carries the server date as yyyy-MM-dd. If reading the server time fails,
        // nothing is printed.
        if (!reportDataError(this, [&] { today = serverNow(*m_context.connection).date(); }))
            return;
        header = QStringLiteral("库存药品采购计划【页:&[Page]】 打印日期:") + today.toString(QStringLiteral("yyyy-MM-dd"));
    }
    m_printer->setPageHeader(header);
    m_grids[tab - 1]->setFocus();
    m_grids[tab - 1]->preview();
}

void TfrmUpperLowLevel::exportGrid(int tab)
{
    if (!m_context.login->FIsAdmin) {
        MessageService::notice(QStringLiteral("对不起！权限不够，不能执行本操作"), this);
        return;
    }
    DataGrid *grid = m_grids[tab - 1];
    grid->setFocus();
    // The grids save their selection (SaveSelectionAs in makeGrid), so every row is selected first
    // to export the whole list, and the selection is cleared afterwards.
    grid->selectAllRows();
    grid->saveAs();
    grid->clearSelection();
}

void TfrmUpperLowLevel::keyPressEvent(QKeyEvent *event)
{
    // tab is the 1-based current tab. F3 cycles the search type only on tabs 1 and 2, which are
    // the tabs with search boxes; other keys go to the base window.
    const int tab = m_pages->currentIndex() + 1;
    if (event->key() == Qt::Key_F3 && tab <= 2) {
        m_search[tab - 1]->cycleType();
        return;
    }
    TMDIChild::keyPressEvent(event);
}

} // namespace qwn
