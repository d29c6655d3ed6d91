#include "statistics/TfrmshlvOut.h"

#include "common/LookupLists.h"
#include "common/SqlValue.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "masterdata/CategoryPicks.h"
#include "masterdata/Tfrmseletreefl.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"
#include "statistics/SalesStatisticsRules.h"
#include "statistics/StatisticsGridColumns.h"
#include "statistics/TaxRateStatistics.h"
#include "wire/ResultSet.h"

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
using namespace statform;

const QString kCounting = QStringLiteral("正在统计,请等候......");

QComboBox *combo(const char *name, QWidget *parent, const QStringList &items = {})
{
    return filterBox(name, parent, 8, items);
}

} // namespace

TfrmshlvOut::TfrmshlvOut(const WindowContext &context, QWidget *parent)
    : StatisticsWindow(context, EnterKey::MovesOn, parent),
      m_userQry(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_userQry2(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this)),
      m_userQry22(new ClientDataSet(context.connection, QStringLiteral("UserQry"), this))
{
    setObjectName(QStringLiteral("frmshlvOut"));
    setWindowTitle(QStringLiteral("税率分类统计"));
    m_pages = named<QTabWidget>("PageControl1", this);
    buildPurchaseTab();
    buildStockTab();
    buildSalesTab();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pages);

    const QDate today = serverToday(this, *m_context.connection);
    control<QDateEdit>(this, "DTP1StartTime")->setDate(today.addDays(-1));
    for (const char *name : {"Dtp1EndTime", "e1", "e2"})
        control<QDateEdit>(this, name)->setDate(today);
    connect(m_pages, &QTabWidget::currentChanged, this, [] { WaitWindowScope wait(QStringLiteral("正在加载数据......")); });
}

DataGrid *TfrmshlvOut::makeGrid(const char *name, QWidget *parent, ClientDataSet *data)
{
    DataGrid *grid = resultGrid(name, parent, data, ExportOrder::TextFirst, QStringLiteral("savefilename"));
    connect(grid->popupMenu(), &QMenu::aboutToShow, this, [this, grid] { preparePreview(grid); });
    m_grids << grid;
    return grid;
}

// A number-prefix box with the button that picks a category's code and runs the tab's statistic.
QWidget *TfrmshlvOut::numberBox(const char *name, QWidget *parent, const std::function<void()> &statistic)
{
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto *box = named<QLineEdit>(name, holder);
    auto *button = new QToolButton(holder);
    button->setText(QStringLiteral("..."));
    row->addWidget(box, 1);
    row->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this, box, statistic] {
        Tfrmseletreefl picker(*m_context.connection, *m_context.login, this);
        box->setText(picker.pick().value_or(CategoryNode()).code);
        if (!box->text().isEmpty())
            statistic();
    });
    return holder;
}

