/*
 * Checks the SQL that PurchaseBillQuery builds for bill lists, counts, statistics and contracts,
 * along with its label and title helpers, by running each statement against a small in-memory
 * shop. Before each test, init fills a fresh PurchaseRecordShop with the same stock-in lines. Each
 * test then builds a PurchaseBillFilter or PurchaseStatisticsFilter and wraps the generated SQL in
 * an outer select that picks and orders the columns to compare. test::queryRows joins each result
 * row into one '|' separated string. The contract tests first add contract lines with
 * addContracts, and then exercise markContractExecuted and deleteContract on the same connection.
 */
#include "data/DataError.h"
#include "data/NumberText.h"
#include "purchasing/PurchaseBillQuery.h"
#include "tests/purchasing/PurchaseRecordShop.h"
#include "tests/support/QueryRows.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;
using namespace Qt::StringLiterals;

// The statements of the purchase and rejected-goods bill queries against the small shop: bills
// of two suppliers, a purchase return, an other stock-in, and rejected lines.
class TestPurchaseBillQuery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void billList_data();
    void billList();
    void rejectedBillsAreNeitherRoundedNorHidden();
    void countLabel_data();
    void countLabel();
    void titles_data();
    void titles();
    void statistics_data();
    void statistics();
    void statisticsPeriod_data();
    void statisticsPeriod();
    void contractList();
    void selectingAContractWithoutOpenLinesExecutesIt();
    void contractDeletionKeepsTheRegisteredNumber();
    void contractStatisticsSumTheAmountWithTaxPerDay();

private:
    QStringList bills(PurchaseBillSource source, const PurchaseBillFilter &filter);
    PurchaseBillFilter today() const;

    // Rebuilt by init and dropped by cleanup, so every test starts from the same rows, and a test
    // that drops or recreates a table leaves the others untouched.
    std::unique_ptr<test::PurchaseRecordShop> m_shop;
};

namespace {
// Read once when the program starts, so every bill line and filter uses the same day even if the
// run crosses midnight. The bill numbers carry a fixed date in their text, but only the
// InStockTime set from this value is filtered on.
const QDate kToday = QDate::currentDate();
} // namespace

void TestPurchaseBillQuery::init()
{
    m_shop = std::make_unique<test::PurchaseRecordShop>();
    auto &s = *m_shop;
    // Quantity times price gives each line's sum: bill CR…090000A1 holds 10×5=50 of amoxicillin,
    // which the statistics show at tax rate 13, plus 3×1.111=3.333 of banlangen at rate 0. Only
    // this line carries invoice code H7.
    s.addLine(1, QStringLiteral("CR20261213090000A1"), s.amoxicillin, s.kangda, 10, 5, QStringLiteral("药房"), kToday, QStringLiteral("H7"));
    s.addLine(2, QStringLiteral("CR20261213090000A1"), s.banlangen, s.kangda, 3, 1.111);
    // A negative quantity makes this CT bill a return of -2×5=-10, or -11.3 with tax.
    s.addLine(3, QStringLiteral("CT20261213091000A1"), s.amoxicillin, s.kangda, -2, 5);
    s.addLine(4, QStringLiteral("CR20261213092000A1"), s.banlangen, s.huabei, 4, 3);
    s.addLine(5, QStringLiteral("QR20261213093000A1"), s.banlangen, s.huabei, 1, 2);
    // Dated ten days back, so this line falls outside both today's filter and the statistics
    // window that starts yesterday.
    s.addLine(6, QStringLiteral("CR20261201090000A1"), s.banlangen, s.huabei, 6, 2, QStringLiteral("药房"), kToday.addDays(-10));
    // Registers the CT number in A_Instock_ID.
    s.run(QStringLiteral("insert into A_Instock_ID (InStock_ID) values ('CT20261213091000A1')"));
    // A rejected (不合格) line of 3×1.111 amoxicillin for the CR…092000A1 bill, stored in
    // Stockinfo_js and carrying invoice code H7. Only the Rejected source reads it.
    s.run(QStringLiteral("insert into Stockinfo_js (Stock_ID,InStock_ID,Drug_ID,Supplyer_ID,InStockTime,InStockTotal,InPrice,InStockMoney,InVoiceNo,Quality) "
                         "values (90,'CR20261213092000A1',") + QString::number(s.amoxicillin) + QLatin1Char(',') + QString::number(s.huabei)
          + QLatin1Char(',') + Sql::text(kToday.toString(QStringLiteral("yyyy-MM-dd"))).text() + QStringLiteral(",3,1.111,3.333,'H7','不合格')"));
}

