/*
 * Builds the stock register's query on StockValuationQuery and sets maintenance ticks and records
 * in Stock and yhRecord. tickAll and generateRecords wrap the caller's last query as a derived
 * table named ABC. That query must therefore select stock_id, and for records also yhflag,
 * InstockTotal and yhfs; fields supplies all four.
 */
#include "gsp/StockRegister.h"

#include "data/SocketConnection.h"
#include "data/Sql.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("CommandQry");

} // namespace

QStringList StockRegister::fields()
{
    // This order sets the selected and shown columns. yhflag, stock_id, InstockTotal and yhfs must
    // stay in the list, because the statements built over the last query read them by name.
    return {QStringLiteral("yhflag"),       QStringLiteral("DrugNo"),        QStringLiteral("DrugName"),
            QStringLiteral("DrugSpec"),     QStringLiteral("PassNo"),        QStringLiteral("CabinetName"),
            QStringLiteral("InstockTotal"), QStringLiteral("shlv"),          QStringLiteral("RetailMoney"),
            QStringLiteral("InStocktime"),  QStringLiteral("ManufacturerTime"), QStringLiteral("DrugKind"),
            QStringLiteral("PasselNO"),     QStringLiteral("DrugUnit"),      QStringLiteral("ValidTime"),
            QStringLiteral("Quality"),      QStringLiteral("DrugType"),      QStringLiteral("MedicamentType"),
            QStringLiteral("Manufacturer"), QStringLiteral("ProducingArea"), QStringLiteral("Supplyer"),
            QStringLiteral("ybflag"),       QStringLiteral("stock_id"),      QStringLiteral("yhfs")};
}

Sql StockRegister::statement(StockFilter filter)
{
    // The filter is taken by value, so clearing these two settings leaves the caller's filter
    // unchanged.
    filter.userInvoiceNo.clear();
    filter.commission = StockFilter::Commission::Any;
    return StockValuationQuery::statement(StockValuationQuery::Shape::Normal, filter, fields());
}

void StockRegister::tick(qint64 stockId, bool ticked)
{
    m_connection.execute(kProvider, Sql("update stock set yhflag=") + Sql::bit(ticked) + " where stock_id=" + Sql::key(stockId));
}

void StockRegister::tickAll(const Sql &lastQuery, bool ticked)
{
    // An empty statement means no query has run yet, so nothing is ticked.
    if (lastQuery.isEmpty())
        return;
    m_connection.execute(kProvider, "update stock set yhflag=" + Sql::bit(ticked) + " where stock_id in (select abc.stock_id from ("
                                        + lastQuery + ")ABC)");
}

void StockRegister::generateRecords(const Sql &lastQuery, const QDate &day, const QString &userName)
{
    if (lastQuery.isEmpty())
        return;
    // Writes one row per batch whose yhflag is 1 when the statement runs, with InstockTotal as the
    // quantity and fixed texts in wgbz, zl and cljg. yhfs 0 maps to the routine text, 1 to the key
    // text, and any other value to the third.
    m_connection.execute(kProvider, "insert into yhRecord (yhrq,stock_id,sl,wgbz,zl,yhfs,cljg,yhy) select " + Sql::day(day)
                                        + ",stock_id,InstockTotal,'合格','合格',"
                                          "case when yhfs=0 then '常规养护' when yhfs=1 then '重点养护' else '不需养护' end,'继续销售',"
                                        + Sql::text(userName) + " from (" + lastQuery + ")ABC where ABC.yhflag=1");
}

} // namespace qwn
