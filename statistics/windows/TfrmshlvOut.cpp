/*
 * Builds a tax-rate statistics window with three tabs (purchase, stock, sales), each with filter
 * boxes above a grid bound to its own ClientDataSet (m_userQry, m_userQry2, m_userQry22). A tab's
 * 统计 button copies its filters into an input struct, opens the dataset with the matching
 * TaxRateStatistics statement, and then enables that tab's print button. Changing some filters
 * disables print again until the statistic is re-run. The lookup lists are filled in firstShown.
 * Print previews take their header from preparePreview, which tells the grids apart by the order
 * they were added to m_grids.
 */
#include "statistics/TfrmshlvOut.h"

#include "common/LookupLists.h"
#include "common/ResultValues.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "masterdata/CategoryNode.h"
#include "masterdata/Tfrmseletreefl.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"
#include "statistics/SalesStatisticsRules.h"
#include "statistics/StatisticsGridColumns.h"
#include "statistics/TaxRateStatistics.h"
#include "wire/ResultSet.h"
#include "statistics/FilterBoxes.h"
#include "statistics/ResultGrids.h"
#include "statistics/ResultReports.h"
#include "statistics/QuietOpen.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

using namespace statgrid;
using namespace statisticsparts;

// Wait text shown while the purchase and stock statements run.
const QString kCounting = QStringLiteral("正在统计,请等候......");

// Every filter combo box in this window is made here, so they all get the same filterBox settings.
QComboBox *combo(const char *name, QWidget *parent, const QStringList &items = {})
{
    return filterBox(name, parent, 8, items);
}

} // namespace

// The three datasets share the remote name "UserQry" but are separate objects, so each tab keeps
// its own result.
TfrmshlvOut::TfrmshlvOut(const WindowContext &context, QWidget *parent)
    : StatisticsWindow(context, EnterKey::MovesOn, parent),
      m_userQry(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_userQry2(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_userQry22(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this))
{
    setObjectName(QStringLiteral("frmshlvOut"));
    setWindowTitle(QStringLiteral("税率分类统计"));
    m_pages = named<QTabWidget>("PageControl1", this);
    // The build order sets the order of m_grids through makeGrid (purchase 0, stock 1, sales 2),
    // and preparePreview depends on that order.
    buildPurchaseTab();
    buildStockTab();
    buildSalesTab();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pages);

    // Default dates come from the server's day, not the local clock. For example, a server day of
    // the 10th gives a purchase range of the 9th to the 10th and a sales range of the 10th to the
    // 10th.
    const QDate today = serverToday(this, *m_context.connection);
    m_purchaseStart->setDate(today.addDays(-1));
    for (QDateEdit *picker : {m_purchaseEnd, m_salesStart, m_salesEnd})
        picker->setDate(today);
    // The wait window exists only for the length of this slot, so it closes as soon as the tab
    // change has been handled.
    connect(m_pages, &QTabWidget::currentChanged, this, [] { WaitWindowScope wait(QStringLiteral("正在加载数据......")); });
}

DataGrid *TfrmshlvOut::makeGrid(const char *name, QWidget *parent, ClientDataSet *data)
{
    // All three grids export the same way through resultGrid, so only the name and dataset differ
    // between them.
    DataGrid *grid = resultGrid(name, parent, data, ExportOrder::TextFirst, QStringLiteral("savefilename"));
    // The header text is refreshed each time the popup opens, so preview or print from the menu
    // shows the current filter dates.
    connect(grid->popupMenu(), &QMenu::aboutToShow, this, [this, grid] { preparePreview(grid); });
    m_grids << grid;
    return grid;
}

