/*
 * Totals ordinary sales per day and cashier between two dates, for one pay way or all, and shows
 * them both as a bar chart and as a grid in a vertical splitter. The chart, the grid and the print
 * all read the one result set owned by the search object. statistics() reopens that set, and
 * print() shows it through a report template or, when none exists, as a grid preview. fillLists
 * fills the pay-way box from the shared payWays, and statistics() turns the box's current index
 * back into a code through that same list.
 */
#include "statistics/RetailOrdinaryTab.h"

#include "common/DataErrorText.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "platform/chart/DataSetBarChart.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/Report.h"
#include "statistics/FilterBoxes.h"
#include "statistics/LabelledRows.h"

#include <QComboBox>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace qwn {

using namespace statisticsparts;

RetailOrdinaryTab::RetailOrdinaryTab(SalesQueryContext &shared, QWidget *parent)
    : RetailStatTab(shared, "TabSheet6", parent), m_search(*shared.context.connection, this)
{
    buildFilters();
}

void RetailOrdinaryTab::buildFilters()
{
    LabelledRows rows(this, 6);
    m_startDate = namedDateEdit("ddd1", this);
    rows.add(QStringLiteral("开始日期"), m_startDate);
    m_endDate = namedDateEdit("ddd2", this);
    rows.add(QStringLiteral("结束日期"), m_endDate);
    m_cashier = combo("opMan000", this, {kAll});
    rows.add(QStringLiteral("收银员"), m_cashier);
    m_payWay = combo("edtPayWay2", this, {kAll});
    rows.add(QStringLiteral("付款方式"), m_payWay);
    QPushButton *statisticsButton = button("Button8", QStringLiteral("统 计"), this);
    QPushButton *printButton = button("Button9", QStringLiteral("打  印"), this);
    // There is no export button on this tab, so applyRights only enables or disables the print
    // button and the grid's preview and save actions.
    setRightsButtons(printButton, nullptr);
    rows.add(buttonRow({statisticsButton, printButton}, RowAlign::Left), 2);

    m_chart = named<DataSetBarChart>("DBChart2", this);
    m_chart->setMinimumHeight(260);
    m_grid = makeGrid("DBGridEh3");
    // The grid is bound to the result before any query runs, so it shows each reopening of the set
    // without being bound again.
    m_grid->setDataSet(result());
    // The remark column has no field name, so it stays blank. It gives the grid a column for notes
    // written on the printout.
    m_grid->setColumns({column("SaleTime", "日期", 100), column("UserName", "收银员", 100), summed("SaleAmount", "销售数量", 100, ""),
                        summed("zje", "总金额", 100), GridColumn(QString(), QStringLiteral("备注"), 200)});
    // Plots the total amount per sale date.
    m_chart->bind(result(), QStringLiteral("SaleTime"), QStringLiteral("zje"));
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_chart);
    split->addWidget(m_grid);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(rows.layout());
    layout->addWidget(split, 1);

    connect(statisticsButton, &QPushButton::clicked, this, &RetailOrdinaryTab::statistics);
    connect(printButton, &QPushButton::clicked, this, &RetailOrdinaryTab::print);
    // Another pay way closes the figures, so a print cannot show old ones.
    connect(m_payWay, &QComboBox::currentIndexChanged, this, [this] { m_search.close(); });
}

void RetailOrdinaryTab::fillLists(SocketConnection &, const QStringList &operators)
{
    fillBox(m_payWay, m_shared.payWays.boxItems());
    fillOperators(m_cashier, operators);
}

void RetailOrdinaryTab::statistics()
{
    // With a sales divisor set, or for a cashier-only login, the button does nothing and the old
    // figures stay.
    if (divisor() > 0 || cashierOnly())
        return;
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    // The code is read before the block so that only the query itself runs under the error report.
    const QString payCode = m_shared.payWays.codeAt(m_payWay->currentIndex());
    // The chart titles are set after the open in the same block, so if the open throws they are
    // left as they were.
    reportDataError(owner(), [&] {
        m_search.open(m_startDate->date(), m_endDate->date(), payCode, m_cashier->currentText(), context().login->FUserInvoiceNo);
        m_chart->setTitles(QStringLiteral("销售情况"), QStringLiteral("销售金额"), QStringLiteral("销 售 日 期"));
    });
}

void RetailOrdinaryTab::print()
{
    // Needs an open result; closing it, as a pay-way change does, disables printing until the next
    // statistics run.
    if (!result()->active() || cashierOnly())
        return;
    const QString name = QStringLiteral("前台收银员销售统计.frf");
    // The template gets the pay way's text as a variable because the result itself does not carry
    // it.
    if (Report::templateExists(name)) {
        printTemplate(name, QStringLiteral("ptQry"), {{QStringLiteral("付款方式"), m_payWay->currentText().trimmed()}});
        return;
    }
    // Without the template, the grid is previewed with a fixed page header.
    m_grid->setFocus();
    m_grid->printer()->setPageHeader(QStringLiteral("〖前台收银统计输出〗 (页:&[Page])"));
    m_grid->preview();
}

} // namespace qwn
