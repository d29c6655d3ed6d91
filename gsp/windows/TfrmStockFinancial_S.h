#pragma once

#include "gsp/StockFilterWindow.h"
#include "gsp/StockRegister.h"

#include <QDateTime>

namespace qwn {

// The stock register ("库存药品查询登记表"): the stock batches under the stock filters with
// their maintenance tick, ticked one by one or over the whole last query, and the maintenance
// records made from the ticked batches of the last query.
class TfrmStockFinancial_S : public StockFilterWindow
{
    Q_OBJECT

public:
    explicit TfrmStockFinancial_S(const WindowContext &context, QWidget *parent = nullptr);

    void query() override;       // 查  询
    void tickAll(bool ticked);   // 全选记录, 取消全选
    void generateRecords();      // 生成养护记录

private:
    bool tickRow(int row, bool ticked);

    StockRegister m_register;
    QDateTime m_openedAt;
    int m_warnDays = 0;
};

} // namespace qwn
