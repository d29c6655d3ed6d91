/*
 * Renders receipts as lists of text lines and compares their GB18030 bytes with golden files. Each
 * row starts from the same walk-in receipt, then changes fields or swaps in a reprint or handover
 * record before rawReceiptLines, rawReprintLines or rawHandoverLines builds the lines and
 * receiptBytes encodes them. Setting QWN6100_WRITE_GOLDEN rewrites the golden file before the
 * comparison, so that run always matches. Every line is also measured with receiptColumns against
 * kReceiptColumns. One test instead posts bills through RetailTill on a fixture database and
 * checks which bill a reprint finds.
 */
#include "tests/support/GbDecoding.h"
#include "money/Money.h"
#include "selling/RawReceipt.h"
#include "selling/ReceiptPaper.h"
#include "selling/RetailTill.h"
#include "tests/selling/TillFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

// Raw receipts of 32 printer columns, byte for byte against golden files in GB18030.
class TestRawReceipt : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void receiptBytes_data();
    void receiptBytes();
    void figuresStayApart_data();
    void figuresStayApart();
    void centredTitles_data();
    void centredTitles();
    void reprintFindsTheCashiersBills();
};

namespace {

RawReceipt walkInReceipt()
{
    // The base receipt: two lines of 25 and 3 give the 28.00 totals, and quantities 2 + 1 give the
    // item count of 3.00.
    RawReceipt r;
    r.companyName = QStringLiteral("岚川大药房");
    r.companyAddress = QStringLiteral("江城路8号");
    r.companyTel = QStringLiteral("0571-8888888");
    r.userId = QStringLiteral("741");
    r.billNo = QStringLiteral("LS20241213101500 71");
    r.serial = QStringLiteral("12");
    r.serverTime = QDateTime(QDate(2024, 12, 13), QTime(10, 15, 0));
    r.lines = {{QStringLiteral("阿莫西林胶囊"), QStringLiteral("0.25g*24粒"), QStringLiteral("P20240101"), QStringLiteral("华北制药"), 2, 12.5, 25},
               {QStringLiteral("维生素C片"), QStringLiteral("100片"), QStringLiteral("VC-7"), QStringLiteral("东北制药"), 1, 3, 3}};
    r.totalBefore = QStringLiteral("28.00");
    r.totalAfter = QStringLiteral("28.00");
    r.cash = QStringLiteral("30");
    r.change = QStringLiteral("2");
    r.itemCount = QStringLiteral("3.00");
    // The empty middle footer is kept, so the golden files hold a blank line between the two
    // others.
    r.footers = {QStringLiteral("***********祝您健康!***********"), QString(), QStringLiteral("谢谢惠顾")};
    r.feedLines = 4;
    return r;
}

// The cash panel's figures: the bill before and after its discount, the cash and the change.
void setPanel(RawReceipt &r, double before, double after, const QString &cash, const QString &change)
{
    // The saving is derived here, not given. Worked: 100 before and 95.5 after give 4.5, printed
    // as "已优惠:  4.50".
    r.totalBefore = money::text(before);
    r.totalAfter = money::text(after);
    r.cash = cash;
    r.change = change;
    r.saved = before - after;
}

// A member's sale with the member's points printed, 1000 spent before.
void setMember(RawReceipt &r, const QString &card, int countPoint)
{
    r.member = true;
    r.cardText = card;
    r.printMemberInfo = true;
    r.memberCountPoint = countPoint;
    r.memberConsume = 1000;
}

QString golden(const QString &name)
{
    // Goldens are read from the source tree, not the build tree, so writing them updates the
    // checked-in files.
    return QStringLiteral(QWN6100_SOURCE_DIR "/tests/selling/receipts/") + name + QStringLiteral(".txt");
}

} // namespace

