// The till's work on a shop-sized account set (100,000 drugs, 300,000 batches), through the
// till's logic class in-process and over TCP to the server program, each beside the same
// statements on raw SQLite in the same run (medians of several runs):
// - scan to line: what a scan sends before the line shows (the bar-code look-up, the server time,
//   the bill's sums of the batch, the line insert and the bill re-read);
// - a pinyin key release of one and of three letters, also with LikeSearchString "%";
// - the four drug-number modes;
// - the checkout posting of a 20-line bill;
// - the return till's look-ups (bar code, pinyin of one and three letters, drug number, name),
//   which offer batches of any stock valid after the day the till opened, and the posting of a
//   20-line return.
//
//   till_bench [runs]

#include "bench/BenchShop.h"
#include "common/ServerTime.h"
#include "data/SocketConnection.h"
#include "selling/RetailTill.h"
#include "selling/ReturnTill.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestLogon.h"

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

int g_runs = 7;
using bench::kBatches;
using bench::kDrugs;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double measure(const std::function<void(int)> &work)
{
    std::vector<double> times;
    for (int run = 0; run < g_runs; ++run) {
        QElapsedTimer t;
        t.start();
        work(run);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(times);
}

void report(const char *what, double inProcess, double tcp, double raw)
{
    std::printf("%-44s in-process %8.2f ms  TCP %8.2f ms  raw SQLite %8.3f ms  (x%.0f / x%.0f)\n", what, inProcess, tcp, raw,
                raw > 0 ? inProcess / raw : 0, raw > 0 ? tcp / raw : 0);
    std::fflush(stdout);
}

// ---- raw SQLite: the statements as the engine runs them

struct Raw
{
    sqlite3 *db = nullptr;

    void run(const QString &sql, bool rows = false)
    {
        sqlite3_stmt *statement = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), -1, &statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(db), text.constData());
            std::exit(1);
        }
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            if (rows)
                for (int c = 0; c < sqlite3_column_count(statement); ++c)
                    sqlite3_column_text(statement, c);
        }
        if (rc != SQLITE_DONE) {
            std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(db), text.constData());
            std::exit(1);
        }
        sqlite3_finalize(statement);
    }
};

// The stock view's columns the till reads, on its base tables (the view itself calls functions
// of the engine that raw SQLite lacks).
QString rawLookUp(const QString &condition, const QString &stockCondition = QStringLiteral("S.InStockTotal>0"),
                  const QString &limit = QString())
{
    return QStringLiteral("select D.DrugName,S.ValidTime,D.DrugNo,D.DrugSpec,S.InStockTotal,S.CabinetName,D.Manufacturer,S.PasselNO,"
                          "D.RetailMoney,D.PY_Code,D.TradePrice,D.TradePrice2,K.ChangeSale,S.InPrice,S.Stock_ID,D.Drug_ID,D.DrugUnit,"
                          "D.NotZk,D.isTj from Stock S inner join DrugInfo D on D.Drug_ID=S.Drug_ID left join (select Name, max(ChangeSale) "
                          "as ChangeSale from DrugKind group by Name) K on K.Name=D.DrugKind where ")
        + stockCondition + QStringLiteral(" and D.isChecked='1' ") + condition
        + QStringLiteral(" and (S.Cabinet_ID=1) order by D.DrugName, S.ValidTime") + limit;
}

QString barCode(int run)
{
    return QStringLiteral("690%1").arg(1000 + run * 7919 % 90000, 8, 10, QLatin1Char('0'));
}

// What a scan sends before the line shows, as the till window sends it.
void scanToLine(RetailTill &till, SocketConnection &c, const QString &code)
{
    const ResultSet rows = till.lookUp(StockLookUp::BarCode, code, QStringLiteral("1"));
    const StockRow row = StockRow::fromResult(rows, 0);
    till.refuseStockRow(row, serverNow(c));
    till.checkSaleAmount(row, QStringLiteral("1"), true);
    till.checkSaleAmount(row, QStringLiteral("1"), true);
    till.addLine(row, QStringLiteral("1"), LinePrices{12.5, 10, 12.5, 100}, 0);
    till.billLines();
}

