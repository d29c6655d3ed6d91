/*
 * Pins down how numbers and field values turn into text and back: free functions that print a
 * double in a general or a plain decimal form and that read typed number text, and Field's
 * readings and writings as text, integer, float, Boolean and date-time. Field cases go through
 * holdOne, which loads a one-row dataset with one column V of a declared type, so each data row
 * checks one stored value under one type; an empty declared type stands for an expression column.
 * Readings that cannot convert throw DataError, while unconvertible writings are refused and leave
 * the stored value as it was.
 */
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace qwn;

// How a field's value reads: the rules the windows rely on when they build texts and SQL.
class TestFieldValue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void generalNumberText_data();
    void generalNumberText();
    void readNumberText_data();
    void readNumberText();
    void readPlainNumberText_data();
    void readPlainNumberText();
    void plainNumberText_data();
    void plainNumberText();
    void reading_data();
    void reading();
    void dates_data();
    void dates();
    void unreadable_data();
    void unreadable();
    void writing_data();
    void writing();

private:
    // A dataset holding one value in one column of the declared type.
    static void holdOne(ClientDataSet &ds, const QString &declaredType, const QVariant &value);
};

// setData replaces whatever the dataset held, so one dataset per test row is enough; lookups find
// the column as "V" or "v".
void TestFieldValue::holdOne(ClientDataSet &ds, const QString &declaredType, const QVariant &value)
{
    ResultSet rs;
    rs.columns = {{QStringLiteral("V"), declaredType}};
    rs.appendValues({value});
    ds.setData(rs);
}

void TestFieldValue::generalNumberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // 0.1 + 0.2 is 0.30000000000000004 as a double; printed to 15 significant digits it becomes
    // 0.3.
    QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << QStringLiteral("0.3");
    QTest::newRow("whole") << 100.0 << QStringLiteral("100");
    QTest::newRow("no thousands separator") << 1234567.125 << QStringLiteral("1234567.125");
    QTest::newRow("negative") << -2.5 << QStringLiteral("-2.5");
    // Negative zero prints without a sign.
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    // At most 15 significant digits are printed, so 1/3 stops at the fifteenth 3 and 2/3 rounds
    // its last digit up.
    QTest::newRow("a third: 15 digits") << 1.0 / 3 << QStringLiteral("0.333333333333333");
    QTest::newRow("two thirds rounds") << 2.0 / 3 << QStringLiteral("0.666666666666667");
    QTest::newRow("amount with float noise") << 0.995 * 3 << QStringLiteral("2.985");
    QTest::newRow("15 integer digits") << 999999999999999.0 << QStringLiteral("999999999999999");
    // Rounding to 15 digits gives 1000000000000000, which has 16 integer digits and so switches to
    // the exponent form.
    QTest::newRow("rounds up into 16 digits") << 999999999999999.9 << QStringLiteral("1E15");
    // From 1E15 up the exponent form is used: capital E, no plus sign and no trailing zeros in the
    // mantissa.
    QTest::newRow("1E15") << 1e15 << QStringLiteral("1E15");
    QTest::newRow("1E20") << 1e20 << QStringLiteral("1E20");
    // 1.23456789012345678E17 rounded to 15 significant digits gives 1.23456789012346E17.
    QTest::newRow("large with digits") << 123456789012345678.0 << QStringLiteral("1.23456789012346E17");
    QTest::newRow("0.0001 stays fixed") << 0.0001 << QStringLiteral("0.0001");
    // 0.0001 is the smallest magnitude printed in fixed form; below it the power is negative.
    QTest::newRow("0.00001 takes the exponent") << 0.00001 << QStringLiteral("1E-5");
    QTest::newRow("0.00005") << 0.00005 << QStringLiteral("5E-5");
    QTest::newRow("1.23E17") << 1.23e17 << QStringLiteral("1.23E17");
    QTest::newRow("small with digits") << 1.5e-7 << QStringLiteral("1.5E-7");
    // Non-finite values print as the capital words NAN, INF and -INF.
    QTest::newRow("not a number") << std::nan("") << QStringLiteral("NAN");
    QTest::newRow("infinity") << HUGE_VAL << QStringLiteral("INF");
    QTest::newRow("negative infinity") << -HUGE_VAL << QStringLiteral("-INF");
    QTest::newRow("negative 1E15") << -1e15 << QStringLiteral("-1E15");
    QTest::newRow("negative large with digits") << -2.5e16 << QStringLiteral("-2.5E16");
    QTest::newRow("negative 0.0001 stays fixed") << -0.0001 << QStringLiteral("-0.0001");
    QTest::newRow("negative small takes the exponent") << -0.000015 << QStringLiteral("-1.5E-5");
    QTest::newRow("14 digits, whole") << 12345678901234.0 << QStringLiteral("12345678901234");
    QTest::newRow("fraction below one") << 0.125 << QStringLiteral("0.125");
    QTest::newRow("15 digits with a fraction") << 1234567.12345678 << QStringLiteral("1234567.12345678");
    QTest::newRow("16th digit rounds the 15th") << 0.12345678901234567 << QStringLiteral("0.123456789012346");
    QTest::newRow("cents of a sum") << 10.1 + 20.2 << QStringLiteral("30.3");
}