// A number-prefix box with the button that picks a category's code and runs the tab's statistic.
QLineEdit *TfrmshlvOut::numberBox(const char *name, QWidget *parent, const std::function<void()> &statistic)
{
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto *box = named<QLineEdit>(name, holder);
    auto *button = new QToolButton(holder);
    button->setText(QStringLiteral("..."));
    row->addWidget(box, 1);
    row->addWidget(button);
    // A cancelled pick still overwrites the box with the code of a default CategoryNode. The tab's
    // statistic runs only when the text left in the box is non-empty.
    connect(button, &QToolButton::clicked, this, [this, box, statistic] {
        Tfrmseletreefl picker(*m_context.connection, *m_context.login, this);
        box->setText(picker.pick().value_or(CategoryNode()).code);
        if (!box->text().isEmpty())
            statistic();
    });
    // Returns the line edit, not its holder, so callers use parentWidget() to put the edit and its
    // button into the layout.
    return box;
}

QWidget *TfrmshlvOut::buildPurchaseTab()
{
    QWidget *page = addPage(m_pages, "TabSheet1", QStringLiteral("采购统计"));
    auto *filters = new QWidget(page);
    auto *grid = new QGridLayout(filters);
    pair(grid, 0, 0, QStringLiteral("采购时间从"), m_purchaseStart = namedDateEdit("DTP1StartTime", filters));
    pair(grid, 0, 1, QStringLiteral("至"), m_purchaseEnd = namedDateEdit("Dtp1EndTime", filters));
    m_purchaseDrugNo = numberBox("edtDrugNo", filters, [this] { purchaseStatistics(); });
    pair(grid, 0, 2, QStringLiteral("编号"), m_purchaseDrugNo->parentWidget());
    pair(grid, 1, 0, QStringLiteral("药品种类"), m_purchaseCategory = combo("CbxDrugType", filters));
    pair(grid, 1, 1, QStringLiteral("药品类型"), m_purchaseCategory2 = combo("CbxDrugType1", filters));
    pair(grid, 1, 2, QString(), m_purchaseKind = combo("CbxDrugkind", filters));
    auto *radio = named<QGroupBox>("cbRadio", filters);
    auto *radioRow = new QHBoxLayout(radio);
    auto *choices = m_purchaseLines = new QButtonGroup(radio);
    choices->setObjectName(QStringLiteral("cbRadioItems"));
    // Button ids are taken from the running count, so they are 0, 1 and 2 in caption order;
    // purchaseStatistics maps 1 to purchases, 2 to returns and anything else to all.
    for (const QString &caption : {kAll, QStringLiteral("进货统计"), QStringLiteral("退货统计")}) {
        auto *button = new QRadioButton(caption, radio);
        choices->addButton(button, choices->buttons().size());
        radioRow->addWidget(button);
    }
    // Starts on the first choice (id 0), which counts both purchases and returns.
    choices->button(0)->setChecked(true);
    grid->addWidget(radio, 0, 6, 2, 1);
    QPushButton *statistic = namedButton(QStringLiteral("统 计"), "BtnTotalSearch", filters);
    // Unlike the other tabs, this print button starts enabled, but print() does nothing until
    // m_userQry is active.
    QPushButton *printButton = m_purchasePrint = namedButton(QStringLiteral("打  印"), "BtnPrint", filters);
    grid->addLayout(buttonRow({statistic, printButton}, RowAlign::Left), 1, 7);
    grid->setColumnStretch(8, 1);

    DataGrid *results = makeGrid("DBGridEh2", page, m_userQry);
    results->setColumns({titled("shlv", "含税率(%)", 90), summed("InstockTotal", "采购数量", 100, ""), summed("Cost", "成本(不含税)", 120),
                         summed("shlvcost", "成本(含税)", 120), summed("Gain", "毛利润", 110), summed("Gain2", "利润(含税)", 110)});
    filtersOverGrid(page, filters, results);

    connect(statistic, &QPushButton::clicked, this, &TfrmshlvOut::purchaseStatistics);
    connect(printButton, &QPushButton::clicked, this, [this] {
        // The report condition lists only the category and kind boxes that choose something; the
        // dates are passed as separate variables.
        print(QStringLiteral("采购统计税率分类报表.frf"), m_userQry, QStringLiteral("UserQry"),
              {{QStringLiteral("统计条件"), conditionText({m_purchaseCategory, m_purchaseCategory2, m_purchaseKind})},
               {QStringLiteral("StartTime"), dayText(m_purchaseStart->date())},
               {QStringLiteral("EndTime"), dayText(m_purchaseEnd->date())}});
    });
    // Picking another line type disables print until the statistic is run again, so the printed
    // report matches the choice the result was counted with.
    connect(choices, &QButtonGroup::idClicked, printButton, [printButton] { printButton->setEnabled(false); });
    linkCategories(m_purchaseCategory, m_purchaseCategory2);
    return page;
}

