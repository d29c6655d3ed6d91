// Data maintenance on a large account set (1,000,000 sales lines over about three years and
// 100,000 drugs), in-process through the maintenance classes, each beside the same statements
// on raw SQLite in the same run (medians of several runs; every run starts from the same data):
// - saving a year of sales lines (about 300,000) into the archive;
// - releasing the same year back after its live lines were cleared;
// - the purge with the sales box over the same year (with the redundant data);
// - replacing a symbol in the four text columns of the whole dictionary.
//
//   data_maintenance [runs]

#include "app/admin/DataMaintenance.h"
#include "app/admin/SymbolReplacement.h"
#include "bench/BenchShop.h"
#include "common/TextForms.h"
#include "data/SocketConnection.h"
#include "tests/support/AccountSetFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qwn;

namespace {

// Builds a large account set through the in-process connection, backs it up, and opens a copy of
// the backup file as a raw SQLite database. It then times four maintenance jobs on both sides
// through measure, whose untimed prepare step sets the data up before every timed run. The jobs
// are chained: the save leaves the year in the archive, the release and the purge both draw on it,
// and the purge's prepare releases the year's sales back so each purge finds them. The raw side
// mirrors each job with the statements in Raw and the raw* functions. The symbol replacement
// alternates direction on each run, so it keeps swapping the same symbol back and forth.
int g_runs = 3;
constexpr int kDrugs = 100000;
constexpr int kSales = 1000000;
constexpr int kPartSales = 100000;
constexpr int kPrescriptions = 50000;
const QDate kStart(2022, 1, 1);
// 1,000,000 lines spread evenly over 1217 days put about 1,000,000 × 365 / 1217 ≈ 299,918 lines in
// one year.
constexpr int kDays = 1217; // a year then holds about 300,000 lines
// Both dates are inclusive. The raw side expresses the same year as a half-open range ending at
// 2024-01-01.
const DayRange kYear{QDate(2023, 1, 1), QDate(2023, 12, 31)};
const QString kStatements = QStringLiteral("UserQry");
// Shared by the copies in both directions between SaleDetail and SaleDetail2. AutoIndex is
// included so archived lines keep their keys, which the not-exists checks compare.
const QString kSaleColumns = QStringLiteral("AutoIndex,Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,"
                                            "Customer_ID,Oper_ID,Discount,Rt,PartStock_ID,PayCode,ywy_ID,Remarks");

// Times work over the runs; prepare runs untimed before each.
bench::Cost measure(const std::function<void()> &prepare, const std::function<void()> &work)
{
    // Only work is timed: prepare runs first, outside timedCost.
    return bench::medianOf(g_runs, [&](int) {
        prepare();
        return bench::timedCost(work);
    });
}

void report(const char *what, bench::Cost inProcess, bench::Cost raw)
{
    bench::printCosts(what, {{"in-process", inProcess}}, raw);
}

QString saleTime(int line, int lines)
{
    const qint64 seconds = qint64(line) * kDays * 86400 / lines;
    return QDateTime(kStart, QTime(0, 0)).addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// ---- the set

void fill(SocketConnection &c)
{
    QStringList rows;
    // Sends the gathered rows as one multi-row insert under head. It does nothing when there are
    // no rows and always clears them.
    auto flush = [&](const QString &head) {
        if (!rows.isEmpty())
            c.execute(kStatements, head + rows.join(QLatin1Char(',')));
        rows.clear();
    };
    // Flushes at 1000 rows. A batch must share one head, so each table's loop ends with its own
    // flush before the next table's head is used.
    auto add = [&](const QString &head, const QString &row) {
        rows << row;
        if (rows.size() == 1000)
            flush(head);
    };
    // Half the drugs carry the symbol somewhere in their texts; every text has a blank to trim.
    const QString drugHead = QStringLiteral("insert into DrugInfo (DrugNo, PY_Code, DrugName, DrugSpec, DrugUnit, Manufacturer) values ");
    for (int i = 1; i <= kDrugs; ++i) {
        // Odd-numbered drugs get the mark.
        const QString mark = i % 2 ? QStringLiteral("#") : QString();
        // DrugNo is "01" plus the six-digit index, and the mark goes into the name, the spec and
        // the maker. Name and unit get a trailing blank and the maker a leading one, and i % 500
        // spreads the makers over 500 values.
        add(drugHead, QStringLiteral("('%1','YP%2','药品%2%3 ','10片%3','盒 ',' 药厂%4%3')")
                          .arg(QStringLiteral("01%1").arg(i, 6, 10, QLatin1Char('0')))
                          .arg(i)
                          .arg(mark)
                          .arg(i % 500));
    }
    flush(drugHead);
    const QString saleHead = QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, Drug_ID, DrugName, SaleAmount, SaleOnce, "
                                            "InPrice, OutPrice, Customer_ID, Oper_ID, Discount, Rt, PayCode, ywy_ID) values ");
    // Sale_ID i / 3 puts three lines on each sale. Stock_ID and Drug_ID both cycle through the
    // drugs.
    for (int i = 0; i < kSales; ++i)
        add(saleHead, QStringLiteral("('LS%1','%2',%3,%3,'药品%3',1,'1',5,12.5,0,'741',100,0,'1','Y01')")
                          .arg(i / 3)
                          .arg(saleTime(i, kSales))
                          .arg(i % kDrugs + 1));
    flush(saleHead);
    const QString partHead = QStringLiteral("insert into PartSaleDetail (Sale_ID, SaleTime, Stock_ID, DrugName, SaleAmount) values ");
    // Part sales and prescriptions cover the same span with fewer rows, so each table also has
    // lines in the purged year.
    for (int i = 0; i < kPartSales; ++i)
        add(partHead, QStringLiteral("('LS%1','%2',%3,'药品',1)").arg(i).arg(saleTime(i, kPartSales)).arg(i % kDrugs + 1));
    flush(partHead);
    const QString cfHead = QStringLiteral("insert into Salecf (sale_id, saletime, cf_id, doctor) values ");
    for (int i = 0; i < kPrescriptions; ++i)
        add(cfHead, QStringLiteral("('LS%1','%2','CF%1','医生')").arg(i).arg(saleTime(i, kPrescriptions)));
    flush(cfHead);
}

// ---- raw SQLite: the statements as the engine runs them

struct Raw
{
    sqlite3 *db = nullptr;

