#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "purchasing/StockLimitPlan.h"

class QCheckBox;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace qwn {

class ClientDataSet;
class DataGrid;
class GridPrinter;
class ListSearchBox;

// The purchase-planning window: the drugs above their upper stock limit (tab 1), the drugs below
// their lower limit with the confirmed purchase quantities and the generation of the plan (tab 2),
// and the plan itself with its prices and suppliers (tab 3). The menu shows one tab per mode.
class TfrmUpperLowLevel : public TMDIChild
{
    Q_OBJECT

public:
    explicit TfrmUpperLowLevel(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmUpperLowLevel() override;

    ClientDataSet *list(int tab) const { return m_lists[tab - 1]; }
    DataGrid *grid(int tab) const { return m_grids[tab - 1]; }

    void rebuild(int tab);        // 重新加载 of tab 1 or 2
    void load(int tab);           // 加 载 of tab 1 or 2
    void confirmQuantity(int tab); // 修 改 and a double click on tab 1 or 2
    void autoConfirm();           // 自动确认
    void generatePlan();          // 生成采购单
    void loadPlan();              // 加载数据
    void addDrug();               // 新 增
    void deleteDrug();            // 删 除
    void changeNeed();            // 修改数量
    void clearPlan();             // 清 除
    void printGrid(int tab);      // 打 印
    void exportGrid(int tab);     // 导  出

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildWarningTab(int tab);
    QWidget *buildPlanTab();
    DataGrid *makeGrid(int tab, const char *name, const QList<struct GridColumn> &columns, QWidget *parent);
    void applyRights();
    void search(int tab);
    bool openList(int tab, const Sql &sql);
    StockLimitPlan::List listOf(int tab) const;

    WindowContext m_context;
    StockLimitPlan m_plan;
    QTabWidget *m_pages;
    ClientDataSet *m_lists[3];
    DataGrid *m_grids[3];
    QPushButton *m_planPrint = nullptr;
    QPushButton *m_planExport = nullptr;
    ListSearchBox *m_search[2];
    GridPrinter *m_printer;
    QCheckBox *m_ckInprice;
    QSpinBox *m_edtMonth;
};

} // namespace qwn
