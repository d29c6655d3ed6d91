/*
 * Runs a stock-take of warehouse counts against the stock table's batches. A snapshot record in
 * saveStock_Rec gets one saveStock line per batch group, and typed counts are stored on those
 * lines. Posting moves each differing group's quantity onto one batch, after backing up the
 * warehouse's quantities, which a restore can put back. The temporary sheet saveStock_temp is
 * filled the same way under record 0 and can be merged into an open stock-take's lines. A line's
 * flag goes from 0 (open) to 2 (posted), and a record's from 0 to 1 once none of its lines lacks a
 * count.
 */
#include "inventory/StockTake.h"

#include "common/LookupLists.h"
#include "common/ServerTime.h"
#include "common/ResultValues.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "wire/ResultSet.h"

#include <QDate>
#include <QRegularExpression>

namespace qwn {

namespace {

// The provider name passed with every query and statement built in this file.
const QString kProvider = QStringLiteral("CommandQry");

// Any table other than StockTake means the temporary sheet.
Sql tableName(CountTable table)
{
    return table == CountTable::StockTake ? Sql("saveStock") : Sql("saveStock_temp");
}

// The insert-select of a snapshot: one line per group of the warehouse's batches (every
// warehouse's for an empty name), valid within the window, with the weighted price. stampValues
// fill the stamp columns, each followed by a comma.
Sql snapshotInsert(const Sql &table, const Sql &stampValues, const QString &cabinet, bool allCabinets, bool noBatch, const QDate &validFrom)
{
    // Without batches the batch number is left out of the columns and the grouping, so all batches
    // of a drug with one warehouse and invoice code fold into one line.
    const Sql passel = noBatch ? Sql() : Sql("PasselNO,");
    // The 0.000001 added to each quantity keeps the divisor above zero when a group's quantities
    // are all 0, giving the plain mean then: two batches at 0 with prices 5 and 7 give
    // (0.000005+0.000007)/0.000002 = 6. Negative quantities are left out.
    Sql sql = Sql("insert into ") + table + Sql(" (Rec_AutoID,UserID,save_Date,flag,Drug_ID,") + passel
              + Sql("InPrice,InStockTotal,CabinetName,Cabinet_ID,InvoiceNo) select ") + stampValues + Sql("Drug_ID,") + passel
              + Sql("sum((InStockTotal+0.000001)*Inprice)/sum(InStockTotal+0.000001) as Inprice,"
                    "sum(InStockTotal) as instocktotal,CabinetName,Cabinet_ID,invoiceNo from stock "
                    "where instockTotal>=0 and ValidTime>")
              + Sql::day(validFrom);
    // The all-warehouses entry adds no warehouse condition; any other entry is compared as given.
    if (!allCabinets)
        sql += Sql(" and CabinetName=") + Sql::text(cabinet);
    sql += Sql(" Group by Drug_ID,") + passel + Sql("CabinetName,Cabinet_ID,InvoiceNo");
    return sql;
}

bool anyRow(SocketConnection &connection, const Sql &sql)
{
    return connection.query(kProvider, sql).rowCount() > 0;
}

// Lines match on drug, warehouse, batch number and invoice code; a missing batch number or
// invoice code matches a missing or empty one, as a count taken without batches must merge.
Sql sameGroup(const Sql &left, const Sql &right)
{
    return Sql(" and ") + left + Sql(".Drug_ID=") + right + Sql(".Drug_ID and ") + left + Sql(".CabinetName=") + right
           + Sql(".CabinetName and isnull(") + left + Sql(".PasselNo,'')=isnull(") + right + Sql(".PasselNo,'') and isnull(") + left
           + Sql(".InvoiceNo,'')=isnull(") + right + Sql(".InvoiceNo,'')");
}

// The stamp of a snapshot's lines: record, user, day and flag 0.
Sql stampValues(int recordId, const QString &userId, const QDate &day)
{
    return Sql::key(recordId) + Sql(",") + Sql::text(userId) + Sql(",") + Sql::day(day) + Sql(",0,");
}

} // namespace

QString allCabinetsText()
{
    return QStringLiteral("所有仓库");
}

QString unknownCabinetText()
{
    return QStringLiteral("未知仓库");
}

QString cabinetValue(const QString &entry)
{
    // The unknown entry stands for batches stored with an empty warehouse name; every other entry
    // is the stored name itself.
    return entry == unknownCabinetText() ? QString() : entry;
}

QStringList stockTakeCabinets(SocketConnection &connection, bool withAll)
{
    // Null names in saveStock become empty first, so the unknown warehouse's lines match the empty
    // name that cabinetValue gives to comparisons with =.
    connection.execute(kProvider, Sql("update savestock set CabinetName='' where CabinetName is null"));
    const ResultSet rows = connection.query(kProvider, Sql("Select CabinetName from stock where instocktotal>0 group by CabinetName"));
    QStringList list;
    // With no warehouse holding stock the list stays empty, without the all-warehouses entry too.
    if (rows.rowCount() == 0)
        return list;
    if (withAll)
        list << allCabinetsText();
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString name = resultText(rows, r, "CabinetName");
        // An empty stored name is shown as the unknown entry, which cabinetValue maps back.
        list << (name.isEmpty() ? unknownCabinetText() : name);
    }
    return list;
}

