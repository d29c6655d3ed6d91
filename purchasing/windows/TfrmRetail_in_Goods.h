#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "purchasing/CategoryCascade.h"
#include "purchasing/SalesDrivenPlan.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QSpinBox;

namespace qwn {

class ClientDataSet;
class DataGrid;
class ListSearchBox;

// The sales-driven purchase plan "销售采购计划": the drugs sold in a date range with their stock,
// the ratio of sales to sales and stock, and the plan quantity (sold less stock); the user confirms
// quantities by hand or all at once and turns the confirmed drugs into the purchase plan.
class TfrmRetail_in_Goods : public TMDIChild
{
    Q_OBJECT

public:
    explicit TfrmRetail_in_Goods(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmRetail_in_Goods() override;

    ClientDataSet *list() const { return m_list; }
    DataGrid *grid() const { return m_grid; }

    void rebuild();          // 重新加载 (also Enter in the search box)
    void confirmQuantity();  // 修 改 and a double click
    void autoConfirm();      // 自动确认
    void generatePlan();     // 生成采购单
    void pickCategory();     // the button in the search box
    void printGrid();        // 打 印
    void exportGrid();       // 导  出

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillBoxes();
    void composeBases();
    SalesPlanFilter filter() const;
    Sql listSql() const;
    bool openList(const Sql &sql);

    WindowContext m_context;
    SalesDrivenPlan m_plan;
    ClientDataSet *m_list;
    DataGrid *m_grid;
    ListSearchBox *m_search;
    QDateEdit *m_d1;
    QDateEdit *m_d2;
    QComboBox *m_cabinet;
    QComboBox *m_kind;
    QComboBox *m_type1;
    QComboBox *m_type2;
    QCheckBox *m_ckAmount;
    QSpinBox *m_edtAmount;
    CategoryCascade m_categories;
    Sql m_baseAll;
    Sql m_basePerWarehouse;
};

} // namespace qwn