void rawScanToLine(Raw &raw, const QString &code, const QString &bill)
{
    raw.run(rawLookUp(QStringLiteral("and D.Item_Code='") + code + QLatin1Char('\'')), true);
    raw.run(QStringLiteral("select datetime('now','localtime')"), true);
    for (int i = 0; i < 2; ++i)
        raw.run(QStringLiteral("select sum(SaleAmount) from SaleTemp where Sale_ID='") + bill
                    + QStringLiteral("' and HangIt=0 and Stock_ID=1 and PartStock_ID is null"),
                true);
    raw.run(QStringLiteral("insert into SaleTemp (Sale_ID,SaleTime,Stock_ID,Drug_ID,Manufacturer,DrugSpec,SaleAmount,InPrice,OutPrice,"
                           "Customer_ID,Oper_ID,DrugName,Discount,OutPrice2,OutPriceTemp,SaleOnce,PasselNo,HangIt,DrugNo,DrugUnit,NotZK,isTj)"
                           " values ('")
            + bill + QStringLiteral("',datetime('now'),1,1,'药厂','10片',1,5,12.5,0,'741','药品',100,10,12.5,'8','P1',0,'01','盒',0,0)"));
    raw.run(QStringLiteral("select * from ViewSaleTemp where Sale_ID='") + bill + QStringLiteral("' and HangIt=0 order by Temp_ID"), true);
}

void rawCheckout(Raw &raw, const QString &bill)
{
    const QString b = QLatin1Char('\'') + bill + QLatin1Char('\'');
    raw.run(QStringLiteral("begin immediate"));
    raw.run(QStringLiteral("insert into BillNumbers (BillNo, IssuedTime) values (") + b + QStringLiteral(", datetime('now'))"));
    raw.run(QStringLiteral("insert into SaleTotal (sale_id,saleMoney,Discount,trueMoney,ShouMoney,ZhaoMoney,PayWay,SaleTime,userID) values (")
            + b + QStringLiteral(",250,100,250,250,0,'0',datetime('now'),'741')"));
    raw.run(QStringLiteral("select AutoID from SaleTotal where sale_id=") + b, true);
    raw.run(QStringLiteral("update SaleTemp set SaleTime=datetime('now') where Sale_ID=") + b + QStringLiteral(" and HangIt=0"));
    raw.run(QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,"
                           "Customer_ID,Oper_ID,Discount,Rt,PartStock_ID) select Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,"
                           "SaleOnce,InPrice,OutPrice,Customer_ID,Oper_ID,Discount,Rt,Part_ID from SaleTemp where Sale_ID=")
            + b);
    raw.run(QStringLiteral("update SaleDetail set PayCode='1' where Sale_ID=") + b);
    raw.run(QStringLiteral("update Stock set InStockTotal=InStockTotal-Sale.AllSaleAmount from (select Stock_ID, sum(SaleAmount) as "
                           "AllSaleAmount from SaleTemp where Sale_ID=")
            + b + QStringLiteral(" and Part_ID is null group by Stock_ID) as Sale where Stock.Stock_ID=Sale.Stock_ID"));
    raw.run(QStringLiteral("insert into PartSaleDetail (Sale_ID,SaleTime,PartStock_ID,Stock_ID,Part_Id,DrugName,SaleAmount,SaleOnce,"
                           "InPrice,OutPrice,Customer_ID,Oper_ID,Discount) select Sale_ID,SaleTime,PartStock_ID,Stock_ID,Part_Id,DrugName,"
                           "SaleAmount,SaleOnce,InPrice,OutPrice,Customer_ID,Oper_ID,Discount from SaleTemp where Sale_ID=")
            + b + QStringLiteral(" and Part_ID>0"));
    raw.run(QStringLiteral("update PartStockInfo set StockAmount=StockAmount-Sale.AllSaleAmount from (select Part_ID, sum(SaleAmount) as "
                           "AllSaleAmount from SaleTemp where Sale_ID=")
            + b + QStringLiteral(" and Part_ID>0 group by Part_ID) as Sale where PartStockInfo.AutoIndex=Sale.Part_ID"));
    raw.run(QStringLiteral("delete from SaleTemp where Sale_ID=") + b + QStringLiteral(" and HangIt=0"));
    raw.run(QStringLiteral("commit"));
}