QString StockTakeRecord::label() const
{
    // The user and save day are trimmed before they are placed in the label.
    return QStringLiteral("代号:%1_%2[%3]").arg(autoId).arg(userId.trimmed(), saveDate.trimmed());
}

QString noStockTakeText()
{
    return QStringLiteral("库存不在盘点中,或找不到库存盘点录入表!");
}

std::optional<StockTakeRecord> findOpenStockTake(SocketConnection &connection, const QString &entry)
{
    // Only the first open record decides: when it is the all-warehouses one it is returned for any
    // entry, otherwise the entry's own open record is looked up.
    ResultSet rows = connection.query(kProvider, Sql("select * from saveStock_Rec where flag=0"));
    if (rows.rowCount() == 0)
        return std::nullopt;
    if (resultText(rows, 0, "CabinetName") != allCabinetsText()) {
        rows = connection.query(kProvider, Sql("select * from saveStock_Rec where flag=0 and CabinetName=") + Sql::text(entry));
        if (rows.rowCount() == 0)
            return std::nullopt;
    }
    StockTakeRecord record;
    record.autoId = rows.value(0, QStringLiteral("AutoID")).toInt();
    record.userId = resultText(rows, 0, "UserID");
    record.saveDate = resultText(rows, 0, "saveDate");
    record.cabinetName = resultText(rows, 0, "CabinetName");
    return record;
}

std::optional<StockTakeRefusal> snapshotRefusal(SocketConnection &connection, const QString &entry)
{
    // The checks run in this order and the first that holds is returned; the first one carries an
    // empty second text.
    if (entry == unknownCabinetText())
        return StockTakeRefusal{QStringLiteral("<未知仓库>不能单独产生盘点表,利用调拨或移库功能重新设置商品仓库!"), QString()};
    // An all-warehouses stock-take needs no other record open at all.
    if (entry == allCabinetsText() && anyRow(connection, Sql("select * from saveStock_Rec where flag=0")))
        return StockTakeRefusal{QStringLiteral("当前有仓库正在盘点中,不能进行<所有仓库>盘点操作!"), QStringLiteral("提示")};
    // While an all-warehouses record is open no warehouse may start its own; the literal is the
    // same text as allCabinetsText().
    if (anyRow(connection, Sql("select * from saveStock_Rec where flag=0 and CabinetName='所有仓库'")))
        return StockTakeRefusal{QStringLiteral("当前有<所有库存>正在盘点中,不能再进行盘点操作!"),
                                QStringLiteral("提示:对所有仓库都要进行自动盘点!")};
    // A warehouse that already has an open record of its own is refused.
    if (anyRow(connection, Sql("select * from saveStock_Rec where flag=0 and CabinetName=") + Sql::text(entry)))
        return StockTakeRefusal{QStringLiteral("当前本仓库正在盘点中,不能再进行盘点操作!"), QStringLiteral("提示!")};
    return std::nullopt;
}