void TestPurchaseBillQuery::cleanup()
{
    m_shop.reset();
}

PurchaseBillFilter TestPurchaseBillQuery::today() const
{
    PurchaseBillFilter f;
    // Spans the whole of today, from midnight to 23:59:59.
    f.from = QDateTime(kToday, QTime(0, 0));
    f.to = QDateTime(kToday, QTime(23, 59, 59));
    return f;
}

QStringList TestPurchaseBillQuery::bills(PurchaseBillSource source, const PurchaseBillFilter &filter)
{
    // Selects the bill number, supplier name and summed amount with tax from billList, ordered by
    // number so that the rows compare in a fixed order.
    return test::queryRows(m_shop->connection(), QStringLiteral("select InStock_ID,Name,shlvMoney from (") + PurchaseBillQuery::billList(source, filter).text()
                                                     + QStringLiteral(") x order by InStock_ID"));
}

void TestPurchaseBillQuery::billList_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");
    // 50×1.13 + 3.333 = 59.833, rounded to the cent as 59.83.
    const QString cr1 = QStringLiteral("CR20261213090000A1|康达医药|59.83");
    // 4×3=12 at rate 0.
    const QString cr2 = QStringLiteral("CR20261213092000A1|华北医药|12");
    // The return: -10×1.13 = -11.3.
    const QString ct = QStringLiteral("CT20261213091000A1|康达医药|-11.3");
    const QString qr = QStringLiteral("QR20261213093000A1|华北医药|2");
    QTest::newRow("today, sums with tax rounded to cents") << QString() << QString() << QStringList{cr1, cr2, ct, qr};
    QTest::newRow("bill number") << u"bill"_s << u"CR20261213092000A1"_s << QStringList{cr2};
    // The quote is passed as part of the number, so the filter matches no bill instead of breaking
    // the statement.
    QTest::newRow("a quote in the bill number") << u"bill"_s << u"CR'1"_s << QStringList{};
    QTest::newRow("supplier") << u"supplier"_s << u"康达医药"_s << QStringList{cr1, ct};
    // 全部 as the supplier works like no supplier filter, and all four bills are listed.
    QTest::newRow("supplier 全部") << u"supplier"_s << u"全部"_s << QStringList{cr1, cr2, ct, qr};
    QTest::newRow("maker") << u"maker"_s << u"系统管理员"_s << QStringList{cr1, cr2, ct, qr};
    QTest::newRow("another maker") << u"maker"_s << u"张三"_s << QStringList{};
    // A serial range of 2 to 4 keeps only the CR…092000A1 and CT bills.
    QTest::newRow("serials 2 to 4 leave out the unregistered QR bill") << u"serial"_s << u"2-4"_s << QStringList{cr2, ct};
    // Hiding H7 drops only that invoice's line, so the first bill keeps just its 3.333 of
    // banlangen, shown as 3.33. The other bills are unchanged.
    QTest::newRow("hidden invoice code of a line") << u"hidden"_s << u"H7"_s << QStringList{u"CR20261213090000A1|康达医药|3.33"_s, cr2, ct, qr};
}

