/*
 * Reads the six figures of one batch's reconciliation. Each figure comes from its own query under
 * the same query name. The first row's chosen column becomes plain number text, or an empty text
 * when no row or a null value comes back.
 */
#include "purchasing/PurchaseReconciliation.h"

#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "wire/ResultSet.h"

namespace qwn {

namespace {

const QString kQuery = QStringLiteral("UsersQuery");

// Only the first row is read. An aggregate without grouping returns one row holding null when
// nothing matches, so both that case and an empty result give an empty text rather than 0.
QString figure(const ResultSet &result, int column = 0)
{
    if (result.rowCount() == 0 || result.value(0, column).isNull())
        return QString();
    return plainNumberText(result.value(0, column).toDouble());
}

} // namespace

PurchaseReconciliation PurchaseReconciliation::read(SocketConnection &connection, int stockId, const QString &passelNo,
                                                    const QString &validTime, int drugId)
{
    const Sql s = Sql::key(stockId);
    PurchaseReconciliation r;
    // Both columns come from the single positive stock-in row of the batch. With no such row, both
    // purchased and changed stay empty.
    const ResultSet line
        = connection.query(kQuery, Sql("select instocktotal,Change_InStocktotal from stockinfo where instocktotal>0 and stock_id=") + s);
    r.purchased = figure(line, 0);
    r.changed = figure(line, 1);
    // The drug's key has always gone in as a quoted text here.
    r.returned = figure(connection.query(kQuery, Sql("select sum(instocktotal) as aaa from stockinfo where instocktotal<0 and PasselNo=")
                                                     + Sql::text(passelNo) + " and ValidTime=" + Sql::text(validTime) + " and Drug_ID="
                                                     + Sql::text(QString::number(drugId))));
    r.otherOut = figure(
        connection.query(kQuery, Sql("select sum(stockoutAmount) as aaa from StockOutInfo where outstock_id like 'QT%' and stock_id=") + s));
    r.sold = figure(connection.query(kQuery, Sql("select sum(saleAmount) as aaa from saleDetail where stock_id=") + s));
    r.onHand = figure(connection.query(kQuery, Sql("select sum(instocktotal) as aaa from stock where stock_id=") + s));
    return r;
}

} // namespace qwn