QWidget *TfrmshlvOut::buildStockTab()
{
    QWidget *page = addPage(m_pages, "TabSheet2", QStringLiteral("库存统计"));
    auto *filters = new QWidget(page);
    auto *grid = new QGridLayout(filters);
    pair(grid, 0, 0, QStringLiteral("药品种类"), m_stockCategory = combo("edtDrugtype", filters));
    pair(grid, 0, 1, QStringLiteral("药品类型"), m_stockCategory2 = combo("edtDrugType1", filters));
    pair(grid, 0, 2, QString(), m_stockKind = combo("edtDrugKind", filters));
    pair(grid, 1, 0, QStringLiteral("存放仓库"), m_stockCabinet = combo("CmbCabinet", filters));
    m_stockDrugNo = numberBox("edtDrugNo2", filters, [this] { stockStatistics(); });
    pair(grid, 1, 1, QStringLiteral("编号"), m_stockDrugNo->parentWidget());
    QPushButton *statistic = namedButton(QStringLiteral("统 计"), "Button4", filters);
    QPushButton *printButton = m_stockPrint = namedButton(QStringLiteral("打 印"), "Button3", filters);
    // Stays disabled until the first stock statistic has run.
    printButton->setEnabled(false);
    grid->addLayout(buttonRow({statistic, printButton}, RowAlign::Left), 1, 4, 1, 2);
    grid->setColumnStretch(6, 1);

    DataGrid *results = makeGrid("DBGrid1", page, m_userQry2);
    results->setColumns({titled("shlv", "含税率(%)", 90), summed("InstockTotal", "库存数量", 100, ""), summed("cost", "成本(不含税)", 120),
                         summed("shlvcost", "成本(含税)", 120), summed("gain", "毛利润", 110), summed("gain2", "利润(含税)", 110)});
    filtersOverGrid(page, filters, results);

    connect(statistic, &QPushButton::clicked, this, &TfrmshlvOut::stockStatistics);
    connect(printButton, &QPushButton::clicked, this, [this] {
        // The stock report has no date range; its condition text also includes the chosen
        // warehouse.
        print(QStringLiteral("库存统计税率分类报表.frf"), m_userQry2, QStringLiteral("UserQry2"),
              {{QStringLiteral("统计条件"), conditionText({m_stockCategory, m_stockCategory2, m_stockKind, m_stockCabinet})}});
    });
    linkCategories(m_stockCategory, m_stockCategory2);
    return page;
}