QDate snapshotValidFrom(const QDate &serverDate)
{
    // addMonths keeps the day of month and clamps it to the shorter month's last day.
    return serverDate.addMonths(-3);
}

int takeSnapshot(SocketConnection &connection, const QString &entry, const QString &userId, bool noBatch)
{
    const QDateTime now = serverNow(connection);
    TransactionScope scope(connection, kProvider);
    // The remark receives the snapshot's time of day; backedUpCabinets strips it again before
    // reading the warehouse names that backUpOnce appends.
    connection.execute(kProvider, Sql("insert into saveStock_Rec (UserID,saveDate,Remark,flag,CabinetName) Values(") + Sql::text(userId)
                                      + Sql(",") + Sql::day(now.date()) + Sql(",")
                                      + Sql::text(now.time().toString(QStringLiteral("hh:mm:ss"))) + Sql(",0,") + Sql::text(entry) + Sql(")"));
    // SCOPE_IDENTITY, read on the same connection inside the transaction, gives the key of the
    // record just inserted, which stamps every snapshot line.
    const int recordId = connection.query(kProvider, Sql("select SCOPE_IDENTITY() as id")).value(0, 0).toInt();
    // Batches whose ValidTime is not after the day three months back are left out of the snapshot.
    connection.execute(kProvider, snapshotInsert("saveStock", stampValues(recordId, userId, now.date()), entry, entry == allCabinetsText(),
                                                 noBatch, snapshotValidFrom(now.date())));
    scope.commit();
    return recordId;
}

void generateTemporarySheet(SocketConnection &connection, const QString &entry, const QString &userId, bool noBatch)
{
    const QDateTime now = serverNow(connection);
    const bool all = entry == allCabinetsText();
    TransactionScope scope(connection, kProvider);
    // Only an all-warehouses sheet starts from empty; a single warehouse's lines are added to
    // those already there.
    if (all)
        connection.execute(kProvider, Sql("Truncate Table saveStock_temp"));
    // Temporary lines carry record 0, as they belong to no stock-take record.
    connection.execute(kProvider, snapshotInsert("saveStock_temp", stampValues(0, userId, now.date()), entry, all, noBatch,
                                                 snapshotValidFrom(now.date())));
    scope.commit();
}

void saveCounts(SocketConnection &connection, CountTable table, const QList<CountEdit> &edits)
{
    QList<Sql> statements;
    statements.reserve(edits.size());
    for (const CountEdit &edit : edits) {
        // An edit without a count writes NULL, which marks the line as uncounted for posting and
        // merging.
        statements << Sql("update ") + tableName(table) + Sql(" set trueAmount=") + (edit.count ? Sql::number(*edit.count) : Sql::null())
                          + Sql(",Remark=") + Sql::text(edit.remark) + Sql(" where AutoID=") + Sql::key(edit.autoId);
    }
    // All updates run in one transaction; an empty list sends nothing.
    if (!statements.isEmpty())
        connection.executeInTransaction(kProvider, statements);
}

int clearCounts(SocketConnection &connection, CountTable table, const QList<int> &autoIds, const std::function<bool()> &stop)
{
    TransactionScope scope(connection, kProvider);
    int cleared = 0;
    // The stop callback is asked before each batch; what was cleared so far is still committed and
    // its count returned, so a stopped clear leaves the first ids cleared and the rest as they
    // were.
    while (cleared < autoIds.size() && !(stop && stop())) {
        // Each update covers at most kClearBatch ids: were kClearBatch 100, 250 ids would take
        // three updates of 100, 100 and 50.
        const int batch = int(qMin<qsizetype>(kClearBatch, autoIds.size() - cleared));
        QList<Sql> ids;
        for (int i = cleared; i < cleared + batch; ++i)
            ids << Sql::key(autoIds.at(i));
        connection.execute(kProvider, Sql("update ") + tableName(table) + Sql(" set trueAmount=NULL where AutoID in (") + Sql::join(ids, ",") + Sql(")"));
        cleared += batch;
    }
    scope.commit();
    return cleared;
}

