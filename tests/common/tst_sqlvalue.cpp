/*
 * Checks the SqlValue writers that turn dates, numbers, keys and user text into SQL literals, and
 * the readers that take cells back out of a ResultSet. Each written case builds its literal in the
 * data function, so the slot only compares strings. Every quote in quoted input comes out doubled,
 * so the input cannot end the literal early. resultReaders fills a two-column ResultSet whose
 * second row holds the cell under test.
 */
#include "common/SqlValue.h"
#include "wire/ResultSet.h"

#include <QTest>

using namespace qwn;

// Each value keeps the one form the SQL engine and the stored rows expect; a user's quote never
// ends a literal early.
class TestSqlValue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void written_data();
    void written();
    void resultReaders_data();
    void resultReaders();
};

void TestSqlValue::written_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("expected");
    // trimmedTextLiteral trims the blanks and then quotes. All-blank input gives the empty literal
    // ''.
    QTest::newRow("trimmed text") << trimmedTextLiteral(QStringLiteral("  阿司匹林 ")) << QStringLiteral("'阿司匹林'");
    // Each quote is doubled, so O'Neil'; becomes O''Neil''; and the whole input stays inside one
    // literal.
    QTest::newRow("trimmed text: a quote doubled") << trimmedTextLiteral(QStringLiteral(" O'Neil'; drop table x-- "))
                                                   << QStringLiteral("'O''Neil''; drop table x--'");
    QTest::newRow("trimmed text: empty") << trimmedTextLiteral(QStringLiteral("   ")) << QStringLiteral("''");
    QTest::newRow("day: bare, zero-padded") << dayText(QDate(2004, 3, 5)) << QStringLiteral("2004-03-05");
    QTest::newRow("day: no date") << dayText(QDate()) << QString();
    QTest::newRow("date literal") << dateLiteral(QDate(2026, 12, 31)) << QStringLiteral("'2026-12-31'");
    QTest::newRow("date-time literal") << dateTimeLiteral(QDateTime(QDate(2024, 5, 3), QTime(10, 20, 7)))
                                       << QStringLiteral("'2024-05-03 10:20:07'");
    // A time of exactly midnight writes only the day, 2024-05-03, with no 00:00:00.
    QTest::newRow("date-time literal: midnight is the day") << dateTimeLiteral(QDateTime(QDate(2024, 5, 3), QTime(0, 0)))
                                                            << QStringLiteral("'2024-05-03'");
    // A missing date or key is NULL, never '' or 0, which the columns would keep as a value.
    QTest::newRow("date text or null") << dateLiteralOrNull(QStringLiteral("2024-5-3")) << QStringLiteral("'2024-5-3'");
    QTest::newRow("date text or null: empty") << dateLiteralOrNull(QString()) << QStringLiteral("NULL");
    QTest::newRow("date text or null: a quote doubled") << dateLiteralOrNull(QStringLiteral("2024'")) << QStringLiteral("'2024'''");
    QTest::newRow("date or null") << dateLiteralOrNull(QDate(2024, 5, 3)) << QStringLiteral("'2024-05-03'");
    QTest::newRow("date or null: no date") << dateLiteralOrNull(QDate()) << QStringLiteral("NULL");
    QTest::newRow("key or null") << keyOrNull(17) << QStringLiteral("17");
    // keyOrNull treats 0, and also any negative key, as no key.
    QTest::newRow("key or null: none") << keyOrNull(0) << QStringLiteral("NULL");
    QTest::newRow("key or null: negative") << keyOrNull(-3) << QStringLiteral("NULL");
    QTest::newRow("number: whole") << numberLiteral(25) << QStringLiteral("25");
    // In double arithmetic, 0.1 + 0.2 is slightly above 0.3. The literal still reads 0.3.
    QTest::newRow("number: no binary tail") << numberLiteral(0.1 + 0.2) << QStringLiteral("0.3");
    QTest::newRow("number: negative") << numberLiteral(-12.5) << QStringLiteral("-12.5");
    // No thousands separator, so 1234567.89 stays one number token.
    QTest::newRow("number: no thousands separator") << numberLiteral(1234567.89) << QStringLiteral("1234567.89");
    // LIKE patterns: the workstation's prefix and what the user typed go in as they are.
    QTest::newRow("like start") << likeStartLiteral(QStringLiteral("AS")) << QStringLiteral("'AS%'");
    QTest::newRow("start: the workstation's wildcard prefix stays a wildcard")
        << likeStartLiteral(QStringLiteral("ASP"), QStringLiteral("%")) << QStringLiteral("'%ASP%'");
    QTest::newRow("start: typed wildcards keep their meaning") << likeStartLiteral(QStringLiteral("A_%"))
                                                               << QStringLiteral("'A_%%'");
    QTest::newRow("start: text kept as given") << likeStartLiteral(QStringLiteral(" a ")) << QStringLiteral("' a %'");
    // The quotes in both the prefix ' and the text O'N are doubled, giving '''O''N%'.
    QTest::newRow("start: a quote doubled, in the prefix too")
        << likeStartLiteral(QStringLiteral("O'N"), QStringLiteral("'")) << QStringLiteral("'''O''N%'");
    // An empty start leaves only the trailing %.
    QTest::newRow("start: empty matches all") << likeStartLiteral(QString()) << QStringLiteral("'%'");
    QTest::newRow("contains") << likeContainsLiteral(QStringLiteral("药厂")) << QStringLiteral("'%药厂%'");
    // likeContainsLiteral wraps the text in % on both sides and doubles every quote inside.
    QTest::newRow("contains: a quote doubled") << likeContainsLiteral(QStringLiteral("x' or '1'='1"))
                                               << QStringLiteral("'%x'' or ''1''=''1%'");
}