void TestRawReceipt::receiptBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("walk-in") << QStringLiteral("walkin");
    QTest::newRow("member with points") << QStringLiteral("member_points");
    QTest::newRow("batch and maker") << QStringLiteral("batch_maker");
    QTest::newRow("three doses") << QStringLiteral("herbal_doses");
    QTest::newRow("special totals") << QStringLiteral("special_totals");
    QTest::newRow("three decimals") << QStringLiteral("decimals3");
    QTest::newRow("reprint") << QStringLiteral("reprint");
    QTest::newRow("return, walk-in") << QStringLiteral("return_walkin");
    QTest::newRow("return, member") << QStringLiteral("return_member");
    QTest::newRow("return, reprint") << QStringLiteral("return_reprint");
    QTest::newRow("a line of 100000.00") << QStringLiteral("amount_100000");
    QTest::newRow("12345678.90, a long member number") << QStringLiteral("amount_12345678");
    QTest::newRow("handover of large figures") << QStringLiteral("handover_large");
}

void TestRawReceipt::receiptBytes()
{
    QFETCH(QString, name);
    RawReceipt r = walkInReceipt();
    QStringList lines;
    // Left at -1 unless rawReceiptLines writes it; only the member_points row checks it.
    int points = -1;
    if (name == QLatin1String("member_points")) {
        setPanel(r, 100, 95.5, QStringLiteral("100"), QStringLiteral("4.5"));
        setMember(r, QStringLiteral("8001"), 10);
    } else if (name == QLatin1String("batch_maker")) {
        r.passelNoManu = true;
        // A batch number of 35 characters, longer than the paper, so the width check below holds
        // only if it is broken across lines.
        r.lines[0].passelNo = QStringLiteral("B1234567890123456789012345678901234");
    } else if (name == QLatin1String("herbal_doses")) {
        r.herbal = true;
        r.doses = 3;
        setPanel(r, 45, 45, QStringLiteral("50"), QStringLiteral("5"));
    } else if (name == QLatin1String("special_totals")) {
        r.printTotals = true;
        r.specialTotal = QStringLiteral("25.00");
        r.ordinaryTotal = QStringLiteral("3.00");
    } else if (name == QLatin1String("decimals3")) {
        r.priceDecimals = 3;
    } else if (name == QLatin1String("amount_100000")) {
        // Worked: 100000 + 123456.7 = 223456.7, and change 300000 − 223456.7 = 76543.3; the
        // quantities 10 + 10 give 20.00.
        r.lines = {{QStringLiteral("血糖仪"), QString(), QString(), QString(), 10, 10000, 100000},
                   {QStringLiteral("制氧机"), QString(), QString(), QString(), 10, 12345.67, 123456.7}};
        setPanel(r, 223456.7, 223456.7, QStringLiteral("300000"), QStringLiteral("76543.3"));
        r.itemCount = QStringLiteral("20.00");
    } else if (name == QLatin1String("amount_12345678")) {
        r.lines = {{QStringLiteral("进口抗肿瘤药"), QString(), QString(), QString(), 3, 4115226.3, 12345678.9}};
        // The saving is 12345678.9 − 11111111.01 = 1234567.89; the cash is exact, so the change is
        // 0. The 16-digit card pushes the header past the paper's width.
        setPanel(r, 12345678.9, 11111111.01, QStringLiteral("11111111.01"), QStringLiteral("0"));
        r.itemCount = QStringLiteral("3.00");
        setMember(r, QStringLiteral("6228480012345678"), 1);
    }
    // The return rows keep the base's positive lines and totals and set negated, so 2 × 12.50
    // prints as "-2.00" and "-25.00", and the item count of 3.00 prints as "-3.00".
    if (name.startsWith(QLatin1String("return_"))) {
        // The return till's words; its open lines are positive, the receipt shows them negative.
        r.titleWord = QStringLiteral("零售退货单");
        r.dueLabel = QStringLiteral("应退:");
        r.cashLabel = QStringLiteral("实退:");
        r.herbalApplies = false;
        r.specialTotalsApply = false;
        r.serialApplies = false;
        r.negated = true;
        r.herbal = true; // the point of sale's switch has no effect here
        r.printTotals = true;
        r.billNo = QStringLiteral("TS20241213101500 71");
    }
    if (name == QLatin1String("return_member")) {
        setPanel(r, 28, 25.2, QStringLiteral("25.2"), QStringLiteral("0"));
        setMember(r, QStringLiteral("8001"), 10);
    }
    // A reprint copies the header fields from the receipt but prints its own line, 2 × 12.5 at
    // 22.5.
    if (name == QLatin1String("reprint") || name == QLatin1String("return_reprint")) {
        RawReprint p;
        p.companyName = r.companyName;
        p.companyAddress = r.companyAddress;
        p.companyTel = r.companyTel;
        p.userId = r.userId;
        p.billNo = r.billNo;
        p.serverTime = r.serverTime;
        p.lines = {{QStringLiteral("阿莫西林胶囊"), QString(), QString(), QString(), 2, 12.5, 22.5}};
        p.quantity = 2;
        p.amount = 22.5;
        if (name == QLatin1String("return_reprint")) {
            // The posted return as it stands: negative, without an added sign.
            p.titleWord = QStringLiteral("零售退货单");
            p.billNo = QStringLiteral("TS20241213101500 71");
            p.lines = {{QStringLiteral("阿莫西林胶囊"), QString(), QString(), QString(), -2, 12.5, -22.5}};
            p.quantity = -2;
            p.amount = -22.5;
        }
        p.footers = r.footers;
        lines = rawReprintLines(p);
    } else if (name == QLatin1String("handover_large")) {
        lines = rawHandoverLines(RawHandover{r.companyName, r.userId, r.serverTime, QStringLiteral("12345678.9"),
                                             QStringLiteral("1234567.89"), QStringLiteral("0"), QStringLiteral("11111111.01"), 2});
    } else {
        lines = rawReceiptLines(r, &points);
    }
    // The decoded comparison comes first so that a mismatch shows readable text; the byte
    // comparison then catches any difference the decoded text does not show.
    const QByteArray bytes = qwn::receiptBytes(lines);
    if (qEnvironmentVariableIsSet("QWN6100_WRITE_GOLDEN"))
        test::writeFile(golden(name), bytes);
    QCOMPARE(fromGb18030(bytes), fromGb18030(test::readFile(golden(name))));
    QCOMPARE(bytes, test::readFile(golden(name)));

    // No line is wider than the paper.
    for (const QString &line : lines)
        QVERIFY2(receiptColumns(line) <= kReceiptColumns, qPrintable(line));
    if (name == QLatin1String("member_points")) {
        QCOMPARE(points, 109);
        QVERIFY(lines.contains(QStringLiteral("本次积分:    9 累计积分:  109.00")));
        // Worked: 100 − 95.5 = 4.50 saved.
        QVERIFY(lines.contains(QStringLiteral("合计:  100.00 已优惠:  4.50")));
    }
    if (name == QLatin1String("return_walkin")) {
        QVERIFY(lines.contains(QStringLiteral("        -2.00    12.50   -25.00")));
        QVERIFY(lines.contains(QStringLiteral("应退:   28.00 数量:   -3.00")));
        QVERIFY(lines.contains(QStringLiteral("单号:TS20241213101500 71")));
    }
    if (name == QLatin1String("return_member"))
        QVERIFY(lines.contains(QStringLiteral("合计:   28.00 已优惠:  2.80")));
    if (name == QLatin1String("amount_100000")) {
        // The price and the amount once ran together here: "12345.67123456.70".
        QVERIFY(lines.contains(QStringLiteral("       10.00 12345.67 123456.70")));
        QVERIFY(lines.contains(QStringLiteral("名称    数量     单价      金额")));
    }
    if (name == QLatin1String("amount_12345678")) {
        // The header and the total part at a field where they would pass the paper's edge.
        QCOMPARE(lines.mid(1, 2), (QStringList{QStringLiteral("收银:741"), QStringLiteral("会员:6228480012345678")}));
        QVERIFY(lines.contains(QStringLiteral("合计:12345678.90")));
        QCOMPARE(lines.at(lines.indexOf(QStringLiteral("合计:12345678.90")) + 1), QStringLiteral("已优惠:1234567.89"));
        QVERIFY(lines.contains(QStringLiteral("     3.00 4115226.30 12345678.90")));
    }
    if (name == QLatin1String("handover_large"))
        QCOMPARE(lines.at(lines.indexOf(QStringLiteral("冲销金额(包括收银实时退货):")) + 1), QStringLiteral("1234567.89"));
    if (name == QLatin1String("herbal_doses"))
        QVERIFY(lines.contains(QStringLiteral("15.000*3(贴)=45.00")));
    if (name == QLatin1String("decimals3")) {
        QVERIFY(lines.contains(QStringLiteral("         2.00   12.500   25.000")));
        // With no setPanel call the receipt has no saving, so no 已优惠 line is printed.
        QVERIFY(!lines.join(u'\n').contains(QStringLiteral("已优惠")));
    }
}

