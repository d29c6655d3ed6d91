/*
 * Builds a three-tab warning window whose per-tab parts sit in parallel arrays indexed 0 to 2: tab
 * 0 is low stock, tab 1 is stock not gone out, tab 2 is near expiry. The constructor builds the
 * pages, and makeGrid fills m_lists and m_grids for each tab. firstShown needs those arrays
 * filled; it then wires print and export, applies the user's rights and loads the category boxes.
 * Each 检测 hands a StockWarnings Sql to openList, which reopens that tab's list and enables its
 * export. The grid print headers repeat the day and date fields, so updatePreviewHeaders rewrites
 * them on every change, and print fills a report template from the same list.
 */
#include "inventory/TfrmPresentiment.h"

#include "common/LookupLists.h"
#include "common/ModuleRights.h"
#include "common/ServerTime.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "inventory/StockWarnings.h"
#include "masterdata/CategoryNode.h"
#include "masterdata/Tfrmseletreefl.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "wire/ResultSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

// First item of both category boxes on the expiry tab, so their current text stays 全部 until a
// category is picked; checkNearExpiry passes that text into the filter as it is.
const QString kAll = QStringLiteral("全部");
// Indexed by tab in print(), so the order must match the order in which the constructor adds the
// pages: low stock, over stock, expiry.
const char *const kTemplates[3] = {"库存不足药品报表.frf", "未出货药品报表.frf", "药品有效期报表.frf"};

// Tab 0 shows both the 检测 and the 采购检测 query, which share list 0, so these columns cover the
// fields of both.
QList<GridColumn> lowStockColumns()
{
    return {{QStringLiteral("DrugNo"), QStringLiteral("编号"), 80},       {QStringLiteral("DrugName"), QStringLiteral("通用名"), 140},
            {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 90},     {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 150},
            {QStringLiteral("DrugUnit"), QStringLiteral("单位"), 45},     {QStringLiteral("InstockTotal"), QStringLiteral("现库存"), 70},
            {QStringLiteral("LowLevel"), QStringLiteral("最少库存"), 70}, {QStringLiteral("Inprice"), QStringLiteral("最低进价"), 80},
            {QStringLiteral("Name"), QStringLiteral("供应商"), 150}};
}

QList<GridColumn> overStockColumns()
{
    return {{QStringLiteral("DrugNo"), QStringLiteral("编号"), 80},
            {QStringLiteral("DrugName"), QStringLiteral("通用名"), 140},
            {QStringLiteral("InStocktime"), QStringLiteral("入库时间"), 90, QStringLiteral("yyyy-MM-dd")},
            {QStringLiteral("ValidDay"), QStringLiteral("离进货天数"), 80},
            {QStringLiteral("ManufacturerTime"), QStringLiteral("生产日期"), 90, QStringLiteral("yyyy-MM-dd")},
            {QStringLiteral("PasselNO"), QStringLiteral("批号"), 80},
            {QStringLiteral("InstockTotal"), QStringLiteral("库存量"), 70},
            {QStringLiteral("ValidTime"), QStringLiteral("有效期"), 90, QStringLiteral("yyyy-MM-dd")},
            {QStringLiteral("CabinetName"), QStringLiteral("仓库"), 70},
            {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 90},
            {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 150},
            {QStringLiteral("Supplyer"), QStringLiteral("供应商"), 150}};
}

QList<GridColumn> expiryColumns()
{
    return {{QStringLiteral("DrugNo"), QStringLiteral("编号"), 80},
            {QStringLiteral("DrugName"), QStringLiteral("通用名"), 140},
            {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 90},
            {QStringLiteral("PasselNO"), QStringLiteral("批号"), 80},
            {QStringLiteral("InStocktime"), QStringLiteral("入库时间"), 90, QStringLiteral("yyyy-MM-dd")},
            {QStringLiteral("InstockTotal"), QStringLiteral("现库存"), 70},
            {QStringLiteral("CabinetName"), QStringLiteral("仓库"), 70},
            {QStringLiteral("ManufacturerTime"), QStringLiteral("生产日期"), 90, QStringLiteral("yyyy-MM-dd")},
            {QStringLiteral("ValidTime"), QStringLiteral("有效期"), 90, QStringLiteral("yyyy-MM-dd")},
            {QStringLiteral("ValidDay"), QStringLiteral("离进货天数"), 80},
            {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 150},
            {QStringLiteral("Supplyer"), QStringLiteral("供应商"), 150}};
}

