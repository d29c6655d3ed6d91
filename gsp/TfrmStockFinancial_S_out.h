#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "gsp/MaintenanceRecords.h"

class QPushButton;

namespace qwn {

class ClientDataSet;
class DataGrid;
class StockFilterPanel;

// The maintenance records ("库存药品养护记录"): the records of a range of maintenance dates under
// the drug filters, corrected in place, deleted one at a time, cleared as a whole list after an
// administrator's credentials, printed and exported.
class TfrmStockFinancial_S_out : public TMDIChild
{
    Q_OBJECT

public:
    explicit TfrmStockFinancial_S_out(const WindowContext &context, QWidget *parent = nullptr);

    ClientDataSet *result() const { return m_result; }
    DataGrid *grid() const { return m_grid; }
    QString lastQuery() const { return m_lastQuery; }

    void recordQuery();   // 查  询
    void deleteRecord();  // 删除记录
    void clearRecords();  // 清除当前的记录
    void printRecords();  // 打印养护记录
    void exportRecords(); // 导  出

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool correctCell(int row, int column, const QString &text);

    WindowContext m_context;
    MaintenanceRecords m_records;
    ClientDataSet *m_result;
    StockFilterPanel *m_filters;
    DataGrid *m_grid;
    QPushButton *m_saveAs;
    QString m_lastQuery;
    bool m_shown = false;
};

} // namespace qwn
