// The sales query window's statements on a year of sales (1,000,000 sale lines, 100,000 split-pack
// lines, 50,000 insurance headers, 20,000 drugs), through the client's connection in-process, each
// beside the same statement on raw SQLite in the same run (the engine's translation of it, run on
// a copy of the same file; medians of several runs):
// - the view summary of a month and of the year, without and with a report divisor (goals: a
//   month under 2 s, the year under 10 s);
// - the supplier summary of a month from the base tables;
// - the sale-line list of a month: its count and its first 15,000 lines (goal: under 3 s);
// - the split-pack summary of a month; the insurance and the ordinary daily statistics of a month;
// - with 20,000 open till lines besides: the cashier business window's bills, abandoned and
//   cancelled lines of a day and of a month, and the cashier's own summary of a month (goals: a
//   month under 2 s).
//
//   sales_statistics [runs]

#include "bench/RowBatch.h"
#include "bench/TranslatedRaw.h"
#include "data/SocketConnection.h"
#include "statistics/CashierBusinessQuery.h"
#include "statistics/CashierSalesQuery.h"
#include "statistics/DailySalesStatistics.h"
#include "statistics/SaleLineList.h"
#include "statistics/SalesSummaryQuery.h"
#include "statistics/SplitPackSales.h"
#include "tests/support/AccountSetFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qwn;