QStringList backedUpCabinets(const QString &remark)
{
    // The remark starts with the snapshot's time of day; the names follow it, each ending in ",".
    static const QRegularExpression time(QStringLiteral("^\\s*\\d{1,2}:\\d{2}:\\d{2}"));
    QString names = remark.trimmed();
    names.remove(time);
    QStringList list = names.split(QLatin1Char(','));
    // Example: "08:15:30A库,B库," becomes "A库,B库,", splits into "A库", "B库" and an empty text, and
    // the empty last part is dropped; an empty remark splits into one empty text and yields an
    // empty list.
    list.removeLast(); // the text after the last comma is no complete name
    return list;
}

namespace {

// The backup of the warehouse's batches, made once per record: the warehouse's name goes into the
// record's remark and the record's number onto the batches, so a restore finds exactly them.
void backUpOnce(SocketConnection &connection, int recordId, const QString &entry)
{
    const ResultSet record = connection.query(kProvider, Sql("select * from saveStock_Rec where AutoID=") + Sql::key(recordId));
    // A warehouse already named in the remark is not backed up again, so a later posting of the
    // same record keeps the quantities from before the first one.
    if (record.rowCount() == 0 || backedUpCabinets(resultText(record, 0, "Remark")).contains(entry))
        return;
    // The stored name, empty for the unknown entry, selects the batches; instocktotal_rec ties
    // each of them to this record for restoreStockTake.
    connection.execute(kProvider, Sql("update stock set instocktotal_tmp=instocktotal,instocktotal_rec=") + Sql::key(recordId)
                                      + Sql(" where CabinetName=") + Sql::text(cabinetValue(entry)));
    connection.execute(kProvider, Sql("update saveStock_Rec set remark=remark+") + Sql::text(entry + QLatin1Char(',')) + Sql(" where AutoID=")
                                      + Sql::key(recordId));
}

// Puts the group's whole current quantity, changed by the counted difference, on one batch.
void postLine(SocketConnection &connection, const ResultSet &lines, int row, const QString &cabinet, const PostingOptions &options)
{
    Sql group = Sql(" Drug_ID=") + Sql::key(lines.value(row, QStringLiteral("Drug_ID")).toInt()) + Sql(" and CabinetName=") + Sql::text(cabinet);
    if (!options.noBatch)
        group += Sql(" and PasselNO=") + Sql::text(resultText(lines, row, "PasselNO"));
    // The current quantity is read from the batches now, not from the snapshot, so movements since
    // the snapshot stay in: book 8, count 6 and a current 7 leave 7 + (6 − 8) = 5.
    const ResultSet total = connection.query(kProvider, Sql("select sum(Round(instocktotal,2)) as c_count from Stock where") + group);
    const double current = total.rowCount() > 0 ? total.value(0, 0).toDouble() : 0;
    // Every batch of the group is zeroed and the whole result goes to one batch chosen by
    // ValidTime: the latest expiry when method is 0, the earliest otherwise.
    connection.execute(kProvider, Sql("update Stock set InStocktotal=0 where") + group);
    const ResultSet batches = connection.query(kProvider, Sql("select Stock_ID,ValidTime from Stock  where") + group
                                                              + (options.method == 0 ? Sql(" order by ValidTime DESC") : Sql(" order by ValidTime ASC")));
    const double difference = lines.value(row, QStringLiteral("trueAmount")).toDouble() - lines.value(row, QStringLiteral("InStockTotal")).toDouble();
    // With no batch in the group nothing receives the quantity, yet the line is still marked
    // posted below.
    if (batches.rowCount() > 0)
        connection.execute(kProvider, Sql("update stock set InstockTotal=") + Sql::number(current + difference) + Sql(" where Stock_ID=")
                                          + Sql::key(batches.value(0, 0).toInt()));
    // Flag 2 marks the line posted, so a later posting run no longer selects it.
    connection.execute(kProvider, Sql("update saveStock set flag=2 where AutoID=") + Sql::key(lines.value(row, QStringLiteral("AutoID")).toInt()));
}

} // namespace

