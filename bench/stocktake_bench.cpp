// The stock-take on 300,000 batches in 20 warehouses (15,000 per warehouse), through the
// stock-take's own routines in-process and over TCP to the server program, each beside the same
// work on raw SQLite in the same run (medians of the runs):
// - the snapshot of every warehouse (goal: under 10 s);
// - the count grid's query of one warehouse, per batch and per drug (goal: under 1 s);
// - 保 存 of 2,000 counted lines and 清 除 of them;
// - the posting of a warehouse with 5,000 changed lines (goal: under 30 s over TCP);
// - the merge of a 15,000-line temporary sheet into a warehouse.
//
//   stocktake_bench [runs]

#include "bench/BenchShop.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "inventory/StockTake.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestLogon.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qwn;

namespace {

// Replaced in main by the first command-line argument, held to at least 1, so "stocktake_bench 0"
// or a non-number still gives one run.
int g_runs = 3;
// Main gives warehouse W(w+1) the batches whose Stock_ID % 20 equals w, so W1 gets Stock_ID 20,
// 40, 60 and so on, and W2 gets 1, 21, 41.
constexpr int kWarehouses = 20;
const QString kProvider = QStringLiteral("CommandQry");
const QString kUser = QStringLiteral("741");

// Zero means no server process is charged. Main sets the server's pid only while the TCP side runs
// and sets it back to 0 before the raw SQLite side.
qint64 g_serverPid = 0; // while the side over TCP is measured

// The medians of the runs of one side; over TCP the server program's processor time counts too.
bench::Cost measure(int runs, const std::function<void(int)> &work)
{
    // Reads g_serverPid when it is called, so the caller must set it for the side before
    // measuring.
    return bench::medianCost(runs, work, g_serverPid);
}

void report(const char *what, bench::Cost inProcess, bench::Cost tcp, bench::Cost raw)
{
    bench::printCosts(what, {{"in-process", inProcess}, {"TCP", tcp}}, raw);
}

// Holds the raw copy's handle, which main opens with bench::openRaw and closes by hand at the end,
// since the struct has no destructor.
struct Raw
{
    sqlite3 *db = nullptr;

    // Runs a statement, reading every cell of its rows; the first cell of the last row is returned.
    double run(const QString &sql)
    {
        // A failed prepare or step prints SQLite's message and the statement, then ends the
        // process with status 1, so a broken statement stops the benchmark instead of timing an
        // error.
        sqlite3_stmt *statement = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), -1, &statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(db), text.constData());
            std::exit(1);
        }
        // Stays 0 when the statement gives no rows, as begin, commit and update do.
        double first = 0;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            // Overwritten on each row, so it ends as the first cell of the last row. For "select
            // last_insert_rowid()" that is the single row's id, read as a double.
            first = sqlite3_column_double(statement, 0);
            // Asking for each cell as text makes SQLite produce every value, so the raw side pays
            // for reading whole rows.
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                sqlite3_column_text(statement, c);
        }
        if (rc != SQLITE_DONE) {
            std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(db), text.constData());
            std::exit(1);
        }
        sqlite3_finalize(statement);
        return first;
    }
};

QString validFrom()
{
    // The cut-off date as yyyy-MM-dd text, which the statements compare with ValidTime as a
    // string.
    return snapshotValidFrom(QDate::currentDate()).toString(QStringLiteral("yyyy-MM-dd"));
}