QWidget *TfrmshlvOut::buildPurchaseTab()
{
    QWidget *page = addPage(m_pages, "TabSheet1", QStringLiteral("采购统计"));
    auto *filters = new QWidget(page);
    auto *grid = new QGridLayout(filters);
    pair(grid, 0, 0, QStringLiteral("采购时间从"), namedDateEdit("DTP1StartTime", filters));
    pair(grid, 0, 1, QStringLiteral("至"), namedDateEdit("Dtp1EndTime", filters));
    pair(grid, 0, 2, QStringLiteral("编号"), numberBox("edtDrugNo", filters, [this] { purchaseStatistics(); }));
    pair(grid, 1, 0, QStringLiteral("药品种类"), combo("CbxDrugType", filters));
    pair(grid, 1, 1, QStringLiteral("药品类型"), combo("CbxDrugType1", filters));
    pair(grid, 1, 2, QString(), combo("CbxDrugkind", filters));
    auto *radio = named<QGroupBox>("cbRadio", filters);
    auto *radioRow = new QHBoxLayout(radio);
    auto *choices = new QButtonGroup(radio);
    choices->setObjectName(QStringLiteral("cbRadioItems"));
    for (const QString &caption : {kAll, QStringLiteral("进货统计"), QStringLiteral("退货统计")}) {
        auto *button = new QRadioButton(caption, radio);
        choices->addButton(button, choices->buttons().size());
        radioRow->addWidget(button);
    }
    choices->button(0)->setChecked(true);
    grid->addWidget(radio, 0, 6, 2, 1);
    QPushButton *statistic = namedButton(QStringLiteral("统 计"), "BtnTotalSearch", filters);
    QPushButton *printButton = namedButton(QStringLiteral("打  印"), "BtnPrint", filters);
    grid->addLayout(buttonRow({statistic, printButton}, RowAlign::Left), 1, 7);
    grid->setColumnStretch(8, 1);

    DataGrid *results = makeGrid("DBGridEh2", page, m_userQry);
    results->setColumns({titled("shlv", "含税率(%)", 90), summed("InstockTotal", "采购数量", 100, ""), summed("Cost", "成本(不含税)", 120),
                         summed("shlvcost", "成本(含税)", 120), summed("Gain", "毛利润", 110), summed("Gain2", "利润(含税)", 110)});
    filtersOverGrid(page, filters, results);

    connect(statistic, &QPushButton::clicked, this, &TfrmshlvOut::purchaseStatistics);
    connect(printButton, &QPushButton::clicked, this, [this] {
        print(QStringLiteral("采购统计税率分类报表.frf"), m_userQry, QStringLiteral("UserQry"),
              {{QStringLiteral("统计条件"), conditionText({"CbxDrugType", "CbxDrugType1", "CbxDrugkind"})},
               {QStringLiteral("StartTime"), dayText(date(this, "DTP1StartTime"))},
               {QStringLiteral("EndTime"), dayText(date(this, "Dtp1EndTime"))}});
    });
    connect(choices, &QButtonGroup::idClicked, printButton, [printButton] { printButton->setEnabled(false); });
    linkCategories(filters, "CbxDrugType", "CbxDrugType1");
    return page;
}

QWidget *TfrmshlvOut::buildStockTab()
{
    QWidget *page = addPage(m_pages, "TabSheet2", QStringLiteral("库存统计"));
    auto *filters = new QWidget(page);
    auto *grid = new QGridLayout(filters);
    pair(grid, 0, 0, QStringLiteral("药品种类"), combo("edtDrugtype", filters));
    pair(grid, 0, 1, QStringLiteral("药品类型"), combo("edtDrugType1", filters));
    pair(grid, 0, 2, QString(), combo("edtDrugKind", filters));
    pair(grid, 1, 0, QStringLiteral("存放仓库"), combo("CmbCabinet", filters));
    pair(grid, 1, 1, QStringLiteral("编号"), numberBox("edtDrugNo2", filters, [this] { stockStatistics(); }));
    QPushButton *statistic = namedButton(QStringLiteral("统 计"), "Button4", filters);
    QPushButton *printButton = namedButton(QStringLiteral("打 印"), "Button3", filters);
    printButton->setEnabled(false);
    grid->addLayout(buttonRow({statistic, printButton}, RowAlign::Left), 1, 4, 1, 2);
    grid->setColumnStretch(6, 1);

    DataGrid *results = makeGrid("DBGrid1", page, m_userQry2);
    results->setColumns({titled("shlv", "含税率(%)", 90), summed("InstockTotal", "库存数量", 100, ""), summed("cost", "成本(不含税)", 120),
                         summed("shlvcost", "成本(含税)", 120), summed("gain", "毛利润", 110), summed("gain2", "利润(含税)", 110)});
    filtersOverGrid(page, filters, results);

    connect(statistic, &QPushButton::clicked, this, &TfrmshlvOut::stockStatistics);
    connect(printButton, &QPushButton::clicked, this, [this] {
        print(QStringLiteral("库存统计税率分类报表.frf"), m_userQry2, QStringLiteral("UserQry2"),
              {{QStringLiteral("统计条件"), conditionText({"edtDrugtype", "edtDrugType1", "edtDrugKind", "CmbCabinet"})}});
    });
    linkCategories(filters, "edtDrugtype", "edtDrugType1");
    return page;
}

