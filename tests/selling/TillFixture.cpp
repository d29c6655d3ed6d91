/*
 * Builds test data for the till on the fixture's database connection by running raw SQL
 * statements. The constructor resets the Cabinet and PayWay tables first, so every later insert
 * starts from those rows. addBatch writes a drug row and hands it to addBatchOf, which takes its
 * stock key from a counter kept in the object rather than from the database. The other inserts
 * find their new row as the table's maximum key. scalar and stockRow read data back through
 * "UserQry".
 */
#include "tests/selling/TillFixture.h"

#include "common/ServerTime.h"
#include "data/Sql.h"

namespace qwn::test {

namespace {

// Runs a statement whose result is not read, under the query name "CommandQry".
void run(SocketConnection &c, const QString &sql)
{
    c.execute(QStringLiteral("CommandQry"), sql);
}

} // namespace

// Each table is emptied before its rows are inserted, so building a second fixture on the same set
// does not duplicate the warehouses or pay ways.
TillFixture::TillFixture()
{
    SocketConnection &c = connection();
    run(c, QStringLiteral("delete Cabinet"));
    run(c, QStringLiteral("insert into Cabinet (Name) values ('A')"));
    run(c, QStringLiteral("insert into Cabinet (Name) values ('AB')"));
    run(c, QStringLiteral("delete PayWay"));
    run(c, QStringLiteral("insert into PayWay (PayName) values ('现金')"));
    run(c, QStringLiteral("insert into PayWay (PayName) values ('刷卡')"));
}

// The drug number and pinyin code use the counter before addBatchOf advances it: with m_nextStock
// at 3, DrugNo is "010003", PY_Code is "PY3" and the batch key is 3. TradePrice is 90 % of retail
// and TradePrice2 takes memberPrice.
int TillFixture::addBatch(const QString &name, const QString &barCode, double stock, double retail, double inPrice,
                          int validDays, int cabinetId, double memberPrice, bool notZk, bool isTj)
{
    SocketConnection &c = connection();
    run(c, QStringLiteral("insert into DrugInfo (DrugNo, PY_Code, DrugName, DrugSpec, DrugUnit, Item_Code, Manufacturer, isChecked, "
                          "RetailMoney, TradePrice, TradePrice2, NotZk, isTj) values (%1, %2, %3, '10片', '盒', %4, '某药厂', '1', "
                          "%5, %6, %7, %8, %9)")
               .arg(Sql::text(QStringLiteral("01%1").arg(m_nextStock, 4, 10, QLatin1Char('0'))).text(),
                    Sql::text(QStringLiteral("PY%1").arg(m_nextStock)).text(), Sql::text(name).text(), Sql::text(barCode).text())
               .arg(retail)
               .arg(retail * 0.9)
               .arg(memberPrice)
               .arg(notZk ? 1 : 0)
               .arg(isTj ? 1 : 0));
    // Takes the newest drug as the highest Drug_ID, which holds only while nothing else inserts
    // drugs between these two statements.
    const int drugId = int(scalar(QStringLiteral("select max(Drug_ID) from DrugInfo")));
    const int stockId = addBatchOf(drugId, stock, validDays, cabinetId);
    // addBatchOf always stores InPrice 5, so the caller's inPrice is written afterwards.
    run(c, QStringLiteral("update Stock set InPrice=%1 where Stock_ID=%2").arg(inPrice).arg(stockId));
    return stockId;
}

// Keys come from m_nextStock, which starts at 1 for each fixture, so they must not collide with
// Stock rows already in the table. Cabinet id 1 stores the name "A" and any other id stores "AB".
// Expiry is the client's date plus validDays.
int TillFixture::addBatchOf(int drugId, double stock, int validDays, int cabinetId)
{
    const int stockId = m_nextStock++;
    const QString valid = QDate::currentDate().addDays(validDays).toString(QStringLiteral("yyyy-MM-dd"));
    run(connection(), QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, ValidTime, InStockTotal, InPrice, CabinetName, "
                                     "Cabinet_ID) values (%1, %2, 'P%1', '%3', %4, 5, %5, %6)")
                          .arg(stockId)
                          .arg(drugId)
                          .arg(valid)
                          .arg(stock)
                          .arg(Sql::text(cabinetId == 1 ? QStringLiteral("A") : QStringLiteral("AB")).text())
                          .arg(cabinetId));
    return stockId;
}

// Yields 0 when no batch has that key, because scalar returns 0.0 on an empty result.
int TillFixture::drugOf(int stockId)
{
    return int(scalar(QStringLiteral("select Drug_ID from Stock where Stock_ID=%1").arg(stockId)));
}

int TillFixture::addMember(const QString &card, double discount, bool usable, int countPoint, double consume)
{
    run(connection(), QStringLiteral("insert into Customer (Name, InsureID, DisCount, Useable, CountPoint, Consume, Receive) "
                                     "values (%1, %2, %3, %4, %5, %6, 0)")
                          .arg(Sql::text(QStringLiteral("会员") + card).text(), Sql::text(card).text())
                          .arg(discount)
                          .arg(usable ? 1 : 0)
                          .arg(countPoint)
                          .arg(consume));
    return int(scalar(QStringLiteral("select max(Customer_ID) from Customer")));
}

// The pack is always stored in cabinet 'A' with part 1, an in-price of 0.5 and an amount of 1,
// whatever the batch's own cabinet.
int TillFixture::addOpenPack(int stockId, double units, double price)
{
    run(connection(), QStringLiteral("insert into PartStockInfo (Stock_ID, Part_ID, InPrince, OutPrice, DrugAmount, StockAmount, Cabinet) "
                                     "values (%1, 1, 0.5, %2, 1, %3, 'A')")
                          .arg(stockId)
                          .arg(price)
                          .arg(units));
    return int(scalar(QStringLiteral("select max(AutoIndex) from PartStockInfo")));
}

StockRow TillFixture::stockRow(int stockId)
{
    const ResultSet rows = connection().query(
        QStringLiteral("UserQry"),
        QStringLiteral("Select DrugName,ValidTime,DrugNo,DrugSpec,InstockTotal,CabinetName,Manufacturer,PasselNo,RetailMoney,Py_Code,"
                       "TradePrice,TradePrice2,ChangeSale,Inprice,Stock_ID,Drug_ID,DrugUnit,NotZK,isTj from viewStock where Stock_ID=%1")
            .arg(stockId));
    return StockRow::fromResult(rows, 0);
}

double TillFixture::scalar(const QString &sql)
{
    const ResultSet rows = connection().query(QStringLiteral("UserQry"), sql);
    // Returns the first column of the first row, or 0.0 when the query returns no rows.
    return rows.rowCount() ? rows.value(0, 0).toDouble() : 0.0;
}

QDateTime TillFixture::serverNow()
{
    return qwn::serverNow(connection());
}

void TillFixture::insertMany(const QString &head, const QStringList &values)
{
    // Sends the rows in groups of at most 200, one statement per group: 450 values give statements
    // of 200, 200 and 50 rows, and an empty list sends nothing.
    for (qsizetype from = 0; from < values.size(); from += 200)
        run(connection(), head + values.mid(from, 200).join(QLatin1Char(',')));
}

} // namespace qwn::test
