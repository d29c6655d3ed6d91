#pragma once

#include "gsp/MaintenanceRecords.h"
#include "gsp/StockFilterWindow.h"

namespace qwn {

// The maintenance records ("库存药品养护记录"): the records of a range of maintenance dates under
// the drug filters, corrected in place, deleted one at a time, cleared as a whole list after an
// administrator's credentials, printed and exported.
class TfrmStockFinancial_S_out : public StockFilterWindow
{
    Q_OBJECT

public:
    explicit TfrmStockFinancial_S_out(const WindowContext &context, QWidget *parent = nullptr);

    void query() override; // 查  询
    void deleteRecord();   // 删除记录
    void clearRecords();   // 清除当前的记录

private:
    bool correctCell(int row, int column, const QString &text);

    MaintenanceRecords m_records;
};

} // namespace qwn
