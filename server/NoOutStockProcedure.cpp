/*
 * Answers the NoOutStockinfo procedure with a single query over Stock. It first checks the day
 * count and the date, and each failure is thrown as an SqlError that carries the call's statement
 * text. It then tests whether the loss tables can be read. From the window the date gives, it
 * composes one NOT IN condition per kind of movement. The rows of that query are returned as the
 * call's table.
 */
#include "server/NoOutStockProcedure.h"

#include "server/Session.h"
#include "server/sql/SqlError.h"

#include <QDate>

namespace qwn {

SqlEngine::Outcome noOutStockTable(const StoredProcedures::Call &call)
{
    const QString daysText = call.args.value(0).toString().trimmed();
    const QString dateArgument = call.args.value(1).toString().trimmed();
    // Rebuilt from the trimmed arguments only so that an error can name the call; it plays no part
    // in the query itself.
    const QString statement = QStringLiteral("exec NoOutStockinfo %1,'%2'").arg(daysText, dateArgument);
    bool isNumber = false;
    const int days = daysText.toInt(&isNumber);
    if (!isNumber)
        throw SqlError(QStringLiteral("NoOutStockinfo: the number of days must be a whole number, not '%1'").arg(daysText), statement);
    // Only the first ten characters are read, so a date with a time after it still reads by its
    // date part; a date that fails here gets a second try with an unpadded month and day
    // (yyyy-M-d).
    QDate date = QDate::fromString(dateArgument.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        date = QDate::fromString(dateArgument, QStringLiteral("yyyy-M-d"));
    if (!date.isValid())
        throw SqlError(QStringLiteral("NoOutStockinfo: the date must be given as 'yyyy-mm-dd', not '%1'").arg(dateArgument), statement);

    // The window: from the day days days before the date up to the end of the date.
    const QString from = QLatin1Char('\'') + date.addDays(-days).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    // The window is half-open. With days = 30, from is thirty days before the date and is
    // included. Until is the day after the date and is excluded, so the strict < in within() still
    // keeps every time on the date itself.
    const QString until = QLatin1Char('\'') + date.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    const QString day = QLatin1Char('\'') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    const auto within = [&](const QString &column) -> QString {
        return QStringLiteral(" AND ") + column + QStringLiteral(" >= ") + from + QStringLiteral(" AND ") + column + QStringLiteral(" < ") + until;
    };
    // An account set from before the loss and overflow bills has no loss lines to look at.
    bool lossLines = true;
    // The probe matches no rows, so it fails only when the statement cannot run at all; any
    // SqlError from it leaves the loss lines out of the query.
    try {
        call.session.engine().run(QStringLiteral("SELECT Stock_ID FROM StockLoseOver WHERE 1 = 0"));
    } catch (const SqlError &) {
        lossLines = false;
    }
    // Each movement of the window is read once, through its time's index, as a set of batches that
    // the stock is looked up in; asked batch by batch, a month of sales would be read per batch.
    const auto untouched = [&](const QString &source, const QString &stockColumn, const QString &timeColumn, const QString &extra = QString()) -> QString {
        // The IS NOT NULL matters: a single NULL in a NOT IN list makes the test unknown for every
        // stock row, and the query would return nothing.
        return QStringLiteral(" AND S.Stock_ID NOT IN (SELECT ") + stockColumn + QStringLiteral(" FROM ") + source + QStringLiteral(" WHERE ")
               + stockColumn + QStringLiteral(" IS NOT NULL") + extra + within(timeColumn) + QLatin1Char(')');
    };
    // Only lines with a negative amount count as taking stock out, so overflow lines do not
    // exclude a batch.
    const QString losses = !lossLines ? QString()
                                      : untouched(QStringLiteral("StockLoseOver L INNER JOIN LoseOverBill B ON B.BillNo = L.BillNo"),
                                                  QStringLiteral("L.Stock_ID"), QStringLiteral("B.BillDateTime"), QStringLiteral(" AND L.Amount < 0"));
    // The stock-in cutoff is date + 1 - days. With days = 30 that is 29 days before the date, and
    // the strict < keeps only batches stocked 30 or more days before it. ValidDay counts the days
    // from stock-in to the date.
    const QString sql =
        QStringLiteral("SELECT D.DrugNo AS DrugNo, D.DrugName AS DrugName, S.InStockTime AS InStocktime, DateDiff(day, S.InStockTime, ") + day
        + QStringLiteral(") AS ValidDay, S.ManufacturerTime AS ManufacturerTime, S.PasselNO AS PasselNO, S.InStockTotal AS InstockTotal, "
                         "S.ValidTime AS ValidTime, S.CabinetName AS CabinetName, D.DrugSpec AS DrugSpec, D.Manufacturer AS Manufacturer, "
                         "SU.Name AS Supplyer FROM Stock S INNER JOIN DrugInfo D ON D.Drug_ID = S.Drug_ID "
                         "LEFT JOIN SupplyerInfo SU ON SU.Supplyer_ID = S.Supplyer_ID WHERE S.InStockTotal > 0 AND S.InStockTime < ")
        + QLatin1Char('\'') + date.addDays(1 - days).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'')
        + untouched(QStringLiteral("SaleDetail X"), QStringLiteral("X.Stock_ID"), QStringLiteral("X.SaleTime"))
        + untouched(QStringLiteral("PartSaleDetail P INNER JOIN PartStockInfo O ON O.AutoIndex = P.PartStock_ID"), QStringLiteral("O.Stock_ID"),
                    QStringLiteral("P.SaleTime"))
        + untouched(QStringLiteral("StockOutInfo T"), QStringLiteral("T.Stock_ID"), QStringLiteral("T.StockOutDate")) + losses
        + untouched(QStringLiteral("StockTiaoBo M"), QStringLiteral("M.Stock_ID"), QStringLiteral("M.TiaoBoDate"))
        + QStringLiteral(" ORDER BY D.DrugName, S.InStockTime");
    SqlEngine::Outcome outcome = call.session.engine().run(sql);
    // Set regardless of what the engine reported, so an empty result still reaches the client as a
    // table.
    outcome.hasRows = true;
    return outcome;
}

} // namespace qwn