void TestFieldValue::generalNumberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // The namespace is written out because the test slot has the same name.
    QCOMPARE(qwn::generalNumberText(value), text);
}

void TestFieldValue::readNumberText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("value");
    QTest::newRow("blanks around") << QStringLiteral(" 12 ") << true << 12.0;
    // Surrounding tab and full-width blank (U+3000) are trimmed before reading.
    QTest::newRow("tab and full-width blank around") << QStringLiteral("\t7\u3000") << true << 7.0;
    QTest::newRow("negative decimal") << QStringLiteral("-1.5") << true << -1.5;
    QTest::newRow("plus sign") << QStringLiteral("+3") << true << 3.0;
    QTest::newRow("exponent") << QStringLiteral("1e3") << true << 1000.0;
    QTest::newRow("exponent with sign") << QStringLiteral("2.5E-2") << true << 0.025;
    QTest::newRow("leading point") << QStringLiteral(".5") << true << 0.5;
    QTest::newRow("trailing point") << QStringLiteral("5.") << true << 5.0;
    QTest::newRow("leading zeros") << QStringLiteral("007") << true << 7.0;
    QTest::newRow("letter after digits") << QStringLiteral("12a") << false << 0.0;
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("only blanks") << QStringLiteral("   ") << false << 0.0;
    // Neither a thousands separator nor a decimal comma is accepted: the point is the only decimal
    // sign.
    QTest::newRow("thousands separator") << QStringLiteral("1,000") << false << 0.0;
    QTest::newRow("decimal comma") << QStringLiteral("1,5") << false << 0.0;
    QTest::newRow("two points") << QStringLiteral("1.2.3") << false << 0.0;
    QTest::newRow("sign alone") << QStringLiteral("-") << false << 0.0;
    QTest::newRow("point alone") << QStringLiteral(".") << false << 0.0;
    QTest::newRow("two signs") << QStringLiteral("--1") << false << 0.0;
    QTest::newRow("blank inside") << QStringLiteral("1 000") << false << 0.0;
    QTest::newRow("exponent without digits") << QStringLiteral("1e") << false << 0.0;
    QTest::newRow("exponent alone") << QStringLiteral("e3") << false << 0.0;
    QTest::newRow("infinity word") << QStringLiteral("inf") << false << 0.0;
    QTest::newRow("not-a-number word") << QStringLiteral("nan") << false << 0.0;
    QTest::newRow("hexadecimal") << QStringLiteral("0x10") << false << 0.0;
    // Full-width digits are refused even though the full-width blank is trimmed.
    QTest::newRow("full-width digits") << QStringLiteral("\uFF11\uFF12") << false << 0.0;
    // A value that overflows a double is refused rather than read as infinity.
    QTest::newRow("too large for a double") << QStringLiteral("1e999") << false << 0.0;
}

void TestFieldValue::readNumberText()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(double, value);
    // The -99 sentinel shows that a refused text leaves the output untouched.
    double read = -99;
    QCOMPARE(qwn::readNumberText(typed, &read), accepted);
    QCOMPARE(read, accepted ? value : -99.0);
}

