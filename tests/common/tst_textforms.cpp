/*
 * Checks the text helpers for zero padding, typed date normalising and checking, replacing, moment
 * text, operator codes, bill numbers, reading server time and building the OperLog insert. Each
 * data function lists inputs with their expected output, and the matching slot calls one helper
 * and compares. billNumber ends with the same two characters that operatorCode gives for the same
 * ID, and its length is checked as 18 for a two-character prefix.
 */
#include "common/BillNumber.h"
#include "common/OperationLog.h"
#include "common/ServerTime.h"
#include "common/TextForms.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

class TestTextForms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void zeroPad_data();
    void zeroPad();
    void normalizeDateText_data();
    void normalizeDateText();
    void calendarDateText_data();
    void calendarDateText();
    void replacing();
    void momentText();
    void operatorCode_data();
    void operatorCode();
    void billNumber_data();
    void billNumber();
    void serverTimeValues_data();
    void serverTimeValues();
    void operationLogStatement();
};

void TestTextForms::zeroPad_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two short") << qint64(5) << 3 << QStringLiteral("005");
    QTest::newRow("one short") << qint64(42) << 3 << QStringLiteral("042");
    QTest::newRow("exact") << qint64(123) << 3 << QStringLiteral("123");
    QTest::newRow("longer: not cut") << qint64(1234) << 3 << QStringLiteral("1234");
    QTest::newRow("three short: unchanged") << qint64(7) << 4 << QStringLiteral("7");
    QTest::newRow("zero") << qint64(0) << 2 << QStringLiteral("00");
    // -5 at width 3 gives -05: the sign plus two digits fills the width.
    QTest::newRow("sign stays in front") << qint64(-5) << 3 << QStringLiteral("-05");
}

void TestTextForms::zeroPad()
{
    QFETCH(qint64, number);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(qwn::zeroPad(number, width), expected);
}

void TestTextForms::normalizeDateText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // Dashed dates are only checked and trimmed, not zero-padded, so 2004-3-5 stays as typed.
    QTest::newRow("short date as typed") << QStringLiteral("2004-3-5") << QStringLiteral("2004-3-5");
    QTest::newRow("short date, blanks trimmed") << QStringLiteral(" 2004-03-05 ") << QStringLiteral("2004-03-05");
    QTest::newRow("short date, impossible day") << QStringLiteral("2004-2-30") << QString();
    // Eight digits are read as yyyymmdd and written with dashes and padding: 20040305 gives
    // 2004-03-05.
    QTest::newRow("eight digits") << QStringLiteral("20040305") << QStringLiteral("2004-03-05");
    QTest::newRow("eight digits, leap day") << QStringLiteral("20040229") << QStringLiteral("2004-02-29");
    QTest::newRow("eight digits, no leap day") << QStringLiteral("20030229") << QString();
    QTest::newRow("eight digits, month 13") << QStringLiteral("20041305") << QString();
    // Six digits are read as yyyymm and taken as the first day of that month: 200402 gives
    // 2004-02-1.
    QTest::newRow("six digits") << QStringLiteral("200402") << QStringLiteral("2004-02-1");
    QTest::newRow("six digits, month 00") << QStringLiteral("200400") << QString();
    // Only dashes or bare digits are accepted. Slashes, quotes and words give an empty result.
    QTest::newRow("other separator") << QStringLiteral("2004/3/5") << QString();
    QTest::newRow("eight with a quote") << QStringLiteral("2004'3'5") << QString();
    QTest::newRow("seven digits") << QStringLiteral("2004035") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("words") << QStringLiteral("today") << QString();
}

void TestTextForms::normalizeDateText()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QCOMPARE(qwn::normalizeDateText(typed), expected);
}

void TestTextForms::calendarDateText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("monthEnough");
    QTest::addColumn<bool>("date");
    // monthEnough also accepts a year and month alone. With it false, only a full day passes.
    QTest::newRow("day with dashes") << QStringLiteral(" 1985-6-15 ") << false << true;
    QTest::newRow("day with slashes") << QStringLiteral("1985/06/15") << false << true;
    QTest::newRow("day with points") << QStringLiteral("1985.6.15") << false << true;
    QTest::newRow("day in Chinese") << QStringLiteral("1985年6月15日") << false << true;
    QTest::newRow("eight digits") << QStringLiteral("19850615") << false << true;
    // 20251340 fails even with monthEnough, because month 13 is no month.
    QTest::newRow("month 13") << QStringLiteral("20251340") << true << false;
    QTest::newRow("30 February") << QStringLiteral("2025-02-30") << true << false;
    QTest::newRow("29 February of a leap year") << QStringLiteral("2024-2-29") << false << true;
    QTest::newRow("year and month") << QStringLiteral("1985-06") << true << true;
    QTest::newRow("year and month in Chinese") << QStringLiteral("1985年6月") << true << true;
    QTest::newRow("six digits") << QStringLiteral("198506") << true << true;
    // The same 1985-06 that passes with monthEnough fails when a day is required.
    QTest::newRow("year and month where a day is wanted") << QStringLiteral("1985-06") << false << false;
    QTest::newRow("month 0") << QStringLiteral("198500") << true << false;
    QTest::newRow("a word") << QStringLiteral("不详") << true << false;
    QTest::newRow("empty") << QString() << true << false;
}

void TestTextForms::calendarDateText()
{
    QFETCH(QString, typed);
    QFETCH(bool, monthEnough);
    QFETCH(bool, date);
    QCOMPARE(qwn::isCalendarDateText(typed, monthEnough), date);
}