void TestPurchaseBillQuery::billList()
{
    QFETCH(QString, box);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    // Every row starts from today's range and sets at most one more filter field, chosen by box.
    // An empty box leaves the date filter alone.
    PurchaseBillFilter f = today();
    if (box == QLatin1String("bill"))
        f.billNumber = value;
    else if (box == QLatin1String("supplier"))
        f.supplier = value;
    else if (box == QLatin1String("maker"))
        f.maker = value;
    else if (box == QLatin1String("hidden"))
        f.hiddenInvoice = value;
    else if (box == QLatin1String("serial")) {
        f.serialRange = true;
        // "2-4" splits at the dash into serialFrom 2 and serialTo 4.
        f.serialFrom = value.section(QLatin1Char('-'), 0, 0).toInt();
        f.serialTo = value.section(QLatin1Char('-'), 1).toInt();
    }
    QCOMPARE(bills(PurchaseBillSource::Accepted, f), expected);
    // billCount under the same filter must equal the number of rows billList returns.
    QCOMPARE(m_shop->scalar(PurchaseBillQuery::billCount(PurchaseBillSource::Accepted, f).text()), double(expected.size()));
}

void TestPurchaseBillQuery::rejectedBillsAreNeitherRoundedNorHidden()
{
    // Sets the invoice to hide and a serial range of 100 to 200, to show that the Rejected source
    // ignores both.
    PurchaseBillFilter f = today();
    f.hiddenInvoice = QStringLiteral("H7");
    f.serialRange = true;
    f.serialFrom = 100;
    f.serialTo = 200;
    // The rejected line's 3×1.111×1.13 = 3.76629 comes back unrounded, although H7 is hidden and
    // no serial falls in range.
    QCOMPARE(bills(PurchaseBillSource::Rejected, f), QStringList{QStringLiteral("CR20261213092000A1|华北医药|3.76629")});
    // billLinesSql for the Rejected source and that bill returns the single rejected line.
    QCOMPARE(test::queryRows(m_shop->connection(), PurchaseBillQuery::billLinesSql(PurchaseBillSource::Rejected, QStringLiteral("CR20261213092000A1")).text())
                 .size(),
             1);
}

void TestPurchaseBillQuery::countLabel_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("label");
    // When more bills exist than are shown, the label gives the total and the shown count. When
    // the two are equal, or both zero, it gives just the count.
    QTest::newRow("more than shown") << 12345 << 10000 << u"计次:(总)12345,显示前10000"_s;
    QTest::newRow("exactly 10000") << 10000 << 10000 << u"计次:10000"_s;
    QTest::newRow("none") << 0 << 0 << u"计次:0"_s;
}

void TestPurchaseBillQuery::countLabel()
{
    QFETCH(int, total);
    QFETCH(int, shown);
    QFETCH(QString, label);
    QCOMPARE(PurchaseBillQuery::countLabel(total, shown), label);
}

void TestPurchaseBillQuery::titles_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("printedFromDisplay");
    QTest::newRow("purchase") << u"CR20261213090000A1"_s << u"采购入库单"_s << u"采购清单"_s << u"采购清单"_s;
    // A CR at the end of a QR number still gives the other-stock titles. displayPrintTitleWord
    // gives 采购清单 for the QR and QT numbers, and only the return keeps its own word.
    QTest::newRow("other stock-in of a user coded CR") << u"QR20261213090000CR"_s << u"其它入库单"_s << u"其它入库清单"_s << u"采购清单"_s;
    // A lower-case ct prefix is still read as a purchase return.
    QTest::newRow("purchase return") << u"ct20261213090000A1"_s << u"采购退货单"_s << u"采购退货清单"_s << u"采购退货清单"_s;
    QTest::newRow("other out-stock") << u"QT20261213090000A1"_s << u"入库单"_s << u"其它出库清单"_s << u"采购清单"_s;
}