void postStockTake(SocketConnection &connection, int recordId, const QString &entry, const PostingOptions &options,
                   const std::function<void(int, int)> &progress)
{
    const QString cabinet = cabinetValue(entry);
    const Sql lineOfWarehouse = Sql(" and Rec_AutoID=") + Sql::key(recordId) + Sql(" and CabinetName=") + Sql::text(cabinet);
    TransactionScope scope(connection, kProvider);
    const ResultSet lines = connection.query(kProvider, Sql("select AutoID,Drug_ID,PasselNO,InStockTotal,trueAmount from saveStock "
                                                            "where flag=0")
                                                            + lineOfWarehouse + Sql(" order by AutoID"));
    // The backup runs before the first batch changes, so it holds the quantities from before this
    // posting.
    backUpOnce(connection, recordId, entry);
    const int count = lines.rowCount();
    const int countColumn = lines.columnIndex(QStringLiteral("trueAmount"));
    for (int row = 0; row < count; ++row) {
        // Only counted lines that differ from the book move stock; progress still reports every
        // line.
        if (!lines.isNull(row, countColumn) &&
            lines.value(row, countColumn).toDouble() != lines.value(row, QStringLiteral("InStockTotal")).toDouble())
            postLine(connection, lines, row, cabinet, options);
        if (progress)
            progress(row + 1, count);
    }
    // Lines whose count equals the book are marked posted without any stock change.
    connection.execute(kProvider, Sql("update saveStock set flag=2 where Instocktotal=trueAmount") + lineOfWarehouse);
    // Uncounted lines are taken as matching the book: they get the book quantity and the posted
    // flag. This update names the warehouse but no record.
    connection.execute(kProvider, Sql("update saveStock set trueAmount=InstockTotal,flag=2 where (trueAmount is Null) and CabinetName=")
                                      + Sql::text(cabinet));
    // The record closes (flag 1) once none of its lines, in any warehouse, lacks a count; an
    // all-warehouses record stays open while any line is still uncounted.
    if (!anyRow(connection, Sql("select top 1 * from saveStock where (trueAmount is null) and Rec_AutoID=") + Sql::key(recordId)))
        connection.execute(kProvider, Sql("update saveStock_Rec set flag=1 where  AutoID=") + Sql::key(recordId));
    scope.commit();
}

bool restoreStockTake(SocketConnection &connection, int recordId, const QString &entry, bool recount)
{
    const ResultSet record = connection.query(kProvider, Sql("select * from saveStock_Rec where AutoID=") + Sql::key(recordId));
    // Without a backup of this warehouse under the record nothing is changed and false is
    // returned.
    if (record.rowCount() == 0 || !backedUpCabinets(resultText(record, 0, "Remark")).contains(entry))
        return false;
    const Sql cabinet = Sql::text(cabinetValue(entry));
    TransactionScope scope(connection, kProvider);
    // Only batches stamped with this record get their saved quantity back; the remark keeps the
    // warehouse's name, so a later posting keeps this same backup.
    connection.execute(kProvider, Sql("update stock set instocktotal=instocktotal_tmp where CabinetName=") + cabinet
                                      + Sql(" and instocktotal_rec=") + Sql::key(recordId));
    // A recount reopens the record and the warehouse's lines so they can be posted again; their
    // counts, including the book quantities filled in for uncounted lines, stay.
    if (recount) {
        connection.execute(kProvider, Sql("update saveStock_Rec set flag=0 where AutoID=") + Sql::key(recordId));
        connection.execute(kProvider, Sql("update saveStock set flag=0 where Rec_AutoID=") + Sql::key(recordId) + Sql(" and CabinetName=") + cabinet);
    }
    scope.commit();
    return true;
}

