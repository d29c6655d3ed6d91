#include "server/NoOutStockProcedure.h"

#include "server/Session.h"
#include "server/sql/SqlError.h"

#include <QDate>

namespace qwn {

SqlEngine::Outcome noOutStockTable(const StoredProcedures::Call &call)
{
    const QString daysText = call.args.value(0).toString().trimmed();
    const QString dateArgument = call.args.value(1).toString().trimmed();
    const QString statement = QStringLiteral("exec NoOutStockinfo %1,'%2'").arg(daysText, dateArgument);
    bool isNumber = false;
    const int days = daysText.toInt(&isNumber);
    if (!isNumber)
        throw SqlError(QStringLiteral("NoOutStockinfo: the number of days must be a whole number, not '%1'").arg(daysText), statement);
    QDate date = QDate::fromString(dateArgument.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        date = QDate::fromString(dateArgument, QStringLiteral("yyyy-M-d"));
    if (!date.isValid())
        throw SqlError(QStringLiteral("NoOutStockinfo: the date must be given as 'yyyy-mm-dd', not '%1'").arg(dateArgument), statement);

    // The window: from the day days days before the date up to the end of the date.
    const QString from = QLatin1Char('\'') + date.addDays(-days).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    const QString until = QLatin1Char('\'') + date.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    const QString day = QLatin1Char('\'') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    const auto within = [&](const QString &column) -> QString {
        return QStringLiteral(" AND ") + column + QStringLiteral(" >= ") + from + QStringLiteral(" AND ") + column + QStringLiteral(" < ") + until;
    };
    // An account set from before the loss and overflow bills has no loss lines to look at.
    bool lossLines = true;
    try {
        call.session.engine().run(QStringLiteral("SELECT Stock_ID FROM StockLoseOver WHERE 1 = 0"));
    } catch (const SqlError &) {
        lossLines = false;
    }
    const QString losses = !lossLines ? QString()
                                      : QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM StockLoseOver L INNER JOIN LoseOverBill B ON B.BillNo = L.BillNo "
                                                       "WHERE L.Stock_ID = S.Stock_ID AND L.Amount < 0")
                                            + within(QStringLiteral("B.BillDateTime")) + QLatin1Char(')');
    const QString sql =
        QStringLiteral("SELECT D.DrugNo AS DrugNo, D.DrugName AS DrugName, S.InStockTime AS InStocktime, DateDiff(day, S.InStockTime, ") + day
        + QStringLiteral(") AS ValidDay, S.ManufacturerTime AS ManufacturerTime, S.PasselNO AS PasselNO, S.InStockTotal AS InstockTotal, "
                         "S.ValidTime AS ValidTime, S.CabinetName AS CabinetName, D.DrugSpec AS DrugSpec, D.Manufacturer AS Manufacturer, "
                         "SU.Name AS Supplyer FROM Stock S INNER JOIN DrugInfo D ON D.Drug_ID = S.Drug_ID "
                         "LEFT JOIN SupplyerInfo SU ON SU.Supplyer_ID = S.Supplyer_ID WHERE S.InStockTotal > 0 AND S.InStockTime < ")
        + QLatin1Char('\'') + date.addDays(1 - days).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'')
        + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM SaleDetail X WHERE X.Stock_ID = S.Stock_ID") + within(QStringLiteral("X.SaleTime"))
        + QStringLiteral(") AND NOT EXISTS (SELECT 1 FROM PartSaleDetail P INNER JOIN PartStockInfo O ON O.AutoIndex = P.PartStock_ID "
                         "WHERE O.Stock_ID = S.Stock_ID")
        + within(QStringLiteral("P.SaleTime"))
        + QStringLiteral(") AND NOT EXISTS (SELECT 1 FROM StockOutInfo T WHERE T.Stock_ID = S.Stock_ID") + within(QStringLiteral("T.StockOutDate"))
        + QLatin1Char(')') + losses
        + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM StockTiaoBo M WHERE M.Stock_ID = S.Stock_ID") + within(QStringLiteral("M.TiaoBoDate"))
        + QStringLiteral(") ORDER BY D.DrugName, S.InStockTime");
    SqlEngine::Outcome outcome = call.session.engine().run(sql);
    outcome.hasRows = true;
    return outcome;
}

} // namespace qwn
