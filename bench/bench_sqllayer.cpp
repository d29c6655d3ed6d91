// Measures the T-SQL layer: translation cost of long client statements, a five-line sale-like
// posting through SqlEngine against the same posting on raw SQLite, and what the guards of client
// SQL (the allow-list, the time limit, the check for a departed client) add to a 300,000-row open
// and to the posting.
#include "server/sql/SchemaCache.h"
#include "server/sql/SqlEngine.h"
#include "server/sql/SqlFunctions.h"
#include "server/sql/TsqlTranslator.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>
#include <poll.h>
#include <time.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace qwn;

namespace {

// The client's T-SQL tables, seven of them, run through the engine as one batch, so identity,
// money, datetime and bit are translated as the engine translates them.
const char *const kTsqlSchema = R"(
CREATE TABLE DrugInfo (Drug_ID int identity(1,1), DrugNo varchar(20), DrugName varchar(50), DrugSpec varchar(30),
  DrugUnit varchar(10), Manufacturer varchar(60), DrugKind varchar(10), DrugType varchar(20), DrugType1 varchar(20),
  DrugType2 varchar(20), MedicamentType varchar(20), PY_Code varchar(20), Item_Code varchar(20), RetailMoney money,
  shlv float, PassNo varchar(30), RegisterNo varchar(30), AllowNo varchar(30), DrugNation varchar(20), gspys varchar(2))
CREATE TABLE Stock (Stock_ID int not null primary key, InStock_ID varchar(30), Drug_ID int, Supplyer_ID int,
  InStocktime datetime, ManufacturerTime datetime, PasselNO varchar(30), ValidTime datetime, InStocktotal float,
  InPrice money, InStockMoney money, InStockNO varchar(20), InvoiceNo varchar(20), CabinetName varchar(20),
  Quality varchar(10), CheckDate datetime, CheckName varchar(20), Oper_ID varchar(20), DoWay varchar(20),
  ProducingArea varchar(30))
CREATE TABLE SaleDetail (AutoID int identity(1,1), Sale_ID varchar(30), SaleTime datetime, Drug_ID int, Stock_ID int,
  DrugName varchar(50), SaleAmount float, SaleOnce float, InPrice money, OutPrice money, Customer_ID int,
  Oper_ID varchar(20), Discount float, Rt int)
CREATE TABLE Customer (Customer_ID int identity(1,1), Name nvarchar(50), Consume money, ConsumePoint float)
CREATE TABLE UserInfo (UserID varchar(20), UserName varchar(20))
CREATE TABLE SupplyerInfo (Supplyer_ID int identity(1,1), Name varchar(60))
CREATE TABLE RetailInGoods (Drug_ID int, InputCount float)
)";

// The same tables as a SQLite developer would write them.
const char *const kRawSchema = R"(
CREATE TABLE Stock (Stock_ID INTEGER PRIMARY KEY, InStock_ID TEXT, Drug_ID INTEGER, Supplyer_ID INTEGER,
  InStocktime TEXT, ManufacturerTime TEXT, PasselNO TEXT, ValidTime TEXT, InStocktotal REAL, InPrice REAL,
  InStockMoney REAL, InStockNO TEXT, InvoiceNo TEXT, CabinetName TEXT, Quality TEXT, CheckDate TEXT, CheckName TEXT,
  Oper_ID TEXT, DoWay TEXT, ProducingArea TEXT);
CREATE TABLE SaleDetail (AutoID INTEGER PRIMARY KEY AUTOINCREMENT, Sale_ID TEXT, SaleTime TEXT, Drug_ID INTEGER,
  Stock_ID INTEGER, DrugName TEXT, SaleAmount REAL, SaleOnce REAL, InPrice REAL, OutPrice REAL, Customer_ID INTEGER,
  Oper_ID TEXT, Discount REAL, Rt INTEGER);
CREATE TABLE Customer (Customer_ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Consume REAL, ConsumePoint REAL);
)";

