#pragma once

#include "statistics/OrdinaryStatisticsSearch.h"
#include "statistics/RetailStatTab.h"

namespace qwn {

class DataSetBarChart;

// 普通统计: the ordinary sales per day and cashier, of one pay way or all, with their bar chart.
class RetailOrdinaryTab : public RetailStatTab
{
    Q_OBJECT

public:
    RetailOrdinaryTab(SalesQueryContext &shared, QWidget *parent);

    ClientDataSet *result() const override { return m_search.result(); }
    DataGrid *grid() const override { return m_grid; }
    void fillLists(SocketConnection &connection, const QStringList &operators) override;

    void statistics(); // 统 计

private:
    void buildFilters();
    void print();

    OrdinaryStatisticsSearch m_search;
    DataGrid *m_grid = nullptr;
    DataSetBarChart *m_chart = nullptr;
    QComboBox *m_cashier = nullptr;
    QComboBox *m_payWay = nullptr;
};

} // namespace qwn