void TestPurchaseBillQuery::titles()
{
    QFETCH(QString, number);
    QFETCH(QString, display);
    QFETCH(QString, printed);
    QFETCH(QString, printedFromDisplay);
    QCOMPARE(PurchaseBillQuery::displayTitle(number), display);
    QCOMPARE(PurchaseBillQuery::printTitleWord(number), printed);
    QCOMPARE(PurchaseBillQuery::displayPrintTitleWord(number), printedFromDisplay);
}

void TestPurchaseBillQuery::statistics_data()
{
    QTest::addColumn<bool>("byTaxRate");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("pinyin");
    QTest::addColumn<QStringList>("expected");
    const QString day = kToday.toString(QStringLiteral("yyyy-MM-dd"));
    // Per tax rate: 华北 has 4@3 + 1@2 = 5 units and 14. 康达 at rate 0 has the 3.333 of banlangen. 康达
    // at rate 13 has 10−2 = 8 units, 56.5−11.3 = 45.2 with tax and 50−10 = 40 without.
    QTest::newRow("per tax rate and supplier") << true << 0 << QString()
                                               << QStringList{u"|0|华北医药|5|14|14"_s, u"|0|康达医药|3|3.333|3.333"_s, u"|13|康达医药|8|45.2|40"_s};
    // Per day, the two rates of 康达 merge: 10+3−2 = 11 units, 59.833−11.3 = 48.533 and 43.333.
    QTest::newRow("per day and supplier") << false << 0 << QString()
                                          << QStringList{day + u"||华北医药|5|14|14"_s, day + u"||康达医药|11|48.533|43.333"_s};
    // Direction 1 leaves out the return, so 康达 at rate 13 becomes 10, 56.5 and 50. The QR other
    // stock-in stays in 华北's total.
    QTest::newRow("purchases only") << true << 1 << QString()
                                    << QStringList{u"|0|华北医药|5|14|14"_s, u"|0|康达医药|3|3.333|3.333"_s, u"|13|康达医药|10|56.5|50"_s};
    // Direction 2 keeps only the CT return line.
    QTest::newRow("returns only") << true << 2 << QString() << QStringList{u"|13|康达医药|-2|-11.3|-10"_s};
    // The pinyin filter blg keeps only the banlangen rows.
    QTest::newRow("pinyin") << true << 0 << u"blg"_s << QStringList{u"|0|华北医药|5|14|14"_s, u"|0|康达医药|3|3.333|3.333"_s};
}

void TestPurchaseBillQuery::statistics()
{
    QFETCH(bool, byTaxRate);
    QFETCH(int, direction);
    QFETCH(QString, pinyin);
    QFETCH(QStringList, expected);
    PurchaseStatisticsFilter f;
    // Starting yesterday keeps today's lines but not the one dated ten days back.
    f.start = kToday.addDays(-1);
    f.end = kToday;
    f.byTaxRate = byTaxRate;
    f.direction = direction;
    f.pinyin = pinyin;
    // Both layouts give six columns, with a blank in place of the one not grouped on, and round
    // the money to 4 places so the sums compare as text.
    const QString select = byTaxRate ? QStringLiteral("select '',shlv,Name,InStocktotal,Round(InStockMoney,4),Round(InStockMoney2,4) from (")
                                     : QStringLiteral("select InStocktime,'',Name,InStocktotal,Round(InStockMoney,4),Round(InStockMoney2,4) from (");
    QStringList rows = test::queryRows(m_shop->connection(), select + PurchaseBillQuery::statisticsSql(PurchaseBillSource::Accepted, f).text()
                                                                 + QStringLiteral(") x order by 1,2,3"));
    // The first field is cut to its date: the text before the first space, at most 10 characters,
    // joined to everything after the first '|'.
    if (!byTaxRate) // the day texts as the view gives them
        for (QString &row : rows)
            row = row.section(QLatin1Char(' '), 0, 0).left(10) + QLatin1Char('|') + row.section(QLatin1Char('|'), 1);
    QCOMPARE(rows, expected);
}

