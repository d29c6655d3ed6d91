#pragma once

#include "data/Sql.h"

#include <QDate>
#include <QString>

namespace qwn {

// The filters of the out-stock records ("出库记录") as the window's boxes hold them.
struct OutStockRecordFilter
{
    QDate start;
    QDate end;
    QString pinyin;     // 拼音编码, matched as typed (not upper-cased)
    QString likePrefix; // gLikePrefix, before the pinyin code
    QString drugName;
    QString drugType = QStringLiteral("全部");
    QString drugKind = QStringLiteral("全部");
    QString outType;    // empty: every type
    QString receiver;   // 接 收 商
    QString oldSupplier; // 原供应商
    QString reason;     // 出库原因
    QString invoiceNo;  // the user's hidden-invoice code; its batches are left out
};

// The records statement: the date range always, then each filled filter in its order, every text
// as a quoted literal.
Sql outStockRecordsSql(const OutStockRecordFilter &filter);

} // namespace qwn
