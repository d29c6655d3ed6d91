#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "gsp/StockRegister.h"

#include <QDateTime>

class QPushButton;

namespace qwn {

class ClientDataSet;
class DataGrid;
class StockFilterPanel;

// The stock register ("库存药品查询登记表"): the stock batches under the stock filters with
// their maintenance tick, ticked one by one or over the whole last query, and the maintenance
// records made from the ticked batches of the last query.
class TfrmStockFinancial_S : public TMDIChild
{
    Q_OBJECT

public:
    explicit TfrmStockFinancial_S(const WindowContext &context, QWidget *parent = nullptr);

    ClientDataSet *result() const { return m_result; }
    DataGrid *grid() const { return m_grid; }
    QString lastQuery() const { return m_lastQuery; }

    void registerQuery();        // 查  询
    void tickAll(bool ticked);   // 全选记录, 取消全选
    void generateRecords();      // 生成养护记录
    void printRegister();        // 打  印
    void exportRegister();       // 导  出

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool tickRow(int row, bool ticked);
    void reopen();

    WindowContext m_context;
    StockRegister m_register;
    ClientDataSet *m_result;
    StockFilterPanel *m_filters;
    DataGrid *m_grid;
    QPushButton *m_saveAs;
    QString m_lastQuery;
    QDateTime m_openedAt;
    int m_warnDays = 0;
    bool m_shown = false;
};

} // namespace qwn
