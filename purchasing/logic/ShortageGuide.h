#pragma once

#include "data/Sql.h"

#include <QDate>
#include <QString>

namespace qwn {

// The search boxes and category boxes of the price comparison and the purchase catalogue; a box
// holding "全部" or nothing adds no condition.
struct DrugListFilter
{
    QString pinyin;
    QString drugName;
    QString drugNo;
    QString type1;
    QString type2;
    QString type3; // the catalogue only
    QString kind;
    QString likePrefix;
};

// The options of the shortage check.
struct ShortageCheck
{
    bool withSupplier = false;   // 显示供应商
    bool customLevel = false;    // 自定义库存量小于
    int level = 1;
    bool splitBySales = false;   // 不包括 ... 个月以上未销售
    int months = 3;
    QDate serverDate;
};

// The statements of the shortage guide and price comparison window, without widgets. The window
// writes nothing. Typed texts go into SQL quoted, the pinyin code in upper case.
namespace ShortageGuide {

// The batches with their purchase data, cheapest first per drug, at most top rows; the user's
// hidden-invoice code leaves its batches out; columns is the select list.
Sql priceComparisonSql(const Sql &columns, const DrugListFilter &filter, const QString &invoiceNo, int top);

// The drugs in use whose summed stock is not negative and below their lower limit (or the custom
// level); split by sales, the top list holds the drugs sold within the months and the bottom one
// the others. With suppliers each row carries a supplier of the drug's cheapest batch (for the top
// list only suppliers in use) and that price with tax.
Sql shortageSql(const ShortageCheck &check, bool bottom);

// The purchase catalogue: the dictionary's drugs by the filter, no row limit.
Sql catalogueSql(const DrugListFilter &filter);

} // namespace ShortageGuide

} // namespace qwn
