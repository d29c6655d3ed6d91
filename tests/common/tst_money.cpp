/*
 * Checks the money helpers against doubles built the way the program computes them, often from
 * products of price, quantity and discount, so the binary value can fall just below a half cent.
 * text compares money::text with the SQL text of money::cents. change compares money::change and
 * money::onAccount. atDecimals checks money::text at a given number of decimals, with and without
 * grouping, and also checks that rounding first with money::rounded leaves the text unchanged.
 * lineSum prints money::lineSum with 15 significant digits.
 */
#include "money/Money.h"
#include "data/Sql.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

// The amounts a cashier sees and the ledger keeps: rounding at the half cent, change, the amount
// left on account, the decimals of a print.
class TestMoney : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void text_data();
    void text();
    void change_data();
    void change();
    void atDecimals_data();
    void atDecimals();
    void lineSum_data();
    void lineSum();
};

// The half cents as a cashier rounds them: away from zero, whatever the binary value makes of them.
void TestMoney::text_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // The SQL text drops trailing zeros: 100.00 becomes 100, and 0.30 becomes 0.3.
    QTest::addColumn<QString>("sql");
    QTest::newRow("whole") << 100.0 << QStringLiteral("100.00") << QStringLiteral("100");
    // The product is computed in double, as a price times quantity times discount would be, and
    // must still round up to 1.13.
    QTest::newRow("exact half cent (1.125)") << 12.5 * 0.1 * 90 * 0.01 << QStringLiteral("1.13") << QStringLiteral("1.13");
    QTest::newRow("half cent below in binary (7.925)") << 15.85 * 1 * 50 * 0.01 << QStringLiteral("7.93") << QStringLiteral("7.93");
    QTest::newRow("2.675") << 2.675 << QStringLiteral("2.68") << QStringLiteral("2.68");
    QTest::newRow("1.005") << 1.005 << QStringLiteral("1.01") << QStringLiteral("1.01");
    QTest::newRow("just below a half cent") << 1.12499 << QStringLiteral("1.12") << QStringLiteral("1.12");
    QTest::newRow("negative half cent") << -1.125 << QStringLiteral("-1.13") << QStringLiteral("-1.13");
    QTest::newRow("negative, half cent below in binary (-2.675)") << -2.675 << QStringLiteral("-2.68") << QStringLiteral("-2.68");
    QTest::newRow("sum with float noise") << 0.1 + 0.2 << QStringLiteral("0.30") << QStringLiteral("0.3");
    QTest::newRow("less than half a cent") << 0.004 << QStringLiteral("0.00") << QStringLiteral("0");
    // A negative value that rounds to zero is shown without a minus sign.
    QTest::newRow("less than half a cent, negative") << -0.004 << QStringLiteral("0.00") << QStringLiteral("0");
    QTest::newRow("large") << 123456789.005 << QStringLiteral("123456789.01") << QStringLiteral("123456789.01");
}

void TestMoney::text()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(QString, sql);
    QCOMPARE(money::text(value), text);
    // The value goes through money::cents before Sql::number, so both columns see the same
    // rounding.
    QCOMPARE(Sql::number(money::cents(value)).text(), sql);
}

void TestMoney::change_data()
{
    QTest::addColumn<double>("cash");
    QTest::addColumn<double>("due");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("onAccount");
    QTest::newRow("paid over (70 - 64.20)") << 70.0 << 64.2 << QStringLiteral("5.8") << QStringLiteral("0");
    QTest::newRow("paid exactly") << 64.2 << 64.2 << QStringLiteral("0") << QStringLiteral("0");
    QTest::newRow("short, on account (50 - 51.30)") << 50.0 << 51.3 << QStringLiteral("-1.3") << QStringLiteral("1.3");
    QTest::newRow("nothing paid") << 0.0 << 7.93 << QStringLiteral("-7.93") << QStringLiteral("7.93");
    QTest::newRow("float noise in the difference (0.3 - 0.1)") << 0.3 << 0.1 << QStringLiteral("0.2") << QStringLiteral("0");
    // 10.005 - 7.93 = 2.075 rounds up to 2.08, with nothing left on account.
    QTest::newRow("cash typed finer than a cent") << 10.005 << 7.93 << QStringLiteral("2.08") << QStringLiteral("0");
    QTest::newRow("refund: the due is negative") << 0.0 << -12.5 << QStringLiteral("12.5") << QStringLiteral("0");
}

void TestMoney::change()
{
    QFETCH(double, cash);
    QFETCH(double, due);
    QFETCH(QString, change);
    QFETCH(QString, onAccount);
    QCOMPARE(Sql::number(money::change(cash, due)).text(), change);
    QCOMPARE(Sql::number(money::onAccount(cash, due)).text(), onAccount);
}

// The same rule at the decimals a receipt or a print's number format asks for.
void TestMoney::atDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    // Whether thousands are grouped with commas.
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QString>("text");
    QTest::newRow("3 x 0.15 at 90 % (0.40499... in binary)") << 3 * 0.15 * 90 * 0.01 << 2 << false << QStringLiteral("0.41");
    QTest::newRow("split-pack price 0.285 (0.28499... in binary)") << 0.285 << 2 << false << QStringLiteral("0.29");
    QTest::newRow("split-pack price 5.70 / 20") << 5.70 / 20 << 2 << false << QStringLiteral("0.29");
    QTest::newRow("three decimals") << 1.0005 << 3 << false << QStringLiteral("1.001");
    QTest::newRow("four decimals, half below in binary (2.00005)") << 2.00005 << 4 << false << QStringLiteral("2.0001");
    // At 0 decimals the half rounds away from zero: 2.5 gives 3.
    QTest::newRow("whole yuan") << 2.5 << 0 << false << QStringLiteral("3");
    QTest::newRow("grouped") << 1234567.005 << 2 << true << QStringLiteral("1,234,567.01");
    QTest::newRow("grouped, negative") << -1000.005 << 2 << true << QStringLiteral("-1,000.01");
    // At 3 decimals -0.0004 rounds to zero and is printed without a minus.
    QTest::newRow("no minus on a rounded zero") << -0.0004 << 3 << false << QStringLiteral("0.000");
    // At 1e20 a double has no fractional bits, yet the text still carries the two zero decimals.
    QTest::newRow("beyond every fraction of a double") << 1e20 << 2 << false << QStringLiteral("100000000000000000000.00");
}

void TestMoney::atDecimals()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(bool, grouped);
    QFETCH(QString, text);
    QCOMPARE(money::text(value, decimals, grouped), text);
    // Rounding first and then printing at the same decimals gives the same text as printing
    // directly, so rounding twice does not push a half further.
    QCOMPARE(money::text(money::rounded(value, decimals), decimals), money::text(value, decimals));
}

// A loss and overflow bill keeps its sums to the four decimals of its lines, by the binary value.
void TestMoney::lineSum_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("sum");
    // Only the fifth decimal is dropped, rounding up: 1.23456 gives 1.2346.
    QTest::newRow("kept to four decimals") << 1.23456 << QStringLiteral("1.2346");
    QTest::newRow("float noise dropped") << 0.1 + 0.2 << QStringLiteral("0.3");
    QTest::newRow("negative") << -12.34567 << QStringLiteral("-12.3457");
}

void TestMoney::lineSum()
{
    QFETCH(double, value);
    QFETCH(QString, sum);
    // The 'g' format with 15 digits prints without trailing zeros, so the expected texts carry
    // only the decimals that are kept.
    QCOMPARE(QString::number(money::lineSum(value), 'g', 15), sum);
}

QWN_TEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