namespace {

int g_runs = 3;
constexpr int kDrugs = 20000;
constexpr int kSales = 1000000;
constexpr int kPartSales = 100000;
constexpr int kInsurance = 50000;
constexpr int kOpenTillLines = 20000;
const QDate kYearStart(2025, 1, 1);
const QDate kMonthStart(2025, 6, 1);
const QDate kMonthEnd(2025, 6, 30);
const QString kProvider = QStringLiteral("UserQry");

QString timeOf(int line, int lines)
{
    // The product needs 64 bits: 999,999 × 31,536,000 is about 3.15e13, far past int.
    const qint64 seconds = qint64(line) * 365 * 86400 / lines;
    return QDateTime(kYearStart, QTime(0, 0)).addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void fill(SocketConnection &c)
{
    // One batcher serves every table. Each table's rows are flushed under their own head before
    // the next head is used, so no row is sent under another table's columns.
    bench::RowBatch inserts(c, kProvider);
    c.execute(kProvider, QStringLiteral("insert into SupplyerInfo (Name,PY_Code) values ('华东医药','HDYY'),('康达医药','KDYY')"));
    // The two cashier ids match the Oper_ID values of the sale, split-pack and till lines and the
    // sfr of the insurance headers.
    c.execute(kProvider, QStringLiteral("insert into UserInfo (UserID,UserName) values ('801','收银一'),('802','收银二')"));
    // Each drug's DrugNo is its number padded to six digits (drug 42 gets '000042'), its
    // manufacturer cycles through 300 names by i % 300, and every third drug (i % 3 == 0) carries
    // a DeDuctMoney of 0.5, the rest 0.
    const QString drugHead = QStringLiteral("insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,Manufacturer,ShlV,DrugType,DeDuctMoney) values ");
    for (int i = 1; i <= kDrugs; ++i)
        inserts.add(drugHead, QStringLiteral("('%1','YP%2','药品%2','10片','药厂%3',13,'西药',%4)")
                          .arg(i, 6, 10, QLatin1Char('0'))
                          .arg(i)
                          .arg(i % 300)
                          .arg(i % 3 ? 0 : 0.5));
    inserts.flush(drugHead);
    const QString stockHead = QStringLiteral("insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,PasselNO,InStockTotal,InVoiceNo) values ");
    // One batch per drug, with Stock_ID equal to Drug_ID. Even drugs go to supplier 1 and odd ones
    // to supplier 2, and every tenth batch has invoice 'H', which the user invoice filters below
    // select.
    for (int i = 1; i <= kDrugs; ++i)
        inserts.add(stockHead, QStringLiteral("(%1,%1,%2,'P%1',1000,'%3')").arg(i).arg(1 + i % 2).arg(i % 10 ? QStringLiteral("A") : QStringLiteral("H")));
    inserts.flush(stockHead);
    const QString saleHead = QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,"
                                            "OutPrice,Customer_ID,Oper_ID,Discount,Rt,PayCode) values ");
    for (int i = 0; i < kSales; ++i) {
        // Drugs 1 to 20,000 in turn, so each drug gets 50 of the million lines, and the sale
        // line's Stock_ID equals its Drug_ID.
        const int drug = i % kDrugs + 1;
        // Three lines per Sale_ID. Every 50th line (i = 0, 50, …) has amount -1 and Rt 1; the
        // others sell 1 to 4 (i = 1 sells 2). SaleOnce is NULL on every 7th line, lines alternate
        // between cashiers 802 (even) and 801 (odd), and every 5th line has discount 95.
        inserts.add(saleHead, QStringLiteral("('LS%1','%2',%3,%3,'药品%3',%4,%5,5,12.5,0,'%6',%7,%8,'1')")
                          .arg(i / 3)
                          .arg(timeOf(i, kSales))
                          .arg(drug)
                          .arg(i % 50 ? 1 + i % 4 : -1)
                          .arg(i % 7 ? QStringLiteral("'8'") : QStringLiteral("NULL"))
                          .arg(i % 2 ? QStringLiteral("801") : QStringLiteral("802"))
                          .arg(i % 5 ? 100 : 95)
                          .arg(i % 50 ? 0 : 1));
    }
    inserts.flush(saleHead);
    const QString partHead = QStringLiteral("insert into PartSaleDetail (Sale_ID,SaleTime,Stock_ID,Part_Id,DrugName,SaleAmount,InPrice,OutPrice,"
                                            "Discount,Oper_ID) values ");
    // One split-pack line per Sale_ID, over 500 Part_Id values and the same batch cycle as the
    // sale lines.
    for (int i = 0; i < kPartSales; ++i)
        inserts.add(partHead, QStringLiteral("('LS%1','%2',%3,%4,'药品',2,0.5,1.2,100,'801')").arg(i).arg(timeOf(i, kPartSales)).arg(i % kDrugs + 1).arg(i % 500 + 1));
    inserts.flush(partHead);
    const QString ybHead = QStringLiteral("insert into sale_yb_head (rq,sfr,ybzf,zje,xjzf,bz) values ");
    // rq keeps only the date part of the time. bz is '9' on every 20th header and NULL on the
    // rest.
    for (int i = 0; i < kInsurance; ++i)
        inserts.add(ybHead, QStringLiteral("('%1','%2',20,30,10,%3)")
                        .arg(timeOf(i, kInsurance).left(10))
                        .arg(i % 2 ? QStringLiteral("801") : QStringLiteral("802"))
                        .arg(i % 20 ? QStringLiteral("NULL") : QStringLiteral("'9'")));
    inserts.flush(ybHead);
    const QString tillHead = QStringLiteral("insert into SaleTemp (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,OutPrice,"
                                            "Customer_ID,Oper_ID,Discount,HangIt) values ");
    // Four open till lines per Sale_ID; every third line (i % 3 == 0) is marked HangIt 1.
    for (int i = 0; i < kOpenTillLines; ++i)
        inserts.add(tillHead, QStringLiteral("('LS%1','%2',%3,%3,'药品%3',1,12.5,0,'%4',100,%5)")
                          .arg(i / 4)
                          .arg(timeOf(i, kOpenTillLines))
                          .arg(i % kDrugs + 1)
                          .arg(i % 2 ? QStringLiteral("801") : QStringLiteral("802"))
                          .arg(i % 3 ? 0 : 1));
    inserts.flush(tillHead);
    // Runs after every insert and before the backup, so both the engine and the raw copy see the
    // filled tables with fresh statistics.
    c.execute(kProvider, QStringLiteral("exec sp_updatestats"));
}

void measure(SocketConnection &c, bench::TranslatedRaw &raw, const char *what, const Sql &tsql, double goalMs = 0)
{
    bench::measureQuery(c, raw, g_runs, what, tsql.text(), goalMs);
}

// The range runs from 00:00:00 of start to 23:59:59 of end, so the whole end day counts. Divisor 0
// gives the plain summary and 2 the report-divisor variant.
SalesSummaryInput summary(const QDate &start, const QDate &end, int divisor)
{
    SalesSummaryInput input;
    input.start = QDateTime(start, QTime(0, 0));
    input.end = QDateTime(end, QTime(23, 59, 59));
    input.salesDivisor = divisor;
    input.writeOff = SalesStatisticsRules::WithoutWriteOffs;
    input.userInvoiceNo = QStringLiteral("H");
    return input;
}

} // namespace