// The snapshot's statements as SQLite runs them.
int rawSnapshot(Raw &raw)
{
    // The immediate transaction takes the write lock before the header insert, so the insert,
    // last_insert_rowid and the lines' insert run as one unit.
    raw.run(QStringLiteral("begin immediate"));
    raw.run(QStringLiteral("insert into saveStock_Rec (UserID,saveDate,Remark,flag,CabinetName) values ('741','2099-01-01','10:00:00',0,'所有仓库')"));
    // last_insert_rowid belongs to this connection, so it is the header just inserted. Its id
    // becomes Rec_AutoID on every line below.
    const int record = int(raw.run(QStringLiteral("select last_insert_rowid()")));
    // One line per drug, batch, warehouse, Cabinet_ID and invoice in stock. Because
    // InStockTotal>=0, adding 0.000001 to each row keeps the divisor above zero. For example, two
    // rows with total 0 at prices 5 and 7 give (0.000001*5+0.000001*7)/0.000002 = 6.
    raw.run(QStringLiteral("insert into saveStock (Rec_AutoID,UserID,save_Date,flag,Drug_ID,PasselNO,InPrice,InStockTotal,CabinetName,Cabinet_ID,"
                           "InvoiceNo) select %1,'741','2099-01-01',0,Drug_ID,PasselNO,sum((InStockTotal+0.000001)*Inprice)/"
                           "sum(InStockTotal+0.000001),sum(InStockTotal),CabinetName,Cabinet_ID,invoiceNo from stock where instockTotal>=0 "
                           "and ValidTime>'%2' group by Drug_ID,PasselNO,CabinetName,Cabinet_ID,InvoiceNo")
                .arg(record)
                .arg(validFrom()));
    raw.run(QStringLiteral("commit"));
    return record;
}

QString rawLinesQuery(bool perDrug, int record, const QString &cabinet)
{
    // flag=0 picks lines not yet posted, since rawPosting sets flag=2 on the lines it handles.
    const QString where = QStringLiteral(" where CabinetName='%1' and Rec_AutoID=%2 and flag=0").arg(cabinet).arg(record);
    // Per drug, the inner query sums InStocktotal over the drug's batches before DrugInfo is
    // joined. The outer where then filters the summed rows.
    if (perDrug)
        return QStringLiteral("select S.Drug_ID,D.DrugNo,D.DrugName,D.DrugSpec,D.Manufacturer,D.DrugType,D.ShelfNumber,D.DrugType1,D.DrugKind,"
                              "D.DrugUnit,S.CabinetName,D.PY_Code,D.Item_Code,S.InStocktotal,S.Rec_AutoID,S.flag from (select flag,CabinetName,"
                              "Rec_AutoID,Drug_ID,sum(InStocktotal) as InStocktotal from saveStock group by flag,CabinetName,Rec_AutoID,Drug_ID) S "
                              "left join DrugInfo D on S.Drug_ID=D.Drug_ID")
               + where;
    // Per batch there is one row for each saveStock line, with its count, batch and remark.
    return QStringLiteral("select S.Drug_ID,D.DrugNo,D.DrugName,D.DrugSpec,D.Manufacturer,D.DrugType,D.ShelfNumber,D.DrugType1,D.DrugKind,"
                          "D.DrugUnit,D.PY_Code,D.Item_Code,S.CabinetName,S.flag,S.Cabinet_ID,S.trueAmount,S.InStocktotal,S.PasselNO,S.AutoID,"
                          "S.Rec_AutoID,S.Remark from saveStock S left join DrugInfo D on S.Drug_ID=D.Drug_ID")
           + where;
}

QList<CountEdit> edits(SocketConnection &c, int record, const QString &cabinet, int count, double value)
{
    // Ordering by AutoID picks the same first lines on every run. A warehouse with fewer lines
    // yields a shorter list.
    const ResultSet rows = c.query(kProvider, QStringLiteral("select top %1 AutoID from saveStock where Rec_AutoID=%2 and CabinetName='%3' order by AutoID")
                                                  .arg(count)
                                                  .arg(record)
                                                  .arg(cabinet));
    QList<CountEdit> list;
    for (int r = 0; r < rows.rowCount(); ++r)
        list << CountEdit{rows.value(r, 0).toInt(), value, QStringLiteral("盘点")};
    return list;
}