QWidget *TfrmshlvOut::buildSalesTab()
{
    QWidget *page = addPage(m_pages, "TabSheet3", QStringLiteral("销售统计"));
    auto *filters = new QWidget(page);
    auto *grid = new QGridLayout(filters);
    pair(grid, 0, 0, QStringLiteral("销售时间从"), namedDateEdit("e1", filters));
    pair(grid, 0, 1, QStringLiteral("至"), namedDateEdit("e2", filters));
    pair(grid, 0, 2, QStringLiteral("编号"), numberBox("edtDrugNo3", filters, [this] { salesStatistics(false); }));
    pair(grid, 1, 0, QStringLiteral("付款方式"), combo("edtPayWay2", filters, {kAll}));
    pair(grid, 1, 1, QStringLiteral("医保类型"), combo("edtybflag", filters, {kAll, QStringLiteral("非医保药品"), QStringLiteral("医保药品")}));
    QPushButton *statistic = namedButton(QStringLiteral("统 计"), "Button5", filters);
    QPushButton *reconcile = namedButton(QStringLiteral("对帐检索"), "Button7", filters);
    QPushButton *printButton = namedButton(QStringLiteral("打 印"), "Button6", filters);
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
    connect(reconcile, &QPushButton::clicked, this, [this] { salesStatistics(true); });
    connect(printButton, &QPushButton::clicked, this, [this] {
        print(QStringLiteral("销售统计税率分类报表.frf"), m_userQry22, QStringLiteral("UserQry22"),
              {{QStringLiteral("付款方式"), text(this, "edtPayWay2")},
               {QStringLiteral("StartTime"), dayText(date(this, "e1"))},
               {QStringLiteral("EndTime"), dayText(date(this, "e2"))}});
    });
    connect(control<QComboBox>(filters, "edtPayWay2"), &QComboBox::activated, printButton, [printButton] { printButton->setEnabled(false); });
    connect(control<QComboBox>(filters, "edtybflag"), &QComboBox::currentTextChanged, reconcile,
            [reconcile](const QString &choice) { reconcile->setEnabled(choice == QStringLiteral("医保药品")); });
    return page;
}

void TfrmshlvOut::firstShown()
{
    readLists([this](SocketConnection &c) {
        m_payWays = PayWays::read(c);
        fillBox(control<QComboBox>(this, "edtPayWay2"), m_payWays.boxItems());
        m_categories.refill(c, {{control<QComboBox>(this, "CbxDrugType"), control<QComboBox>(this, "CbxDrugType1")},
                                {control<QComboBox>(this, "edtDrugtype"), control<QComboBox>(this, "edtDrugType1")}});
        fillKinds(c, {control<QComboBox>(this, "CbxDrugkind"), control<QComboBox>(this, "edtDrugKind")});
        // A blank first warehouse: no warehouse condition until one is chosen.
        fillBox(control<QComboBox>(this, "CmbCabinet"),
                QStringList{QString()} + LookupLists::trimmedNames(LookupLists(c).warehouses()));
    });
    m_pages->setCurrentIndex(0);
}

// Choosing a first-level category refills the second-level box of the same tab.
void TfrmshlvOut::linkCategories(QWidget *filters, const char *categoryBox, const char *subcategoryBox)
{
    auto *category = control<QComboBox>(filters, categoryBox);
    auto *subcategory = control<QComboBox>(filters, subcategoryBox);
    connect(category, &QComboBox::activated, this, [this, category, subcategory] {
        m_categories.follow(this, *m_context.connection, category, subcategory, Categories::NoneListed::EmptyBox);
    });
}

