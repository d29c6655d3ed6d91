/*
 * Answers the stock-in window's lookups through the connection's "UserQry" query and fills bill
 * lines from a drug or from an approved contract line. The two fill functions copy dictionary or
 * contract columns into the line's cells and default empty prices to "0". They then pass the
 * purchase price to StockInLineMath::applyPickedPrice so the computed price and amount cells
 * follow. resolveImportedKeys maps imported lines back to drug keys by their number and returns
 * the rows it could not place.
 */
#include "purchasing/StockInLookups.h"

#include "common/LookupLists.h"
#include "common/ResultValues.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "purchasing/StockInLineMath.h"
#include "purchasing/SavedBills.h"
#include "wire/ResultSet.h"

#include <utility>

namespace qwn {

namespace {

const QString kQuery = QStringLiteral("UserQry");

// A price cell left empty in the dictionary reads as 0 on the line.
QString orZero(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("0") : value;
}

// Pairs each row's display name with its integer key, in result order; a key that does not convert
// reads as 0.
QList<QPair<QString, int>> namesAndKeys(const ResultSet &rows, const char *name, const char *key)
{
    QList<QPair<QString, int>> list;
    for (int r = 0; r < rows.rowCount(); ++r)
        list.append({resultText(rows, r, name), rows.value(r, QString::fromUtf8(key)).toInt()});
    return list;
}

} // namespace

QList<QPair<QString, int>> StockInLookups::suppliers()
{
    return namesAndKeys(m_connection.query(kQuery, Sql("Select * from SupplyerInfo")), "Name", "Supplyer_ID");
}

QStringList StockInLookups::areas()
{
    const ResultSet rows = m_connection.query(kQuery, Sql("Select * from Area"));
    QStringList names;
    for (int r = 0; r < rows.rowCount(); ++r)
        names << resultText(rows, r, "Name");
    return names;
}

bool StockInLookups::supplierExists(const QString &name)
{
    return LookupLists(m_connection).supplierExists(name.trimmed());
}

QString StockInLookups::stockFigure(int drugId)
{
    // Sums only batches with positive stock, so negative batches do not lower the figure.
    const ResultSet rows
        = m_connection.query(kQuery, Sql("Select sum(InsTockTotal) as aaa from stock where Drug_ID=") + Sql::key(drugId) + " and Instocktotal>0");
    const QVariant value = rows.rowCount() > 0 ? rows.value(0, 0) : QVariant();
    // An empty result or a null sum (no positive batch) shows as "0". A numeric sum is formatted
    // by plainNumberText, and any other value keeps its trimmed text.
    if (value.isNull() || value.toString().trimmed().isEmpty())
        return QStringLiteral("0");
    bool number = false;
    const double sum = value.toDouble(&number);
    return number ? plainNumberText(sum) : value.toString().trimmed();
}

int StockInLookups::drugWhere(const Sql &condition)
{
    const ResultSet rows = m_connection.query(kQuery, Sql("select * from druginfo where ") + condition);
    // Takes the first matching drug when several match. 0 means none was found, which drugByNumber
    // callers such as resolveImportedKeys treat as unknown.
    return rows.rowCount() == 0 ? 0 : rows.value(0, QStringLiteral("Drug_ID")).toInt();
}

int StockInLookups::drugByNumber(const QString &number)
{
    return drugWhere(Sql("DrugNo=") + Sql::text(number));
}

int StockInLookups::drugByName(const QString &name)
{
    return drugWhere(Sql("DrugName=") + Sql::text(name));
}

QString StockInLookups::shelfLife(int drugId)
{
    const ResultSet rows = m_connection.query(kQuery, Sql("select ValidTime from DrugInfo where Drug_ID=") + Sql::key(drugId));
    // An empty QString means there is no drug record. A record with an empty ValidTime gives "0",
    // which StockInLineMath counts as one month.
    return rows.rowCount() == 0 ? QString() : orZero(resultText(rows, 0, "ValidTime"));
}

bool StockInLookups::fillFromDrug(StockInLine &line, int drugId, const QString &warehouse)
{
    using namespace StockInColumn;
    const Sql key = Sql::key(drugId);
    // The newest batch's inprice becomes the line's price. A drug never stocked gets 0, which
    // applyPickedPrice turns into "0" in all four price cells.
    const ResultSet newest = m_connection.query(kQuery, Sql("Select * from Stock  Where Drug_ID=") + key + " order by instocktime desc");
    const double price = newest.rowCount() > 0 ? newest.value(0, QStringLiteral("inprice")).toDouble() : 0;
    const ResultSet drug = m_connection.query(kQuery, Sql("select * from DrugInfo where Drug_id=") + key);
    // Returns false before touching the line when the drug is missing, although the price query
    // has already run.
    if (drug.rowCount() == 0)
        return false;
    const std::pair<int, const char *> copied[] = {{DrugNo, "DrugNO"}, {DrugName, "DrugName"}, {Packing, "DrugSpec"},
                                                   {Manufacturer, "Manufacturer"}, {PassNo, "PassNo"}};
    for (const auto &[column, name] : copied)
        line.setCell(column, resultText(drug, 0, name));
    const std::pair<int, const char *> prices[] = {{TaxRate, "Shlv"}, {Retail, "RetailMoney"}, {Trade, "TradePrice"}, {Member, "TradePrice2"}};
    for (const auto &[column, name] : prices)
        line.setCell(column, orZero(resultText(drug, 0, name)));
    // A fresh line starts at quantity 1 with quality 合格. The contract-line key is cleared so the
    // line no longer refers to a contract.
    line.setCell(Quantity, QStringLiteral("1"));
    line.setCell(Quality, QStringLiteral("合格"));
    line.setCell(Cabinet, warehouse.trimmed());
    line.setCell(DrugId, QString::number(drugId));
    line.setCell(ContractLineId, QString());
    // Runs after the quantity and tax rate cells are set, because applyPickedPrice reads both of
    // them from the line.
    StockInLineMath::applyPickedPrice(line, price);
    return true;
}

bool StockInLookups::fillFromContractLine(StockInLine &line, int stockId, const QString &warehouse, QString *contractNo)
{
    using namespace StockInColumn;
    const ResultSet rows = m_connection.query(kQuery, SavedBills::contractLineByKey(stockId));
    if (rows.rowCount() == 0)
        return false;
    const std::pair<int, const char *> copied[] = {
        {DrugNo, "DrugNO"}, {DrugName, "DrugName"}, {Packing, "DrugSpec"}, {Manufacturer, "Manufacturer"}, {ProducingArea, "ProducingArea"},
        {PassNo, "PassNo"}, {PasselNo, "PasselNo"}, {Quantity, "cgAmount"}, {DrugId, "Drug_ID"}, {ContractLineId, "stock_ID"}};
    for (const auto &[column, name] : copied)
        line.setCell(column, resultText(rows, 0, name));
    // Both dates are the contract line's now: neither was made on this line.
    line.setCell(ManufacturerTime, resultDayText(rows, 0, "ManufacturerTime"));
    line.setCell(ValidTime, resultDayText(rows, 0, "ValidTime"));
    // With madeDate cleared, followDrug returns early, so a later change of drug does not remake
    // either contract date.
    line.madeDate = {};
    const std::pair<int, const char *> prices[] = {{TaxRate, "Shlv"}, {Retail, "RetailMoney"}, {Trade, "TradePrice"}, {Member, "TradePrice2"}};
    for (const auto &[column, name] : prices)
        line.setCell(column, orZero(resultText(rows, 0, name)));
    line.setCell(Quality, QStringLiteral("合格"));
    const QString cabinet = resultText(rows, 0, "CabinetName");
    // The contract line's cabinet wins; the window's warehouse fills in only when the contract
    // line has none.
    line.setCell(Cabinet, cabinet.isEmpty() ? warehouse.trimmed() : cabinet);
    StockInLineMath::applyPickedPrice(line, rows.value(0, QStringLiteral("Inprice")).toDouble());
    // contractNo is optional; when it is given, it receives the contract's bill number.
    if (contractNo)
        *contractNo = resultText(rows, 0, "Instock_ID");
    return true;
}

QList<int> StockInLookups::resolveImportedKeys(QList<StockInLine> &lines)
{
    QList<int> unknown;
    for (StockInLine &line : lines) {
        // Imported lines never keep a contract link, and their drug key is rebuilt from DrugNo
        // alone.
        line.setCell(StockInColumn::ContractLineId, QString());
        const QString number = line.cell(StockInColumn::DrugNo);
        const int drug = number.isEmpty() ? 0 : drugByNumber(number);
        line.setCell(StockInColumn::DrugId, drug > 0 ? QString::number(drug) : QString());
        // A line with an empty or unmatched number keeps an empty DrugId and is reported by its
        // row, so the caller can point at it.
        if (drug == 0)
            unknown << line.row;
    }
    return unknown;
}

} // namespace qwn
