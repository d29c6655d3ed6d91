#pragma once

#include "statistics/RetailStatTab.h"
#include "statistics/SplitPackSummarySearch.h"


namespace qwn {

// 拆零药品销售统计: the split-pack sales per drug, split unit, batch and supplier over a period
// with its times of day.
class RetailSplitSummaryTab : public RetailStatTab
{
    Q_OBJECT

public:
    RetailSplitSummaryTab(SalesQueryContext &shared, QWidget *parent);

    ClientDataSet *result() const override { return m_search.result(); }
    DataGrid *grid() const override { return m_grid; }
    void fillLists(SocketConnection &connection, const QStringList &operators) override;

    void search(); // 查  询

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QList<GridColumn> shopColumns();
    static QList<GridColumn> cashierColumns();
    void buildFilters();
    SplitPackInput input() const;

    SplitPackSummarySearch m_search;
    DataGrid *m_grid = nullptr;
    statisticsparts::DrugBoxes m_drugBoxes;
};

} // namespace qwn