QWidget *TfrmshlvOut::buildSalesTab()
{
    QWidget *page = addPage(m_pages, "TabSheet3", QStringLiteral("销售统计"));
    auto *filters = new QWidget(page);
    auto *grid = new QGridLayout(filters);
    pair(grid, 0, 0, QStringLiteral("销售时间从"), m_salesStart = namedDateEdit("e1", filters));
    pair(grid, 0, 1, QStringLiteral("至"), m_salesEnd = namedDateEdit("e2", filters));
    m_salesDrugNo = numberBox("edtDrugNo3", filters, [this] { salesStatistics(false); });
    pair(grid, 0, 2, QStringLiteral("编号"), m_salesDrugNo->parentWidget());
    // Holds only kAll until firstShown replaces the items with the pay-way list.
    pair(grid, 1, 0, QStringLiteral("付款方式"), m_salesPayWay = combo("edtPayWay2", filters, {kAll}));
    pair(grid, 1, 1, QStringLiteral("医保类型"),
         m_salesInsurance = combo("edtybflag", filters, {kAll, QStringLiteral("非医保药品"), QStringLiteral("医保药品")}));
    QPushButton *statistic = namedButton(QStringLiteral("统 计"), "Button5", filters);
    QPushButton *reconcile = namedButton(QStringLiteral("对帐检索"), "Button7", filters);
    QPushButton *printButton = m_salesPrint = namedButton(QStringLiteral("打 印"), "Button6", filters);
    // Reconciliation starts disabled; the slot at 313 enables it only while 医保药品 is chosen.
    reconcile->setEnabled(false);
    printButton->setEnabled(false);
    grid->addLayout(buttonRow({statistic, reconcile, printButton}, RowAlign::Left), 1, 4, 1, 2);
    grid->setColumnStretch(6, 1);

    DataGrid *results = makeGrid("DBGridEh1", page, m_userQry22);
    results->setColumns({titled("shlv", "含税率(%)", 80), summed("SaleAmount", "销售数量", 90, ""),
                         summed("TotalMoney0", "销售金额(不含税)", 120), summed("TotalMoney", "销售金额(含税)", 120),
                         summed("CB", "成本(不含税)", 100), summed("CB2", "成本(含税)", 100), summed("Gain", "利润(不含税)", 100),
                         summed("Gain2", "利润(含税)", 100), column("mll", "毛利率(%)", 80, "0.00")});
    filtersOverGrid(page, filters, results);

    connect(statistic, &QPushButton::clicked, this, [this] { salesStatistics(false); });
    // Runs the same sales statistic with the reconciliation flag set.
    connect(reconcile, &QPushButton::clicked, this, [this] { salesStatistics(true); });
    connect(printButton, &QPushButton::clicked, this, [this] {
        print(QStringLiteral("销售统计税率分类报表.frf"), m_userQry22, QStringLiteral("UserQry22"),
              {{QStringLiteral("付款方式"), m_salesPayWay->currentText()},
               {QStringLiteral("StartTime"), dayText(m_salesStart->date())},
               {QStringLiteral("EndTime"), dayText(m_salesEnd->date())}});
    });
    // Only a user choice of pay way (activated) disables print; changing the insurance type leaves
    // print enabled.
    connect(m_salesPayWay, &QComboBox::activated, printButton, [printButton] { printButton->setEnabled(false); });
    connect(m_salesInsurance, &QComboBox::currentTextChanged, reconcile,
            [reconcile](const QString &choice) { reconcile->setEnabled(choice == QStringLiteral("医保药品")); });
    return page;
}

void TfrmshlvOut::firstShown()
{
    // All lookup lists are read through one readLists call, so the boxes are filled only after the
    // window is first shown.
    readLists([this](SocketConnection &c) {
        m_payWays = PayWays::read(c);
        fillBox(m_salesPayWay, m_payWays.boxItems());
        // Each tab's pair of category boxes is refilled together so that linkCategories can follow
        // them later.
        m_categories.refill(c, {{m_purchaseCategory, m_purchaseCategory2}, {m_stockCategory, m_stockCategory2}});
        fillKinds(c, {m_purchaseKind, m_stockKind});
        // A blank first warehouse: no warehouse condition until one is chosen.
        fillBox(m_stockCabinet,
                QStringList{QString()} + LookupLists::trimmedNames(LookupLists(c).warehouses()));
    });
    // The window always opens on the purchase tab, whatever tab was current while it was being
    // built.
    m_pages->setCurrentIndex(0);
}

// Choosing a first-level category refills the second-level box of the same tab.
void TfrmshlvOut::linkCategories(QComboBox *category, QComboBox *subcategory)
{
    connect(category, &QComboBox::activated, this, [this, category, subcategory] {
        m_categories.follow(this, *m_context.connection, category, subcategory, Categories::NoneListed::EmptyBox);
    });
}