// The range is set before the value because QSpinBox clamps a value to its current range, which is
// 0 to 99 by default; the other order would cut a start value such as 1000 down to 99.
QSpinBox *spinBox(const char *name, QWidget *parent, int minimum, int maximum, int value)
{
    auto *box = named<QSpinBox>(name, parent);
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

// The trailing stretch packs the widgets to the left instead of spreading them across the page.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets)
{
    auto *layout = new QHBoxLayout;
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    layout->addStretch();
    return layout;
}

} // namespace

TfrmPresentiment::TfrmPresentiment(const WindowContext &context) : m_context(context)
{
    setObjectName(QStringLiteral("frmPresentiment"));
    setWindowTitle(QStringLiteral("综合预警"));
    // Default display for print(); it shows the report's error message when the modal preview
    // fails.
    showReport = [this](Report &report) {
        if (const ReportResult shown = report.previewModal(this); !shown)
            MessageService::error(shown.error(), QStringLiteral("错误"), this);
    };
    // The local date is the fallback when the server time cannot be read; reportDataError shows
    // that failure. m_today must be set before the pages are built, because buildExpiryPage
    // derives the default period from it.
    m_today = QDate::currentDate();
    reportDataError(this, [this] { m_today = serverNow(*m_context.connection).date(); });
    m_pages = named<QTabWidget>("PageControl1", this);
    m_pages->addTab(buildLowStockPage(), QStringLiteral("库存不足药品预警"));
    m_pages->addTab(buildOverStockPage(), QStringLiteral("库存积压药品预警"));
    m_pages->addTab(buildExpiryPage(), QStringLiteral("药品有效期预警"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_pages);
    // Runs after all three build calls, because the fields of every page must exist before Enter
    // can be set to move between them.
    entryFields({m_drugNo0, m_level, m_days, m_validDays, m_from, m_to, m_drugNo, m_drugType, m_drugKind}, EnterKey::MovesOn);
    // The over-stock and expiry headers repeat these values, so every change rewrites the headers;
    // the low-stock header depends on no field.
    connect(m_validDays, &QSpinBox::valueChanged, this, &TfrmPresentiment::updatePreviewHeaders);
    connect(m_days, &QSpinBox::valueChanged, this, &TfrmPresentiment::updatePreviewHeaders);
    connect(m_from, &QDateEdit::dateChanged, this, &TfrmPresentiment::updatePreviewHeaders);
    connect(m_to, &QDateEdit::dateChanged, this, &TfrmPresentiment::updatePreviewHeaders);
}

// Stores the list and the grid in slot tab of m_lists and m_grids; the window is the list's
// parent, so the window owns it. print(), openList() and applyRights() later reach these parts
// only through those slots.
DataGrid *TfrmPresentiment::makeGrid(int tab, const char *name, QWidget *page, const QList<GridColumn> &columns)
{
    m_lists[tab] = new ClientDataSet(m_context.connection, QStringLiteral("UserQry"), this);
    m_grids[tab] = named<DataGrid>(name, page);
    m_grids[tab]->setColumns(columns);
    m_grids[tab]->setDataSet(m_lists[tab]);
    m_grids[tab]->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    m_grids[tab]->setExportFileName(QStringLiteral("outfileName"));
    const GridColors colors = GridColors::fromSettings();
    m_grids[tab]->setFooterColor(colors.footer);
    m_grids[tab]->setAlternateRowColor(colors.alternateRow);
    return m_grids[tab];
}

// The holder widget is returned through boxRow, so a page row can place the box and its "..."
// button as one item. The button's name is the box's name with "Button" appended, so "edtDrugNo0"
// gets "edtDrugNo0Button".
QLineEdit *TfrmPresentiment::drugNumberBox(const char *name, QWidget *page, QWidget **boxRow)
{
    auto *box = named<QLineEdit>(name, page);
    const QByteArray buttonName = QByteArray(name) + "Button";
    auto *button = named<QToolButton>(buttonName.constData(), page);
    button->setText(QStringLiteral("..."));
    connect(button, &QToolButton::clicked, this, [this, box] {
        Tfrmseletreefl picker(*m_context.connection, *m_context.login, this);
        // A cancelled pick still calls setText, with the code of a default CategoryNode, so
        // whatever was typed in the box is replaced.
        box->setText(picker.pick().value_or(CategoryNode()).code);
    });
    auto *holder = new QWidget(page);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(box);
    layout->addWidget(button);
    *boxRow = holder;
    return box;
}

QWidget *TfrmPresentiment::buildLowStockPage()
{
    auto *page = named<QWidget>("TabSheet1", this);
    QPushButton *check = namedButton(QStringLiteral("检  测"), "BtnLowLevel", page);
    QPushButton *purchase = namedButton(QStringLiteral("采购检测"), "btcgjc", page);
    m_prints[0] = namedButton(QStringLiteral("打印报表"), "SpeedButton2", page);
    m_exports[0] = namedButton(QStringLiteral("导  出"), "btSaveAs", page);
    QWidget *numberRow = nullptr;
    m_drugNo0 = drugNumberBox("edtDrugNo0", page, &numberRow);
    m_customLevel = named<QCheckBox>("ckLowLevel", page, QStringLiteral("自定义库存量小于"));
    // Disabled until 自定义库存量小于 is ticked; while it is unticked, both low-stock checks pass 0
    // instead of this value.
    m_level = spinBox("edtLowLevel", page, 1, 1000000, 1);
    m_level->setEnabled(false);
    connect(m_customLevel, &QCheckBox::toggled, m_level, &QWidget::setEnabled);
    connect(check, &QPushButton::clicked, this, &TfrmPresentiment::checkLowStock);
    connect(purchase, &QPushButton::clicked, this, &TfrmPresentiment::checkPurchase);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(row({new QLabel(QStringLiteral("编号"), page), numberRow, m_customLevel, m_level, check, purchase, m_prints[0], m_exports[0]}));
    layout->addWidget(makeGrid(0, "DBGrid1", page, lowStockColumns()), 1);
    return page;
}

QWidget *TfrmPresentiment::buildOverStockPage()
{
    auto *page = named<QWidget>("TabSheet2", this);
    QPushButton *check = namedButton(QStringLiteral("检  测"), "BtnOverStock", page);
    m_prints[1] = namedButton(QStringLiteral("打印报表"), "SpeedButton4", page);
    m_exports[1] = namedButton(QStringLiteral("导  出"), "Button1", page);
    // The range allows negative day counts; the value goes as it stands into overStockSql and into
    // the tab 1 header.
    m_days = spinBox("EdtNum", page, -1000000, 1000000, 30);
    connect(check, &QPushButton::clicked, this, &TfrmPresentiment::checkOverStock);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(row({m_days, new QLabel(QStringLiteral("天未出货"), page), check, m_prints[1], m_exports[1]}));
    layout->addWidget(makeGrid(1, "DBGrid2", page, overStockColumns()), 1);
    return page;
}

QWidget *TfrmPresentiment::buildExpiryPage()
{
    auto *page = named<QWidget>("TabSheet3", this);
    QPushButton *check = namedButton(QStringLiteral("检  测"), "BtnValidTime", page);
    m_prints[2] = namedButton(QStringLiteral("打印报表"), "SpeedButton6", page);
    m_exports[2] = namedButton(QStringLiteral("导  出"), "Button2", page);
    m_byDays = named<QRadioButton>("RadioButton1", page, QStringLiteral("选择"));
    m_byDays->setChecked(true);
    m_validDays = spinBox("EdtValid", page, -1000000, 1000000, 30);
    m_byDates = named<QRadioButton>("RadioButton2", page, QStringLiteral("选择从"));
    // Defaults to today plus 30 days and plus 60 days, using the m_today set in the constructor.
    // Both dates start disabled because 选择 (by days) is checked first.
    m_from = named<QDateEdit>("dt1", page, m_today.addDays(30));
    m_to = named<QDateEdit>("dt2", page, m_today.addDays(60));
    for (QDateEdit *date : {m_from, m_to}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setEnabled(false);
    }
    // Enables only the fields of the chosen mode. It also turns tab 2's print off; printing comes
    // back only after checkNearExpiry loads a list again.
    const auto switchPeriod = [this] {
        m_validDays->setEnabled(m_byDays->isChecked());
        m_from->setEnabled(m_byDates->isChecked());
        m_to->setEnabled(m_byDates->isChecked());
        m_prints[2]->setEnabled(false);
        updatePreviewHeaders();
    };
    // Connected to clicked, so the mode switch happens only on a user click on either radio
    // button.
    connect(m_byDays, &QRadioButton::clicked, this, switchPeriod);
    connect(m_byDates, &QRadioButton::clicked, this, switchPeriod);
    m_ignoreWarehouse = named<QCheckBox>("ckCK", page, QStringLiteral("忽略仓库"));
    m_ignoreOther = named<QCheckBox>("ckOther", page, QStringLiteral("忽略入库时间、生产日期、供应商等信息"));
    QWidget *numberRow = nullptr;
    m_drugNo = drugNumberBox("edtDrugNo", page, &numberRow);
    m_drugType = named<QComboBox>("CbxDrugType", page);
    m_drugKind = named<QComboBox>("CbxDrugkind", page);
    for (QComboBox *box : {m_drugType, m_drugKind}) {
        box->addItem(kAll);
        box->setMinimumContentsLength(8);
    }
    connect(check, &QPushButton::clicked, this, &TfrmPresentiment::checkNearExpiry);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(row({m_byDays, m_validDays, new QLabel(QStringLiteral("天内过期"), page), m_byDates, m_from, new QLabel(QStringLiteral("至"), page),
                           m_to, new QLabel(QStringLiteral("时间段内过期"), page), check, m_prints[2], m_exports[2]}));
    layout->addLayout(row({m_ignoreWarehouse, m_ignoreOther, new QLabel(QStringLiteral("编号"), page), numberRow,
                           new QLabel(QStringLiteral("药品类型"), page), m_drugType, new QLabel(QStringLiteral("药品种类"), page), m_drugKind}));
    layout->addWidget(makeGrid(2, "DBGrid3", page, expiryColumns()), 1);
    return page;
}

// Export buttons start disabled and openList enables each one after a successful load. Print
// buttons stay enabled on tabs 0 and 1, because print() returns early while the list is closed.
// Tab 2's print waits for checkNearExpiry.
void TfrmPresentiment::firstShown()
{
    for (int tab = 0; tab < 3; ++tab) {
        m_exports[tab]->setEnabled(false);
        connect(m_prints[tab], &QPushButton::clicked, this, [this, tab] { print(tab); });
        connect(m_exports[tab], &QPushButton::clicked, this, [this, tab] { exportList(tab); });
    }
    m_prints[2]->setEnabled(false);
    m_pages->setCurrentIndex(0);
    applyRights();
    fillCategories();
    updatePreviewHeaders();
}

// The rights are fetched into the shared login.gModuleRights; if the fetch fails, its previous
// value is used. All checks are substring tests on that string. For example, rights holding
// "PRINT,规格" keep printing, hide every export button and hide the 规格 column on all three tabs.
void TfrmPresentiment::applyRights()
{
    LoginState &login = *m_context.login;
    reportDataError(this, [&] { login.gModuleRights = getFormRights(*m_context.connection, login.FUserID, QStringLiteral("综合预警")); });
    const QString &rights = login.gModuleRights;
    for (int tab = 0; tab < 3; ++tab) {
        if (!rights.contains(QLatin1String("PRINT"))) {
            m_prints[tab]->hide();
            m_grids[tab]->previewAction()->setEnabled(false);
        }
        if (!rights.contains(QLatin1String("EXP"))) {
            m_exports[tab]->hide();
            m_grids[tab]->saveAction()->setEnabled(false);
        }
        const QList<GridColumn> columns = m_grids[tab]->columns();
        for (int column = 0; column < columns.size(); ++column)
            if (rights.contains(columns[column].title))
                m_grids[tab]->setColumnVisible(column, false);
    }
}

void TfrmPresentiment::fillCategories()
{
    reportDataError(this, [this] {
        using List = QList<LookupEntry> (LookupLists::*)() const;
        const LookupLists lists(*m_context.connection);
        // A pair of member-function pointers lets one loop fill both boxes. An empty list is
        // skipped, so that box keeps only the 全部 item it was built with.
        for (const auto &[box, list] : {std::pair<QComboBox *, List>{m_drugType, &LookupLists::categories}, {m_drugKind, &LookupLists::kinds}}) {
            const QStringList names = LookupLists::trimmedNames((lists.*list)());
            if (names.isEmpty())
                continue;
            box->clear();
            box->addItem(kAll);
            box->addItems(names);
            box->setCurrentIndex(0);
        }
    });
}

// Both dates in yyyy-MM-dd, joined by 至; used in the tab 2 header and as the tab 2 report's
// ValidTime.
QString TfrmPresentiment::periodText() const
{
    return m_from->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("至") + m_to->date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Sets the centre of each grid's printed page header; tab 1 shows the day count, for example
// "30天未出货" on a second line. The print time comes from m_today, which the over-stock and expiry
// checks refresh.
void TfrmPresentiment::updatePreviewHeaders()
{
    const QString company = m_context.login->gCompanyName;
    const QString centres[3] = {company + QStringLiteral("【库不足药品】"),
                                company + QStringLiteral("【库存积压药品】\n") + QString::number(m_days->value()) + QStringLiteral("天未出货"),
                                company + QStringLiteral("【近效期药品】\n")
                                    + (m_byDays->isChecked() ? QString::number(m_validDays->value()) + QStringLiteral("天内过期") : periodText())};
    for (int tab = 0; tab < 3; ++tab) {
        m_grids[tab]->printer()->setPageHeader(QString(), centres[tab], QStringLiteral(".&[Page]."));
        m_grids[tab]->printer()->setBeforeGridText(QStringLiteral("打印时间:") + m_today.toString(QStringLiteral("yyyy-MM-dd")));
    }
}

// The wait window is shown for the length of this call. The list is closed before its command text
// changes. When the open fails, the error is shown and false is returned, and the export button is
// left as it was.
bool TfrmPresentiment::openList(int tab, const Sql &sql)
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    ClientDataSet *list = m_lists[tab];
    list->close();
    list->setCommandText(sql);
    if (!reportDataError(this, [list] { list->open(); }))
        return false;
    m_exports[tab]->setEnabled(true);
    return true;
}

void TfrmPresentiment::checkLowStock()
{
    // A custom level of 0 is passed when the box is unticked. The list is sorted by DrugNo only
    // after a successful open.
    if (openList(0, StockWarnings::lowStockSql(m_customLevel->isChecked() ? m_level->value() : 0, m_drugNo0->text())))
        m_lists[0]->setIndexFieldNames(QStringLiteral("DrugNo"));
}

void TfrmPresentiment::checkPurchase()
{
    // Reuses list 0, so its rows replace the 检测 rows. It takes no drug number and sets no sort.
    openList(0, StockWarnings::purchaseCheckSql(m_customLevel->isChecked() ? m_level->value() : 0));
}

void TfrmPresentiment::checkOverStock()
{
    // The check measures days against the server date; if the server time cannot be read, the
    // previous m_today is kept.
    reportDataError(this, [this] { m_today = serverNow(*m_context.connection).date(); });
    openList(1, StockWarnings::overStockSql(m_days->value(), m_today));
}

void TfrmPresentiment::checkNearExpiry()
{
    reportDataError(this, [this] { m_today = serverNow(*m_context.connection).date(); });
    // The filter carries the values of both modes; byDays tells nearExpirySql which ones apply.
    StockWarnings::ExpiryFilter filter;
    filter.byDays = m_byDays->isChecked();
    filter.days = m_validDays->value();
    filter.today = m_today;
    filter.from = m_from->date();
    filter.to = m_to->date();
    filter.ignoreWarehouse = m_ignoreWarehouse->isChecked();
    filter.ignoreOther = m_ignoreOther->isChecked();
    filter.invoiceNo = m_context.login->FUserInvoiceNo;
    filter.drugType = m_drugType->currentText();
    filter.drugKind = m_drugKind->currentText();
    filter.drugNo = m_drugNo->text();
    // Tab 2 printing becomes available only after a successful load.
    if (openList(2, StockWarnings::nearExpirySql(filter)))
        m_prints[2]->setEnabled(true);
}

// Does nothing while the tab's list has not been opened. ValidTime is set only for tabs 1 and 2;
// on tab 2 it is either a number of days or the period text. A template that fails to load shows
// its error, and nothing is previewed.
void TfrmPresentiment::print(int tab)
{
    ClientDataSet *list = m_lists[tab];
    if (!list->active())
        return;
    DataSetReportSource source(*list);
    // The low-stock check leaves the purchase check's two columns out; they print empty.
    source.setBlankFields({QStringLiteral("Inprice"), QStringLiteral("Name")});
    Report report;
    report.setDataSource(QStringLiteral("UserQry"), &source);
    const QString today = m_today.toString(QStringLiteral("yyyy-MM-dd"));
    report.setVariable(QStringLiteral("PrintTime"), today);
    if (tab == 1)
        report.setVariable(QStringLiteral("ValidTime"), m_days->value());
    if (tab == 2)
        report.setVariable(QStringLiteral("ValidTime"), m_byDays->isChecked() ? QVariant(m_validDays->value()) : QVariant(periodText()));
    const ReportResult loaded = report.loadTemplate(QString::fromUtf8(kTemplates[tab]), Report::MissingTemplate::Fail);
    if (!loaded) {
        MessageService::error(loaded.error(), QStringLiteral("错误"), this);
        return;
    }
    showReport(report);
}

// Only administrators may export, on top of the EXP right that decides whether the button is
// shown. All rows are selected because the grid's save item saves the selection; the selection is
// cleared afterwards.
void TfrmPresentiment::exportList(int tab)
{
    if (!m_context.login->FIsAdmin) {
        MessageService::information(QStringLiteral("对不起！权限不够，不能执行本操作"), QStringLiteral("提示"), this);
        return;
    }
    m_grids[tab]->setFocus();
    m_grids[tab]->selectAllRows();
    m_grids[tab]->saveAs();
    m_grids[tab]->clearSelection();
}

} // namespace qwn
