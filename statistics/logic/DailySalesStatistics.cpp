#include "statistics/DailySalesStatistics.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/SocketConnection.h"
#include "selling/BookedLine.h"
#include "statistics/SalesStatisticsRules.h"
#include "wire/ResultSet.h"

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

bool chosen(const QString &cashier)
{
    const QString id = cashier.trimmed();
    return !id.isEmpty() && id != QStringLiteral("全部");
}

} // namespace

QString DailySalesStatistics::insuranceStatement(const QDate &start, const QDate &end, const QString &cashier,
                                                 bool reconciliation)
{
    QString sql = QStringLiteral("SELECT sale_yb_head.rq,UserInfo.UserName, SUM(sale_yb_head.zje) AS zje, SUM(sale_yb_head.xjzf) AS xjzf, "
                                 "SUM(sale_yb_head.ybzf) AS ybzf FROM sale_yb_head ")
                  + QStringLiteral(" INNER JOIN UserInfo ON sale_yb_head.sfr = UserInfo.UserID ")
                  + QStringLiteral(" Where convert(Datetime,sale_yb_head.rq)>='") + dayText(start)
                  + QStringLiteral("' and convert(Datetime,sale_yb_head.rq)<'") + dayText(end.addDays(1)) + QLatin1Char('\'');
    if (reconciliation)
        sql += QStringLiteral(" and (bz is null or bz<>'9')");
    if (chosen(cashier))
        sql += QStringLiteral(" and sale_yb_head.sfr=") + sqlTextLiteral(cashier.trimmed());
    return sql + QStringLiteral(" GROUP BY sale_yb_head.rq,UserInfo.UserName") + QStringLiteral(" order by rq");
}

QString DailySalesStatistics::salesTotalStatement(const QDate &start, const QDate &end, const QString &cashier,
                                                  bool reconciliation)
{
    // Each line to the cent as its bill booked it, before or after its discount.
    QString sql = QStringLiteral("select sum(") + (reconciliation ? BookedLine::beforeSql() : BookedLine::dueSql())
                  + QStringLiteral(") as totalMoney from SaleDetail");
    sql += QStringLiteral(" where SaleTime>='") + dayText(start) + QStringLiteral("' and saleTime<'") + dayText(end.addDays(1))
           + QLatin1Char('\'');
    // The cash received is set against the chosen cashier's card payments, so the total is hers too.
    if (chosen(cashier))
        sql += QStringLiteral(" and Oper_ID=") + sqlTextLiteral(cashier.trimmed());
    return sql;
}

double DailySalesStatistics::salesTotal(SocketConnection &connection, const QString &provider, const QDate &start,
                                        const QDate &end, const QString &cashier, bool reconciliation)
{
    const ResultSet r = connection.query(provider, salesTotalStatement(start, end, cashier, reconciliation));
    return r.rowCount() > 0 ? r.value(0, 0).toDouble() : 0.0;
}

QString DailySalesStatistics::ordinaryStatement(const QDate &start, const QDate &end, const QString &payCode,
                                                const QString &cashier, const QString &userInvoiceNo)
{
    QString sql = QStringLiteral("SELECT ViewSaleRetail.SaleTime,UserInfo.UserName,Round(Sum(SaleAmount),2) as SaleAmount,"
                                 "Round(SUM(viewSaleRetail.TotalMoney),2) AS zje FROM viewSaleRetail ")
                  + QStringLiteral(" LEFT OUTER JOIN UserInfo ON ViewSaleRetail.UserID = UserInfo.UserID ")
                  + QStringLiteral(" Where ViewSaleRetail.SaleTime>='") + dayText(start)
                  + QStringLiteral("' and ViewSaleRetail.SaleTime<'") + dayText(end.addDays(1))
                  + QStringLiteral("' and ViewSaleRetail.SaleOnce='8'")
                  + Rules::hiddenInvoiceCondition(userInvoiceNo, QStringLiteral("ViewSaleRetail."))
                  + Rules::numberCondition(QStringLiteral("PayCode"), payCode);
    if (chosen(cashier))
        sql += QStringLiteral(" and ViewSaleRetail.UserID=") + sqlTextLiteral(cashier.trimmed());
    return sql + QStringLiteral(" GROUP BY ViewSaleRetail.SaleTime,UserInfo.UserName")
           + QStringLiteral(" order by ViewSaleRetail.SaleTime");
}

} // namespace qwn