void TestPurchaseBillQuery::statisticsPeriod_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("period");
    QTest::newRow("all") << 0 << 0 << u"统计时间：2026-12-01 至 2026-12-13【全部】"_s;
    QTest::newRow("purchases") << 0 << 1 << u"统计时间：2026-12-01 至 2026-12-13【进货统计】"_s;
    QTest::newRow("returns") << 0 << 2 << u"统计时间：2026-12-01 至 2026-12-13【退货统计】"_s;
    QTest::newRow("rejected goods") << 1 << 0 << u"统计时间：2026-12-01 至 2026-12-13【拒收统计】"_s;
    QTest::newRow("contracts") << 2 << 0 << u"统计时间：2026-12-01 至 2026-12-13"_s;
}

void TestPurchaseBillQuery::statisticsPeriod()
{
    QFETCH(int, source);
    QFETCH(int, direction);
    QFETCH(QString, period);
    // Maps the row's source index to the enum: 0 Accepted, 1 Rejected, 2 Contract.
    const PurchaseBillSource sources[] = {PurchaseBillSource::Accepted, PurchaseBillSource::Rejected, PurchaseBillSource::Contract};
    QCOMPARE(PurchaseBillQuery::statisticsPeriod(sources[source], QDate(2026, 12, 1),
                                                 QDate(2026, 12, 13), direction),
             period);
}

namespace {

// Contract HT1 of two fully received lines, not yet marked executed; HT2 with an open line.
void addContracts(test::PurchaseRecordShop &s)
{
    const QString day = Sql::text(kToday.toString(QStringLiteral("yyyy-MM-dd"))).text();
    // finishAmount is the received quantity. flag2, which markContractExecuted sets, starts at 0
    // on every line.
    const QString head = QStringLiteral("insert into Stock_cght (Stock_id,inStock_ID,Drug_ID,Supplyer_ID,InStockTime,InStockTotal,Inprice,"
                                        "InStockMoney,oper_ID,finishAmount,flag,flag2) values (");
    s.run(head + QStringLiteral("1,'HT1',") + QString::number(s.amoxicillin) + QLatin1Char(',') + QString::number(s.kangda) + QLatin1Char(',') + day
          + QStringLiteral(",10,5,50,'系统管理员',10,1,0)"));
    s.run(head + QStringLiteral("2,'HT1',") + QString::number(s.banlangen) + QLatin1Char(',') + QString::number(s.kangda) + QLatin1Char(',') + day
          + QStringLiteral(",2,3,6,'系统管理员',2,1,0)"));
    // HT2 has 4 ordered and only 1 received, so it keeps an open line.
    s.run(head + QStringLiteral("3,'HT2',") + QString::number(s.banlangen) + QLatin1Char(',') + QString::number(s.huabei) + QLatin1Char(',') + day
          + QStringLiteral(",4,3,12,'张三',1,0,0)"));
    // Registers both contract numbers in A_Instock_ID_ht. The deletion test checks that this row
    // outlives the contract.
    s.run(QStringLiteral("insert into A_Instock_ID_ht (InStock_ID) values ('HT1')"));
    s.run(QStringLiteral("insert into A_Instock_ID_ht (InStock_ID) values ('HT2')"));
}

} // namespace

void TestPurchaseBillQuery::contractList()
{
    addContracts(*m_shop);
    PurchaseBillFilter f = today();
    // Contract lines carry no invoice code, so hiding H7 changes none of their sums.
    f.hiddenInvoice = QStringLiteral("H7");
    const QString select = QStringLiteral("select InStock_ID,Name,Oper_Id,flag2,shlvMoney from (");
    // HT1 is 50×1.13 + 6 = 62.5, with banlangen at rate 0. HT2 is 4×3 = 12.
    QCOMPARE(test::queryRows(m_shop->connection(), select + PurchaseBillQuery::billList(PurchaseBillSource::Contract, f).text() + QStringLiteral(") x order by 1")),
             QStringList({u"HT1|康达医药|系统管理员|0|62.5"_s, u"HT2|华北医药|张三|0|12"_s}));
    // The maker filter matches the contract's oper_ID, leaving only HT2.
    f.maker = QStringLiteral("张三");
    QCOMPARE(test::queryRows(m_shop->connection(), select + PurchaseBillQuery::billList(PurchaseBillSource::Contract, f).text() + QStringLiteral(") x")),
             QStringList({u"HT2|华北医药|张三|0|12"_s}));
}

