/*
 * Answers the out-stock window's look-ups through one shared SocketConnection, each with queries
 * under the UserQry provider. The two existence checks count matching ViewStock rows.
 * fillFromBatch turns one batch into an OutStockLine. It reads the purchase price from Stock and
 * the texts and stock from ViewStock. It then derives the money cells with the tax factor through
 * the money helpers.
 */
#include "inventory/OutStockLookups.h"

#include "common/LookupLists.h"
#include "common/ResultValues.h"
#include "data/SocketConnection.h"
#include "money/Money.h"
#include "wire/ResultSet.h"

#include <utility>

namespace qwn {

using namespace OutStockColumn;

namespace {

const QString kQuery = QStringLiteral("UserQry");

QString orZero(const QString &value)
{
    // Empty price and tax cells become "0" so that later number reads of them succeed.
    return value.isEmpty() ? QStringLiteral("0") : value;
}

} // namespace

QStringList OutStockLookups::reasons()
{
    return LookupLists::trimmedNames(LookupLists(m_connection).reasons());
}

bool OutStockLookups::stockHasDrugNo(const QString &number)
{
    // Any matching row counts; the comparison is exact, not a prefix match.
    return m_connection.query(kQuery, Sql("select * from ViewStock where DrugNo=") + Sql::text(number)).rowCount() > 0;
}

bool OutStockLookups::stockHasDrugName(const QString &name)
{
    return m_connection.query(kQuery, Sql("select * from ViewStock where DrugName=") + Sql::text(name)).rowCount() > 0;
}

bool OutStockLookups::fillFromBatch(OutStockLine &line, int stockId)
{
    const Sql id = Sql::key(stockId);
    const ResultSet stock = m_connection.query(kQuery, Sql("Select * from Stock  Where Stock_ID=") + id);
    // The price comes from Stock, and a missing Stock row gives price 0.
    const double price = stock.rowCount() == 0 ? 0 : stock.value(0, QStringLiteral("inPrice")).toDouble();
    const ResultSet rows = m_connection.query(kQuery, Sql("select * from ViewStock where Stock_id=") + id);
    // False only when ViewStock has no row for the batch, whatever Stock returned.
    if (rows.rowCount() == 0)
        return false;
    const std::pair<int, const char *> copied[] = {{DrugNo, "DrugNO"},       {DrugName, "DrugName"},   {Packing, "DrugSpec"},
                                                   {Manufacturer, "Manufacturer"}, {ProducingArea, "ProducingArea"}, {PassNo, "PassNo"},
                                                   {PasselNo, "PasselNo"},   {Cabinet, "CabinetName"}, {DrugId, "Drug_ID"},
                                                   {StockId, "Stock_ID"}};
    for (const auto &[column, name] : copied)
        line.setCell(column, resultText(rows, 0, name));
    line.setCell(ManufacturerTime, resultDayText(rows, 0, "ManufacturerTime"));
    line.setCell(ValidTime, resultDayText(rows, 0, "ValidTime"));
    for (const auto &[column, name] : {std::pair<int, const char *>{TaxRate, "Shlv"}, {Retail, "RetailMoney"}, {Trade, "TradePrice"},
                                       {Member, "TradePrice2"}})
        line.setCell(column, orZero(resultText(rows, 0, name)));
    // The whole stock is offered as the quantity, to four decimals in Quantity and two in
    // StockFigure.
    const double quantity = rows.value(0, QStringLiteral("InStockTotal")).toDouble();
    line.setCell(Quantity, QString::number(quantity, 'f', 4));
    line.setCell(StockFigure, QString::number(quantity, 'f', 2));
    if (price == 0) {
        for (int column : {Price, Amount, TaxPrice, TaxAmount})
            line.setCell(column, QStringLiteral("0"));
        return true;
    }
    // A tax rate of 13 gives factor 1.13, so price 10 and quantity 4 give Amount 40, TaxPrice 11.3
    // and TaxAmount 45.2.
    const double factor = line.cell(TaxRate).toDouble() * 0.01 + 1;
    line.setCell(Price, money::finePriceText(price));
    line.setCell(Amount, OutStockLineMath::amountText(quantity * price));
    line.setCell(TaxPrice, OutStockLineMath::amountText(factor * price));
    line.setCell(TaxAmount, OutStockLineMath::amountText(quantity * price * factor));
    return true;
}

Sql outStockBillLinesSql(const QString &number)
{
    return Sql("select * from viewStockOutInfoNote where Outstock_ID=") + Sql::text(number.trimmed());
}

} // namespace qwn