// Counts a third of a warehouse's lines one less than the book.
QString changedCountsSql(int record, const QString &cabinet)
{
    return QStringLiteral("update saveStock set trueAmount=InStockTotal-1 where Rec_AutoID=%1 and CabinetName='%2' and AutoID % 3 = 0")
        .arg(record)
        .arg(cabinet);
}

// The posting's statements, line by line, as SQLite runs them.
void rawPosting(Raw &raw, int record, const QString &cabinet)
{
    raw.run(QStringLiteral("begin immediate"));
    // Copies each Stock row's total into instocktotal_tmp and stamps the record, before any total
    // changes.
    raw.run(QStringLiteral("update Stock set instocktotal_tmp=InStockTotal,instocktotal_rec=%1 where CabinetName='%2'").arg(record).arg(cabinet));
    sqlite3_stmt *lines = nullptr;
    const QByteArray select = QStringLiteral("select AutoID,Drug_ID,PasselNO,InStockTotal,trueAmount from saveStock where flag=0 and Rec_AutoID=%1 "
                                             "and CabinetName='%2' order by AutoID")
                                  .arg(record)
                                  .arg(cabinet)
                                  .toUtf8();
    sqlite3_prepare_v2(raw.db, select.constData(), -1, &lines, nullptr);
    struct Line
    {
        int id, drug;
        QString passel;
        double book, count;
        bool counted;
    };
    // All lines are read and the select finalized before any update, so the loop's writes to Stock
    // and saveStock never run under an open select.
    std::vector<Line> all;
    while (sqlite3_step(lines) == SQLITE_ROW)
        all.push_back({sqlite3_column_int(lines, 0), sqlite3_column_int(lines, 1),
                       QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(lines, 2))), sqlite3_column_double(lines, 3),
                       sqlite3_column_double(lines, 4), sqlite3_column_type(lines, 4) != SQLITE_NULL});
    sqlite3_finalize(lines);
    for (const Line &line : all) {
        // Uncounted lines and lines counted equal to the book are left to the bulk updates. A line
        // with book 10 and count 9 goes on.
        if (!line.counted || line.count == line.book)
            continue;
        const QString group = QStringLiteral(" where Drug_ID=%1 and CabinetName='%2' and PasselNO='%3'").arg(line.drug).arg(cabinet, line.passel);
        const double current = raw.run(QStringLiteral("select sum(round(instocktotal,2)) from Stock") + group);
        // The whole group is zeroed, then one row carries the new total. With rows of 4 and 6
        // (current 10), book 10 and count 9, both become 0 and the latest-expiring row gets 10 + 9
        // - 10 = 9.
        raw.run(QStringLiteral("update Stock set InStocktotal=0") + group);
        // The group's row with the latest ValidTime. limit 1 gives a single row, so run returns
        // its Stock_ID.
        const int batch = int(raw.run(QStringLiteral("select Stock_ID from Stock") + group + QStringLiteral(" order by ValidTime desc limit 1")));
        raw.run(QStringLiteral("update Stock set InStockTotal=%1 where Stock_ID=%2").arg(current + line.count - line.book).arg(batch));
        raw.run(QStringLiteral("update saveStock set flag=2 where AutoID=%1").arg(line.id));
    }
    // Lines counted equal to the book are marked posted without touching Stock.
    raw.run(QStringLiteral("update saveStock set flag=2 where Instocktotal=trueAmount and Rec_AutoID=%1 and CabinetName='%2'").arg(record).arg(cabinet));
    // Uncounted lines take their book total as the count. This statement filters on the warehouse
    // only, not on the record.
    raw.run(QStringLiteral("update saveStock set trueAmount=InStockTotal,flag=2 where trueAmount is null and CabinetName='%1'").arg(cabinet));
    // The result is discarded; the check is here only to be timed.
    raw.run(QStringLiteral("select 1 from saveStock where trueAmount is null and Rec_AutoID=%1 limit 1").arg(record));
    raw.run(QStringLiteral("commit"));
}