int main(int argc, char *argv[])
{
    bench::configureSqlite();
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives atoi's 0, which max raises to one run.
    if (argc > 1)
        g_runs = std::max(1, std::atoi(argv[1]));
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    std::printf("filling %d sale lines, %d split-pack lines, %d insurance headers...\n", kSales, kPartSales, kInsurance);
    std::fflush(stdout);
    fill(c);
    // Declared before raw, so the folder outlives the SQLite connection opened inside it.
    QTemporaryDir rawFolder;
    // The backup must follow fill and the statistics update, so the raw copy holds exactly the
    // measured data.
    c.execute(kProvider, QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='sales.bak'"));
    // The engine writes the backup under the fixture home's Backup folder. Copying it gives raw
    // SQLite the same file without touching the engine's own.
    QFile::copy(set.home().path() + QStringLiteral("Backup/sales.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    bench::TranslatedRaw raw(rawFolder.filePath(QStringLiteral("raw.db")));

    // 2025-12-31, the last day that timeOf fills.
    const QDate yearEnd = kYearStart.addYears(1).addDays(-1);
    measure(c, raw, "view summary, a month", SalesSummaryQuery::statement(summary(kMonthStart, kMonthEnd, 0)), 2000);
    measure(c, raw, "view summary, a month, divisor 2", SalesSummaryQuery::statement(summary(kMonthStart, kMonthEnd, 2)), 2000);
    measure(c, raw, "view summary, the year", SalesSummaryQuery::statement(summary(kYearStart, yearEnd, 0)), 10000);
    measure(c, raw, "view summary, the year, divisor 2", SalesSummaryQuery::statement(summary(kYearStart, yearEnd, 2)), 10000);
    // Supplier 1 owns the even-numbered batches, so half the month's lines match.
    SalesSummaryInput bySupplier = summary(kMonthStart, kMonthEnd, 0);
    bySupplier.name = QStringLiteral("华东医药");
    bySupplier.supplierId = QStringLiteral("1");
    measure(c, raw, "supplier summary, a month", SalesSummaryQuery::statement(bySupplier), 2000);

    // timeOf spreads lines evenly, so June holds about 30/365 of the million, roughly 82,000
    // lines.
    const Sql count = SaleLineList::countStatement(kMonthStart, kMonthEnd);
    // The first cell of the count's result is passed to the list statement below, so the count
    // must run first.
    const int lines = c.query(kProvider, count).value(0, 0).toInt();
    measure(c, raw, "sale lines of a month: the count", count);
    SaleLineInput list;
    list.start = kMonthStart;
    list.end = kMonthEnd;
    list.writeOff = SalesStatisticsRules::WithoutWriteOffs;
    list.userInvoiceNo = QStringLiteral("H");
    measure(c, raw, "sale lines of a month: the first 15,000", SaleLineList::statement(list, lines), 3000);

    SplitPackInput split;
    split.start = QDateTime(kMonthStart, QTime(0, 0));
    split.end = QDateTime(kMonthEnd, QTime(23, 59, 59));
    measure(c, raw, "split-pack summary, a month", SplitPackSales::summaryStatement(split, true), 2000);
    measure(c, raw, "insurance statistics, a month",
            DailySalesStatistics::insuranceStatement(kMonthStart, kMonthEnd, QStringLiteral("全部"), false), 2000);
    measure(c, raw, "insurance sales total, a month",
            DailySalesStatistics::salesTotalStatement(kMonthStart, kMonthEnd, QStringLiteral("全部"), false), 2000);
    measure(c, raw, "ordinary statistics, a month",
            DailySalesStatistics::ordinaryStatement(kMonthStart, kMonthEnd, QString(), QStringLiteral("全部"), QStringLiteral("H")), 2000);

    // The cashier business window over a day and a month, every cashier, and the cashier's own summary.
    for (const auto &[what, end] : {std::pair{"a day", kMonthStart}, std::pair{"a month", kMonthEnd}}) {
        // In the first pass end equals kMonthStart, so the range is June 1 alone. The second pass
        // covers all of June.
        CashierBusinessInput business;
        business.start = kMonthStart;
        business.end = end;
        business.writeOff = SalesStatisticsRules::WithoutWriteOffs;
        business.userInvoiceNo = QStringLiteral("H");
        // qPrintable's pointer lives only until the end of the full expression, which includes the
        // measure call that uses it.
        measure(c, raw, qPrintable(QStringLiteral("cashier bills, %1").arg(QLatin1String(what))),
                CashierBusinessQuery::billsStatement(business), 2000);
        measure(c, raw, qPrintable(QStringLiteral("cashier abandoned lines, %1").arg(QLatin1String(what))),
                CashierBusinessQuery::abandonedStatement(business), 2000);
        measure(c, raw, qPrintable(QStringLiteral("cashier cancelled lines, %1").arg(QLatin1String(what))),
                CashierBusinessQuery::cancelledStatement(business), 2000);
    }
    SalesSummaryInput own = summary(kMonthStart, kMonthEnd, 0);
    // 801 is the cashier of the odd-numbered sale lines, so this summary covers half the month's
    // lines.
    own.oper = QStringLiteral("801");
    measure(c, raw, "cashier's own summary, a month", CashierSalesQuery::summaryStatement(own), 2000);
    return 0;
}