    // Runs a statement; each row is handed to onRow when given.
    void run(const QString &sql, const std::function<void(sqlite3_stmt *)> &onRow = {})
    {
        sqlite3_stmt *statement = nullptr;
        const QByteArray text = sql.toUtf8();
        // A statement that fails to prepare ends the program, printing the error and the SQL.
        if (sqlite3_prepare_v2(db, text.constData(), -1, &statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(db), text.constData());
            std::exit(1);
        }
        int rc;
        // Steps until SQLite stops returning rows, handing each row to onRow when one is given.
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            if (onRow)
                onRow(statement);
        }
        // Any end other than SQLITE_DONE is a failure and ends the program the same way.
        if (rc != SQLITE_DONE) {
            std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(db), text.constData());
            std::exit(1);
        }
        sqlite3_finalize(statement);
    }
};

QString rawCondition(const QString &column)
{
    // A half-open range over the text times, so lines up to 2023-12-31 23:59:59 are included.
    return column + QStringLiteral(">='2023-01-01' and ") + column + QStringLiteral("<'2024-01-01'");
}

void rawSave(Raw &raw)
{
    // begin immediate takes the write lock before any statement runs.
    raw.run(QStringLiteral("begin immediate"));
    // The not-exists check skips lines already in the archive, so saving the same year twice adds
    // nothing more.
    raw.run(QStringLiteral("insert into SaleDetail2 (") + kSaleColumns + QStringLiteral(") select ") + kSaleColumns
            + QStringLiteral(" from SaleDetail where ") + rawCondition(QStringLiteral("SaleTime"))
            + QStringLiteral(" and not exists (select 1 from SaleDetail2 A where A.AutoIndex=SaleDetail.AutoIndex)"));
    raw.run(QStringLiteral("insert into OperLog (ADate,UserName,Memo) values (datetime('now'),'店主','保存')"));
    raw.run(QStringLiteral("commit"));
}

void rawRelease(Raw &raw)
{
    raw.run(QStringLiteral("begin immediate"));
    // Mirrors rawSave in the other direction: only archived lines missing from the live table come
    // back.
    raw.run(QStringLiteral("insert into SaleDetail (") + kSaleColumns + QStringLiteral(") select ") + kSaleColumns
            + QStringLiteral(" from SaleDetail2 where ") + rawCondition(QStringLiteral("SaleTime"))
            + QStringLiteral(" and not exists (select 1 from SaleDetail L where L.AutoIndex=SaleDetail2.AutoIndex)"));
    raw.run(QStringLiteral("insert into OperLog (ADate,UserName,Memo) values (datetime('now'),'店主','释放')"));
    raw.run(QStringLiteral("commit"));
}

void rawClearSaved(Raw &raw)
{
    // Deletes only live lines that have an archived copy, so no line is lost. It runs outside any
    // explicit transaction.
    raw.run(QStringLiteral("delete from SaleDetail where ") + rawCondition(QStringLiteral("SaleTime"))
            + QStringLiteral(" and exists (select 1 from SaleDetail2 A where A.AutoIndex=SaleDetail.AutoIndex)"));
}

void rawPurge(Raw &raw)
{
    raw.run(QStringLiteral("begin immediate"));
    // Empties both staging tables, then removes the year from the three detail tables. The log row
    // goes into the same transaction.
    raw.run(QStringLiteral("delete from SaleTemp"));
    raw.run(QStringLiteral("delete from StockInfoTemp"));
    for (const char *table : {"SaleDetail", "PartSaleDetail", "Salecf"})
        raw.run(QStringLiteral("delete from ") + QLatin1String(table) + QStringLiteral(" where ") + rawCondition(QStringLiteral("SaleTime")));
    raw.run(QStringLiteral("insert into OperLog (ADate,UserName,Memo) values (datetime('now'),'店主','处理1')"));
    raw.run(QStringLiteral("commit"));
}