void TfrmshlvOut::purchaseStatistics()
{
    TaxRatePurchaseInput input;
    input.start = date(this, "DTP1StartTime");
    input.end = date(this, "Dtp1EndTime");
    input.drugNo = text(this, "edtDrugNo");
    input.category = text(this, "CbxDrugType");
    input.category2 = text(this, "CbxDrugType1");
    input.kind = text(this, "CbxDrugkind");
    const int lines = findChild<QButtonGroup *>(QStringLiteral("cbRadioItems"))->checkedId();
    input.lines = lines == 1 ? TaxRatePurchaseInput::Lines::Purchases
                             : lines == 2 ? TaxRatePurchaseInput::Lines::Returns : TaxRatePurchaseInput::Lines::All;
    input.invoiceNo = m_context.login->FUserInvoiceNo;
    {
        WaitWindowScope wait(kCounting);
        openQuietly(m_userQry, TaxRateStatistics::purchaseStatement(input));
    }
    control<QPushButton>(this, "BtnPrint")->setEnabled(true);
}

void TfrmshlvOut::stockStatistics()
{
    TaxRateStockInput input;
    input.drugNo = text(this, "edtDrugNo2");
    input.category = text(this, "edtDrugtype");
    input.category2 = text(this, "edtDrugType1");
    input.kind = text(this, "edtDrugKind");
    input.cabinet = text(this, "CmbCabinet");
    input.invoiceNo = m_context.login->FUserInvoiceNo;
    {
        WaitWindowScope wait(kCounting);
        openQuietly(m_userQry2, TaxRateStatistics::stockStatement(input));
    }
    control<QPushButton>(this, "Button3")->setEnabled(true);
}

void TfrmshlvOut::salesStatistics(bool reconciliation)
{
    TaxRateSalesInput input;
    input.start = date(this, "e1");
    input.end = date(this, "e2");
    input.payCode = m_payWays.codeAt(control<QComboBox>(this, "edtPayWay2")->currentIndex());
    input.insurance = text(this, "edtybflag");
    input.drugNo = text(this, "edtDrugNo3");
    input.invoiceNo = m_context.login->FUserInvoiceNo;
    openTaxRateSales(this, m_userQry22, input, reconciliation);
    control<QPushButton>(this, "Button6")->setEnabled(true);
}

// Each filter box that chooses something, followed by a bar.
QString TfrmshlvOut::conditionText(std::initializer_list<const char *> boxes) const
{
    QString out;
    for (const char *box : boxes) {
        const QString value = text(this, box).trimmed();
        if (!value.isEmpty() && value != kAll)
            out += value + QLatin1Char('|');
    }
    return out;
}

void TfrmshlvOut::print(const QString &templateName, ClientDataSet *data, const QString &source,
                        const QList<QPair<QString, QVariant>> &variables)
{
    if (data->active())
        previewReport(this, templateName, data, source, variables, IfMissing::Skip, m_context.mdiArea);
}

void TfrmshlvOut::preparePreview(DataGrid *grid)
{
    const QDate today = serverToday(this, *m_context.connection);
    const QString company = m_context.login->gCompanyName;
    QString centre;
    if (grid == m_grids.value(0))
        centre = company + QStringLiteral("【采购统计-税率分类报表】\n") + dayText(date(this, "DTP1StartTime")) + QStringLiteral("至")
                 + dayText(date(this, "Dtp1EndTime"));
    else if (grid == m_grids.value(1))
        centre = company + QStringLiteral("【库存统计-税率分类报表】");
    else
        centre = company + QStringLiteral("【销售统计-税率分类报表】\n") + dayText(date(this, "e1")) + QStringLiteral("至") + dayText(date(this, "e2"));
    grid->printer()->setPageHeader(QString(), centre);
    grid->printer()->setBeforeGridText(QStringLiteral("打印时间:") + dayText(today));
}

} // namespace qwn