int countedTemporaryLines(SocketConnection &connection)
{
    return connection.query(kProvider, Sql("select count(*) as aaa from saveStock_temp where trueAmount is not null")).value(0, 0).toInt();
}

void mergeTemporarySheet(SocketConnection &connection, int recordId, const QString &entry)
{
    // The record's number is compared as a sum ("+0"): the index on record and warehouse would
    // otherwise walk all the warehouse's lines for every temporary line, where pairing the lines
    // by drug takes a moment (15,000 lines: under a second instead of a minute).
    const Sql cabinet = Sql::text(cabinetValue(entry));
    const Sql stockTake = Sql(" B.Rec_AutoID+0=") + Sql::key(recordId) + Sql(" and B.CabinetName=") + cabinet;
    TransactionScope scope(connection, kProvider);
    // Uncounted temporary lines are dropped first, so the steps below touch only counted ones.
    connection.execute(kProvider, Sql("delete savestock_temp where TrueAmount is Null "));
    // Where the stock-take line already has a count, the temporary count becomes the sum: 4
    // counted there and 3 here give 7.
    connection.execute(kProvider, Sql("update savestock_temp set savestock_temp.trueAmount=savestock_temp.trueAmount+B.trueAmount "
                                      "from saveStock as B where")
                                      + stockTake + Sql(" and B.TrueAmount is not null and savestock_temp.TrueAmount is not null")
                                      + sameGroup("savestock_temp", "B"));
    // The stock-take line then takes the temporary count: the sum from the step before, or the
    // plain temporary count when it had none (3 stays 3).
    connection.execute(kProvider, Sql("update savestock set savestock.trueAmount=B.trueAmount from saveStock_temp as B "
                                      "where B.TrueAmount is not null and savestock.Rec_AutoID+0=")
                                      + Sql::key(recordId) + Sql(" and savestock.CabinetName=") + cabinet + sameGroup("savestock", "B"));
    // Temporary lines that found a stock-take line are deleted and the others stay on the sheet;
    // the add, the copy and this delete depend on running in this order.
    connection.execute(kProvider, Sql("delete savestock_temp from saveStock as B where savestock_temp.TrueAmount is not null and") + stockTake
                                      + sameGroup("savestock_temp", "B"));
    scope.commit();
}