// The figures lines of one bill line under the heading: each value keeps a blank before it, and
// the amount ends where its title does.
void TestRawReceipt::figuresStayApart_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("negated");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("ordinary") << 2.0 << 12.5 << 25.0 << 2 << false << QStringList{QStringLiteral("         2.00    12.50    25.00")};
    // 9999999.99 at two decimals still fits: the quantity field narrows, so each figure keeps one
    // blank before it.
    QTest::newRow("9,999,999.99") << 1.0 << 9999999.99 << 9999999.99 << 2 << false
                                  << QStringList{QStringLiteral("     1.00 9999999.99 9999999.99")};
    // Negated, the amount grows by its sign to 11 characters, and the line still ends exactly at
    // column 32.
    QTest::newRow("returned, 9,999,999.99") << 1.0 << 9999999.99 << 9999999.99 << 2 << true
                                            << QStringList{QStringLiteral("    -1.00 9999999.99 -9999999.99")};
    QTest::newRow("four decimals, 9,999,999.9") << 1000.0 << 9999.9999 << 9999999.9 << 4 << false
                                                << QStringList{QStringLiteral("  1000.00 9999.9999 9999999.9000")};
    // Too wide for one line: the amount under its column on a line of its own.
    QTest::newRow("four decimals, returned 9,999,999.999") << 10.0 << 999999.9999 << 9999999.999 << 4 << true
                                                           << QStringList{QStringLiteral("       -10.00 999999.9999"),
                                                                          QStringLiteral("                  -9999999.9990")};
}