// Three long client statements for the translation benchmark; the tables are empty, so only
// translation and preparation are measured, never the rows.
const char *const kLongStatements[] = {
    "Select * from (SELECT TOP 100 PERCENT Stock.Stock_ID, Stock.InStock_ID, Stock.Drug_ID, Stock.Supplyer_ID, "
    "Stock.InStocktime, Stock.ManufacturerTime, Stock.PasselNO, Stock.ValidTime, ROUND(Stock.InStocktotal, 4) AS "
    "InStocktotal, ROUND(Stock.InPrice, 4) AS InPrice, ROUND(Stock.InStockMoney, 4) AS InstockMoney, "
    "ROUND(Stock.InStockMoney*(isNull(druginfo.shlv,0)+100)*0.01, 4) AS ShlvMoney, Stock.InStockNO, Stock.InvoiceNo, "
    "ROUND(DrugInfo.RetailMoney, 4) AS RetailMoney, Stock.CabinetName, Stock.Quality, DrugInfo.DrugName, "
    "DrugInfo.DrugSpec, DrugInfo.Manufacturer, DrugInfo.DrugType, DrugInfo.DrugType1, DrugInfo.DrugType2, "
    "DrugInfo.DrugKind, DrugInfo.MedicamentType, DrugInfo.DrugUnit, DrugInfo.shlv, DrugInfo.PY_Code, "
    "DrugInfo.Item_Code, SupplyerInfo.Name, DrugInfo.PassNo, DrugInfo.RegisterNo, Stock.CheckDate, Stock.CheckName, "
    "DrugInfo.AllowNo, DrugInfo.DrugNation, Stock.Oper_ID, UserInfo.UserName, Stock.DoWay, Stock.ProducingArea, "
    "DrugInfo.DrugNo,DrugInfo.gspys , ROUND((ISNULL(dbo.DrugInfo.shlv, 0) + 100) * dbo.Stock.InPrice*0.01,4) AS hshj "
    "FROM Stock LEFT OUTER JOIN UserInfo ON Stock.Oper_ID = UserInfo.UserID LEFT OUTER JOIN SupplyerInfo ON "
    "Stock.Supplyer_ID = SupplyerInfo.Supplyer_ID LEFT OUTER JOIN DrugInfo ON Stock.Drug_ID = DrugInfo.Drug_ID "
    "ORDER BY Stock.Stock_ID) abc",

    "SELECT AAA.*, stock.instocktotal AS instocktotal from( SELECT dbo.DrugInfo.DrugNo, dbo.DrugInfo.DrugName, "
    "dbo.DrugInfo.DrugSpec,dbo.DrugInfo.DrugUnit, dbo.DrugInfo.Manufacturer,dbo.DrugInfo.DrugKind,dbo.DrugInfo.DrugType,"
    "dbo.DrugInfo.DrugType1,  dbo.DrugInfo.PY_Code, dbo.DrugInfo.Item_Code, ISNULL(SaleDetail.saleAmount, 0) AS "
    "SaleAmount,  SaleDetail.Drug_ID, dbo.RetailInGoods.InputCount FROM dbo.RetailInGoods RIGHT OUTER JOIN     (SELECT "
    "SUM(SaleAmount) AS saleAmount, Drug_ID    FROM dbo.SaleDetail    WHERE saletime > '2024-5-1' and saletime<'2024-6-1'"
    "    GROUP BY Drug_ID) SaleDetail ON dbo.RetailInGoods.Drug_ID = SaleDetail.Drug_ID LEFT OUTER JOIN dbo.DrugInfo ON "
    "SaleDetail.Drug_ID = dbo.DrugInfo.Drug_ID )AAA LEFT OUTER JOIN (SELECT drug_id, SUM(instocktotal) AS instocktotal "
    "FROM stock where InstockTotal>=0  GROUP BY Drug_id) stock ON AAA.Drug_ID = stock.drug_id",

    "SELECT DrugNo,PY_Code, DrugName, DrugSpec, Manufacturer,Supplyer_ID,SUM(SaleAmount) AS SaleAmount,"
    "ROUND(SUM(TotalMoney),2) AS TotalMoney, ROUND(SUM(gain),2) AS Gain FROM (select SaleDetail.Stock_ID, "
    "CONVERT(DateTime, ROUND(CONVERT(float, SaleDetail.SaleTime), 0, 1)) AS SaleTime,DrugInfo.DrugNo,DrugInfo.DrugName,"
    "DrugInfo.DrugSpec,DrugInfo.Manufacturer,DrugInfo.PY_Code,Stock.Supplyer_ID,ROUND(SaleDetail.SaleAmount,2) AS "
    "SaleAmount,ROUND(SaleDetail.OutPrice*SaleDetail.SaleAmount*SaleDetail.Discount/100,2) AS TotalMoney,"
    "ROUND(SaleDetail.OutPrice*SaleDetail.SaleAmount*SaleDetail.Discount/100-SaleDetail.InPrice*SaleDetail.SaleAmount,2) "
    "AS gain, SaleDetail.SaleTime as ST FROM DrugInfo INNER JOIN Stock ON DrugInfo.Drug_ID = Stock.Drug_ID RIGHT OUTER "
    "JOIN SaleDetail ON Stock.Stock_ID = SaleDetail.Stock_ID) D Where (saleTime>='2024-5-1' and saleTime<='2024-5-31') "
    "GROUP BY DrugNo,PY_Code, DrugName, DrugSpec, Manufacturer,Supplyer_ID ORDER BY DrugNo",
};

