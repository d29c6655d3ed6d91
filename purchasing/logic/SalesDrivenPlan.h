#pragma once

#include "purchasing/StockLimitPlan.h"

#include <QDate>
#include <QString>

namespace qwn {

class SocketConnection;

// The window's filters of the sales-driven plan: a search of one of the pickers' types and the
// kind, category and warehouse boxes ("全部" or empty: no condition).
struct SalesPlanFilter
{
    int searchType = 0;
    QString searchText;
    QString likePrefix;
    QString kind;
    QString type1;
    QString type2;
    QString warehouse;
};

// The statements of the sales-driven purchase plan without widgets: per drug sold in a date
// range, its sales, its stock and the plan quantity, in the work list RetailInGoods; the plan
// UpperLowLevel made from the confirmed drugs. A rebuild, the automatic confirmation and a plan
// generation each run in one transaction. Every function that runs SQL throws DataError.
class SalesDrivenPlan
{
public:
    using Typed = StockLimitPlan::Typed;

    explicit SalesDrivenPlan(SocketConnection &connection) : m_connection(connection) {}

    // The sales of the range (after midnight of from, before the midnight after to) per drug with
    // its confirmed quantity and its stock, in every warehouse together or per warehouse.
    static Sql salesBase(const QDate &from, const QDate &to, bool perWarehouse);
    // The base a filter uses: the per-warehouse one when a warehouse is chosen.
    static bool perWarehouse(const SalesPlanFilter &filter);
    // The shown list over a base: per drug with stock its stock, sales, ratio and plan quantity;
    // with a threshold only the drugs that sold more.
    static Sql listSql(const Sql &base, const SalesPlanFilter &filter, bool threshold, double minimumSales);

    // 重新加载: one work-list row per drug of the base that passes the filters.
    void rebuild(const Sql &base, const SalesPlanFilter &filter);
    // 修 改: the typed quantity with the drug's listed sales; above 0 the drug goes into the plan.
    Typed confirm(int drugId, const QString &typed, double saleAmount);
    // 自动确认: every drug of the list gets its plan quantity and flag 1, all others flag 0.
    void autoConfirm(const Sql &list);
    // 生成采购单: the plan replaced by the drugs with flag 1 and a quantity above 0.
    void generatePlan();

private:
    SocketConnection &m_connection;
};

} // namespace qwn