void TestSqlValue::written()
{
    QFETCH(QString, written);
    QFETCH(QString, expected);
    QCOMPARE(written, expected);
}

void TestSqlValue::resultReaders_data()
{
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("day");
    QTest::addColumn<double>("number");
    QTest::newRow("null") << QVariant() << QString() << QString() << 0.0;
    QTest::newRow("padded text") << QVariant(QStringLiteral(" 盒  ")) << QStringLiteral("盒") << QStringLiteral("盒") << 0.0;
    QTest::newRow("stored day") << QVariant(QStringLiteral("2024-05-03")) << QStringLiteral("2024-05-03")
                                << QStringLiteral("2024-05-03") << 0.0;
    QTest::newRow("stored date-time: the day alone")
        << QVariant(QStringLiteral("2024-05-03 10:20:00")) << QStringLiteral("2024-05-03 10:20:00")
        << QStringLiteral("2024-05-03") << 0.0;
    QTest::newRow("float") << QVariant(12.5) << QStringLiteral("12.5") << QStringLiteral("12.5") << 12.5;
    QTest::newRow("integer") << QVariant(qint64(-3)) << QStringLiteral("-3") << QStringLiteral("-3") << -3.0;
    QTest::newRow("number as text") << QVariant(QStringLiteral("7.25")) << QStringLiteral("7.25") << QStringLiteral("7.25")
                                    << 7.25;
}

void TestSqlValue::resultReaders()
{
    QFETCH(QVariant, cell);
    QFETCH(QString, text);
    QFETCH(QString, day);
    QFETCH(double, number);

    ResultSet rows;
    rows.columns = {ResultColumn{QStringLiteral("Other"), {}}, ResultColumn{QStringLiteral("Value"), {}}};
    // Row 0 holds "first row" and a null Value; row 1 holds "second row" and the tested cell.
    rows << QStringLiteral("first row") << QVariant() << QStringLiteral("second row") << cell;

    // Column names are found without regard to case, as the database names them.
    QCOMPARE(resultText(rows, 1, "value"), text);
    QCOMPARE(resultText(rows, 1, QStringLiteral("VALUE")), text);
    QCOMPARE(resultDayText(rows, 1, "Value"), day);
    QCOMPARE(resultNumber(rows, 1, "Value"), number);
    // Row 0's null Value reads as an empty string.
    QCOMPARE(resultText(rows, 0, "Value"), QString());
}

QTEST_GUILESS_MAIN(TestSqlValue)
#include "tst_sqlvalue.moc"
