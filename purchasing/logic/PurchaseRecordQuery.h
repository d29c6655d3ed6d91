#pragma once

#include "data/Sql.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>

namespace qwn {

// The filters of the purchase-record list as the window's boxes hold them.
struct PurchaseRecordFilter
{
    QDate start;
    QDate end;
    bool currentBatches = false; // "请选择": the batches on hand instead of the posted lines
    QString likePrefix;          // put before the pinyin code
    QString pinyin;
    QString drugName;
    QString drugNo;
    QString supplier;
    QString drugType = QStringLiteral("全部");
    QString drugKind = QStringLiteral("全部");
    int nation = 0;              // 0 全部, 1 进口药, 2 非进口药
    QString freeCondition;       // "高  级": checked and in parentheses (Sql::typedCondition)
    QString hiddenInvoice;       // the user's hidden-invoice code
    QString cabinet;
    QString operatorId;          // empty: every operator
    int kind = 0;                // kindItems() position
    int gspType = 0;             // gspTypeItems() position
    int order = 0;               // orderItems() position
};

// The kinds of purchase line, told by the first two letters of the bill number.
enum class PurchaseLineKind { Other, Purchase, Return, MakeUp, OtherStockIn };

namespace PurchaseRecordQuery {

QStringList kindItems();    // "全部", "采购入库", "采购退货", "采购退补", "其它入库"
QStringList orderItems();   // "入库次序", "入库时间", "编号", "通用名"
QStringList nationItems();  // "全部", "进口药", "非进口药"
QStringList gspTypeItems(); // "全部", "普通药品", "医疗器械", "进口药品", "中 药 材"

PurchaseLineKind kindOf(const QString &billNumber);
// The colour a row of the kind is drawn in; invalid for the window text colour.
QColor colourOf(PurchaseLineKind kind);

// The list statement without its ordering, kept for the summary print's sums. A free condition
// that is no single expression throws DataError.
Sql list(const PurchaseRecordFilter &filter);
Sql ordering(int order);

// The summary print's two totals over a list statement.
Sql taxInclusiveTotalSql(const Sql &list);
Sql retailTotalSql(const Sql &list);

} // namespace PurchaseRecordQuery

} // namespace qwn
