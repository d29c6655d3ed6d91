// The stock-take sheet and the stock warnings on 100,000 drugs, 300,000 batches, a 15,000-line
// snapshot and 1,000,000 sale lines over a year, through the client's connection in-process, each
// beside the same work on raw SQLite in the same run (a copy of the same file; medians):
// - the sheet on the current stock and on the snapshot (only differences);
// - sp_StockCheck2 and sp_StockCheck2B over a month, NoOutStockinfo of 30 days;
// - 采购检测 and near expiry of 30 days.
// Goal: each under 3 s in-process. The procedures' raw counterparts are their statements written
// for SQLite by hand; the client's statements run as the engine translates them.
//
//   stockcheck_bench [runs]

#include "bench/BenchShop.h"
#include "bench/TranslatedRaw.h"
#include "data/ClientDataSet.h"
#include "bench/RowBatch.h"
#include "data/SocketConnection.h"
#include "inventory/StockCheckSheet.h"
#include "inventory/StockWarnings.h"
#include "tests/support/AccountSetFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace qwn;

namespace {

// Defaults to 3 runs per measurement; the first command-line argument replaces it, clamped to at
// least 1.
int g_runs = 3;
constexpr int kDrugs = 100000;
constexpr int kBatches = 300000;
constexpr int kSales = 1000000;
// Sale times are spread forward from this day, while batch stock-in and expiry dates are set
// relative to kToday.
const QDate kYearStart(2026, 1, 1);
const QDate kToday(2026, 12, 13);
const QString kProvider = QStringLiteral("UserQry");

// The order matters: drugs, then batches, then sales, then the snapshot (copied out of Stock), and
// the statistics refresh last so the planner sees the filled tables.
void fill(SocketConnection &c)
{
    // Rows are added under their insert head, and each loop ends with flush on that head so the
    // last partial group is also written.
    bench::RowBatch inserts(c, kProvider);
    c.execute(kProvider, QStringLiteral("insert into SupplyerInfo (Name,PY_Code,DisUse) values ('华东医药','HDYY',0),('康达医药','KDYY',0)"));
    const QString drugHead = QStringLiteral("insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,DrugUnit,Manufacturer,ShlV,LowLevel,RetailMoney,DisUse) values ");
    // For example, i=42 gives DrugNo '000042', PY_Code 'YP42' and manufacturer '药厂42'; every
    // seventh drug has LowLevel 0 instead of 50, and every hundredth has DisUse 1.
    for (int i = 1; i <= kDrugs; ++i)
        inserts.add(drugHead, QStringLiteral("('%1','YP%2','药品%2','10片','盒','药厂%3',13,%4,12.5,%5)")
                          .arg(i, 6, 10, QLatin1Char('0'))
                          .arg(i)
                          .arg(i % 300)
                          .arg(i % 7 ? 50 : 0)
                          .arg(i % 100 ? 0 : 1));
    inserts.flush(drugHead);
    const QString stockHead = QStringLiteral("insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,PasselNO,InStockTime,ValidTime,InStockTotal,InPrice,CabinetName) values ");
    // Batch i belongs to drug (i-1)%kDrugs+1, so each drug gets three batches (i, i+100000,
    // i+200000). Supplier alternates 2/1 by parity. Stock-in is i%400 days before kToday. Validity
    // is i%1000-30 days from kToday, e.g. i=10 expired 20 days ago and i=60 expires in 30 days.
    // InStockTotal is i%11*7, so one batch in eleven holds nothing.
    for (int i = 1; i <= kBatches; ++i)
        inserts.add(stockHead, QStringLiteral("(%1,%2,%3,'P%1','%4','%5',%6,%7,'%8')")
                           .arg(i)
                           .arg((i - 1) % kDrugs + 1)
                           .arg(1 + i % 2)
                           .arg(kToday.addDays(-(i % 400)).toString(QStringLiteral("yyyy-MM-dd")),
                                kToday.addDays(i % 1000 - 30).toString(QStringLiteral("yyyy-MM-dd")))
                           .arg(i % 11 * 7)
                           .arg(5 + i % 3)
                           .arg(i % 2 ? QStringLiteral("药房") : QStringLiteral("西库")));
    inserts.flush(stockHead);
    const QString saleHead = QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,SaleAmount) values ");
    for (int i = 0; i < kSales; ++i) {
        // 7919 is prime and does not divide 300000, so every 300,000 consecutive lines hit each
        // batch once, and the million lines give each batch three or four sales.
        const int batch = int(qint64(i) * 7919 % kBatches) + 1;
        // The lines are spread evenly over the first 340 days, e.g. i=500000 falls 170 days after
        // kYearStart. The 64-bit arithmetic is needed because 999999*340*86400 overflows int.
        const qint64 seconds = qint64(i) * 340 * 86400 / kSales;
        // Every three consecutive lines share one Sale_ID. Drug_ID is derived from the batch the
        // same way Stock was filled, so the two stay consistent.
        inserts.add(saleHead, QStringLiteral("('LS%1','%2',%3,%4,%5)")
                          .arg(i / 3)
                          .arg(QDateTime(kYearStart, QTime(0, 0)).addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                          .arg(batch)
                          .arg((batch - 1) % kDrugs + 1)
                          .arg(1 + i % 4));
    }
    inserts.flush(saleHead);
    // This single snapshot header is referred to as record 1 by the snapshot lines below and by
    // the snapshot sheet query in main.
    c.execute(kProvider, QStringLiteral("insert into saveStock_Rec (UserID,saveDate,Remark,flag,CabinetName) values ('01','2026-12-01','10:00',0,'所有仓库')"));
    // Every twentieth batch gives 15,000 snapshot lines. trueAmount falls short of the book figure
    // by Stock_ID%3, so about two thirds of the lines differ by 1 or 2, which is what the
    // differences-only sheet selects.
    c.execute(kProvider, QStringLiteral("insert into saveStock (Rec_AutoID,Drug_ID,PasselNO,InPrice,InStockTotal,CabinetName,save_Date,flag,trueAmount) "
                                        "select 1,Drug_ID,PasselNO,InPrice,InStockTotal,CabinetName,'2026-12-01',0,InStockTotal-(Stock_ID % 3) "
                                        "from Stock where Stock_ID % 20 = 0"));
    c.execute(kProvider, QStringLiteral("exec sp_updatestats"));
}

void report(const char *what, bench::Cost ours, bench::Cost raw, int rows)
{
    // The goal verdict looks only at the in-process wall time; the raw figure is printed beside it
    // for comparison.
    bench::printCosts(QStringLiteral("%1 (%2 rows)").arg(QString::fromUtf8(what)).arg(rows).toUtf8().constData(), {{"in-process", ours}}, raw,
                      ours.wallMs <= 3000 ? "3000 ms, met" : "3000 ms, MISSED");
}

bench::Cost median(const std::function<void()> &work)
{
    // The run index is dropped, because every measurement here repeats identical work.
    return bench::medianCost(g_runs, [&](int) { work(); });
}

// The procedures' statements as SQLite runs them.
QByteArray rawPeriod(bool perWarehouse)
{
    // With perWarehouse, rows are kept and grouped per drug and warehouse; otherwise the warehouse
    // column is empty and each drug collapses to one row.
    const QByteArray cabinet = perWarehouse ? "ifnull(S.CabinetName,'')" : "''";
    const QByteArray grouping = perWarehouse ? ", ifnull(S.CabinetName,'')" : "";
    // November sales are summed per batch before the join, and the left join keeps batches without
    // sales; a row survives if it still has stock or sold in the month.
    return "SELECT D.DrugNo, D.DrugName, D.DrugType, D.DrugKind, SUM(ifnull(X.Sold,0)) AS SaleAmount, SUM(ifnull(S.InStockTotal,0)) AS InstockTotal, "
           "D.DrugSpec, " + cabinet + " AS CabinetName, D.Manufacturer FROM Stock S JOIN DrugInfo D ON D.Drug_ID = S.Drug_ID "
           "LEFT JOIN (SELECT Stock_ID, SUM(SaleAmount) AS Sold FROM SaleDetail WHERE SaleTime >= '2026-11-01' AND SaleTime < '2026-12-01' "
           "GROUP BY Stock_ID) X ON X.Stock_ID = S.Stock_ID WHERE ifnull(S.InStockTotal,0) > 0 OR X.Sold IS NOT NULL "
           "GROUP BY D.Drug_ID, D.DrugNo, D.DrugName, D.DrugType, D.DrugKind, D.DrugSpec, D.Manufacturer" + grouping
           + " ORDER BY D.DrugName, D.DrugNo" + grouping;
}

QByteArray rawNoOutStock()
{
    // Builds one exclusion: batches with any movement in source between 2026-11-13 and 2026-12-13
    // inclusive. The IS NOT NULL filter matters because NOT IN against a list containing NULL
    // matches no row at all. extra narrows a source further, e.g. only loss lines with negative
    // Amount.
    const auto untouched = [](const char *source, const char *stock, const char *time, const char *extra = "") -> QByteArray {
        return QByteArray(" AND S.Stock_ID NOT IN (SELECT ") + stock + " FROM " + source + " WHERE " + stock + " IS NOT NULL" + extra + " AND "
               + time + " >= '2026-11-13' AND " + time + " < '2026-12-14')";
    };
    // Only batches with stock received before 2026-11-14, i.e. at least 30 days old, are listed.
    // ValidDay counts their days in stock as of kToday, and five movement sources must all be
    // silent for a batch to remain.
    return "SELECT D.DrugNo, D.DrugName, S.InStockTime, julianday('2026-12-13') - julianday(date(S.InStockTime)) AS ValidDay, S.ManufacturerTime, "
           "S.PasselNO, S.InStockTotal, S.ValidTime, S.CabinetName, D.DrugSpec, D.Manufacturer, SU.Name FROM Stock S JOIN DrugInfo D ON "
           "D.Drug_ID = S.Drug_ID LEFT JOIN SupplyerInfo SU ON SU.Supplyer_ID = S.Supplyer_ID WHERE S.InStockTotal > 0 AND S.InStockTime < '2026-11-14'"
           + untouched("SaleDetail X", "X.Stock_ID", "X.SaleTime")
           + untouched("PartSaleDetail P JOIN PartStockInfo O ON O.AutoIndex = P.PartStock_ID", "O.Stock_ID", "P.SaleTime")
           + untouched("StockOutInfo T", "T.Stock_ID", "T.StockOutDate")
           + untouched("StockLoseOver L JOIN LoseOverBill B ON B.BillNo = L.BillNo", "L.Stock_ID", "B.BillDateTime", " AND L.Amount < 0")
           + untouched("StockTiaoBo M", "M.Stock_ID", "M.TiaoBoDate") + " ORDER BY D.DrugName, S.InStockTime";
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
    std::printf("filling %d drugs, %d batches, %d sale lines and a 15,000-line snapshot...\n", kDrugs, kBatches, kSales);
    std::fflush(stdout);
    fill(local);

    QTemporaryDir rawFolder;
    // The filled database is backed up and the file copied, so raw SQLite reads exactly the same
    // data as the engine, but from a separate file.
    local.execute(kProvider, QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='check.bak'"));
    QFile::copy(set.home().path() + QStringLiteral("Backup/check.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    bench::TranslatedRaw raw(rawFolder.filePath(QStringLiteral("raw.db")));

    // One data set serves every in-process measurement; it is closed before each change of index
    // and command so every open re-runs the statement.
    ClientDataSet list(&local, kProvider);
    const auto open = [&](const QString &sql, const QString &index) {
        list.close();
        list.setIndexFieldNames(index);
        list.setCommandText(sql);
        list.open();
    };
    // The raw side runs the engine's translation of the same statement. The row count reported is
    // taken from the last in-process open.
    const auto translated = [&](const char *what, const QString &sql, const QString &index) {
        const bench::Cost ours = median([&] { open(sql, index); });
        const bench::Cost rawMs = median([&] { raw.exec(sql); });
        report(what, ours, rawMs, list.recordCount());
    };
    // The raw side runs the hand-written SQLite form; the index is left empty so the procedure's
    // own row order is kept.
    const auto procedure = [&](const char *what, const QString &sql, const QByteArray &rawSql) {
        const bench::Cost ours = median([&] { open(sql, QString()); });
        const bench::Cost rawMs = median([&] { raw.sqlite.run(QString::fromUtf8(rawSql)); });
        report(what, ours, rawMs, list.recordCount());
    };

    StockCheckSheet::Query current;
    current.today = kToday;
    translated("sheet on the current stock", StockCheckSheet::sheetSql(current).text(), QStringLiteral("DrugName"));
    StockCheckSheet::Query snapshot;
    // Matches the Rec_AutoID 1 written for the snapshot lines in fill.
    snapshot.snapshotId = 1;
    snapshot.snapshotDate = QStringLiteral("2026-12-01");
    snapshot.showZero = true;
    snapshot.onlyDifferences = true;
    translated("sheet on the snapshot, differences", StockCheckSheet::sheetSql(snapshot).text(), QStringLiteral("DrugName"));
    procedure("sp_StockCheck2 over a month", StockCheckSheet::periodSql(false, QDateTime(QDate(2026, 11, 1), QTime()),
                                                                        QDateTime(QDate(2026, 11, 30), QTime()), true)
                                                  .text(),
              rawPeriod(true));
    procedure("sp_StockCheck2B over a month", StockCheckSheet::periodSql(true, QDateTime(QDate(2026, 11, 1), QTime()),
                                                                         QDateTime(QDate(2026, 11, 30), QTime()), true)
                                                   .text(),
              rawPeriod(false));
    // Thirty days back from kToday, matching the 2026-11-14 cut-off of rawNoOutStock.
    procedure("NoOutStockinfo of 30 days", StockWarnings::overStockSql(30, kToday).text(), rawNoOutStock());
    translated("采购检测", StockWarnings::purchaseCheckSql(0).text(), QString());
    StockWarnings::ExpiryFilter expiry;
    expiry.today = kToday;
    translated("near expiry of 30 days", StockWarnings::nearExpirySql(expiry).text(), QString());
    return 0;
}