void TestFieldValue::readPlainNumberText_data()
{
    using qwn::NumberSign;
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("sign");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("value");
    // The plain form takes a sign rule: NotNegative accepts zero, Positive refuses it even written
    // "0.00", and both refuse a minus.
    QTest::newRow("price") << QStringLiteral(" 12.50 ") << int(NumberSign::NotNegative) << true << 12.5;
    QTest::newRow("zero price") << QStringLiteral("0") << int(NumberSign::NotNegative) << true << 0.0;
    QTest::newRow("negative price") << QStringLiteral("-3") << int(NumberSign::NotNegative) << false << 0.0;
    // The exponent form is refused here, though readNumberText accepts it.
    QTest::newRow("exponent form") << QStringLiteral("1e5") << int(NumberSign::Any) << false << 0.0;
    QTest::newRow("exponent form, capital") << QStringLiteral("6.2E+15") << int(NumberSign::Any) << false << 0.0;
    QTest::newRow("negative balance") << QStringLiteral("-120.5") << int(NumberSign::Any) << true << -120.5;
    QTest::newRow("quantity") << QStringLiteral("3") << int(NumberSign::Positive) << true << 3.0;
    QTest::newRow("zero quantity") << QStringLiteral("0.00") << int(NumberSign::Positive) << false << 0.0;
    QTest::newRow("negative quantity") << QStringLiteral("-3") << int(NumberSign::Positive) << false << 0.0;
    // A unit after the digits is refused.
    QTest::newRow("not a number") << QStringLiteral("3件") << int(NumberSign::Any) << false << 0.0;
}

void TestFieldValue::readPlainNumberText()
{
    QFETCH(QString, typed);
    QFETCH(int, sign);
    QFETCH(bool, accepted);
    QFETCH(double, value);
    double read = -99;
    QCOMPARE(qwn::readPlainNumberText(typed, &read, qwn::NumberSign(sign)), accepted);
    QCOMPARE(read, accepted ? value : -99.0);
}

void TestFieldValue::plainNumberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    const int money = 2;
    // The finest box places are eight, as the row for a third shows: 0.33333333.
    const int fine = qwn::kFinestBoxDecimals;
    // 10.1 + 20.2 - 30.3 is about -3.55E-15 in double arithmetic; rounded to two places it prints
    // "0", never "-0" or "0.00".
    QTest::newRow("a member's rest of three sales") << 10.1 + 20.2 - 30.3 << money << QStringLiteral("0");
    QTest::newRow("a negative rest") << -3.552713678800501e-15 << money << QStringLiteral("0");
    QTest::newRow("a stock rest") << 7.105427357601e-15 << fine << QStringLiteral("0");
    QTest::newRow("negative zero") << -0.0 << money << QStringLiteral("0");
    QTest::newRow("below 0.0001, finely") << 0.00001 << fine << QStringLiteral("0.00001");
    QTest::newRow("negative below 0.0001") << -0.000015 << fine << QStringLiteral("-0.000015");
    QTest::newRow("below 0.0001, to the cent") << 0.00001 << money << QStringLiteral("0");
    // Halves round away from zero: 0.005 gives 0.01 and -1.125 gives -1.13.
    QTest::newRow("half a cent rounds up") << 0.005 << money << QStringLiteral("0.01");
    // Within the places, but below their last half: no "0.00", never "-0".
    QTest::newRow("below half a cent") << 0.004 << money << QStringLiteral("0");
    QTest::newRow("a negative rest below half a cent") << -0.0049 << money << QStringLiteral("0");
    QTest::newRow("a negative rest below the finest place") << -0.000000004 << fine << QStringLiteral("0");
    QTest::newRow("a negative half cent rounds away") << -1.125 << money << QStringLiteral("-1.13");
    QTest::newRow("the half the user sees") << 7.925 << money << QStringLiteral("7.93");
    // Rounding 999.999 to cents carries to 1000.00, printed without the zero cents.
    QTest::newRow("carried into a new digit") << 999.999 << money << QStringLiteral("1000");
    // Trailing zeros are dropped: 1234567.5, not 1234567.50.
    QTest::newRow("an amount keeps its cents") << 1234567.5 << money << QStringLiteral("1234567.5");
    QTest::newRow("a price keeps its mills") << 12.345 << fine << QStringLiteral("12.345");
    QTest::newRow("a price to the cent") << 12.345 << money << QStringLiteral("12.35");
    QTest::newRow("a third, finely") << 1.0 / 3 << fine << QStringLiteral("0.33333333");
    QTest::newRow("whole") << 100.0 << money << QStringLiteral("100");
    QTest::newRow("sum with noise") << 0.1 + 0.2 << fine << QStringLiteral("0.3");
    QTest::newRow("15 integer digits") << 999999999999999.0 << money << QStringLiteral("999999999999999");
    // The plain form never uses an exponent: 1E15 is written out in full.
    QTest::newRow("1E15") << 1e15 << money << QStringLiteral("1000000000000000");
    QTest::newRow("-1E15") << -1e15 << fine << QStringLiteral("-1000000000000000");
    QTest::newRow("1E20") << 1e20 << money << QStringLiteral("100000000000000000000");
    // Beyond 15 significant digits the rest is written as zeros: 123456789012345678 gives
    // 123456789012346000.
    QTest::newRow("large with digits") << 123456789012345678.0 << money << QStringLiteral("123456789012346000");
    // With no decimal places 2.5 rounds away from zero to 3.
    QTest::newRow("whole decimals only") << 2.5 << 0 << QStringLiteral("3");
}