void rawReturnCheckout(Raw &raw, const QString &bill)
{
    const QString b = QLatin1Char('\'') + bill + QLatin1Char('\'');
    raw.run(QStringLiteral("begin immediate"));
    raw.run(QStringLiteral("insert into BillNumbers (BillNo, IssuedTime) values (") + b + QStringLiteral(", datetime('now'))"));
    raw.run(QStringLiteral("update SaleTemp set SaleTime=datetime('now') where Sale_ID=") + b + QStringLiteral(" and (Part_ID is null or Part_ID>1)"));
    raw.run(QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,"
                           "Customer_ID,Oper_ID,Discount,Rt) select Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,"
                           "OutPrice,Customer_ID,Oper_ID,Discount,Rt from SaleTemp where Sale_ID=")
            + b + QStringLiteral(" and Part_ID is null"));
    raw.run(QStringLiteral("update SaleDetail set SaleAmount=-SaleAmount,Rt=1 where Sale_ID=") + b);
    raw.run(QStringLiteral("update Stock set InStockTotal=InStockTotal+Sale.AllSaleAmount from (select Stock_ID, sum(SaleAmount) as "
                           "AllSaleAmount from SaleTemp where Sale_ID=")
            + b + QStringLiteral(" and Part_ID is null group by Stock_ID) as Sale where Stock.Stock_ID=Sale.Stock_ID"));
    raw.run(QStringLiteral("delete from SaleTemp where Sale_ID=") + b + QStringLiteral(" and (Part_ID is null or Part_ID>1)"));
    raw.run(QStringLiteral("commit"));
}

struct Side
{
    SocketConnection *connection;
    std::unique_ptr<RetailTill> till;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        g_runs = std::max(1, std::atoi(argv[1]));
    test::AccountSetFixture set;
    SocketConnection &local = set.connection();
    std::printf("filling %d drugs and %d batches...\n", kDrugs, kBatches);
    std::fflush(stdout);
    bench::fillShop(local);
    local.execute(QStringLiteral("CommandQry"), QStringLiteral("exec sp_updatestats"));

