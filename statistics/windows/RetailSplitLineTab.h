#pragma once

#include "statistics/RetailStatTab.h"
#include "statistics/SplitPackLineSearch.h"

namespace qwn {

// 拆零药品销售明细: the split-pack lines of whole days, every cashier's, with their deletion.
class RetailSplitLineTab : public RetailStatTab
{
    Q_OBJECT

public:
    RetailSplitLineTab(SalesQueryContext &shared, QWidget *parent);

    ClientDataSet *result() const override { return m_search.result(); }
    DataGrid *grid() const override { return m_grid; }

    void search();     // 查  询
    void deleteLine(); // 删 除

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QList<GridColumn> shopColumns();
    static QList<GridColumn> cashierColumns();
    void buildFilters();
    void colourRows();
    SplitPackInput input() const;

    SplitPackLineSearch m_search;
    DataGrid *m_grid = nullptr;
    statisticsparts::DrugBoxes m_drugBoxes; // the split-pack lines are not chosen by drug number or operator
};

} // namespace qwn