void TfrmshlvOut::purchaseStatistics()
{
    TaxRatePurchaseInput input;
    input.start = m_purchaseStart->date();
    input.end = m_purchaseEnd->date();
    input.drugNo = m_purchaseDrugNo->text();
    input.category = m_purchaseCategory->currentText();
    input.category2 = m_purchaseCategory2->currentText();
    input.kind = m_purchaseKind->currentText();
    // checkedId is -1 when no button is checked; that case, like 0, counts all lines.
    const int lines = m_purchaseLines->checkedId();
    input.lines = lines == 1 ? TaxRatePurchaseInput::Lines::Purchases
                             : lines == 2 ? TaxRatePurchaseInput::Lines::Returns : TaxRatePurchaseInput::Lines::All;
    // The login's invoice number is passed into every statement of all three tabs.
    input.invoiceNo = m_context.login->FUserInvoiceNo;
    {
        WaitWindowScope wait(kCounting);
        openQuietly(m_userQry, TaxRateStatistics::purchaseStatement(input));
    }
    m_purchasePrint->setEnabled(true);
}

void TfrmshlvOut::stockStatistics()
{
    TaxRateStockInput input;
    input.drugNo = m_stockDrugNo->text();
    input.category = m_stockCategory->currentText();
    input.category2 = m_stockCategory2->currentText();
    input.kind = m_stockKind->currentText();
    input.cabinet = m_stockCabinet->currentText();
    input.invoiceNo = m_context.login->FUserInvoiceNo;
    {
        WaitWindowScope wait(kCounting);
        openQuietly(m_userQry2, TaxRateStatistics::stockStatement(input));
    }
    m_stockPrint->setEnabled(true);
}

void TfrmshlvOut::salesStatistics(bool reconciliation)
{
    TaxRateSalesInput input;
    input.start = m_salesStart->date();
    input.end = m_salesEnd->date();
    // Turns the box position into a code, which relies on the box items being in the same order as
    // m_payWays.boxItems(). This ordering is set up in firstShown.
    input.payCode = m_payWays.codeAt(m_salesPayWay->currentIndex());
    input.insurance = m_salesInsurance->currentText();
    input.drugNo = m_salesDrugNo->text();
    input.invoiceNo = m_context.login->FUserInvoiceNo;
    // The sales tab goes through openTaxRateSales instead of calling openQuietly directly, so the
    // reconciliation flag can reach the query.
    openTaxRateSales(this, m_userQry22, input, reconciliation);
    // Print is enabled after any run, whether or not the result has rows.
    m_salesPrint->setEnabled(true);
}

// Each filter box that chooses something, followed by a bar.
QString TfrmshlvOut::conditionText(std::initializer_list<const QComboBox *> boxes)
{
    // Example: with category "西药", an empty second category and kind kAll, the result is "西药|".
    QString out;
    for (const QComboBox *box : boxes) {
        const QString value = box->currentText().trimmed();
        if (!value.isEmpty() && value != kAll)
            out += value + QLatin1Char('|');
    }
    return out;
}

void TfrmshlvOut::print(const QString &templateName, ClientDataSet *data, const QString &source,
                        const QList<QPair<QString, QVariant>> &variables)
{
    // An inactive dataset means the statistic has not been run, so pressing print does nothing.
    if (data->active())
        previewReport(this, templateName, data, source, variables, IfMissing::Skip, m_context.mdiArea);
}

void TfrmshlvOut::preparePreview(DataGrid *grid)
{
    // The print time uses the server's day, the same source as the default dates.
    const QDate today = serverToday(this, *m_context.connection);
    const QString company = m_context.login->gCompanyName;
    QString centre;
    // QList::value returns nullptr for a missing index, so a grid that is neither the first nor
    // the second falls through to the sales title.
    if (grid == m_grids.value(0))
        centre = company + QStringLiteral("【采购统计-税率分类报表】\n") + dayText(m_purchaseStart->date()) + QStringLiteral("至")
                 + dayText(m_purchaseEnd->date());
    else if (grid == m_grids.value(1))
        centre = company + QStringLiteral("【库存统计-税率分类报表】");
    else
        centre = company + QStringLiteral("【销售统计-税率分类报表】\n") + dayText(m_salesStart->date()) + QStringLiteral("至") + dayText(m_salesEnd->date());
    // Only the centre header is set; the left part is cleared.
    grid->printer()->setPageHeader(QString(), centre);
    grid->printer()->setBeforeGridText(QStringLiteral("打印时间:") + dayText(today));
}

} // namespace qwn
