/*
 * Builds the insurance statistics tab: date and cashier filters, buttons, a totals panel, and a
 * bar chart above a grid, both bound to the search's result. The statistics and reconciliation
 * buttons both reopen that result through the search and then refill the totals panel. Print runs
 * a report template over the same result. The cashier box holds only 全部 until fillLists adds the
 * operators.
 */
#include "statistics/RetailInsuranceTab.h"

#include "common/DataErrorText.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "platform/chart/DataSetBarChart.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/Report.h"
#include "statistics/FilterBoxes.h"
#include "statistics/LabelledRows.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace qwn {

using namespace statisticsparts;

RetailInsuranceTab::RetailInsuranceTab(SalesQueryContext &shared, QWidget *parent)
    : RetailStatTab(shared, "TabSheet5", parent), m_search(*shared.context.connection, this)
{
    buildFilters();
}

void RetailInsuranceTab::buildFilters()
{
    // Six pairs a row: the two dates and the cashier take three and the button row the other
    // three, so all of them share one row.
    LabelledRows rows(this, 6);
    m_startDate = namedDateEdit("ybdate1", this);
    rows.add(QStringLiteral("开始日期"), m_startDate);
    m_endDate = namedDateEdit("ybdate2", this);
    rows.add(QStringLiteral("结束日期"), m_endDate);
    m_cashier = combo("cmbUseryb", this, {kAll});
    rows.add(QStringLiteral("收银员"), m_cashier);
    QPushButton *statisticsButton = button("Button6", QStringLiteral("统 计"), this);
    QPushButton *printButton = button("Button7", QStringLiteral("打  印"), this);
    // A cashier-only window gets no reconciliation button, so statistics(true) is reached only
    // from a shop window.
    QPushButton *reconcile = cashierOnly() ? nullptr : button("Button10", QStringLiteral("对帐检索"), this);
    // Only printing follows the rights; this tab has no export button.
    setRightsButtons(printButton, nullptr);
    if (reconcile)
        rows.add(buttonRow({statisticsButton, printButton, reconcile}, RowAlign::Left), 3);
    else
        rows.add(buttonRow({statisticsButton, printButton}, RowAlign::Left), 3);

    auto *panel = named<QGroupBox>("Panel3", this);
    m_totals = InsuranceTotals::build(panel);

    m_chart = named<DataSetBarChart>("DBChart1", this);
    m_chart->setMinimumHeight(260);
    m_grid = makeGrid("ybDBGrid1");
    m_grid->setDataSet(result());
    m_grid->setColumns({column("rq", "日期", 100), column("UserName", "收银员", 100), summed("xjzf", "现金支付", 100),
                        summed("ybzf", "医保卡支付", 100), summed("zje", "总金额", 100)});
    // The chart plots zje against rq from the grid's own dataset, so both views follow each
    // reopened search.
    m_chart->bind(result(), QStringLiteral("rq"), QStringLiteral("zje"));
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_chart);
    split->addWidget(m_grid);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(rows.layout());
    layout->addWidget(panel);
    // The stretch of 1 gives the splitter all spare height.
    layout->addWidget(split, 1);

    connect(statisticsButton, &QPushButton::clicked, this, [this] { statistics(false); });
    if (reconcile)
        connect(reconcile, &QPushButton::clicked, this, [this] { statistics(true); });
    connect(printButton, &QPushButton::clicked, this, &RetailInsuranceTab::print);
}

void RetailInsuranceTab::fillLists(SocketConnection &, const QStringList &operators)
{
    // Only the cashier box is refilled; the connection is not needed.
    fillOperators(m_cashier, operators);
}

void RetailInsuranceTab::statistics(bool reconciliation)
{
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    // Reconciliation leaves the echo modes as the last statistics run set them.
    if (!reconciliation && !cashierOnly()) {
        // A user whose figures are divided sees the insurance figures, but not the sales totals.
        const QLineEdit::EchoMode echo = divisor() > 0 ? QLineEdit::Password : QLineEdit::Normal;
        m_totals.total->setEchoMode(echo);
        m_totals.cash->setEchoMode(echo);
    }
    const QDate start = m_startDate->date();
    const QDate end = m_endDate->date();
    const QString cashier = m_cashier->currentText();
    reportDataError(owner(), [&] {
        // When open or a total throws, the error is reported and the titles and totals are
        // skipped, so the panel keeps its previous figures.
        m_search.open(start, end, cashier, reconciliation);
        m_chart->setTitles(QStringLiteral("销售情况"), QStringLiteral("销售金额"), QStringLiteral("销 售 日 期"));
        // The cashier's own total is taken before discount, as the reconciliation takes it.
        m_totals.show(m_search.salesTotal(start, end, cashier, reconciliation || cashierOnly()), m_search.cardTotal());
    });
}

void RetailInsuranceTab::print()
{
    const QString name = QStringLiteral("医保统计输出.frf");
    // Without the template or an open result the button does nothing and says nothing. With both,
    // the report prints over ybQry with no variables.
    if (Report::templateExists(name) && result()->active())
        printTemplate(name, QStringLiteral("ybQry"), {});
}

} // namespace qwn