void check(int rc, sqlite3 *db)
{
    // OK, DONE and ROW all count as success, so the same check serves opens, prepares and steps;
    // anything else prints SQLite's message and exits with status 1.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        QTextStream(stderr) << "sqlite: " << sqlite3_errmsg(db) << Qt::endl;
        std::exit(1);
    }
}

void rawExec(sqlite3 *db, const QByteArray &sql)
{
    // sqlite3_exec runs each of the text's statements in turn, so a whole schema or a statement
    // list with BEGIN goes in one call.
    check(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), db);
}

QStringList postingStatements(int posting, bool tsql)
{
    QStringList out;
    out.append(tsql ? QStringLiteral("BEGIN TRAN") : QStringLiteral("BEGIN IMMEDIATE"));
    const QString sale = QStringLiteral("XS%1").arg(posting, 8, 10, QLatin1Char('0'));
    for (int line = 1; line <= 5; ++line) {
        const QString values = QStringLiteral("('%1', '2024-05-03 10:20:30', %2, %2, '甘草片', 2, 1, 1.5, 3.5, 1, '01', 100, 0)")
                                   .arg(sale)
                                   .arg(line);
        // The client writes quoted numbers and "Insert ... values" as its windows do.
        out.append((tsql ? QStringLiteral("insert into SaleDetail(Sale_ID,SaleTime,Drug_ID,Stock_ID,DrugName,SaleAmount,SaleOnce,"
                                          "InPrice,OutPrice,Customer_ID,Oper_ID,Discount,Rt) Values ")
                         : QStringLiteral("INSERT INTO SaleDetail(Sale_ID,SaleTime,Drug_ID,Stock_ID,DrugName,SaleAmount,SaleOnce,"
                                          "InPrice,OutPrice,Customer_ID,Oper_ID,Discount,Rt) VALUES "))
                   + values);
        // Stock rows 1 to 5 are those made at setup with 1,000,000 each; 500 postings take 1,000
        // from each row, so the stock never runs out.
        out.append(QStringLiteral("update Stock set InStocktotal=InStocktotal-2 where Stock_ID=%1").arg(line));
    }
    out.append(QStringLiteral("update Customer set Consume=Consume+35,ConsumePoint=ConsumePoint+0.35 where Customer_ID=1"));
    out.append(tsql ? QStringLiteral("COMMIT TRAN") : QStringLiteral("COMMIT"));
    return out;
}