void TestTextForms::replacing()
{
    // Matching is case-sensitive: only the lower-case a is replaced.
    QCOMPARE(replaceAllText(QStringLiteral("aAaA"), QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("bAbA"));
    // An empty search text leaves the input unchanged.
    QCOMPARE(replaceAllText(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
}

void TestTextForms::momentText()
{
    QCOMPARE(qwn::momentText(QDateTime(QDate(2004, 3, 5), QTime(14, 7, 9))), QStringLiteral("2004-03-05 14:07:09"));
    // Exactly midnight writes only the day, while one second past midnight writes the full time.
    QCOMPARE(qwn::momentText(QDateTime(QDate(2004, 3, 5), QTime(0, 0))), QStringLiteral("2004-03-05"));
    QCOMPARE(qwn::momentText(QDateTime(QDate(2004, 3, 5), QTime(0, 0, 1))), QStringLiteral("2004-03-05 00:00:01"));
}

void TestTextForms::operatorCode_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("expected");
    // Operator codes are two characters. A single character is doubled, and longer IDs keep their
    // first and last: admin gives an, and A01 gives A1.
    QTest::newRow("one character") << QStringLiteral("7") << QStringLiteral("77");
    QTest::newRow("two characters") << QStringLiteral("A1") << QStringLiteral("A1");
    QTest::newRow("three characters") << QStringLiteral("A01") << QStringLiteral("A1");
    QTest::newRow("long") << QStringLiteral("admin") << QStringLiteral("an");
    // Counted in characters, not bytes, so 张小三 gives 张三.
    QTest::newRow("chinese, whole characters") << QStringLiteral("张小三") << QStringLiteral("张三");
    QTest::newRow("chinese, one") << QStringLiteral("张") << QStringLiteral("张张");
    QTest::newRow("empty") << QString() << QString();
}

void TestTextForms::operatorCode()
{
    QFETCH(QString, userId);
    QFETCH(QString, expected);
    QCOMPARE(qwn::operatorCode(userId), expected);
}

void TestTextForms::billNumber_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("expected");
    // A bill number is the prefix, then the moment as yyyyMMddhhmmss, then the operator code: LS +
    // 20040305140709 + A1.
    QTest::newRow("three-character ID") << QStringLiteral("LS") << QStringLiteral("A01") << QStringLiteral("LS20040305140709A1");
    QTest::newRow("two-character ID") << QStringLiteral("CR") << QStringLiteral("12") << QStringLiteral("CR2004030514070912");
    QTest::newRow("one-character ID") << QStringLiteral("PD") << QStringLiteral("7") << QStringLiteral("PD2004030514070977");
}

void TestTextForms::billNumber()
{
    QFETCH(QString, prefix);
    QFETCH(QString, userId);
    QFETCH(QString, expected);
    const QString number = qwn::billNumber(prefix, QDateTime(QDate(2004, 3, 5), QTime(14, 7, 9)), userId);
    QCOMPARE(number, expected);
    // 2 + 14 + 2 gives 18 characters when the prefix and the operator code each have two.
    QCOMPARE(number.size(), 18);
}

void TestTextForms::serverTimeValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime at(QDate(2024, 5, 3), QTime(10, 20, 30));
    QTest::newRow("date-time") << QVariant(at) << at;
    // Text in yyyy-MM-dd hh:mm:ss form is parsed, with or without milliseconds. A date alone is
    // read as midnight.
    QTest::newRow("text") << QVariant(QStringLiteral("2024-05-03 10:20:30")) << at;
    QTest::newRow("text with milliseconds") << QVariant(QStringLiteral("2024-05-03 10:20:30.250")) << at.addMSecs(250);
    QTest::newRow("midnight as a date") << QVariant(QStringLiteral("2024-05-03")) << QDateTime(QDate(2024, 5, 3), QTime(0, 0));
    // Text that is no date, such as GetDate(), and a null value both give an invalid QDateTime.
    QTest::newRow("no date") << QVariant(QStringLiteral("GetDate()")) << QDateTime();
    QTest::newRow("null") << QVariant() << QDateTime();
}

void TestTextForms::serverTimeValues()
{
    QFETCH(QVariant, value);
    QFETCH(QDateTime, expected);
    QCOMPARE(dateTimeFromServerValue(value), expected);
}

void TestTextForms::operationLogStatement()
{
    // ADate takes the first time. The user name is trimmed and its quote doubled. Memo is the
    // second time followed by the text, with ★★★ between them for LogWeight::Heavy. The backslash
    // stays as it is; only quotes are doubled.
    QCOMPARE(qwn::operationLogStatement(QStringLiteral("2004-03-05 14:07:09"), QStringLiteral("2004-03-05 14:07:10"),
                                        QStringLiteral(" O'Neil "), QStringLiteral("数据备份成功:D:\\it's.bak"),
                                        LogWeight::Heavy),
             QStringLiteral("insert into OperLog (ADate,UserName,Memo) Values('2004-03-05 14:07:09','O''Neil',"
                            "'2004-03-05 14:07:10★★★数据备份成功:D:\\it''s.bak')"));
    // Without a weight, nothing sits between the time and the text in Memo.
    QCOMPARE(qwn::operationLogStatement(QStringLiteral("2004-03-05"), QStringLiteral("2004-03-05"),
                                        QStringLiteral("张三"), QStringLiteral("登入系统!")),
             QStringLiteral("insert into OperLog (ADate,UserName,Memo) Values('2004-03-05','张三','2004-03-05登入系统!')"));
}

QWN_TEST_GUILESS_MAIN(TestTextForms)
#include "tst_textforms.moc"
