#pragma once

#include "statistics/InsuranceStatisticsSearch.h"
#include "statistics/RetailStatTab.h"
#include "statistics/ResultGrids.h"

namespace qwn {

class DataSetBarChart;

// 医保统计: the insurance program's daily figures per cashier with their bar chart, set against the
// sales total of the days.
class RetailInsuranceTab : public RetailStatTab
{
    Q_OBJECT

public:
    RetailInsuranceTab(SalesQueryContext &shared, QWidget *parent);

    ClientDataSet *result() const override { return m_search.result(); }
    DataGrid *grid() const override { return m_grid; }
    void fillLists(SocketConnection &connection, const QStringList &operators) override;

    void statistics(bool reconciliation); // 统 计 and 对帐检索

private:
    void buildFilters();
    void print();

    InsuranceStatisticsSearch m_search;
    DataGrid *m_grid = nullptr;
    DataSetBarChart *m_chart = nullptr;
    statisticsparts::InsuranceTotals m_totals;
    QComboBox *m_cashier = nullptr;
};

} // namespace qwn