namespace {

// The search, filter and shelf parts of a count grid's condition, in the order the grids build it.
QList<Sql> searchParts(const CountQuery &query)
{
    QList<Sql> parts;
    // The typed text is trimmed; an empty one adds no search condition.
    const QString typed = query.searchText.trimmed();
    if (!typed.isEmpty()) {
        switch (query.searchType) {
        case CountSearch::PinYin:
            // Pinyin is compared in upper case with the trimmed likePrefix passed along, while the
            // bar code needs an exact match.
            parts << Sql("Upper(PY_Code) like ") + Sql::likeTypedStart(typed.toUpper(), query.likePrefix.trimmed());
            break;
        case CountSearch::BarCode:
            parts << Sql("Item_Code = ") + Sql::text(typed);
            break;
        case CountSearch::DrugNo:
            parts << Sql("DrugNo like ") + Sql::likeTypedStart(typed);
            break;
        case CountSearch::DrugName:
            parts << Sql("DrugName like ") + Sql::likeTypedStart(typed);
            break;
        }
    }
    // A filter adds an equality only when its value is set and is not 全部.
    const auto filter = [&](const Sql &column, const QString &value) {
        if (!value.isEmpty() && value != QStringLiteral("全部"))
            parts << column + Sql("=") + Sql::text(value);
    };
    filter("DrugType", query.drugType);
    filter("DrugType1", query.drugType1);
    filter("DrugKind", query.drugKind);
    filter("ShelfNumber", query.shelfNumber.trimmed());
    return parts;
}

// The lines of a count table with their drug's data: one per line, or one per drug with the
// summed book quantity (and, for the temporary sheet, its latest generation date).
Sql linesSelect(CountTable table, bool ignoreBatch)
{
    if (table == CountTable::StockTake) {
        // The batch-free forms sum the book quantity per flag, warehouse, record and drug, so they
        // carry no line key, batch number or count.
        return ignoreBatch
                   ? Sql("SELECT saveStock.Drug_ID, dbo.DrugInfo.DrugNo, dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec, "
                         "dbo.DrugInfo.Manufacturer, "
                         "dbo.DrugInfo.DrugType,dbo.DrugInfo.ShelfNumber, dbo.DrugInfo.DrugType1, dbo.DrugInfo.DrugKind, "
                         "dbo.DrugInfo.DrugUnit,"
                         "saveStock.CabinetName, dbo.DrugInfo.PY_Code, dbo.DrugInfo.Item_Code,saveStock.InStocktotal,saveStock.Rec_AutoID,"
                         "saveStock.flag  FROM (select flag,CabinetName,Rec_AutoID,Drug_ID,sum(InStocktotal) as InStocktotal from SaveStock "
                         "group by flag,CabinetName,Rec_AutoID,Drug_ID ) saveStock LEFT OUTER JOIN dbo.DrugInfo ON saveStock.Drug_ID = "
                         "dbo.DrugInfo.Drug_ID")
                   : Sql("SELECT dbo.saveStock.Drug_ID, dbo.DrugInfo.DrugNo, dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec, "
                         "dbo.DrugInfo.Manufacturer, "
                         "dbo.DrugInfo.DrugType,dbo.DrugInfo.ShelfNumber, dbo.DrugInfo.DrugType1, dbo.DrugInfo.DrugKind, "
                         "dbo.DrugInfo.DrugUnit, "
                         "dbo.DrugInfo.PY_Code, dbo.DrugInfo.Item_Code, dbo.saveStock.CabinetName,dbo.saveStock.flag, "
                         "dbo.saveStock.Cabinet_ID, "
                         "dbo.saveStock.trueAmount, dbo.saveStock.InStocktotal, dbo.saveStock.PasselNO, dbo.saveStock.AutoID, "
                         "dbo.saveStock.Rec_AutoID,dbo.saveStock.Remark FROM dbo.saveStock LEFT OUTER JOIN dbo.DrugInfo ON "
                         "dbo.saveStock.Drug_ID = dbo.DrugInfo.Drug_ID");
    }
    return ignoreBatch ? Sql("SELECT saveStock_temp.Drug_ID, dbo.DrugInfo.DrugNo, dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec, "
                             "dbo.DrugInfo.Manufacturer, "
                             "dbo.DrugInfo.DrugType,dbo.DrugInfo.ShelfNumber, dbo.DrugInfo.DrugType1, dbo.DrugInfo.DrugKind, dbo.DrugInfo.DrugUnit,"
                             "saveStock_temp.CabinetName, dbo.DrugInfo.PY_Code, dbo.DrugInfo.Item_Code,saveStock_temp.InStocktotal,"
                             "saveStock_temp.Rec_AutoID,saveStock_temp.flag,saveStock_temp.save_date  FROM (select flag,CabinetName,Rec_AutoID,"
                             "Drug_ID,sum(InStocktotal) as InStocktotal,max(save_date) as save_date from saveStock_temp group by flag,CabinetName,"
                             "Rec_AutoID,Drug_ID ) saveStock_temp LEFT OUTER JOIN dbo.DrugInfo ON saveStock_temp.Drug_ID = dbo.DrugInfo.Drug_ID")
                       : Sql("SELECT dbo.saveStock_temp.Drug_ID, dbo.DrugInfo.DrugNo, dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec, "
                             "dbo.DrugInfo.Manufacturer, dbo.DrugInfo.DrugType,dbo.DrugInfo.ShelfNumber, dbo.DrugInfo.DrugType1, "
                             "dbo.DrugInfo.DrugKind, dbo.DrugInfo.DrugUnit, dbo.DrugInfo.PY_Code, dbo.DrugInfo.Item_Code, "
                             "dbo.saveStock_temp.CabinetName,dbo.saveStock_temp.flag, dbo.saveStock_temp.Cabinet_ID, "
                             "dbo.saveStock_temp.trueAmount, dbo.saveStock_temp.InStocktotal, dbo.saveStock_temp.PasselNO, "
                             "dbo.saveStock_temp.AutoID, dbo.saveStock_temp.Rec_AutoID,dbo.saveStock_temp.Remark,saveStock_temp.save_date  "
                             "FROM dbo.saveStock_temp LEFT OUTER JOIN dbo.DrugInfo ON dbo.saveStock_temp.Drug_ID = dbo.DrugInfo.Drug_ID ");
}

Sql withCondition(const Sql &select, const QList<Sql> &parts)
{
    // Parts are joined with and; every caller here passes at least one.
    return select + Sql(" where ") + Sql::join(parts, " and ");
}

Sql stockTakeParts(int recordId, const QString &entry)
{
    // flag=0 keeps only open lines, so posted ones drop out of the grids.
    return Sql("CabinetName=") + Sql::text(cabinetValue(entry)) + Sql(" and Rec_AutoID=") + Sql::key(recordId) + Sql(" and flag=0");
}

} // namespace

