/*
 * Builds the stock-take sheet's statements and runs the deletion of a saved snapshot. The sheet
 * statement is put together in a fixed order: book columns, counted columns, optional retail and
 * batch columns, then a shared body holding the source, join, quantity and filter conditions, then
 * a grouping. The grouping must name the same optional columns as the select list. The tax-rate
 * summary reuses that body without the differences-only filter. The month and period statements
 * only call stored procedures.
 */
#include "inventory/StockCheckSheet.h"

#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

namespace qwn {

namespace {

const QString kAll = QStringLiteral("全部");
// Book quantity: the batch's InStocktotal with NULL read as 0, rounded to two places; kCounted
// treats trueAmount, a snapshot line's counted quantity, the same way.
const Sql kBook("Round(ISNULL(Stock.InStocktotal,0),2)");
const Sql kCounted("Round(ISNULL(Stock.trueAmount,0),2)");

// A combo box acts as a filter only when its trimmed text is neither empty nor "全部".
bool chosen(const QString &box)
{
    const QString text = box.trimmed();
    return !text.isEmpty() && text != kAll;
}

// Sums book quantity, its money at InPrice, and the tax-inclusive money. For example, 10 units at
// InPrice 2 with shlv 13 give total 10, kcje 20 and hshkcje 10*2*113*0.01 = 22.6.
Sql bookColumns()
{
    return Sql("SELECT isNull(Druginfo.shlv,0) as shlv,DrugInfo.DrugNo,DrugInfo.ShelfNumber,SUM(") + kBook
           + Sql(") AS total, DrugInfo.DrugName,DrugInfo.DrugSpec,DrugInfo.DrugUnit,DrugInfo.Manufacturer ,SUM(") + kBook
           + Sql("*stock.InPrice) AS kcje,SUM(") + kBook + Sql("*stock.InPrice*(100+DrugInfo.shlv)*0.01) AS hshkcje");
}

// With the current stock as source, the six counted and profit-or-loss columns are selected as
// NULL, so the sheet has the same columns either way. The difference is counted minus book:
// counted 8 against book 10 gives yksl -2, and at InPrice 3 that gives ykje -6.
Sql countedColumns(bool fromSnapshot)
{
    if (!fromSnapshot)
        return ",NULL AS spsl,NULL AS spje,NULL AS hshspje,NULL AS yksl,NULL AS ykje,NULL AS hshykje";
    const Sql difference = Sql("(") + kCounted + Sql("-") + kBook + Sql(")");
    return Sql(",SUM(") + kCounted + Sql(") AS spsl,SUM(") + kCounted + Sql("*stock.InPrice) AS spje,SUM(") + kCounted
           + Sql("*stock.InPrice*(100+DrugInfo.shlv)*0.01) AS hshspje,SUM(") + difference + Sql(") AS yksl,SUM(") + difference
           + Sql("*stock.inprice) AS ykje,SUM(") + difference + Sql("*stock.inprice*(100+DrugInfo.shlv)*0.01) AS hshykje");
}

// The same two flags add the same columns to the grouping in sheetSql, so the select list and the
// GROUP BY stay in step.
Sql optionalColumns(const StockCheckSheet::Query &query)
{
    Sql columns;
    if (!query.ignoreRetail)
        columns += ", DrugInfo.RetailMoney ";
    if (!query.ignoreBatch)
        columns += ", stock.PasselNo ";
    return columns;
}

// The source, its join and quantity condition, the invoice condition and the filters.
Sql body(const StockCheckSheet::Query &query, bool withDifferences)
{
    Sql sql(" FROM ");
    // The snapshot subquery is aliased stock, so the join and every column below name it just as
    // they would name the live Stock table.
    if (query.fromSnapshot())
        sql += Sql(" (select * from saveStock where Rec_AutoID=") + Sql::key(query.snapshotId) + Sql(" and save_Date=")
               + Sql::text(query.snapshotDate) + Sql(") stock ");
    else
        sql += " Stock ";
    sql += " INNER JOIN DrugInfo ON Stock.Drug_ID = DrugInfo.Drug_ID  ";
    // The quantity condition goes into the join's ON clause. Without showZero, only positive book
    // quantities are kept; with showZero and no day count, zero is kept as well. With a day count
    // on the current stock, a zero batch is kept only when its purchase is fewer than zeroDays
    // days before today: with 30 days, a batch bought 10 days ago stays and one bought 40 days ago
    // drops out. With a day count on a snapshot, no quantity condition is added at all.
    if (!query.showZero)
        sql += Sql(" and ") + kBook + Sql(">0 ");
    else if (query.zeroDays <= 0)
        sql += Sql(" and ") + kBook + Sql(">=0 ");
    else if (!query.fromSnapshot())
        sql += Sql("  and  (") + kBook + Sql(">0 or ((DATEDIFF(Day, stock.InStockTime,") + Sql::day(query.today) + Sql(")<")
               + Sql::integer(query.zeroDays) + Sql(")  and ") + kBook + Sql("=0 ) )");
    if (!query.invoiceNo.trimmed().isEmpty())
        sql += Sql(" and Stock.InVoiceNo<>") + Sql::text(query.invoiceNo.trimmed());

    // The first filter opens the WHERE clause and each later one is joined with " and ".
    bool first = true;
    const auto where = [&](const Sql &condition) {
        sql += (first ? Sql(" Where ") : Sql(" and ")) + condition;
        first = false;
    };
    if (!query.pinyin.trimmed().isEmpty())
        where(Sql("Upper(DrugInfo.PY_Code) like") + Sql::likeTypedStart(query.pinyin.trimmed(), query.likePrefix));
    if (!query.itemCode.trimmed().isEmpty())
        where(Sql("Item_Code=") + Sql::text(query.itemCode.trimmed()));
    if (!query.drugName.trimmed().isEmpty())
        where(Sql("DrugName like") + Sql::likeTypedStart(query.drugName.trimmed()));
    if (!query.drugNo.trimmed().isEmpty())
        where(Sql("DrugNo like") + Sql::likeTypedStart(query.drugNo.trimmed()));
    if (chosen(query.drugType))
        where(Sql("DrugType=") + Sql::text(query.drugType.trimmed()));
    if (chosen(query.drugType1))
        where(Sql("DrugType1=") + Sql::text(query.drugType1.trimmed()));
    if (chosen(query.drugKind))
        where(Sql("DrugKind=") + Sql::text(query.drugKind.trimmed()));
    // The nation text is compared exactly, untrimmed; any text other than the two names adds no
    // condition.
    if (query.nation == QStringLiteral("进口药"))
        where(Sql("DrugNation=") + Sql::text(QStringLiteral("1")));
    else if (query.nation == QStringLiteral("非进口药"))
        where(Sql("DrugNation=") + Sql::text(QStringLiteral("0")));
    if (chosen(query.cabinet))
        where(Sql("CabinetName=") + Sql::text(query.cabinet.trimmed()));
    if (!query.shelfNumber.trimmed().isEmpty())
        where(Sql("ShelfNumber=") + Sql::text(query.shelfNumber.trimmed()));
    // A supplier filter takes the place of the manufacturer filter, which applies only when
    // supplierId is 0.
    if (query.supplierId != 0) {
        const Sql id = Sql::key(query.supplierId);
        // A snapshot line names no supplier: it stands for the batches of its drug, batch number,
        // warehouse and invoice code, and is kept when one of them came from the supplier.
        if (query.fromSnapshot())
            where(Sql("EXISTS (SELECT 1 FROM Stock B WHERE B.Drug_ID = stock.Drug_ID AND IsNull(B.PasselNO,'') = IsNull(stock.PasselNO,'') "
                      "AND IsNull(B.CabinetName,'') = IsNull(stock.CabinetName,'') AND IsNull(B.InVoiceNo,'') = IsNull(stock.InvoiceNo,'') "
                      "AND B.Supplyer_ID=")
                  + id + Sql(")"));
        else
            where(Sql("Stock.Supplyer_ID=") + id);
    } else if (!query.manufacturer.trimmed().isEmpty()) {
        where(Sql("Manufacturer=") + Sql::text(query.manufacturer.trimmed()));
    }
    // Only the sheet itself, from a snapshot, can narrow to lines with differences; taxRateSql
    // passes false here.
    if (withDifferences && query.onlyDifferences && query.fromSnapshot())
        where("Instocktotal<>trueAmount");
    return sql;
}

} // namespace

Sql StockCheckSheet::sheetSql(const Query &query)
{
    // The grouping lists every non-aggregated column of bookColumns, plus the optional ones under
    // the same flags as optionalColumns.
    Sql grouping(" GROUP BY DrugInfo.shlv,DrugInfo.DrugNo,DrugInfo.ShelfNumber,DrugInfo.DrugName, DrugInfo.DrugSpec,DrugInfo.DrugUnit,"
                 "DrugInfo.Manufacturer ");
    if (!query.ignoreRetail)
        grouping += ", DrugInfo.RetailMoney ";
    if (!query.ignoreBatch)
        grouping += ", stock.PasselNo ";
    return bookColumns() + countedColumns(query.fromSnapshot()) + optionalColumns(query) + body(query, true) + grouping
           + Sql(" order by DrugInfo.DrugName");
}

Sql StockCheckSheet::taxRateSql(const Query &query)
{
    // The counted sums follow the same rule as countedColumns: real for a snapshot, NULL for the
    // current stock.
    const Sql counted = query.fromSnapshot() ? Sql(",SUM(") + kCounted + Sql(") AS spsl,SUM(") + kCounted + Sql("*stock.InPrice) AS spje")
                                             : Sql(",NULL AS spsl,NULL AS spje");
    return Sql("SELECT isNull(Druginfo.shlv,0) as shlv") + counted + body(query, false) + Sql(" GROUP BY DrugInfo.shlv ");
}

Sql StockCheckSheet::historySql()
{
    return "select * from saveStock_Rec order by AutoID DESC";
}

void StockCheckSheet::deleteSnapshot(SocketConnection &connection, int autoId)
{
    // One key serves both tables, since a snapshot's lines carry their record's AutoID in
    // Rec_AutoID. The commit is reached only after both deletes have run.
    const Sql id = Sql::key(autoId);
    TransactionScope transaction(connection);
    connection.execute(QStringLiteral("CommandQry"), Sql("delete saveStock where Rec_AutoID=") + id);
    connection.execute(QStringLiteral("CommandQry"), Sql("delete saveStock_Rec where AutoID=") + id);
    transaction.commit();
}

Sql StockCheckSheet::monthSql(const QDate &serverDate)
{
    // Passes the first day of the server date's month, so the 17th of a month gives the 1st of
    // that month.
    return Sql("Exec sp_StockCheck ") + Sql::day(QDate(serverDate.year(), serverDate.month(), 1));
}

Sql StockCheckSheet::periodSql(bool allWarehouses, const QDateTime &start, const QDateTime &end, bool wholeDays)
{
    // Whole days run to the start of the day after the last; else to the moment given, to the second.
    const Sql from = wholeDays ? Sql::day(start.date()) : Sql::momentWithTime(start);
    const Sql until = wholeDays ? Sql::day(end.date().addDays(1)) : Sql::momentWithTime(end);
    // The flag picks the procedure: sp_StockCheck2B when every warehouse is summed, sp_StockCheck2
    // otherwise.
    return (allWarehouses ? Sql("Exec sp_StockCheck2B ") : Sql("Exec sp_StockCheck2 ")) + from + Sql(",") + until;
}

} // namespace qwn