// A box shows a stored number as a plain decimal and reads back the value it shows: the text the
// box's rule takes, and the same text again when shown once more.
void TestFieldValue::plainNumberText()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    const QString shown = qwn::plainNumberText(value, decimals);
    QCOMPARE(shown, text);
    double read = 0;
    // The shown text must pass the box's own reading rule, and printing the read value again must
    // give the same text, so a value shown and read back stays fixed.
    QVERIFY(qwn::readPlainNumberText(shown, &read, qwn::NumberSign::Any));
    QCOMPARE(qwn::plainNumberText(read, decimals), shown);
    // The read value may differ by half a unit of the last place or by a relative 1e-14: for
    // 123456789012345678 shown as 123456789012346000 the difference is 322, well under about 1235.
    QVERIFY(std::abs(read - value) <= std::max(0.5 * std::pow(10.0, -decimals), std::abs(value) * 1e-14));
}

void TestFieldValue::reading_data()
{
    QTest::addColumn<QString>("declaredType");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("boolean");

    // A null reads as empty text, 0, 0.0 and false whatever the declared type.
    QTest::newRow("null text") << "varchar(20)" << QVariant() << "" << qint64(0) << 0.0 << false;
    QTest::newRow("null number") << "float" << QVariant() << "" << qint64(0) << 0.0 << false;
    QTest::newRow("null date") << "datetime" << QVariant() << "" << qint64(0) << 0.0 << false;
    QTest::newRow("flag 1") << "bit" << QVariant(qint64(1)) << "1" << qint64(1) << 1.0 << true;
    QTest::newRow("flag 0") << "bit" << QVariant(qint64(0)) << "0" << qint64(0) << 0.0 << false;
    QTest::newRow("text flag '1'") << "char(1)" << QVariant(QStringLiteral("1")) << "1" << qint64(1) << 1.0 << true;
    QTest::newRow("text flag '0'") << "char(1)" << QVariant(QStringLiteral("0")) << "0" << qint64(0) << 0.0 << false;
    QTest::newRow("integer") << "int" << QVariant(qint64(-42)) << "-42" << qint64(-42) << -42.0 << true;
    // 9007199254740993 is 2^53 + 1: text and integer stay exact, but the nearest double is
    // 9007199254740992.
    QTest::newRow("integer beyond a double") << "bigint" << QVariant(qint64(9007199254740993)) << "9007199254740993"
                                             << qint64(9007199254740993) << 9007199254740992.0 << true;
    QTest::newRow("whole float") << "float" << QVariant(5.0) << "5" << qint64(5) << 5.0 << true;
    QTest::newRow("float sum") << "float" << QVariant(0.1 + 0.2) << "0.3" << qint64(0) << 0.1 + 0.2 << true;
    // asInteger rounds halves to even: 2.5 gives 2 and 3.5 gives 4, while -1.75 goes to the
    // nearest, -2.
    QTest::newRow("float half to even, down") << "float" << QVariant(2.5) << "2.5" << qint64(2) << 2.5 << true;
    QTest::newRow("float half to even, up") << "float" << QVariant(3.5) << "3.5" << qint64(4) << 3.5 << true;
    QTest::newRow("negative float") << "real" << QVariant(-1.75) << "-1.75" << qint64(-2) << -1.75 << true;
    QTest::newRow("money") << "money" << QVariant(1234.5) << "1234.5" << qint64(1234) << 1234.5 << true;
    // asString keeps the stored text with its blanks, while the numeric readings trim them.
    QTest::newRow("text with a number") << "varchar(10)" << QVariant(QStringLiteral(" 12 ")) << " 12 " << qint64(12)
                                        << 12.0 << true;
    // Boolean reading is true for any non-zero number, so 0.5 reads true although its integer is
    // 0.
    QTest::newRow("text with a decimal") << "varchar(10)" << QVariant(QStringLiteral("0.5")) << "0.5" << qint64(0)
                                         << 0.5 << true;
    // Empty text reads as 0 and false, like a null, but is not one.
    QTest::newRow("empty text") << "varchar(10)" << QVariant(QStringLiteral("")) << "" << qint64(0) << 0.0 << false;
    QTest::newRow("expression integer") << "" << QVariant(qint64(3)) << "3" << qint64(3) << 3.0 << true;
    // An expression float prints in the general 15-digit form and its integer rounds 0.667 to 1.
    QTest::newRow("expression float") << "" << QVariant(2.0 / 3) << "0.666666666666667" << qint64(1) << 2.0 / 3 << true;
}

