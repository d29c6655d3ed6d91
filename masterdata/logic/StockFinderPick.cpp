#include "masterdata/StockFinderPick.h"

#include "common/BatchWithdrawal.h"
#include "common/ServerTime.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"

namespace qwn {

FinderBatch FinderBatch::fromCurrentRow(ClientDataSet &result)
{
    FinderBatch batch;
    batch.stockId = int(result.fieldByName(QStringLiteral("Stock_ID")).asInteger());
    batch.drugId = int(result.fieldByName(QStringLiteral("Drug_ID")).asInteger());
    batch.drugName = result.fieldByName(QStringLiteral("DrugName")).asString().trimmed();
    batch.drugSpec = result.fieldByName(QStringLiteral("DrugSpec")).asString().trimmed();
    batch.manufacturer = result.fieldByName(QStringLiteral("Manufacturer")).asString().trimmed();
    const Field valid = result.fieldByName(QStringLiteral("ValidTime"));
    batch.validTime = valid.isNull() ? QDateTime() : dateTimeFromServerValue(valid.value());
    batch.inStockTotal = result.fieldByName(QStringLiteral("InStockTotal")).asFloat();
    batch.inPrice = result.fieldByName(QStringLiteral("InPrice")).asFloat();
    return batch;
}

bool StockFinderPick::expired(const QDateTime &validTime, const QDateTime &now)
{
    // The batch is expired from the midnight that begins its validity date, so it is not sold on
    // that day; without a date it cannot be shown to be good, so it is not sold either.
    return !validTime.isValid() || now > QDateTime(validTime.date(), QTime(0, 0));
}

double StockFinderPick::amountOnBill(int stockId, const QString &billId)
{
    const ResultSet sum =
        m_connection.query(QStringLiteral("TempQry"), Sql("select Sum(SaleAmount) as SaleAmount from saletemp where stock_ID=") + Sql::key(stockId)
                                                          + " and Sale_ID=" + Sql::text(billId));
    return sum.rowCount() > 0 ? sum.value(0, QStringLiteral("SaleAmount")).toDouble() : 0;
}

double StockFinderPick::cutAmount(const FinderBatch &batch, const QString &callerMode, double amount, double onBill, QString *message)
{
    // An overflow brings goods in, so the batch's stock does not limit it.
    if (callerMode == kCallerOverflowBill || BatchWithdrawal::atMost(amount + onBill, batch.inStockTotal))
        return amount;
    const double rest = BatchWithdrawal::rest(batch.inStockTotal, onBill);
    *message = QStringLiteral("这批药品最多只有") + plainNumberText(rest);
    return rest;
}

StockFinderPick::Outcome StockFinderPick::returnPickedBatch(const FinderBatch &batch, const QString &callerMode,
                                                            const FinderRequest &request, double amount, double boxPrice)
{
    // A sale, a loss and an overflow take goods in one direction only; the bill gives the sign.
    if (!(amount > 0))
        return {false, kAmountNotPositive, {}};
    if (expired(batch.validTime, serverNow(m_connection)))
        return {false, QStringLiteral("此药品已经过期不能被销售！"), {}};
    const bool overflow = callerMode == kCallerOverflowBill;
    // The loss bill and the cash sale keep their lines on screen until they post, so the bill's
    // other lines of the batch are counted besides what it holds in SaleTemp.
    const double onBill = amountOnBill(batch.stockId, request.billId) + request.otherLines.value(batch.stockId);
    if (!overflow && BatchWithdrawal::atMost(batch.inStockTotal, onBill))
        return {false, QStringLiteral("此药品已经无药可卖了！"), {}};

    Outcome outcome;
    outcome.taken = true;
    FinderChoice &choice = outcome.choice;
    choice.stockId = batch.stockId;
    choice.drugId = batch.drugId;
    choice.drugName = batch.drugName;
    choice.drugSpec = batch.drugSpec;
    choice.manufacturer = batch.manufacturer;
    choice.amount = cutAmount(batch, callerMode, amount, onBill, &outcome.message);
    choice.inPrice = batch.inPrice;
    choice.boxPrice = boxPrice;
    choice.price = callerMode == kCallerRetailpf ? boxPrice : batch.inPrice;
    choice.money = choice.price * choice.amount;
    return outcome;
}

} // namespace qwn
