/*
 * Checks DisplayFormat::apply, which turns a column value into the text it shows under a format
 * string and a field kind. apply_data lists one format, value, kind and expected text per row, and
 * apply fetches each row and compares. The rows cover number formats: fixed and optional decimals,
 * thousands separators, literal prefixes, and halves rounded away from zero as the decimal form
 * reads even when the binary double falls just below. They also cover numbers stored as text, null
 * values, empty formats, and date and time patterns.
 */
#include "platform/grid/DisplayFormat.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

// The texts of values in the display formats the windows give their columns.
class TestDisplayFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void apply_data();
    void apply();
};

void TestDisplayFormat::apply_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");

    // The kinds travel as ints because the data column is an int; apply casts each back with
    // FieldKind(kind).
    const int f = int(FieldKind::Float);
    const int t = int(FieldKind::Text);
    const int d = int(FieldKind::DateTime);
    QTest::newRow("two decimals") << "0.00" << QVariant(12.5) << f << "12.50";
    QTest::newRow("half rounds away from zero on the decimal form") << "0.00" << QVariant(2.675) << f << "2.68";
    QTest::newRow("half a cent below in binary (1.005)") << "0.00" << QVariant(1.005) << f << "1.01";
    // The product is computed in doubles when the test runs, so it need not be exactly 0.405; the
    // row expects the till's 0.41.
    QTest::newRow("discounted line as the till shows it (3 x 0.15 at 90)") << "0.00" << QVariant(3 * 0.15 * 90 * 0.01) << f << "0.41";
    QTest::newRow("four decimals, half below in binary (2.00005)") << "0.0000" << QVariant(2.00005) << f << "2.0001";
    QTest::newRow("negative half") << "0" << QVariant(-2.5) << f << "-3";
    QTest::newRow("sum that is not exact in binary") << "0.00" << QVariant(0.1 + 0.2) << f << "0.30";
    QTest::newRow("carry into a new digit") << "0.00" << QVariant(9.999) << f << "10.00";
    // -0.001 rounds to zero at two decimals, and the expected text carries no minus sign.
    QTest::newRow("no minus on a rounded zero") << "0.00" << QVariant(-0.001) << f << "0.00";
    QTest::newRow("thousands") << "#,##0.00" << QVariant(1234567.891) << f << "1,234,567.89";
    QTest::newRow("thousands, negative") << "#,##0.00" << QVariant(-1234.5) << f << "-1,234.50";
    QTest::newRow("optional decimals kept") << "0.##" << QVariant(2.5) << f << "2.5";
    QTest::newRow("optional decimals dropped") << "0.##" << QVariant(3.0) << f << "3";
    // A "#" in the integer part drops the leading zero, so 0.5 shows as ".5".
    QTest::newRow("no integer zero") << "#.##" << QVariant(0.5) << f << ".5";
    QTest::newRow("literal prefix") << "¥0.00" << QVariant(5) << int(FieldKind::Integer) << "¥5.00";
    QTest::newRow("number stored as text") << "0.00" << QVariant(QStringLiteral("3.5")) << t << "3.50";
    QTest::newRow("text that is no number") << "0.00" << QVariant(QStringLiteral("abc")) << t << "abc";
    // A null value gives an empty text whatever the format.
    QTest::newRow("null") << "0.00" << QVariant() << f << "";
    // With no format the value's own text is kept, here "0.1".
    QTest::newRow("no format") << "" << QVariant(0.1) << f << "0.1";
    QTest::newRow("date") << "yyyy-mm-dd" << QVariant(QStringLiteral("2024-06-30 08:05:09")) << d << "2024-06-30";
    QTest::newRow("date and time") << "yyyy-mm-dd hh:nn:ss" << QVariant(QStringLiteral("2024-06-30 08:05:09")) << d
                                   << "2024-06-30 08:05:09";
    // The same "mm" that means month in "yyyy-mm-dd" means minutes after an hour part, so 08:05:09
    // gives "08:05".
    QTest::newRow("mm after hours is minutes") << "hh:mm" << QVariant(QStringLiteral("2024-06-30 08:05:09")) << d
                                               << "08:05";
    QTest::newRow("short parts and Chinese") << "yyyy年m月d日" << QVariant(QStringLiteral("2024-06-03")) << d
                                             << "2024年6月3日";
    // Text in single quotes is copied as it stands: "yy" gives 24, 'y' a literal y, "mm" the month
    // 06.
    QTest::newRow("quoted literal") << "yy'y'mm" << QVariant(QStringLiteral("2024-06-03")) << d << "24y06";
    // A text value that does not read as a date comes back unchanged.
    QTest::newRow("text that is no date") << "yyyy-mm-dd" << QVariant(QStringLiteral("soon")) << t << "soon";
}

void TestDisplayFormat::apply()
{
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QCOMPARE(DisplayFormat::apply(format, value, FieldKind(kind)), text);
}

QWN_TEST_GUILESS_MAIN(TestDisplayFormat)
#include "tst_displayformat.moc"