void TestFieldValue::reading()
{
    QFETCH(QString, declaredType);
    QFETCH(QVariant, stored);
    QFETCH(QString, text);
    QFETCH(qint64, integer);
    QFETCH(double, number);
    QFETCH(bool, boolean);
    ClientDataSet ds;
    holdOne(ds, declaredType, stored);
    // The lowercase name finds column "V": field lookup ignores case.
    Field f = ds.fieldByName(QStringLiteral("v"));
    QCOMPARE(f.asString(), text);
    QCOMPARE(f.asInteger(), integer);
    QCOMPARE(f.asFloat(), number);
    QCOMPARE(f.asBoolean(), boolean);
}

void TestFieldValue::dates_data()
{
    QTest::addColumn<QString>("declaredType");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("dateTime");

    const QDate day(2004, 3, 5);
    // For a declared date type a midnight time is left out of the text; the type name ignores
    // case.
    QTest::newRow("midnight gives the date alone") << "DATETIME" << QVariant(QStringLiteral("2004-03-05")) << "2004-03-05"
                                                   << QDateTime(day, QTime(0, 0));
    QTest::newRow("written midnight") << "datetime" << QVariant(QStringLiteral("2004-03-05 00:00:00")) << "2004-03-05"
                                      << QDateTime(day, QTime(0, 0));
    QTest::newRow("with a time") << "datetime" << QVariant(QStringLiteral("2004-03-05 14:07:09"))
                                 << "2004-03-05 14:07:09" << QDateTime(day, QTime(14, 7, 9));
    QTest::newRow("one second after midnight") << "smalldatetime" << QVariant(QStringLiteral("2004-03-05 00:00:01"))
                                               << "2004-03-05 00:00:01" << QDateTime(day, QTime(0, 0, 1));
    // Loose text is brought to yyyy-MM-dd HH:mm:ss; under "date" the time still shows because it
    // is not midnight.
    QTest::newRow("loose form is brought to the forced format")
        << "date" << QVariant(QStringLiteral("2004/3/5 9:05")) << "2004-03-05 09:05:00" << QDateTime(day, QTime(9, 5));
    // A null reads as empty text and an invalid QDateTime.
    QTest::newRow("null") << "datetime" << QVariant() << "" << QDateTime();
    // An expression has no declared type: its text stays as it is but reads as a date-time.
    QTest::newRow("expression in the stored form") << "" << QVariant(QStringLiteral("2004-03-05 14:07:09"))
                                                   << "2004-03-05 14:07:09" << QDateTime(day, QTime(14, 7, 9));
    QTest::newRow("expression at midnight") << "" << QVariant(QStringLiteral("2004-03-05 00:00:00"))
                                            << "2004-03-05 00:00:00" << QDateTime(day, QTime(0, 0));
}

void TestFieldValue::dates()
{
    QFETCH(QString, declaredType);
    QFETCH(QVariant, stored);
    QFETCH(QString, text);
    QFETCH(QDateTime, dateTime);
    ClientDataSet ds;
    holdOne(ds, declaredType, stored);
    QCOMPARE(ds.fieldByName(QStringLiteral("V")).asString(), text);
    QCOMPARE(ds.fieldByName(QStringLiteral("V")).asDateTime(), dateTime);
}

void TestFieldValue::unreadable_data()
{
    QTest::addColumn<QString>("declaredType");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("as");
    QTest::newRow("word as integer") << "varchar(10)" << QVariant(QStringLiteral("abc")) << "integer";
    QTest::newRow("comma decimal as float") << "varchar(10)" << QVariant(QStringLiteral("12,5")) << "float";
    QTest::newRow("hexadecimal as float") << "varchar(10)" << QVariant(QStringLiteral("0x10")) << "float";
    QTest::newRow("infinity as float") << "varchar(10)" << QVariant(QStringLiteral("inf")) << "float";
    QTest::newRow("month 13 as date") << "datetime" << QVariant(QStringLiteral("2004-13-01")) << "date";
    // An integer is not read as a date, even one whose digits look like a day.
    QTest::newRow("number as date") << "int" << QVariant(qint64(20040305)) << "date";
    QTest::newRow("word as Boolean") << "varchar(10)" << QVariant(QStringLiteral("maybe")) << "Boolean";
    // 1e300 lies far beyond the qint64 range, so the integer reading throws.
    QTest::newRow("huge float as integer") << "float" << QVariant(1e300) << "integer";
}

