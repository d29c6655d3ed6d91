#pragma once

#include "data/Sql.h"

#include <QDate>
#include <QString>

namespace qwn {

// The statements of the stock warnings ("综合预警") without widgets: every typed text reaches SQL
// as a quoted literal, every number is the spin box's value.
namespace StockWarnings {

// 检  测 of the first tab: drugs in use whose total stock is below their minimum, or below
// customLevel when it is above 0, and not negative; drugNo filters by the start of the number.
Sql lowStockSql(int customLevel, const QString &drugNo);
// 采购检测: the low-stock drugs with each supplier in use carrying their lowest purchase price.
Sql purchaseCheckSql(int customLevel);
// 检  测 of the second tab: the batches without outgoing movement for days days up to today.
Sql overStockSql(int days, const QDate &today);

// 检  测 of the third tab.
struct ExpiryFilter
{
    bool byDays = true;    // 选择: expiring within days days of today (expired ones too)
    int days = 30;
    QDate today;
    QDate from, to;        // 选择从: validity dates from .. to
    bool ignoreWarehouse = false;
    bool ignoreOther = false; // 忽略入库时间、生产日期、供应商等信息
    QString invoiceNo;     // the user's hidden-invoice code
    QString drugType;      // empty or "全部": every type
    QString drugKind;
    QString drugNo;
};
Sql nearExpirySql(const ExpiryFilter &filter);

} // namespace StockWarnings

} // namespace qwn