// A drug name: a Chinese name or an ASCII one of mixed case, as drug lists hold them.
QString drugName(int i)
{
    static const char16_t *const syllables[] = {u"阿", u"莫", u"西", u"林", u"板", u"蓝", u"根", u"甘", u"草", u"片",
                                                u"维", u"生", u"素", u"葡", u"萄", u"糖", u"头", u"孢", u"胶", u"囊"};
    // Every fourth number gives an ASCII name: 4 gives (4 × 7919) % 100000 = 31676, "Drug31676x".
    if (i % 4 == 0)
        return QStringLiteral("Drug%1x").arg((i * 7919) % 100000);
    QString name;
    // Unsigned multiplication, so it wraps rather than overflowing; the remainder's base-20 digits
    // choose four syllables. For 1: 2654435761 % 1000003 = 427799, digits 19, 9, 9, 13, so
    // "囊片片葡1".
    for (int k = 0, v = i * 2654435761u % 1000003; k < 4; ++k, v /= 20)
        name += QString::fromUtf16(syllables[v % 20]);
    return name + QString::number(i % 97);
}

// Milliseconds of the best of three runs of a name-ordered query over every row.
double orderedScanMs(sqlite3 *db, const char *sql)
{
    double best = 1e18;
    // Each round includes prepare and finalize; the minimum of three rounds leaves out rounds
    // slowed by other work on the machine.
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        sqlite3_stmt *stmt = nullptr;
        check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db);
        qint64 bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            bytes += sqlite3_column_bytes(stmt, 0);
        sqlite3_finalize(stmt);
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// 100,000 drugs ordered by name: the Chinese collation against SQLite's own NOCASE, no index.
void benchOrdering(const QTemporaryDir &dir, QTextStream &out)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(dir.filePath(QStringLiteral("order.db")).toUtf8().constData(), &db), db);
    const QString name = QStringLiteral("order");
    // The TSQL collation must be registered before the CREATE TABLE that names it; SQLite refuses
    // a table with an unknown collation.
    SqlFunctions::registerAll(db, &name);
    // The BEGIN here puts all 200,000 inserts in one transaction, committed after the loop.
    rawExec(db, "CREATE TABLE a (DrugName TEXT COLLATE TSQL); CREATE TABLE b (DrugName TEXT COLLATE NOCASE); BEGIN");
    sqlite3_stmt *insA = nullptr;
    sqlite3_stmt *insB = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO a VALUES (?1)", -1, &insA, nullptr), db);
    check(sqlite3_prepare_v2(db, "INSERT INTO b VALUES (?1)", -1, &insB, nullptr), db);
    for (int i = 0; i < 100000; ++i) {
        const QByteArray utf8 = drugName(i).toUtf8();
        for (sqlite3_stmt *ins : {insA, insB}) {
            sqlite3_bind_text(ins, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
    }
    sqlite3_finalize(insA);
    sqlite3_finalize(insB);
    rawExec(db, "COMMIT");
    // Neither table has an index, so each ORDER BY sorts all 100,000 names, one with the Chinese
    // collation and one with NOCASE.
    const double tsql = orderedScanMs(db, "SELECT DrugName FROM a ORDER BY DrugName");
    const double nocase = orderedScanMs(db, "SELECT DrugName FROM b ORDER BY DrugName");
    sqlite3_close(db);
    out << "100,000 drugs ordered by name (best of 3)\n";
    out << QStringLiteral("  Chinese collation: %1 ms\n").arg(tsql, 0, 'f', 1);
    out << QStringLiteral("  SQLite NOCASE:     %1 ms\n").arg(nocase, 0, 'f', 1);
    out << QStringLiteral("  ratio:             %1 (goal within 1.5)\n").arg(tsql / nocase, 0, 'f', 2);
}

// Guards nested n deep: the cost per guard stays the same as n grows.
void benchGuards(TsqlTranslator &translator, SchemaCache &schema, QTextStream &out)
{
    out << "nested IF guards (translation, microseconds per guard)\n";
    for (int n : {500, 1000, 2000, 4000}) {
        QString text;
        for (int i = 0; i < n; ++i)
            text += QStringLiteral("IF EXISTS (SELECT * FROM sysobjects WHERE name = 'Stock') ");
        text += QStringLiteral("select 1");
        // The schema cache is refreshed before the timer starts, so the figure holds the
        // translation alone.
        schema.refresh();
        QElapsedTimer timer;
        timer.start();
        translator.translate(text, false);
        // Total microseconds shared among the guards: 4,000 guards translated in 8 ms give 2.00 us
        // per guard; a steady figure as n doubles means the time grows in line with n.
        out << QStringLiteral("  %1 guards: %2 us per guard\n").arg(n).arg(timer.nsecsElapsed() / 1000.0 / n, 0, 'f', 2);
    }
}

// An engine on a file of its own with the posting's tables and 300,000 rows to open.
void openGuardEngine(SqlEngine &engine, const QString &path)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    rawExec(db, "CREATE TABLE big (id INTEGER PRIMARY KEY, name TEXT, price REAL, code TEXT)");
    // A recursive CTE counts 1 to 300,000; row 42 gets name "drug 42", price 10.5 and code
    // "00000042".
    rawExec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
                "INSERT INTO big SELECT i, 'drug ' || i, i * 0.25, printf('%08d', i) FROM n");
    // The file is closed before the engine opens it, and the engine then finds the big table
    // already there.
    sqlite3_close(db);
    engine.openFile(path, false, QStringLiteral("guards"));
    engine.run(QString::fromUtf8(kTsqlSchema));
    // The same five stock rows and one customer as the postings update.
    for (int i = 1; i <= 5; ++i)
        engine.run(QStringLiteral("insert into Stock (Stock_ID, InStocktotal) values (%1, 1000000)").arg(i));
    engine.run(QStringLiteral("insert into Customer (Name, Consume, ConsumePoint) values ('张三', 0, 0)"));
}

