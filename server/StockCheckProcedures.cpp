/*
 * Turns a caller's date arguments into the stock-take sheets' SQL and runs it on the session's
 * engine, marking the outcome as a row set. timeArgument brings each date into one stored form;
 * salesPerBatch sums sales per batch over a period that includes its start and excludes its end.
 * The month sheet has one row per batch; the period sheets sum batches per drug, either per
 * warehouse or over all of them.
 */
#include "server/StockCheckProcedures.h"

#include "server/Session.h"
#include "server/sql/SqlError.h"

#include <QDateTime>

namespace qwn {

namespace {

// A date or a date with its time of day as the caller wrote it, in the form the tables hold.
QString timeArgument(const QString &procedure, const QVariant &argument, const QString &statement)
{
    // Forms with a time of day are tried first and come out with seconds, so a value without
    // seconds gains ":00" and the "T" separator becomes a space.
    const QString text = argument.toString().trimmed();
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss"}) {
        const QDateTime time = QDateTime::fromString(text, QString::fromLatin1(format));
        if (time.isValid())
            return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // The second form takes a month or day written with one digit; either way the result is padded
    // to two digits.
    for (const char *format : {"yyyy-MM-dd", "yyyy-M-d"}) {
        const QDate day = QDate::fromString(text, QString::fromLatin1(format));
        if (day.isValid())
            return day.toString(QStringLiteral("yyyy-MM-dd"));
    }
    throw SqlError(QStringLiteral("%1: '%2' is not a date ('yyyy-mm-dd' or 'yyyy-mm-dd hh:mm:ss')").arg(procedure, text), statement);
}

// No quote is doubled: every text passed here comes from timeArgument or a date's toString, which
// hold only digits, dashes, colons and a space.
QString literal(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Each batch's sale quantity in the period; the sale time's index finds the period's lines.
QString salesPerBatch(const QString &from, const QString &until)
{
    // Grouping by Stock_ID gives each batch at most one row, so the join below cannot multiply a
    // batch's stock; batches without sales in the period get no row here.
    return QStringLiteral("(SELECT Stock_ID, SUM(SaleAmount) AS Sold FROM SaleDetail WHERE SaleTime >= ") + literal(from)
           + QStringLiteral(" AND SaleTime < ") + literal(until) + QStringLiteral(" GROUP BY Stock_ID)");
}

SqlEngine::Outcome rowsOf(const StoredProcedures::Call &call, const QString &sql)
{
    SqlEngine::Outcome outcome = call.session.engine().run(sql);
    // The outcome is marked as carrying rows whatever their count.
    outcome.hasRows = true;
    return outcome;
}

SqlEngine::Outcome periodTable(const StoredProcedures::Call &call, const QString &procedure, bool perWarehouse)
{
    const QString statement = QStringLiteral("exec %1 '%2','%3'").arg(procedure, call.args.value(0).toString(), call.args.value(1).toString());
    const QString from = timeArgument(procedure, call.args.value(0), statement);
    const QString until = timeArgument(procedure, call.args.value(1), statement);
    // Per warehouse, the cabinet name is both a column and a grouping key, a null name counting as
    // empty; otherwise the constant empty text merges a drug's batches across all warehouses. The
    // grouping text starts with a comma, so it also extends ORDER BY.
    const QString cabinet = perWarehouse ? QStringLiteral("IsNull(S.CabinetName, '')") : QStringLiteral("''");
    const QString grouping = perWarehouse ? QStringLiteral(", IsNull(S.CabinetName, '')") : QString();
    return rowsOf(call, QStringLiteral("SELECT D.DrugNo AS DrugNo, D.DrugName AS DrugName, D.DrugType AS DrugType, D.DrugKind AS DrugKind, "
                                       "SUM(IsNull(X.Sold, 0)) AS SaleAmount, SUM(IsNull(S.InStockTotal, 0)) AS InstockTotal, D.DrugSpec AS DrugSpec, ")
                            + cabinet + QStringLiteral(" AS CabinetName, D.Manufacturer AS Manufacturer FROM Stock S INNER JOIN DrugInfo D ON D.Drug_ID = S.Drug_ID "
                                                       "LEFT JOIN ")
                            + salesPerBatch(from, until)
                            + QStringLiteral(" X ON X.Stock_ID = S.Stock_ID WHERE IsNull(S.InStockTotal, 0) > 0 OR X.Sold IS NOT NULL "
                                             "GROUP BY D.Drug_ID, D.DrugNo, D.DrugName, D.DrugType, D.DrugKind, D.DrugSpec, D.Manufacturer")
                            + grouping + QStringLiteral(" ORDER BY D.DrugName, D.DrugNo") + grouping);
}

} // namespace

SqlEngine::Outcome stockCheckMonthTable(const StoredProcedures::Call &call)
{
    const QString statement = QStringLiteral("exec sp_StockCheck '%1'").arg(call.args.value(0).toString());
    const QString day = timeArgument(QStringLiteral("sp_StockCheck"), call.args.value(0), statement);
    // Any day of a month selects the whole month: the time of day is cut off, the day set to 1,
    // and the end is the next month's first day, which moves into the next year after December.
    const QDate first = QDate::fromString(day.left(10), QStringLiteral("yyyy-MM-dd"));
    const QDate month(first.year(), first.month(), 1);
    const QString from = month.toString(QStringLiteral("yyyy-MM-dd"));
    const QString until = month.addMonths(1).toString(QStringLiteral("yyyy-MM-dd"));
    // There is no grouping here, so each batch with stock or sales in the month is its own row;
    // the supplier is left-joined so batches without one stay in.
    return rowsOf(call, QStringLiteral("SELECT D.DrugName AS DrugName, IsNull(X.Sold, 0) AS SaleAmount, IsNull(S.InStockTotal, 0) AS InstockTotal, "
                                       "D.DrugSpec AS DrugSpec, D.DrugType AS DrugType, D.DrugKind AS DrugKind, D.MedicamentType AS MedicamentType, "
                                       "D.DrugUnit AS DrugUnit, SU.Name AS Supplyer, S.InStockTime AS InStocktime, S.ManufacturerTime AS ManufacturerTime, "
                                       "S.PasselNO AS PasselNO, D.Manufacturer AS Manufacturer FROM Stock S INNER JOIN DrugInfo D ON D.Drug_ID = S.Drug_ID "
                                       "LEFT JOIN SupplyerInfo SU ON SU.Supplyer_ID = S.Supplyer_ID LEFT JOIN ")
                            + salesPerBatch(from, until)
                            + QStringLiteral(" X ON X.Stock_ID = S.Stock_ID WHERE IsNull(S.InStockTotal, 0) > 0 OR X.Sold IS NOT NULL "
                                             "ORDER BY D.DrugName, S.Stock_ID"));
}

SqlEngine::Outcome stockCheckPeriodTable(const StoredProcedures::Call &call)
{
    return periodTable(call, QStringLiteral("sp_StockCheck2"), true);
}

SqlEngine::Outcome stockCheckPeriodAllTable(const StoredProcedures::Call &call)
{
    return periodTable(call, QStringLiteral("sp_StockCheck2B"), false);
}

} // namespace qwn
