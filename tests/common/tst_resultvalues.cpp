/*
 * Checks that dayText writes a date as zero-padded year-month-day, or nothing for an invalid date.
 * It also checks that resultText, resultDayText and resultNumber read one cell of a ResultSet by
 * row and column name. Each data function builds its cases and the matching slot compares them.
 * resultReaders places the tested cell in the second row's Value column, with a null cell in the
 * first row.
 */
#include "common/ResultValues.h"
#include "wire/ResultSet.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

// A day keeps the one form the stored rows and the screens expect, and a result's cells read back
// the same whatever type the engine gave them.
class TestResultValues : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void written_data();
    void written();
    void resultReaders_data();
    void resultReaders();
};

void TestResultValues::written_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("expected");
    QTest::newRow("day: bare, zero-padded") << dayText(QDate(2004, 3, 5)) << QStringLiteral("2004-03-05");
    // An invalid QDate gives a null string, not a placeholder text.
    QTest::newRow("day: no date") << dayText(QDate()) << QString();
}

void TestResultValues::written()
{
    QFETCH(QString, written);
    QFETCH(QString, expected);
    QCOMPARE(written, expected);
}

void TestResultValues::resultReaders_data()
{
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("day");
    QTest::addColumn<double>("number");
    QTest::newRow("null") << QVariant() << QString() << QString() << 0.0;
    // Text readers trim the blanks. The number reader gives 0 for text that is not a number.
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

void TestResultValues::resultReaders()
{
    QFETCH(QVariant, cell);
    QFETCH(QString, text);
    QFETCH(QString, day);
    QFETCH(double, number);

    ResultSet rows;
    rows.columns = {ResultColumn{QStringLiteral("Other"), {}}, ResultColumn{QStringLiteral("Value"), {}}};
    // Cells are streamed row by row across the two columns. Row 0 is "first row" and null; row 1
    // is "second row" and the tested cell.
    rows << QStringLiteral("first row") << QVariant() << QStringLiteral("second row") << cell;

    // Column names are found without regard to case, as the database names them.
    QCOMPARE(resultText(rows, 1, "value"), text);
    QCOMPARE(resultText(rows, 1, QStringLiteral("VALUE")), text);
    QCOMPARE(resultDayText(rows, 1, "Value"), day);
    QCOMPARE(resultNumber(rows, 1, "Value"), number);
    // Row 0's null Value reads as an empty string.
    QCOMPARE(resultText(rows, 0, "Value"), QString());
}

QWN_TEST_GUILESS_MAIN(TestResultValues)
#include "tst_resultvalues.moc"