// The guards on against the same engine with them off (as before they came), interleaved so that
// both see the same state of the machine; the best of several opens, the total of the postings.
void benchGuardsOverhead(const QTemporaryDir &dir, int postings, QTextStream &out)
{
    int pair[2];
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
    SqlEngine guarded;
    SqlEngine plain;
    // A 120-second limit, far above what the open takes here, with the hang-up test as the
    // departed-client check.
    guarded.setLimits({std::chrono::seconds(120), [fd = pair[0]] {
                           pollfd p{fd, POLLRDHUP, 0};
                           return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP)) != 0;
                       }});
    plain.setGuarded(false);
    openGuardEngine(guarded, dir.filePath(QStringLiteral("guarded.db")));
    openGuardEngine(plain, dir.filePath(QStringLiteral("plain.db")));
    const QString open = QStringLiteral("select id, name, price, code from big");
    double best[2] = {1e300, 1e300};
    QElapsedTimer timer;
    // Five rounds, each opening on the guarded engine then the plain one; the best of each
    // engine's five is kept.
    for (int round = 0; round < 5; ++round) {
        SqlEngine *engines[] = {&guarded, &plain};
        for (int e = 0; e < 2; ++e) {
            timer.start();
            const SqlEngine::Outcome rows = engines[e]->run(open);
            best[e] = std::min(best[e], timer.nsecsElapsed() / 1e6);
            // A short result would make the comparison meaningless, so the run ends with status 1.
            if (rows.rows.rowCount() != 300000)
                std::exit(1);
        }
    }
    qint64 postingNs[2] = {0, 0};
    // Each posting runs on the guarded engine, then on the plain one, each on its own file; the
    // totals are per engine.
    for (int p = 0; p < postings; ++p) {
        SqlEngine *engines[] = {&guarded, &plain};
        for (int e = 0; e < 2; ++e) {
            timer.start();
            for (const QString &statement : postingStatements(p, true))
                engines[e]->runStatement(statement);
            postingNs[e] += timer.nsecsElapsed();
        }
    }
    ::close(pair[0]);
    ::close(pair[1]);
    out << "guards of client SQL (allow-list, time limit, departed-client check), on against off\n";
    // Overhead is (guarded / unguarded − 1) × 100: 105 ms against 100 ms gives 5.0 %.
    out << QStringLiteral("  300,000-row open: %1 ms guarded, %2 ms unguarded, overhead %3 %\n")
               .arg(best[0], 0, 'f', 1).arg(best[1], 0, 'f', 1).arg((best[0] / best[1] - 1) * 100, 0, 'f', 1);
    out << QStringLiteral("  5-line posting:   %1 ms guarded, %2 ms unguarded, overhead %3 %\n")
               .arg(postingNs[0] / 1e6 / postings, 0, 'f', 3).arg(postingNs[1] / 1e6 / postings, 0, 'f', 3)
               .arg((double(postingNs[0]) / postingNs[1] - 1) * 100, 0, 'f', 1);
}

