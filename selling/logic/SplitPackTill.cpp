/*
 * Builds the SQL and runs the statements of the split-pack tabs: look-ups of pools of opened
 * units, lines added to the till's open bill, and the opening of whole packs into a new pool.
 * PoolRow and SplittableBatch turn result rows into plain values that the other methods take back
 * as input. unitsOnBill joins the pool with the open bill's lines, and both refusePool and
 * checkQuantity measure the pool's stock against it. addLine and split write through the command
 * name, and split does all its writes inside one TransactionScope.
 */
#include "selling/SplitPackTill.h"

#include "common/BatchWithdrawal.h"
#include "common/GbText.h"
#include "common/ServerTime.h"
#include "common/ResultValues.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

#include <cmath>

namespace qwn {

namespace {

// The name passed with every read (query) in this file; kCommand is the name passed with every
// write (execute) and with the transaction.
const QString kQuery = QStringLiteral("UserQry");
const QString kCommand = QStringLiteral("CommandQry");
// Within a drug the first-expiring batch comes first, then the lower batch number: a scan takes
// the first pool listed, and a cashier the first batch or pool shown, so that is the oldest stock
// whatever order the batches and pools were stored in.
const Sql kExpiryOrder(",ValidTime,PasselNO");

// Reads one column of a row as an int, for the key columns of both row types.
int key(const ResultSet &rows, int row, const char *column)
{
    return rows.value(row, QLatin1String(column)).toInt();
}

} // namespace

// Maps a ViewPartOutinfo row. The column names keep the view's own spelling, such as "inprince",
// which is read into inPrince.
PoolRow PoolRow::fromResult(const ResultSet &rows, int row)
{
    PoolRow p;
    p.autoIndex = key(rows, row, "AutoIndex");
    p.stockId = key(rows, row, "Stock_ID");
    p.partId = key(rows, row, "Part_ID");
    p.pyCode = resultText(rows, row, "PY_Code");
    p.drugNo = resultText(rows, row, "DrugNo");
    p.partName = resultText(rows, row, "PartName");
    p.partSpec = resultText(rows, row, "PartSpec");
    p.passelNo = resultText(rows, row, "PasselNO");
    p.manufacturer = resultText(rows, row, "Manufacturer");
    p.changeSale = resultText(rows, row, "ChangeSale");
    p.validTime = dateTimeFromServerValue(rows.value(row, QStringLiteral("ValidTime")));
    p.outPrice = resultNumber(rows, row, "OutPrice");
    p.stockAmount = resultNumber(rows, row, "StockAmount");
    p.inPrince = resultNumber(rows, row, "inprince");
    return p;
}

// Maps a ViewStockPart row. This view's keys are read as "Stock_Id" and "Part_Id", a different
// spelling from the pool view.
SplittableBatch SplittableBatch::fromResult(const ResultSet &rows, int row)
{
    SplittableBatch b;
    b.stockId = key(rows, row, "Stock_Id");
    b.partId = key(rows, row, "Part_Id");
    b.pyCode = resultText(rows, row, "PY_Code");
    b.drugName = resultText(rows, row, "DrugName");
    b.drugSpec = resultText(rows, row, "DrugSpec");
    b.drugUnit = resultText(rows, row, "DrugUnit");
    b.partName = resultText(rows, row, "PartName");
    b.partSpec = resultText(rows, row, "PartSpec");
    b.partUnit = resultText(rows, row, "PartUnit");
    b.inStockTotal = resultNumber(rows, row, "InStockTotal");
    b.retailMoney = resultNumber(rows, row, "RetailMoney");
    b.inPrice = resultNumber(rows, row, "Inprice");
    b.partAmount = resultNumber(rows, row, "PartAmount");
    b.partInPrice = resultNumber(rows, row, "PartInPrice");
    b.validTime = dateTimeFromServerValue(rows.value(row, QStringLiteral("ValidTime")));
    return b;
}

SplitPackTill::SplitPackTill(RetailTill &till, SocketConnection &connection) : m_till(till), m_connection(connection)
{
}

// The text is trimmed first. The PinYin case upper-cases both the column and the typed text, so
// "abc" and "ABC" match the same rows. The other cases compare the text as typed. A kind outside
// the switch gives an empty Sql.
Sql SplitPackTill::lookUpStatement(PoolLookUp kind, const QString &typed)
{
    const QString t = typed.trimmed();
    // Every look-up is limited to pools with stock left and a checked (approved) drug. The ending
    // "and " joins the head to each case's condition.
    const Sql head("Select * from viewPartOutinfo Where StockAmount>0 and IsChecked='1' and ");
    switch (kind) {
    case PoolLookUp::BarCode:
        return head + " Item_Code=" + Sql::text(t) + " Order by PY_Code" + kExpiryOrder;
    case PoolLookUp::DrugNo:
        return head + " DrugNo=" + Sql::text(t) + " Order by DrugNo" + kExpiryOrder;
    case PoolLookUp::PinYin:
        return head + " Upper(PY_Code) like " + Sql::likeTypedStart(t.toUpper()) + " Order by PY_Code" + kExpiryOrder;
    case PoolLookUp::PartName:
        return head + " PartName like " + Sql::likeTypedStart(t) + " Order by PY_Code" + kExpiryOrder;
    }
    return {};
}

ResultSet SplitPackTill::lookUp(PoolLookUp kind, const QString &typed)
{
    return m_connection.query(kQuery, lookUpStatement(kind, typed));
}

// Lists all pools that have units left and a checked drug, sorted by drug name and then in expiry
// order.
Sql SplitPackTill::poolsStatement()
{
    return Sql("Select * from ViewPartOutinfo Where StockAmount>0 and IsChecked='1' Order by DrugName") + kExpiryOrder;
}

ResultSet SplitPackTill::pools()
{
    return m_connection.query(kQuery, poolsStatement());
}

// The bill's lines are matched on Part_ID, which addLine fills with the pool's autoIndex. That is
// why callers pass pool.autoIndex here and not pool.partId.
double SplitPackTill::unitsOnBill(int poolId)
{
    const ResultSet sum = m_connection.query(kQuery, Sql("select sum(SaleAmount) from SaleTemp where Sale_ID=") + Sql::text(m_till.billNo())
                                                         + " and Part_ID=" + Sql::key(poolId));
    // If the query returns no row at all, the result is 0 units.
    return sum.rowCount() ? sum.value(0, 0).toDouble() : 0.0;
}

// The expiry check comes first, so an expired pool gets the expiry message even when its stock is
// also used up. A pool whose stock is at most the units already on the bill, as judged by
// BatchWithdrawal::atMost, is refused.
QString SplitPackTill::refusePool(const PoolRow &pool, const QDateTime &now)
{
    if (expiredAt(pool.validTime, now))
        return QStringLiteral("此药品已经过期不能被销售！");
    if (BatchWithdrawal::atMost(pool.stockAmount, unitsOnBill(pool.autoIndex)))
        return QStringLiteral("此药品已经无药可卖了！");
    return QString();
}

// Text that is not a number gets the invalid-number message and keeps the typed text. An amount
// that would push the bill's total for this pool past its stock fails. When stockShown is set, the
// message and the suggested quantity both carry the rest, so the box can be refilled with the most
// that can still be sold.
AmountCheck SplitPackTill::checkQuantity(const PoolRow &pool, const QString &quantity, bool stockShown)
{
    AmountCheck check;
    check.quantity = quantity;
    const std::optional<double> amount = typedNumber(quantity);
    if (!amount) {
        check.message = QStringLiteral("输入的不是一个有效数量，请重输！");
        return check;
    }
    // The units already on the bill are counted, so two lines from the same pool together cannot
    // exceed its stock. For example, stock 10 with 7 on the bill refuses a typed 4.
    const double onBill = unitsOnBill(pool.autoIndex);
    if (!BatchWithdrawal::atMost(onBill + *amount, pool.stockAmount)) {
        if (stockShown) {
            const double rest = BatchWithdrawal::rest(pool.stockAmount, onBill);
            check.message = QStringLiteral("这批药品最多只有") + plainNumberText(rest);
            check.quantity = plainNumberText(rest);
        } else {
            check.message = QStringLiteral("这批药品已不足销售!");
        }
        return check;
    }
    check.ok = true;
    return check;
}

// Both numbers are parsed before anything is written, so bad text throws and leaves no line. This
// method does not check stock, which belongs to checkQuantity before the call.
void SplitPackTill::addLine(const PoolRow &pool, const QString &quantity, const QString &price, int customerId)
{
    const std::optional<double> amount = typedNumber(quantity);
    if (!amount)
        throw DataError(QStringLiteral("输入的不是一个有效数量，请重输！"));
    const std::optional<double> unitPrice = typedNumber(price);
    if (!unitPrice)
        throw DataError(QStringLiteral("输入的不是一个有效数量，请重输!"));
    // The one typed price fills OutPrice, OutPrice2 and OutPriceTemp alike.
    const Sql linePrice = Sql::number(*unitPrice);
    // The line's name carries the split unit: name.packing.maker (the maker cut to 75 characters).
    const QString name = pool.partName + QLatin1Char('.') + pool.partSpec + QLatin1Char('.') + pool.manufacturer.left(75);
    // These values must keep the order of the column list in the insert below, 19 of each. Here
    // stockId goes to Stock_id, partId to PartStock_ID, autoIndex to Part_ID, and the discount is
    // a fixed 100.
    const QList<Sql> values = {Sql::text(m_till.billNo()),
                               Sql::moment(serverNow(m_connection)),
                               Sql::key(pool.stockId),
                               Sql::key(pool.partId),
                               Sql::key(pool.autoIndex),
                               Sql::text(pool.manufacturer),
                               Sql::text(pool.partSpec),
                               Sql::number(*amount),
                               Sql::number(pool.inPrince),
                               linePrice,
                               Sql::key(customerId),
                               Sql::text(m_till.userId()),
                               Sql::text(name),
                               "100",
                               linePrice,
                               linePrice,
                               "'8'",
                               Sql::text(pool.passelNo),
                               "0"};
    m_connection.execute(kCommand, Sql("Insert into saleTemp (sale_ID,SaleTime,Stock_id,PartStock_ID,Part_ID,Manufacturer,DrugSpec,"
                                       "SaleAmount,Inprice,OutPrice,CusTomer_ID,Oper_ID,DrugName,Discount,OutPrice2,"
                                       "OutPriceTemp,SaleOnce,PasselNo,HangIt) Values(")
                                       + Sql::join(values, ",") + ")");
}

// The PinYin kind compares upper-cased text. Any other kind matches DrugNo from its start, as
// typed. Only batches with whole packs in stock and a checked drug are listed.
Sql SplitPackTill::splittableStatement(SplittableLookUp kind, const QString &typed)
{
    const QString t = typed.trimmed();
    const Sql head("Select * from ViewStockPart Where InStockTotal>0 and IsChecked='1' and ");
    const Sql order = Sql(" Order by DrugName") + kExpiryOrder;
    if (kind == SplittableLookUp::PinYin)
        return head + "Upper(PY_Code) like " + Sql::likeTypedStart(t.toUpper()) + order;
    return head + "DrugNo like " + Sql::likeTypedStart(t) + order;
}

ResultSet SplitPackTill::splittable(SplittableLookUp kind, const QString &typed)
{
    return m_connection.query(kQuery, splittableStatement(kind, typed));
}

// Packs must be a whole number of at least 1, so "0" and "2.5" are refused. The price only has to
// be a number. Both checks come before the transaction opens.
void SplitPackTill::split(const SplittableBatch &batch, const QString &packs, const QString &unitPrice, const QString &cabinet)
{
    // Packs are opened whole, at least one.
    const std::optional<double> packCount = typedNumber(packs);
    if (!packCount || *packCount < 1 || std::trunc(*packCount) != *packCount)
        throw DataError(QStringLiteral("输入的不是一个有效的数字，请重输!"));
    const std::optional<double> price = typedNumber(unitPrice);
    if (!price)
        throw DataError(QStringLiteral("输入的不是一个有效的数量，请重输!"));
    // Units per pack are whole as well; the units are what the pool holds.
    const qint64 wholePacks = qint64(*packCount);
    // Units per pack are cut to a whole number before multiplying. For example, 3 packs at a
    // partAmount of 10 (or 10.7) give a pool of 30 units.
    const qint64 units = wholePacks * qint64(std::trunc(batch.partAmount));
    // Commit comes only after the pool insert, the stock decrease and the final BatchWithdrawal
    // statement have all run. A throw from any of them leaves the scope uncommitted.
    TransactionScope scope(m_connection, kCommand);
    const Sql stock = Sql::key(batch.stockId);
    m_connection.execute(kCommand, Sql("insert into PartStockInfo (Stock_ID,Part_ID,InPrince,OutPrice,DrugAmount,StockAmount,Cabinet) "
                                       "Values(")
                                       + Sql::join({stock, Sql::key(batch.partId), Sql::number(batch.inPrice), Sql::number(*price),
                                                    Sql::integer(wholePacks), Sql::integer(units), Sql::text(cabinet)},
                                                   ",")
                                       + ")");
    // The batch loses the opened packs themselves (wholePacks), not the units.
    m_connection.execute(kCommand, Sql("Update Stock set InStocktotal=InStocktotal-") + Sql::integer(wholePacks) + " where Stock_id=" + stock);
    m_connection.execute(kCommand, BatchWithdrawal::restsAsZero(Sql("Stock"), Sql("InStockTotal"), Sql("Stock_ID"), stock));
    scope.commit();
}

} // namespace qwn