void rawMerge(Raw &raw, int record, const QString &cabinet)
{
    // Temporary and stock-take lines match on drug, warehouse, batch and invoice, with NULL and
    // empty text treated as the same.
    const QString same = QStringLiteral(" and T.Drug_ID=B.Drug_ID and T.CabinetName=B.CabinetName and ifnull(T.PasselNo,'')=ifnull(B.PasselNo,'') "
                                        "and ifnull(T.InvoiceNo,'')=ifnull(B.InvoiceNo,'')");
    // Rec_AutoID+0 is an expression rather than the bare column, so SQLite cannot use an index on
    // Rec_AutoID for this term.
    const QString stockTake = QStringLiteral(" B.Rec_AutoID+0=%1 and B.CabinetName='%2'").arg(record).arg(cabinet);
    raw.run(QStringLiteral("begin immediate"));
    // Uncounted temporary lines are dropped first, so they neither add nor overwrite anything.
    raw.run(QStringLiteral("delete from saveStock_temp where trueAmount is null"));
    // Where both sides are counted, the temporary count grows by the stock-take's count: 1 plus 3
    // gives 4.
    raw.run(QStringLiteral("update saveStock_temp as T set trueAmount=T.trueAmount+B.trueAmount from saveStock as B where") + stockTake
            + QStringLiteral(" and B.trueAmount is not null and T.trueAmount is not null") + same);
    // This step must follow the one before it. The stock-take line then takes the summed 4; in the
    // other order it would get 1 and lose its 3.
    raw.run(QStringLiteral("update saveStock as T set trueAmount=B.trueAmount from saveStock_temp as B where B.trueAmount is not null and "
                           "T.Rec_AutoID+0=%1 and T.CabinetName='%2'")
                .arg(record)
                .arg(cabinet)
            + same);
    // The temporary lines now merged into the stock-take are deleted. Unmatched counted lines stay
    // on the sheet.
    raw.run(QStringLiteral("delete from saveStock_temp where rowid in (select T.rowid from saveStock_temp T, saveStock B where T.trueAmount is not "
                           "null and")
            + stockTake + same + QLatin1Char(')'));
    raw.run(QStringLiteral("commit"));
}

void rawTemporarySheet(Raw &raw, const QString &cabinet)
{
    // Builds one warehouse's temporary sheet with the snapshot's grouping and Rec_AutoID 0.
    raw.run(QStringLiteral("insert into saveStock_temp (Rec_AutoID,UserID,save_Date,flag,Drug_ID,PasselNO,InPrice,InStockTotal,CabinetName,"
                           "Cabinet_ID,InvoiceNo) select 0,'741','2099-01-01',0,Drug_ID,PasselNO,sum((InStockTotal+0.000001)*Inprice)/"
                           "sum(InStockTotal+0.000001),sum(InStockTotal),CabinetName,Cabinet_ID,invoiceNo from stock where instockTotal>=0 "
                           "and ValidTime>'%1' and CabinetName='%2' group by Drug_ID,PasselNO,CabinetName,Cabinet_ID,InvoiceNo")
                .arg(validFrom(), cabinet));
    // Every temporary line is counted at 1, as the in-process and TCP sides' sheets are before
    // their merge.
    raw.run(QStringLiteral("update saveStock_temp set trueAmount=1"));
}

} // namespace