// The processor time the calling thread has spent so far, in ns.
qint64 threadCpuNs()
{
    timespec t{};
    // Only this thread's processor time, so time spent waiting for the disk to sync is left out.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

int main(int argc, char **argv)
{
    // Before SQLite's first use, as the server program does it.
    SqlEngine::configureProcess();
    // The first argument sets how many postings run, 500 without one.
    const int postings = argc > 1 ? QByteArray(argv[1]).toInt() : 500;
    QTextStream out(stdout);
    QTemporaryDir dir;

    // Translation cost
    SqlEngine engine;
    engine.openFile(dir.filePath(QStringLiteral("layer.db")), true, QStringLiteral("layer"));
    engine.run(QString::fromUtf8(kTsqlSchema));
    for (int i = 1; i <= 5; ++i)
        engine.run(QStringLiteral("insert into Stock (Stock_ID, InStocktotal) values (%1, 1000000)").arg(i));
    engine.run(QStringLiteral("insert into Customer (Name, Consume, ConsumePoint) values ('张三', 0, 0)"));
    {
        sqlite3 *db = nullptr;
        // The engine's file opened directly, with the same functions registered, so the
        // translator's schema sees the tables the engine made.
        check(sqlite3_open(dir.filePath(QStringLiteral("layer.db")).toUtf8().constData(), &db), db);
        const QString name = QStringLiteral("layer");
        SqlFunctions::registerAll(db, &name);
        SchemaCache schema(db);
        TsqlTranslator translator(schema);
        out << "translation of long statements (microseconds per statement; SQLite prepare of the result beside it)\n";
        int n = 0;
        for (const char *statement : kLongStatements) {
            const QString tsql = QString::fromUtf8(statement);
            const int rounds = 2000;
            QElapsedTimer timer;
            timer.start();
            QString sql;
            // Each round refreshes the schema cache inside the timer, so the figure covers refresh
            // and translation; the first statement of the translation is kept.
            for (int r = 0; r < rounds; ++r) {
                schema.refresh();
                sql = translator.translate(tsql, false).sql.first();
            }
            const double translate = timer.nsecsElapsed() / 1000.0 / rounds;
            const QByteArray utf8 = sql.toUtf8();
            sqlite3_stmt *probe = nullptr;
            // One checked prepare first, so a translation SQLite rejects stops the run before the
            // unchecked timed prepares.
            check(sqlite3_prepare_v2(db, utf8.constData(), -1, &probe, nullptr), db);
            sqlite3_finalize(probe);
            timer.restart();
            for (int r = 0; r < rounds; ++r) {
                sqlite3_stmt *stmt = nullptr;
                sqlite3_prepare_v2(db, utf8.constData(), -1, &stmt, nullptr);
                sqlite3_finalize(stmt);
            }
            // A ratio of 3.00 means translating took three times as long as preparing its result.
            const double prepare = timer.nsecsElapsed() / 1000.0 / rounds;
            out << QStringLiteral("  statement %1 (%2 characters): translate %3 us, prepare %4 us, ratio %5\n")
                       .arg(++n)
                       .arg(tsql.size())
                       .arg(translate, 0, 'f', 1)
                       .arg(prepare, 0, 'f', 1)
                       .arg(translate / prepare, 0, 'f', 2);
        }
        benchGuards(translator, schema, out);
        sqlite3_close(db);
    }

    benchOrdering(dir, out);

    // The same posting on raw SQLite, with the same connection settings
    sqlite3 *raw = nullptr;
    check(sqlite3_open_v2(dir.filePath(QStringLiteral("raw.db")).toUtf8().constData(), &raw,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr),
          raw);
    // A default Sizing, so the raw connection gets the cache and map sizes the engine's defaults
    // give; a negative cache_size counts KiB, and 65536 KiB would read "-65536".
    const SqlEngine::Sizing sizing;
    rawExec(raw, "PRAGMA journal_mode=WAL");
    rawExec(raw, "PRAGMA synchronous=FULL");
    rawExec(raw, "PRAGMA foreign_keys=ON");
    rawExec(raw, "PRAGMA temp_store=MEMORY");
    rawExec(raw, QStringLiteral("PRAGMA cache_size=-%1").arg(sizing.cacheKiB).toUtf8());
    rawExec(raw, QStringLiteral("PRAGMA mmap_size=%1").arg(sizing.mmapBytes).toUtf8());
    rawExec(raw, kRawSchema);
    for (int i = 1; i <= 5; ++i)
        rawExec(raw, QStringLiteral("INSERT INTO Stock (Stock_ID, InStocktotal) VALUES (%1, 1000000)").arg(i).toUtf8());
    rawExec(raw, QStringLiteral("INSERT INTO Customer (Name, Consume, ConsumePoint) VALUES ('张三', 0, 0)").toUtf8());

    // Postings alternate between the two, so that the disk's moods fall on both alike.
    qint64 layerNs = 0;
    qint64 rawNs = 0;
    qint64 layerCpuNs = 0;
    qint64 rawCpuNs = 0;
    QElapsedTimer timer;
    for (int p = 0; p < postings; ++p) {
        qint64 cpu = threadCpuNs();
        timer.start();
        for (const QString &statement : postingStatements(p, true))
            engine.runStatement(statement);
        layerNs += timer.nsecsElapsed();
        layerCpuNs += threadCpuNs() - cpu;
        cpu = threadCpuNs();
        timer.start();
        for (const QString &statement : postingStatements(p, false)) {
            // Each raw statement is prepared, stepped once and finalized, with no statement reuse;
            // the check accepts DONE as the step's answer.
            const QByteArray sql = statement.toUtf8();
            sqlite3_stmt *stmt = nullptr;
            check(sqlite3_prepare_v2(raw, sql.constData(), int(sql.size()), &stmt, nullptr), raw);
            check(sqlite3_step(stmt), raw);
            sqlite3_finalize(stmt);
        }
        rawNs += timer.nsecsElapsed();
        rawCpuNs += threadCpuNs() - cpu;
    }
    sqlite3_close(raw);
    // Per-posting figures divide these totals: 1,500 ms over 500 postings gives 3.000 ms.
    const double layerMs = layerNs / 1e6;
    const double rawMs = rawNs / 1e6;

    out << QStringLiteral("5-line sale posting, %1 postings (synchronous=FULL, WAL)\n").arg(postings);
    out << QStringLiteral("  through the layer: %1 ms per posting, processor %2 ms\n")
               .arg(layerMs / postings, 0, 'f', 3).arg(layerCpuNs / 1e6 / postings, 0, 'f', 3);
    out << QStringLiteral("  raw SQLite:        %1 ms per posting, processor %2 ms\n")
               .arg(rawMs / postings, 0, 'f', 3).arg(rawCpuNs / 1e6 / postings, 0, 'f', 3);
    out << QStringLiteral("  ratio layer/raw:   %1, processor %2 (goal within 1.5)\n")
               .arg(layerMs / rawMs, 0, 'f', 2).arg(double(layerCpuNs) / double(rawCpuNs), 0, 'f', 2);

    // The guard comparison runs last, with the same number of postings, on files of its own in the
    // same directory.
    benchGuardsOverhead(dir, postings, out);
    return 0;
}