void TestPurchaseBillQuery::selectingAContractWithoutOpenLinesExecutesIt()
{
    addContracts(*m_shop);
    // Each contract is marked twice, so a repeated call must leave the same flags as a single one.
    for (int twice = 0; twice < 2; ++twice)
        for (const char *number : {"HT1", "HT2"})
            markContractExecuted(m_shop->connection(), QString::fromLatin1(number));
    // HT1 has no open lines, so both its lines get flag2 1. HT2's line stays 0 because only 1 of 4
    // was received.
    QCOMPARE(test::queryRows(m_shop->connection(), QStringLiteral("select Stock_id,flag2 from Stock_cght order by Stock_id")),
             QStringList({u"1|1"_s, u"2|1"_s, u"3|0"_s}));
}

void TestPurchaseBillQuery::contractDeletionKeepsTheRegisteredNumber()
{
    addContracts(*m_shop);
    // Without OperLog the deletion cannot write its log entry.
    m_shop->run(QStringLiteral("drop table OperLog"));
    // The call throws DataError, and the count that follows shows that both HT1 lines are still
    // there.
    QVERIFY_THROWS_EXCEPTION(DataError, deleteContract(m_shop->connection(), QStringLiteral("系统管理员"), QStringLiteral("HT1")));
    QCOMPARE(m_shop->scalar(QStringLiteral("select count(*) from Stock_cght where InStock_ID='HT1'")), 2.0);
    // Recreates OperLog with the columns the deletion writes, so the second attempt can succeed.
    m_shop->run(QStringLiteral("CREATE TABLE OperLog (AutoIndex int identity(1,1) NOT NULL PRIMARY KEY, ADate datetime, UserName varchar(50), Memo varchar(2000))"));
    deleteContract(m_shop->connection(), QStringLiteral("系统管理员"), QStringLiteral("HT1"));
    QCOMPARE(test::queryRows(m_shop->connection(), QStringLiteral("select InStock_ID from Stock_cght")), QStringList{u"HT2"_s});
    // The number stays registered in A_Instock_ID_ht after its lines are deleted.
    QCOMPARE(m_shop->scalar(QStringLiteral("select count(*) from A_Instock_ID_ht where InStock_ID='HT1'")), 1.0);
    QVERIFY(m_shop->text(QStringLiteral("select Memo from OperLog")).endsWith(QStringLiteral("★★★删除了采购合同：HT1")));
}

void TestPurchaseBillQuery::contractStatisticsSumTheAmountWithTaxPerDay()
{
    addContracts(*m_shop);
    PurchaseStatisticsFilter f;
    f.start = kToday;
    f.end = kToday;
    f.byTaxRate = false;
    // Grouped per day and supplier. 康达 sums 10+2 = 12 units, 56.5+6 = 62.5 with tax and 50+6 = 56
    // without. 华北 has 4 units, 12 and 12.
    QCOMPARE(test::queryRows(m_shop->connection(), QStringLiteral("select Name,InStocktotal,Round(InStockMoney,4),Round(InStockMoney2,4) from (")
                                                     + PurchaseBillQuery::statisticsSql(PurchaseBillSource::Contract, f).text()
                                                     + QStringLiteral(") x order by 1")),
             QStringList({u"华北医药|4|12|12"_s, u"康达医药|12|62.5|56"_s}));
}

QWN_TEST_GUILESS_MAIN(TestPurchaseBillQuery)
#include "tst_purchasebillquery.moc"
