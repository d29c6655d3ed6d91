#include "statistics/RetailSplitSummaryTab.h"

#include "common/DataErrorText.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "statistics/FieldRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace qwn {

using namespace statform;

RetailSplitSummaryTab::RetailSplitSummaryTab(RetailStatShared &shared, QWidget *parent)
    : RetailStatTab(shared, "TabSheet3", parent),
      m_search(*shared.context.connection, shared.cashierOnly ? SalesScope::CashierOwn : SalesScope::Shop, this)
{
    buildFilters();
}

QList<GridColumn> RetailSplitSummaryTab::shopColumns()
{
    QList<GridColumn> columns = {column("DrugNo", "编号", 80),           column("DrugName", "通用名", 150),
                                 column("PartSpec", "规格", 90),         column("PartUnit", "单位", 50),
                                 summed("SaleAmount", "销售数量", 70, ""), column("OutPrice", "销售价格", 70, "0.00"),
                                 summed("Money", "销售金额", 80),        summed("gain", "利润", 80)};
    countFooter(columns);
    return columns;
}

QList<GridColumn> RetailSplitSummaryTab::cashierColumns()
{
    return {column("DrugNo", "编号", 80),
            column("PartName", "拆零药品名", 150).withFooter(GridFooter::fixed(QStringLiteral("合计"))),
            column("PartSpec", "规格", 90),
            column("PartUnit", "单位", 50),
            summed("SaleAmount", "数量", 70, ""),
            summed("OutPrice", "零售价", 70),
            summed("Money", "金额", 80),
            summed("gain", "利润", 80)};
}

void RetailSplitSummaryTab::buildFilters()
{
    FieldRows rows(this, 5);
    rows.add(QStringLiteral("开始日期"), beside({namedDateEdit("DTPPartStartTime", this), namedTimeEdit("AllTimePStart1", this)}), 1);
    rows.add(QStringLiteral("结束日期"), beside({namedDateEdit("DtpPartEndTime", this), namedTimeEdit("AllTimePEnd1", this)}), 1);
    rows.add(QStringLiteral("拼音代码"), named<QLineEdit>("EdtPartPY_Code", this));
    rows.add(QStringLiteral("编号"), named<QLineEdit>("edtpDrugNo", this));
    rows.add(QStringLiteral("拆零药品名称"), named<QLineEdit>("EdtPartName", this));
    rows.add(QStringLiteral("操作员"), combo("cmbPUser", this, {kAll}));
    categoryBoxes("CmbPartType", "CmbPartType1", "CmbPartKind");
    rows.add(QStringLiteral("药品种类"), control<QComboBox>(this, "CmbPartType"));
    rows.add(QStringLiteral("二级分类"), control<QComboBox>(this, "CmbPartType1"));
    rows.add(QStringLiteral("药品类型"), control<QComboBox>(this, "CmbPartKind"));
    QPushButton *searchButton = button("BtnPartTotal", QStringLiteral("查  询"), this);
    QPushButton *printButton = button("BtnPartPrint", QStringLiteral("打  印"), this);
    QPushButton *exportButton = button("Button4", QStringLiteral("导  出"), this);
    setRightsButtons(printButton, exportButton);
    rows.newRow();
    rows.add(buttonRow({searchButton, printButton, exportButton}, RowAlign::Left), 6);

    m_grid = makeGrid("DBGrid3");
    m_grid->setColumns(cashierOnly() ? cashierColumns() : shopColumns());
    if (cashierOnly()) {
        m_grid->setTitleSort(false);
        connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
            orderedRequery(column, [this](const QString &field, bool descending) { m_search.reorder(input(), field, descending); });
        });
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(rows.layout());
    layout->addWidget(m_grid, 1);

    connect(searchButton, &QPushButton::clicked, this, &RetailSplitSummaryTab::search);
    connect(printButton, &QPushButton::clicked, this,
            [this] { printSplitPack(QStringLiteral("拆零药品销售统计表.frf"), "DTPPartStartTime", "DtpPartEndTime", "CmbPartType"); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportGrid(false); });
    for (const char *name : {"EdtPartPY_Code", "edtpDrugNo"})
        control<QLineEdit>(this, name)->installEventFilter(this);
    keepTimes(control<QTimeEdit>(this, "AllTimePStart1"), QStringLiteral("CheckAllTimePStart"), control<QTimeEdit>(this, "AllTimePEnd1"), QStringLiteral("CheckAllTimePEnd"));
}

void RetailSplitSummaryTab::fillLists(SocketConnection &, const QStringList &operators)
{
    fillOperators(control<QComboBox>(this, "cmbPUser"), operators);
}

SplitPackInput RetailSplitSummaryTab::input() const
{
    SplitPackInput input;
    input.start = dateTime("DTPPartStartTime", "AllTimePStart1");
    input.end = dateTime("DtpPartEndTime", "AllTimePEnd1");
    readDrugBoxes(input, this, context(),
                  {"EdtPartPY_Code", "edtpDrugNo", "EdtPartName", "CmbPartType", "CmbPartType1", "CmbPartKind", "cmbPUser"});
    return input;
}

void RetailSplitSummaryTab::search()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    m_search.open(input(), m_shared.allTime->isChecked());
}

bool RetailSplitSummaryTab::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (box && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        const bool hasText = !box->text().isEmpty();
        // Enter in the drug-number box queries; the pinyin box queries as it is typed.
        if (event->type() == QEvent::KeyPress && enter && hasText && box->objectName() == QLatin1String("edtpDrugNo")) {
            search();
            return true;
        }
        if (event->type() == QEvent::KeyRelease && !enter && hasText && box->objectName() == QLatin1String("EdtPartPY_Code"))
            search();
    }
    return RetailStatTab::eventFilter(watched, event);
}

} // namespace qwn