void TestFieldValue::unreadable()
{
    QFETCH(QString, declaredType);
    QFETCH(QVariant, stored);
    QFETCH(QString, as);
    ClientDataSet ds;
    // The dataset's object name becomes the prefix of the error message.
    ds.setObjectName(QStringLiteral("UserQry"));
    holdOne(ds, declaredType, stored);
    Field f = ds.fieldByName(QStringLiteral("V"));
    try {
        if (as == QLatin1String("integer"))
            f.asInteger();
        else if (as == QLatin1String("float"))
            f.asFloat();
        else if (as == QLatin1String("date"))
            f.asDateTime();
        else
            f.asBoolean();
        QFAIL("the value was read");
    } catch (const DataError &e) {
        // The message names the dataset and field before the reason, as "UserQry.V: ".
        QVERIFY2(e.message().startsWith(QLatin1String("UserQry.V: ")), qPrintable(e.message()));
    }
    QCOMPARE(f.asString().isEmpty(), stored.isNull()); // as text every value reads
}

void TestFieldValue::writing_data()
{
    QTest::addColumn<QString>("declaredType");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("stored"); // invalid with a "-" text: refused
    QTest::addColumn<QString>("text");
    // Text is trimmed and converted to 12.5, printed without the trailing zero.
    QTest::newRow("decimal text into a float") << "float" << QVariant(QStringLiteral(" 12.50 ")) << QVariant(12.5) << "12.5";
    // Empty text written to a float stores a null.
    QTest::newRow("empty text into a float is null") << "float" << QVariant(QStringLiteral("")) << QVariant() << "";
    QTest::newRow("word into a float") << "float" << QVariant(QStringLiteral("abc")) << QVariant() << "-";
    QTest::newRow("text into an integer") << "int" << QVariant(QStringLiteral("7")) << QVariant(qint64(7)) << "7";
    // A fraction written to an int column is stored as it came, not cut to 1.
    QTest::newRow("fraction into an integer stays") << "int" << QVariant(1.5) << QVariant(1.5) << "1.5";
    // A Boolean true is stored as the integer 1 in a bit column.
    QTest::newRow("Boolean into a flag") << "bit" << QVariant(true) << QVariant(qint64(1)) << "1";
    QTest::newRow("loose date text") << "datetime" << QVariant(QStringLiteral("2004-3-5"))
                                     << QVariant(QStringLiteral("2004-03-05")) << "2004-03-05";
    QTest::newRow("date-time") << "datetime" << QVariant(QDateTime(QDate(2004, 3, 5), QTime(8, 0)))
                               << QVariant(QStringLiteral("2004-03-05 08:00:00")) << "2004-03-05 08:00:00";
    QTest::newRow("word into a date") << "datetime" << QVariant(QStringLiteral("soon")) << QVariant() << "-";
    // A number is refused as a date.
    QTest::newRow("number into a date") << "datetime" << QVariant(3.0) << QVariant() << "-";
    // A float written to a text column is stored as its general text, so 0.1 + 0.2 becomes "0.3".
    QTest::newRow("float into a text") << "varchar(10)" << QVariant(0.1 + 0.2) << QVariant(QStringLiteral("0.3")) << "0.3";
}

void TestFieldValue::writing()
{
    QFETCH(QString, declaredType);
    QFETCH(QVariant, written);
    QFETCH(QVariant, stored);
    QFETCH(QString, text);
    ClientDataSet ds;
    // Storing "before" first lets a refused write be seen leaving the value in place.
    holdOne(ds, declaredType, QStringLiteral("before"));
    ds.edit();
    Field f = ds.fieldByName(QStringLiteral("V"));
    if (text == QLatin1String("-")) {
        // The refused write throws, and posting afterwards still keeps "before".
        QVERIFY_THROWS_EXCEPTION(DataError, f.setValue(written));
        ds.post();
        QCOMPARE(f.value(), QVariant(QStringLiteral("before")));
        return;
    }
    f.setValue(written);
    ds.post();
    QCOMPARE(f.value(), stored);
    QCOMPARE(f.asString(), text);
}

QWN_TEST_GUILESS_MAIN(TestFieldValue)
#include "tst_fieldvalue.moc"