Sql countLinesStatement(const CountQuery &query, int recordId, const QString &entry)
{
    QList<Sql> parts = searchParts(query);
    parts << stockTakeParts(recordId, entry);
    if (query.noZeroStock)
        parts << Sql("InStocktotal>0");
    return withCondition(linesSelect(CountTable::StockTake, query.ignoreBatch), parts);
}

Sql temporaryLinesStatement(const CountQuery &query)
{
    QList<Sql> parts = searchParts(query);
    // Temporary lines belong to no record, so only the open flag limits them.
    parts << Sql("flag=0");
    if (query.noZeroStock)
        parts << Sql("InStocktotal>0");
    return withCondition(linesSelect(CountTable::Temporary, query.ignoreBatch), parts);
}

Sql drugLinesStatement(CountTable table, bool ignoreBatch, const QString &drugNo, int recordId, const QString &entry, bool noZeroStock)
{
    // The drug number must match exactly here, unlike the search's like.
    QList<Sql> parts{Sql("DrugNo=") + Sql::text(drugNo)};
    parts << (table == CountTable::StockTake ? stockTakeParts(recordId, entry) : Sql("flag=0"));
    if (noZeroStock)
        parts << Sql("instocktotal>0");
    return withCondition(linesSelect(table, ignoreBatch), parts);
}

Sql countedOnlyStatement(CountTable table, int recordId, const QString &entry)
{
    // The stock-take shows the counted lines that differ from the book; the temporary sheet its counted lines.
    if (table == CountTable::StockTake)
        return withCondition(linesSelect(table, false), {Sql("InStockTotal<>TrueAmount and TrueAmount>=0"), stockTakeParts(recordId, entry)});
    return withCondition(linesSelect(table, false), {Sql("TrueAmount>=0"), Sql("flag=0")});
}

QStringList drugSubTypeList(SocketConnection &connection, const QString &typeCode)
{
    return LookupLists::trimmedNames(LookupLists(connection).subcategories(typeCode));
}

void repairTemporaryCabinetNames(SocketConnection &connection)
{
    // Null names become empty so the unknown warehouse's lines match comparisons with the empty
    // name.
    connection.execute(kProvider, Sql("update savestock_temp set CabinetName='' where CabinetName is null"));
}

int temporaryLineCount(SocketConnection &connection)
{
    return connection.query(kProvider, Sql("select Count(*) as aaa from SaveStock_temp")).value(0, 0).toInt();
}

void emptyTemporarySheet(SocketConnection &connection)
{
    connection.execute(kProvider, Sql("Truncate Table saveStock_temp"));
}

void renameTemporaryCabinet(SocketConnection &connection, const QString &name)
{
    // Every temporary line gets the name, whatever warehouse it was generated for; Cabinet_ID is
    // left as it is.
    connection.execute(kProvider, Sql("update savestock_temp set CabinetName=") + Sql::text(name));
}

} // namespace qwn