void TestRawReceipt::figuresStayApart()
{
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(double, amount);
    QFETCH(int, decimals);
    QFETCH(bool, negated);
    QFETCH(QStringList, expected);
    RawReceipt r = walkInReceipt();
    // A single line, so the name appears once, and its figures follow on the next lines.
    r.lines = {{QStringLiteral("制氧机"), QString(), QString(), QString(), quantity, price, amount}};
    r.priceDecimals = decimals;
    r.negated = negated;
    const QStringList lines = rawReceiptLines(r);
    const qsizetype name = lines.indexOf(QStringLiteral("制氧机"));
    QCOMPARE(lines.mid(name + 1, expected.size()), expected);
    // The column heading stands two lines above the name; its width must equal the last figures
    // line, so the amount's end lines up with its title.
    const QString heading = lines.at(name - 2);
    QVERIFY2(heading.startsWith(QStringLiteral("名称")), qPrintable(heading));
    QCOMPARE(receiptColumns(heading), receiptColumns(expected.constLast()));
}

void TestRawReceipt::centredTitles_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QStringList>("expected");
    // Worked: 7 double-width characters plus 零售单 take 20 columns, and (32 − 20) / 2 = 6 blanks
    // lead the line.
    QTest::newRow("20 bytes") << QStringLiteral("岚川素大药房店") << QStringList{QStringLiteral("      岚川素大药房店零售单")};
    // Worked: 1 + 6 + 6 = 13 columns; (32 − 13) / 2 rounds down to 9 blanks.
    QTest::newRow("odd width") << QStringLiteral("A大药房") << QStringList{QStringLiteral("         A大药房零售单")};
    // Four bytes of GB18030, one double-width character on the printer.
    QTest::newRow("a character beyond GBK") << QStringLiteral("𠮷祥大药房") << QStringList{QStringLiteral("        𠮷祥大药房零售单")};
    // Exactly 32 columns, so no blanks at all.
    QTest::newRow("32 columns") << QStringLiteral("岚川素大药房连锁公司江城店") << QStringList{QStringLiteral("岚川素大药房连锁公司江城店零售单")};
    // Too wide for the paper: the title word on a line of its own.
    QTest::newRow("36 columns") << QStringLiteral("岚川素大药房连锁有限公司江城店")
                                << QStringList{QStringLiteral(" 岚川素大药房连锁有限公司江城店"), QStringLiteral("             零售单")};
}