void rawReplace(Raw &raw, const QString &from, const QString &to)
{
    QStringList updates;
    // All drugs are read and the updates collected first. They are applied only after the select
    // has finished stepping, inside one transaction.
    raw.run(QStringLiteral("select Drug_ID,DrugName,DrugSpec,Manufacturer,DrugUnit from DrugInfo order by Drug_ID"), [&](sqlite3_stmt *row) {
        QStringList assignments;
        bool changed = false;
        const char *names[] = {"DrugName", "DrugSpec", "Manufacturer", "DrugUnit"};
        for (int c = 0; c < 4; ++c) {
            // Result columns 1 to 4 match the names above in order; column 0 is Drug_ID.
            const QString stored = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, c + 1)));
            // The text is trimmed before the replacement, and the result is compared with the
            // untrimmed stored text. A drug whose text only loses a blank therefore still counts
            // as changed.
            const QString replaced = replaceAllText(stored.trimmed(), from, to);
            changed = changed || replaced != stored;
            // Every column is assigned even when only one of them changed, so one update rewrites
            // all four columns.
            assignments << QLatin1String(names[c]) + QLatin1Char('=') + Sql::text(replaced).text();
        }
        if (changed)
            updates << QStringLiteral("update DrugInfo set ") + assignments.join(QLatin1Char(',')) + QStringLiteral(" where Drug_ID=")
                           + QString::number(sqlite3_column_int64(row, 0));
    });
    raw.run(QStringLiteral("begin immediate"));
    for (const QString &update : updates)
        raw.run(update);
    raw.run(QStringLiteral("commit"));
}

} // namespace

int main(int argc, char *argv[])
{
    bench::configureSqlite();
    QCoreApplication app(argc, argv);
    if (argc > 1)
        g_runs = std::max(1, std::atoi(argv[1]));
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    std::printf("filling %d drugs and %d sales lines...\n", kDrugs, kSales);
    std::fflush(stdout);
    fill(c);
    c.execute(kStatements, QStringLiteral("exec sp_updatestats"));
    // Prints the year's line count from kYear's own condition, as a check against the ~300,000 the
    // spread should give.
    std::printf("a year holds %d lines\n",
                c.query(kStatements, QStringLiteral("select count(*) from SaleDetail where ") + kYear.condition(QStringLiteral("SaleTime")))
                    .value(0, 0)
                    .toInt());

    QTemporaryDir rawFolder;
    // The backup is taken after the fill and the statistics update, so the raw copy starts from
    // the same data as the in-process set.
    c.execute(kStatements, QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='maintenance.bak'"));
    QFile::copy(set.home().path() + QStringLiteral("Backup/maintenance.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    Raw raw;
    raw.db = bench::openRaw(rawFolder.filePath(QStringLiteral("raw.db")));

    DataMaintenance maintenance(c, QStringLiteral("店主"));
    // Each save run starts from an empty archive. After the last run the archive holds the year.
    auto emptyArchive = [&] { c.execute(kStatements, QStringLiteral("delete SaleDetail2")); };
    auto rawEmptyArchive = [&] { raw.run(QStringLiteral("delete from SaleDetail2")); };
    report("save a year into the archive", measure(emptyArchive, [&] { maintenance.saveSales(kYear, false); }),
           measure(rawEmptyArchive, [&] { rawSave(raw); }));

    // The archive now holds the year: each run clears the live year and releases it again.
    report("release the year after clearing its live lines", measure([&] { maintenance.clearSavedSales(kYear); }, [&] {
               maintenance.releaseSales(kYear);
           }),
           measure([&] { rawClearSaved(raw); }, [&] { rawRelease(raw); }));

    // The purge removes the year's lines; the archive brings them back before the next run.
    auto restore = [&] {
        // Brings the archived year back into the live table before each purge run.
        maintenance.releaseSales(kYear);
    };
    PurgeChoice choice;
    // Only the sales range is set. Every other choice keeps its default.
    choice.sales = kYear;
    report("purge: redundant data and the year's sales", measure(restore, [&] { maintenance.purge(choice); }),
           measure([&] { rawRelease(raw); }, [&] { rawPurge(raw); }));

    // Each run puts the symbol in and takes it out again, so every run rewrites half the drugs.
    bool forward = true;
    SymbolReplacement replacement(c);
    // No prepare is needed, because the alternating direction undoes the previous run.
    const bench::Cost inProcess = measure([] {}, [&] {
        replacement.run(SymbolReplacement::Columns::NameSpecMakerUnit, forward ? QStringLiteral("#") : QStringLiteral("@"),
                        forward ? QStringLiteral("@") : QStringLiteral("#"));
        forward = !forward;
    });
    // Reset so the raw runs start in the same direction as the in-process runs.
    forward = true;
    const bench::Cost rawTime = measure([] {}, [&] {
        rawReplace(raw, forward ? QStringLiteral("#") : QStringLiteral("@"), forward ? QStringLiteral("@") : QStringLiteral("#"));
        forward = !forward;
    });
    report("pass one over the whole dictionary", inProcess, rawTime);
    sqlite3_close(raw.db);
    return 0;
}