    // The same set behind the server program, and a raw copy for SQLite.
    QTemporaryDir remote;
    QTemporaryDir rawFolder;
    local.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='till.bak'"));
    QFile::copy(set.home().path() + QStringLiteral("Backup/till.bak"), remote.filePath(set.databaseName().toLower() + QStringLiteral(".db")));
    QFile::copy(set.home().path() + QStringLiteral("Backup/till.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    test::ServerProcess server;
    QString output;
    if (!server.start(remote.path(), &output)) {
        std::fprintf(stderr, "the server program did not start: %s\n", qPrintable(output));
        return 1;
    }
    SocketConnection tcp;
    server.connect(tcp);
    tcp.execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + set.databaseName());
    test::logOnDatabaseLogin(tcp);
    Raw raw;
    sqlite3_open(rawFolder.filePath(QStringLiteral("raw.db")).toUtf8().constData(), &raw.db);
    sqlite3_create_collation(raw.db, "TSQL", SQLITE_UTF8, nullptr, bench::tsqlCollation);

    Side sides[2] = {{&local, std::make_unique<RetailTill>(local, QStringLiteral("741"))},
                     {&tcp, std::make_unique<RetailTill>(tcp, QStringLiteral("741"))}};
    for (Side &side : sides)
        side.till->startBill();

    double times[2];
    for (int s = 0; s < 2; ++s)
        times[s] = measure([&](int run) { scanToLine(*sides[s].till, *sides[s].connection, barCode(run)); });
    report("scan to line", times[0], times[1], measure([&](int run) { rawScanToLine(raw, barCode(run), QStringLiteral("RAW1")); }));

    const struct
    {
        const char *name;
        QString text;
        QString prefix;
    } pinyin[] = {{"pinyin key release, 1 letter", QStringLiteral("a"), QString()},
                  {"pinyin key release, 3 letters", QStringLiteral("abc"), QString()},
                  {"pinyin key release, 1 letter, prefix %", QStringLiteral("a"), QStringLiteral("%")},
                  {"pinyin key release, 3 letters, prefix %", QStringLiteral("abc"), QStringLiteral("%")}};
    for (const auto &p : pinyin) {
        for (int s = 0; s < 2; ++s)
            times[s] = measure([&](int) { sides[s].till->lookUp(StockLookUp::PinYin, p.text, QStringLiteral("1"), p.prefix); });
        report(p.name, times[0], times[1], measure([&](int) {
                   raw.run(rawLookUp(QStringLiteral("and upper(D.PY_Code) like '") + p.prefix + p.text.toUpper() + QStringLiteral("%'")), true);
               }));
    }

    const struct
    {
        const char *name;
        DrugNoMatch match;
        QString text;
        QString pattern;
    } numbers[] = {{"drug number, whole", DrugNoMatch::Whole, QStringLiteral("01012345"), QStringLiteral("='01012345'")},
                   {"drug number, from the left", DrugNoMatch::Left, QStringLiteral("010123"), QStringLiteral(" like '010123%'")},
                   {"drug number, from the right", DrugNoMatch::Right, QStringLiteral("2345"), QStringLiteral(" like '%2345'")},
                   {"drug number, anywhere", DrugNoMatch::Part, QStringLiteral("1234"), QStringLiteral(" like '%1234%'")}};
    for (const auto &n : numbers) {
        for (int s = 0; s < 2; ++s)
            times[s] = measure([&](int) { sides[s].till->lookUp(StockLookUp::DrugNo, n.text, QStringLiteral("1"), QString(), n.match); });
        report(n.name, times[0], times[1], measure([&](int) { raw.run(rawLookUp(QStringLiteral("and D.DrugNo") + n.pattern), true); }));
    }

    // A 20-line bill posted, each run a new bill.
    for (int s = 0; s < 2; ++s) {
        std::vector<double> posting;
        for (int run = 0; run < g_runs; ++run) {
            RetailTill &till = *sides[s].till;
            till.startBill();
            for (int line = 0; line < 20; ++line) {
                const ResultSet rows = till.lookUp(StockLookUp::BarCode, barCode(run * 20 + line), QStringLiteral("1"));
                till.addLine(StockRow::fromResult(rows, 0), QStringLiteral("1"), LinePrices{12.5, 10, 12.5, 100}, 0);
            }
            CheckoutInput input{QStringLiteral("250.00"), QStringLiteral("100"), QStringLiteral("250.00"), QStringLiteral("250"),
                                QStringLiteral("0"),      0,                     QStringLiteral("1"),      false,
                                0,                        true,                  true};
            QElapsedTimer t;
            t.start();
            till.checkout(input);
            posting.push_back(t.nsecsElapsed() / 1e6);
        }
        times[s] = median(posting);
    }
    std::vector<double> rawPosting;
    for (int run = 0; run < g_runs; ++run) {
        const QString bill = QStringLiteral("RAWBILL%1").arg(run);
        raw.run(QStringLiteral("begin"));
        for (int line = 0; line < 20; ++line)
            raw.run(QStringLiteral("insert into SaleTemp (Sale_ID,SaleTime,Stock_ID,Drug_ID,SaleAmount,InPrice,OutPrice,Customer_ID,Oper_ID,"
                                   "DrugName,Discount,SaleOnce,HangIt,NotZK) values ('")
                    + bill + QStringLiteral("',datetime('now'),%1,%1,1,5,12.5,0,'741','药品',100,'8',0,0)").arg(run * 20 + line + 1));
        raw.run(QStringLiteral("commit"));
        QElapsedTimer t;
        t.start();
        rawCheckout(raw, bill);
        rawPosting.push_back(t.nsecsElapsed() / 1e6);
    }
    report("checkout posting, 20 lines", times[0], times[1], median(rawPosting));

    // The return till on the same set.
    const QDate today = serverNow(local).date();
    const QString valid = QStringLiteral(" and S.ValidTime>'") + today.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    const QString anyStock = QStringLiteral("S.InStockTotal>=0");
    std::unique_ptr<ReturnTill> returns[2] = {std::make_unique<ReturnTill>(local, QStringLiteral("741")),
                                              std::make_unique<ReturnTill>(tcp, QStringLiteral("741"))};
    for (auto &till : returns)
        till->setOpenedOn(today);
    const struct
    {
        const char *name;
        StockLookUp kind;
        QString text;
        QString rawCondition;
        QString limit;
    } returnLookUps[] = {
        {"return: bar code", StockLookUp::BarCode, barCode(3), QStringLiteral("and D.Item_Code='") + barCode(3) + QStringLiteral("'") + valid, {}},
        {"return: pinyin, 1 letter", StockLookUp::PinYin, QStringLiteral("a"), QStringLiteral("and upper(D.PY_Code) like 'A%'") + valid,
         QStringLiteral(" limit 200")},
        {"return: pinyin, 3 letters", StockLookUp::PinYin, QStringLiteral("abc"), QStringLiteral("and upper(D.PY_Code) like 'ABC%'") + valid,
         QStringLiteral(" limit 200")},
        {"return: drug number", StockLookUp::DrugNo, QStringLiteral("01012345"), QStringLiteral("and D.DrugNo='01012345'"), {}},
        {"return: name", StockLookUp::DrugName, QStringLiteral("药品1234"), QStringLiteral("and D.DrugName like '药品1234%'") + valid, {}},
    };
    for (const auto &l : returnLookUps) {
        for (int s = 0; s < 2; ++s)
            times[s] = measure([&](int) { returns[s]->lookUp(l.kind, l.text, QStringLiteral("1")); });
        report(l.name, times[0], times[1], measure([&](int) { raw.run(rawLookUp(l.rawCondition, anyStock, l.limit), true); }));
    }
    for (int s = 0; s < 2; ++s) {
        std::vector<double> posting;
        for (int run = 0; run < g_runs; ++run) {
            ReturnTill &till = *returns[s];
            till.startBill();
            for (int line = 0; line < 20; ++line) {
                const ResultSet rows = till.lookUp(StockLookUp::BarCode, barCode(run * 20 + line), QStringLiteral("1"));
                till.addLine(StockRow::fromResult(rows, 0), QStringLiteral("1"), LinePrices{12.5, 10, 12.5, 100}, 0);
            }
            CheckoutInput input{QStringLiteral("250.00"), QStringLiteral("100"), QStringLiteral("250.00"), QStringLiteral("250"),
                                QStringLiteral("0"),      0,                     QString(),                false,
                                0,                        false,                 true};
            QElapsedTimer t;
            t.start();
            till.checkout(input);
            posting.push_back(t.nsecsElapsed() / 1e6);
        }
        times[s] = median(posting);
    }
    rawPosting.clear();
    for (int run = 0; run < g_runs; ++run) {
        const QString bill = QStringLiteral("RAWRETURN%1").arg(run);
        raw.run(QStringLiteral("begin"));
        for (int line = 0; line < 20; ++line)
            raw.run(QStringLiteral("insert into SaleTemp (Sale_ID,SaleTime,Stock_ID,Drug_ID,SaleAmount,InPrice,OutPrice,Customer_ID,Oper_ID,"
                                   "DrugName,Discount,SaleOnce) values ('")
                    + bill + QStringLiteral("',datetime('now'),%1,%1,1,5,12.5,0,'741','药品',100,'8')").arg(run * 20 + line + 1));
        raw.run(QStringLiteral("commit"));
        QElapsedTimer t;
        t.start();
        rawReturnCheckout(raw, bill);
        rawPosting.push_back(t.nsecsElapsed() / 1e6);
    }
    report("return posting, 20 lines", times[0], times[1], median(rawPosting));
    sqlite3_close(raw.db);
    return 0;
}
