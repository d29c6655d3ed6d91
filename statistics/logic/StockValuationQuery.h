#pragma once

#include "data/Sql.h"

#include <QDate>
#include <QtGlobal>
#include <QString>
#include <QStringList>

namespace qwn {

class SocketConnection;

// The filters of the stock lists (stock valuation, stock register): what the boxes show, as
// texts and entry numbers. Names equal to "全部" or empty filter nothing.
struct StockFilter
{
    enum class DateKind { StockIn, Expiry };       // CheckInDay "购进日" / "有效日"
    enum class Commission { Any, Commission, Rebate }; // 选择方式, 提成药品, 返利药品
    enum class NameKind { Supplier, Maker };       // cboSele 供应商 / 生产商

    QString likePrefix; // the workstation's prefix of pinyin searches
    QString pinyinCode, barCode;
    bool dateRange = false;
    DateKind dateKind = DateKind::StockIn;
    QDate from, to;
    Commission commission = Commission::Any;
    QString drugNo, drugName;
    QString drugType, drugType1, drugKind;
    int imported = 0;          // 0 全部, 1 进口药, 2 非进口药
    QString cabinet, zone;
    QString advanced;          // 高级: a condition the user typed, checked and in parentheses
    QString userInvoiceNo;     // the user's hidden-invoice code; empty for the quality records
    int insurance = 0;         // 0 全部, 1 非医保药品, 2 医保药品
    int maintenanceWay = 0;    // 0 全部, 1 常规养护, 2 重点养护, 3 不需养护
    int prescriptionClass = 0; // 0 none chosen, 1 单轨制处方, 2 双轨制处方
    NameKind nameKind = NameKind::Supplier;
    QString name;              // the supplier or maker name typed or chosen
    QString supplierId;        // the listed key of the supplier name; empty when not listed
};

// The split-pack tab's filters.
struct SplitPackFilter
{
    QString likePrefix;
    QString partName, drugType, drugType1, drugKind, pinyinCode, drugNo;
};

// The statements of the stock valuation: the stock in three shapes over ViewStockTotal_OK, the
// split-pack stock over ViewPartTotalinfo; and the deletion of an opened pack.
class StockValuationQuery
{
public:
    enum class Shape { None, Normal, BatchFree, Maintenance };

    // The normal shape's columns, in the order they are selected and shown.
    static QStringList normalFields();
    // The conditions of the filters in their fixed order, " Where ..." or nothing. A 高级 text
    // that is no single expression throws DataError (Sql::typedCondition), and so does statement().
    static Sql conditions(const StockFilter &filter);
    // One condition each, or nothing for 全部: imported is 1 进口药 / 2 非进口药, insurance is
    // 1 非医保药品 / 2 医保药品; the quality records filter by them alike.
    static Sql importCondition(int imported);
    static Sql insuranceCondition(int insurance);
    // The normal shape selects the given fields (a window's grid columns, hidden ones included).
    static Sql statement(Shape shape, const StockFilter &filter, const QStringList &fields = normalFields());
    // The columns named in a select list; a name that is not a plain column name throws DataError.
    static Sql columnList(const QStringList &fields);
    static Sql splitPackStatement(const SplitPackFilter &filter);
    // Deletes the opened pack (PartStockInfo.AutoIndex); the batch it came from keeps its stock.
    static void deleteSplitPack(SocketConnection &connection, qint64 autoIndex);
};

} // namespace qwn
