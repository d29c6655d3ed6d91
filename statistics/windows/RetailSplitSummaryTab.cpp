/*
 * Summarises split-pack sales over a period with dates and times of day, filtered by pinyin code,
 * drug number, name, operator, category and kind. The search object's scope is fixed at
 * construction from cashierOnly(), and the same flag chooses the grid's columns and its header
 * behaviour. The operator box is filled later by fillLists. search() builds the input from the
 * boxes and reads the shared all-time flag. Typing in the pinyin box, or Enter in the drug-number
 * box, runs the same search.
 */
#include "statistics/RetailSplitSummaryTab.h"

#include "common/DataErrorText.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "statistics/FilterBoxes.h"
#include "statistics/LabelledRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace qwn {

using namespace statisticsparts;

RetailSplitSummaryTab::RetailSplitSummaryTab(SalesQueryContext &shared, QWidget *parent)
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
    // The shop's grid labels its first column 合计 and counts rows in the second.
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
    LabelledRows rows(this, 5);
    // The two times are written to the ini file whenever they change.
    addPeriodWithTimes(rows, "DTPPartStartTime", "AllTimePStart1", "DtpPartEndTime", "AllTimePEnd1", QStringLiteral("CheckAllTimePStart"),
                       QStringLiteral("CheckAllTimePEnd"));
    m_drugBoxes.pinyin = named<QLineEdit>("EdtPartPY_Code", this);
    rows.add(QStringLiteral("拼音代码"), m_drugBoxes.pinyin);
    m_drugBoxes.drugNo = named<QLineEdit>("edtpDrugNo", this);
    rows.add(QStringLiteral("编号"), m_drugBoxes.drugNo);
    m_drugBoxes.drugName = named<QLineEdit>("EdtPartName", this);
    rows.add(QStringLiteral("拆零药品名称"), m_drugBoxes.drugName);
    // For a cashier-only login, fillOperators later locks this box to the login's own ID.
    m_drugBoxes.oper = combo("cmbPUser", this, {kAll});
    rows.add(QStringLiteral("操作员"), m_drugBoxes.oper);
    addCategoryBoxes(rows, m_drugBoxes, "CmbPartType", "CmbPartType1", "CmbPartKind");
    QPushButton *searchButton = button("BtnPartTotal", QStringLiteral("查  询"), this);
    QPushButton *printButton = button("BtnPartPrint", QStringLiteral("打  印"), this);
    QPushButton *exportButton = button("Button4", QStringLiteral("导  出"), this);
    setRightsButtons(printButton, exportButton);
    rows.newRow();
    rows.add(buttonRow({searchButton, printButton, exportButton}, RowAlign::Left), 6);

    m_grid = makeGrid("DBGrid3");
    // A cashier's header click re-queries in that column's order instead of sorting only the rows
    // already loaded.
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
            [this] { printSplitPack(QStringLiteral("拆零药品销售统计表.frf"), m_drugBoxes.category); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportGrid(false); });
    // Both boxes go through eventFilter below. The name box has no key handling and needs the
    // query button.
    for (QLineEdit *box : {m_drugBoxes.pinyin, m_drugBoxes.drugNo})
        box->installEventFilter(this);
}

void RetailSplitSummaryTab::fillLists(SocketConnection &, const QStringList &operators)
{
    fillOperators(m_drugBoxes.oper, operators);
}

SplitPackInput RetailSplitSummaryTab::input() const
{
    SplitPackInput input;
    // Dates and times of day together, for example the 1st at 08:00 to the 3rd at 20:00.
    input.start = periodStart();
    input.end = periodEnd();
    readDrugBoxes(input, context(), m_drugBoxes);
    return input;
}

void RetailSplitSummaryTab::search()
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    // The shared all-time check box goes to the search as a separate flag, beside the period in
    // the input.
    m_search.open(input(), m_shared.allTime->isChecked());
}

bool RetailSplitSummaryTab::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    // Key presses are watched for Enter and key releases for typing, because by release the typed
    // character is already in the box.
    if (box && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        const bool hasText = !box->text().isEmpty();
        // Enter in the drug-number box queries; the pinyin box queries as it is typed.
        if (event->type() == QEvent::KeyPress && enter && hasText && box == m_drugBoxes.drugNo) {
            search();
            return true;
        }
        // Skips Enter, so the release after a handled press does not query again.
        if (event->type() == QEvent::KeyRelease && !enter && hasText && box == m_drugBoxes.pinyin)
            search();
    }
    return RetailStatTab::eventFilter(watched, event);
}

} // namespace qwn
