/*
 * Builds the SQL of the daily per-cashier tabs and runs the one scalar query, the sales total.
 * Each statement runs from the start day at 00:00 up to the day after the end day, exclusive, so
 * the end day counts whole. chosen decides whether a cashier condition is appended. salesTotal
 * runs salesTotalStatement on the given provider and reads its single sum.
 */
#include "statistics/DailySalesStatistics.h"

#include "data/SocketConnection.h"
#include "selling/BookedLine.h"
#include "statistics/SalesStatisticsRules.h"
#include "wire/ResultSet.h"

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

// A cashier counts as chosen when the trimmed ID is neither blank nor 全部, so " 全部 " selects every
// cashier.
bool chosen(const QString &cashier)
{
    const QString id = cashier.trimmed();
    return !id.isEmpty() && id != QStringLiteral("全部");
}

} // namespace

Sql DailySalesStatistics::insuranceStatement(const QDate &start, const QDate &end, const QString &cashier, bool reconciliation)
{
    // rq is converted to Datetime so that the day bounds compare as times. The rows group by day
    // and by the cashier's name, joined through sfr.
    Sql sql = "SELECT sale_yb_head.rq,UserInfo.UserName, SUM(sale_yb_head.zje) AS zje, SUM(sale_yb_head.xjzf) AS xjzf, "
              "SUM(sale_yb_head.ybzf) AS ybzf FROM sale_yb_head "
              " INNER JOIN UserInfo ON sale_yb_head.sfr = UserInfo.UserID "
              " Where convert(Datetime,sale_yb_head.rq)>="
              + Sql::day(start) + " and convert(Datetime,sale_yb_head.rq)<" + Sql::day(end.addDays(1));
    // The null test is needed: in SQL, bz<>'9' alone is not true for a null bz, so unflagged
    // headers would drop out.
    if (reconciliation)
        sql += " and (bz is null or bz<>'9')";
    if (chosen(cashier))
        sql += " and sale_yb_head.sfr=" + Sql::trimmedText(cashier);
    return sql + " GROUP BY sale_yb_head.rq,UserInfo.UserName order by rq";
}

Sql DailySalesStatistics::salesTotalStatement(const QDate &start, const QDate &end, const QString &cashier, bool reconciliation)
{
    // Each line to the cent as its bill booked it, before or after its discount.
    Sql sql = "select sum(" + (reconciliation ? BookedLine::beforeExpression() : BookedLine::dueExpression())
              + ") as totalMoney from SaleDetail";
    sql += " where SaleTime>=" + Sql::day(start) + " and saleTime<" + Sql::day(end.addDays(1));
    // The cash received is set against the chosen cashier's card payments, so the total is hers too.
    if (chosen(cashier))
        sql += " and Oper_ID=" + Sql::trimmedText(cashier);
    return sql;
}

double DailySalesStatistics::salesTotal(SocketConnection &connection, const QString &provider, const QDate &start,
                                        const QDate &end, const QString &cashier, bool reconciliation)
{
    const ResultSet r = connection.query(provider, salesTotalStatement(start, end, cashier, reconciliation));
    // A result with no row gives 0.0.
    return r.rowCount() > 0 ? r.value(0, 0).toDouble() : 0.0;
}

Sql DailySalesStatistics::ordinaryStatement(const QDate &start, const QDate &end, const QString &payCode, const QString &cashier,
                                            const QString &userInvoiceNo)
{
    // Only lines with SaleOnce '8' count as ordinary sales, and the hidden-invoice and pay-way
    // conditions follow. The left join keeps sales whose user has no UserInfo row, with a null
    // name.
    Sql sql = "SELECT ViewSaleRetail.SaleTime,UserInfo.UserName,Round(Sum(SaleAmount),2) as SaleAmount,"
              "Round(SUM(viewSaleRetail.TotalMoney),2) AS zje FROM viewSaleRetail "
              " LEFT OUTER JOIN UserInfo ON ViewSaleRetail.UserID = UserInfo.UserID "
              " Where ViewSaleRetail.SaleTime>="
              + Sql::day(start) + " and ViewSaleRetail.SaleTime<" + Sql::day(end.addDays(1))
              + " and ViewSaleRetail.SaleOnce='8'" + Rules::hiddenInvoiceCondition(userInvoiceNo, "ViewSaleRetail.")
              + Rules::numberCondition("PayCode", payCode);
    if (chosen(cashier))
        sql += " and ViewSaleRetail.UserID=" + Sql::trimmedText(cashier);
    return sql + " GROUP BY ViewSaleRetail.SaleTime,UserInfo.UserName order by ViewSaleRetail.SaleTime";
}

} // namespace qwn