void TestRawReceipt::centredTitles()
{
    QFETCH(QString, company);
    QFETCH(QStringList, expected);
    RawReceipt r = walkInReceipt();
    r.companyName = company;
    QCOMPARE(rawReceiptLines(r).mid(0, expected.size()), expected);
}

// The reprint takes the cashier's bills of yesterday and today, newest first.
void TestRawReceipt::reprintFindsTheCashiersBills()
{
    test::TillFixture shop;
    const int batch = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 10, 12.5, 8);
    RetailTill till(shop.connection(), QStringLiteral("741"));
    QStringList bills;
    // Four bills of 2 at 12.5 and discount 90, each 22.5; bill i is shifted i minutes later, so
    // the later bills are the newer ones.
    for (int i = 0; i < 4; ++i) {
        till.startBill();
        const StockRow row = shop.stockRow(batch);
        till.addLine(row, QStringLiteral("2"), LinePrices{12.5, 12.5, 12.5, 90}, 0);
        CheckoutInput input{25, 100, 22.5, 22.5, 0, QString(), false, 0, false, true};
        till.checkout(input);
        bills << till.billNo();
        shop.connection().execute(QStringLiteral("CommandQry"),
                                  QStringLiteral("update SaleDetail set SaleTime=dateadd(minute,%1,SaleTime) where Sale_ID='%2'")
                                      .arg(i)
                                      .arg(till.billNo()));
    }
    const QDate today = shop.serverNow().date();
    // The list reaches back over yesterday, not to the day before: a night shift's first bills.
    const auto moveTo = [&](const QString &bill, const QDate &day, const char *time) {
        shop.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("update SaleDetail set SaleTime='%1 %2' where Sale_ID='%3'")
                                                                    .arg(day.toString(Qt::ISODate), QLatin1String(time), bill));
    };
    // Bill 2 moves to yesterday noon and stays in reach; bill 3 moves to the last second of the
    // day before yesterday and falls out.
    moveTo(bills.at(2), today.addDays(-1), "12:00:00");
    moveTo(bills.at(3), today.addDays(-2), "23:59:59");
    // Worked: today's newest is bill 1, then bill 0, then yesterday's bill 2; a fourth finds
    // nothing and yields an empty string.
    QCOMPARE(till.nthLastBill(1, today), bills.at(1));
    QCOMPARE(till.nthLastBill(2, today), bills.at(0));
    QCOMPARE(till.nthLastBill(3, today), bills.at(2));
    QCOMPARE(till.nthLastBill(4, today), QString()); // "对不起!今天无此销售单"
    // Both forms of the lines hold the single sale line; its SaleMoney and the sums both come to
    // the 2 sold and the 22.5 taken.
    QCOMPARE(till.reprintLines(bills.at(0), true).rowCount(), 1);
    QCOMPARE(till.reprintLines(bills.at(0), false).value(0, QStringLiteral("SaleMoney")).toDouble(), 22.5);
    const auto [quantity, amount] = till.reprintSums(bills.at(0));
    QCOMPARE(quantity, 2.0);
    QCOMPARE(amount, 22.5);
}

QWN_TEST_GUILESS_MAIN(TestRawReceipt)
#include "tst_rawreceipt.moc"