int main(int argc, char *argv[])
{
    bench::configureSqlite();
    QCoreApplication app(argc, argv);
    if (argc > 1)
        g_runs = std::max(1, std::atoi(argv[1]));
    test::AccountSetFixture set;
    SocketConnection &local = set.connection();
    std::printf("filling %d drugs and %d batches in %d warehouses...\n", bench::kDrugs, bench::kBatches, kWarehouses);
    std::fflush(stdout);
    bench::fillShop(local);
    for (int w = 0; w < kWarehouses; ++w)
        local.execute(kProvider, QStringLiteral("update Stock set CabinetName='W%1',Cabinet_ID=%1 where Stock_ID % %2 = %3")
                                     .arg(w + 1)
                                     .arg(kWarehouses)
                                     .arg(w));
    local.execute(kProvider, QStringLiteral("exec sp_updatestats"));

    QTemporaryDir remote;
    QTemporaryDir rawFolder;
    // The backup is taken after the shop is filled and split, so the server's copy and the raw
    // copy start from the same rows as the in-process set.
    local.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='stocktake.bak'"));
    const QString backup = set.home().path() + QStringLiteral("Backup/stocktake.bak");
    // The server program is started on this folder and finds the set under the lower-cased
    // database name with ".db".
    QFile::copy(backup, remote.filePath(set.databaseName().toLower() + QStringLiteral(".db")));
    QFile::copy(backup, rawFolder.filePath(QStringLiteral("raw.db")));
    test::ServerProcess server;
    QString output;
    if (!server.start(remote.path(), &output)) {
        std::fprintf(stderr, "the server program did not start: %s\n", qPrintable(output));
        return 1;
    }
    // Kept so the TCP side's costs can include the server program's processor time.
    const qint64 serverPid = server.process().processId();
    SocketConnection tcp;
    server.connect(tcp);
    test::logOnDatabaseLogin(tcp);
    tcp.execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + set.databaseName());
    Raw raw;
    raw.db = bench::openRaw(rawFolder.filePath(QStringLiteral("raw.db")));

    // Each side works on its own copy of the set, so one side's snapshot, saves and postings do
    // not change the other's data.
    SocketConnection *sides[2] = {&local, &tcp};
    bench::Cost snapshot[2], perBatch[2], perDrug[2], saving[2], clearing[2], posting[2], merging[2];
    for (int s = 0; s < 2; ++s) {
        SocketConnection &c = *sides[s];
        g_serverPid = s == 1 ? serverPid : 0;
        int record = 0;
        // Each run first sets flag=1 on every existing header, then takes a new snapshot. record
        // keeps the last run's id for the steps below.
        snapshot[s] = measure(g_runs, [&](int) {
            c.execute(kProvider, QStringLiteral("update saveStock_Rec set flag=1"));
            record = takeSnapshot(c, allCabinetsText(), kUser, false);
        });
        ClientDataSet lines(&c, QStringLiteral("UserQry"));
        CountQuery query;
        perBatch[s] = measure(g_runs, [&](int) {
            // The statement is rebuilt inside the timed work, so building it is part of the
            // query's cost.
            lines.setCommandText(countLinesStatement(query, record, QStringLiteral("W1")));
            lines.open();
        });
        // W1 should hold bench::kBatches / 20 lines. A different count is printed, and the
        // benchmark goes on.
        if (lines.recordCount() != bench::kBatches / kWarehouses)
            std::printf("the query found %d lines\n", lines.recordCount());
        // The same query object now groups per drug, which gives the second grid.
        query.ignoreBatch = true;
        perDrug[s] = measure(g_runs, [&](int) {
            lines.setCommandText(countLinesStatement(query, record, QStringLiteral("W1")));
            lines.open();
        });
        // The counts are read before each run; only the save and the clear are timed.
        QList<int> counted;
        // Each run reads its 2,000 ids untimed, and only the save inside timedCost is measured.
        saving[s] = bench::medianOf(g_runs, [&](int run) {
            // 990 + run gives each run a new value: run 0 writes 990, run 1 writes 991.
            const QList<CountEdit> list = edits(c, record, QStringLiteral("W1"), 2000, 990 + run);
            // Only the last run's ids remain, and those are the lines the clear step uses.
            counted.clear();
            for (const CountEdit &edit : list)
                counted << edit.autoId;
            return bench::timedCost([&] { saveCounts(c, CountTable::StockTake, list); }, g_serverPid);
        });
        clearing[s] = measure(g_runs, [&](int) { clearCounts(c, CountTable::StockTake, counted); });
        // The in-process side posts W2 and the TCP side W3. Merging uses W4 and W5 in the same
        // way.
        const QString posted = QStringLiteral("W%1").arg(2 + s);
        c.execute(kProvider, changedCountsSql(record, posted));
        // Timed once, since posting changes the data and a second run would find other lines.
        posting[s] = measure(1, [&](int) { postStockTake(c, record, posted, PostingOptions{false, 0}); });
        const QString merged = QStringLiteral("W%1").arg(4 + s);
        // The sheet is generated and counted untimed, so only the merge is measured.
        generateTemporarySheet(c, merged, kUser, false);
        c.execute(kProvider, QStringLiteral("update saveStock_temp set trueAmount=1"));
        merging[s] = measure(1, [&](int) { mergeTemporarySheet(c, record, merged); });
    }

    // The raw side runs in this process only, so no server time is charged.
    g_serverPid = 0;
    int record = 0;
    const bench::Cost rawSnap = measure(g_runs, [&](int) {
        raw.run(QStringLiteral("update saveStock_Rec set flag=1"));
        record = rawSnapshot(raw);
    });
    const bench::Cost rawPerBatch = measure(g_runs, [&](int) { raw.run(rawLinesQuery(false, record, QStringLiteral("W1"))); });
    const bench::Cost rawPerDrug = measure(g_runs, [&](int) { raw.run(rawLinesQuery(true, record, QStringLiteral("W1"))); });
    // With firstLine 1, the save below touches ids 1, 21, 41 … 39,981, stepping by kWarehouses.
    const int firstLine = int(raw.run(QStringLiteral("select min(AutoID) from saveStock where Rec_AutoID=%1 and CabinetName='W1'").arg(record)));
    const bench::Cost rawSave = measure(g_runs, [&](int run) {
        // All 2,000 updates share one transaction, as one save would.
        raw.run(QStringLiteral("begin immediate"));
        for (int i = 0; i < 2000; ++i)
            raw.run(QStringLiteral("update saveStock set trueAmount=%1,Remark='盘点' where AutoID=%2").arg(990 + run).arg(firstLine + i * kWarehouses));
        raw.run(QStringLiteral("commit"));
    });
    QStringList counted;
    for (int i = 0; i < 2000; ++i)
        counted << QString::number(firstLine + i * kWarehouses);
    const bench::Cost rawClear = measure(g_runs, [&](int) {
        raw.run(QStringLiteral("begin immediate"));
        // One update with an IN list of the same 2,000 ids, inside its own transaction.
        raw.run(QStringLiteral("update saveStock set trueAmount=NULL where AutoID in (") + counted.join(QLatin1Char(',')) + QLatin1Char(')'));
        raw.run(QStringLiteral("commit"));
    });
    // The counts are changed untimed, then the posting is timed once, like the other sides' W2.
    raw.run(changedCountsSql(record, QStringLiteral("W2")));
    const bench::Cost rawPost = measure(1, [&](int) { rawPosting(raw, record, QStringLiteral("W2")); });
    rawTemporarySheet(raw, QStringLiteral("W4"));
    const bench::Cost rawMerging = measure(1, [&](int) { rawMerge(raw, record, QStringLiteral("W4")); });

    report("snapshot of every warehouse", snapshot[0], snapshot[1], rawSnap);
    report("查 询 of a warehouse, per batch", perBatch[0], perBatch[1], rawPerBatch);
    report("查 询 of a warehouse, per drug", perDrug[0], perDrug[1], rawPerDrug);
    report("保 存 of 2,000 counted lines", saving[0], saving[1], rawSave);
    report("清 除 of the 2,000 lines", clearing[0], clearing[1], rawClear);
    report("posting 5,000 changed lines", posting[0], posting[1], rawPost);
    report("merge of 15,000 temporary lines", merging[0], merging[1], rawMerging);
    // Closed by hand because Raw has no destructor.
    sqlite3_close(raw.db);
    return 0;
}
