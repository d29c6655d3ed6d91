/*
 * Fills a fresh account set with two cabinets, five drugs and eight stock batches through plain
 * SQL on the CommandQry channel, building each statement from the constant tables kDrugs and
 * kBatches. Drug and stock keys are given explicitly as positions in those tables counted from 1,
 * which is what lets drugOf map a stock id back to its drug with a plain index. Tests then add
 * open bill lines with addSaleTempLine and compare result columns through keys.
 */
#include "tests/masterdata/StockPickerFixture.h"

#include <QDate>

#include <algorithm>

namespace qwn::test {

namespace {

// Every statement of the fixture is sent on this one channel, and its result is not read.
void run(SocketConnection &c, const QString &sql)
{
    c.execute(QStringLiteral("CommandQry"), sql);
}

struct Drug
{
    // number goes to DrugNo, pinyin to PY_Code, barCode to Item_Code and approved to isChecked; an
    // empty approved is inserted as empty text.
    const char *name, *pinyin, *barCode, *number, *approved;
    double retail;
    // Written to DisUse; only the third drug has 1.
    int disUse;
};

struct Batch
{
    int drug; // 1-based in kDrugs
    const char *warehouse;
    double stock;
    // Days added to today's date to give ValidTime: -1 is yesterday, 0 is today.
    int validDays;
    // Inserted into InVoiceNo; empty for every batch but the third.
    const char *invoice;
};

const Drug kDrugs[] = {{"阿莫西林胶囊", "AMXLJN", "6901", "0101", "1", 8, 0},
                       {"阿司匹林片", "ASPLP", "6902", "0102", "0", 10, 0},
                       {"维生素C片", "WSSCP", "6903", "0201", "1", 10, 1},
                       {"O'Brien片", "OBRP", "6904", "0301", "", 10, 0},
                       {"无库存片", "WKCP", "6905", "0401", "1", 10, 0}};

// Order matters: a batch's position counted from 1 is its Stock_ID, which drugOf relies on; the
// last batch has no stock.
const Batch kBatches[] = {{1, "A", 10, 365, ""}, {1, "B", 5, 20, ""}, {1, "A", 3, 365, "H1"}, {2, "A", 4, 365, ""},
                          {3, "A", 6, -1, ""},   {3, "A", 6, 0, ""},  {4, "B", 2, 365, ""},  {5, "A", 0, 365, ""}};

} // namespace

StockPickerFixture::StockPickerFixture()
{
    SocketConnection &c = connection();
    // The cabinets are emptied before A and B are inserted, so only those two exist.
    run(c, QStringLiteral("delete Cabinet"));
    run(c, QStringLiteral("insert into Cabinet (Name) values ('A')"));
    run(c, QStringLiteral("insert into Cabinet (Name) values ('B')"));
    int drugId = 0;
    for (const Drug &drug : kDrugs) {
        ++drugId;
        // Only the first drug gets its own wholesale, member and first preset prices (7, 7.5 and
        // 6); the others get 9, 9.5 and 9.
        const bool first = drugId == 1;
        // The text markers carry no quotes in the template because their values come from
        // Sql::text. The five-argument arg fills %2 to %6 in order, and the single arg calls that
        // follow fill %7 to %11; Retail2 is always NULL.
        run(c, QStringLiteral("insert into DrugInfo (Drug_ID, DrugNo, PY_Code, DrugName, DrugSpec, DrugUnit, Item_Code, Manufacturer, "
                              "MedicamentType, isChecked, DisUse, RetailMoney, TradePrice, TradePrice2, Retail1, Retail2) "
                              "values (%1, %2, %3, %4, '10片', '盒', %5, '某药厂', '片剂', %6, %7, %8, %9, %10, %11, NULL)")
                   .arg(drugId)
                   .arg(Sql::text(QString::fromUtf8(drug.number)).text(), Sql::text(QString::fromUtf8(drug.pinyin)).text(),
                        Sql::text(QString::fromUtf8(drug.name)).text(), Sql::text(QString::fromUtf8(drug.barCode)).text(),
                        Sql::text(QString::fromUtf8(drug.approved)).text())
                   .arg(drug.disUse)
                   .arg(drug.retail)
                   .arg(first ? 7 : 9)
                   .arg(first ? 7.5 : 9.5)
                   .arg(first ? 6 : 9));
    }
    int stockId = 0;
    for (const Batch &batch : kBatches) {
        ++stockId;
        const QString warehouse = QString::fromLatin1(batch.warehouse);
        // PasselNO reuses %1, so batch 3 becomes lot P3; InStockTime is fixed, InPrice is 5 for
        // every batch, and Cabinet_ID is 1 for A and 2 for B.
        run(c, QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, InStockTime, ValidTime, InStockTotal, InPrice, "
                              "CabinetName, Cabinet_ID, InVoiceNo) values (%1, %2, 'P%1', '2026-01-02', '%3', %4, 5, %5, %6, %7)")
                   .arg(stockId)
                   .arg(batch.drug)
                   .arg(QDate::currentDate().addDays(batch.validDays).toString(QStringLiteral("yyyy-MM-dd")))
                   .arg(batch.stock)
                   .arg(Sql::text(warehouse).text())
                   .arg(warehouse == QStringLiteral("A") ? 1 : 2)
                   .arg(Sql::text(QString::fromLatin1(batch.invoice)).text()));
    }
}

int StockPickerFixture::drugOf(int stockId)
{
    // stockId must lie between 1 and 8, the batches' positions: drugOf(7) reads kBatches[6] and
    // returns 4.
    return kBatches[stockId - 1].drug;
}

void StockPickerFixture::addSaleTempLine(const QString &billId, int stockId, double amount)
{
    // The line's Drug_ID comes from drugOf, so it always matches the batch; SaleTime is the
    // server's current time and SaleOnce is fixed at 8.
    run(connection(), QStringLiteral("insert into SaleTemp (Sale_ID, SaleTime, Stock_ID, Drug_ID, SaleAmount, SaleOnce) "
                                     "values (%1, GetDate(), %2, %3, %4, '8')")
                          .arg(Sql::text(billId).text())
                          .arg(stockId)
                          .arg(drugOf(stockId))
                          .arg(amount));
}

QList<int> StockPickerFixture::keys(const ResultSet &result, const QString &column)
{
    QList<int> keys;
    for (int row = 0; row < result.rowCount(); ++row)
        keys.append(result.value(row, column).toInt());
    // Sorting makes the comparison independent of the order in which the server returns rows; each
    // value is read with toInt.
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace qwn::test
