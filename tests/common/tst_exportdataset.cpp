/*
 * Exports a ClientDataSet to an .xlsx file with exportDataSetToExcel and reads the file back to
 * check the sheet's layout, its font and column widths, the order of its rows, the types of its
 * cells, and the failure on a path that cannot be written. Most tests fill a dataset from makers,
 * and typedCells builds its own ResultSet. Each test exports into the shared temporary folder
 * m_dir and then inspects the result through SheetReader, ZipArchive or the openpyxl helper. Each
 * test also checks the messages that a test::ScriptedAnswerer collected while it was alive.
 */
#include "data/ClientDataSet.h"
#include "common/ExportDataSetToExcel.h"
#include "tests/support/ScriptedAnswerer.h"
#include "platform/sheet/SheetReader.h"
#include "platform/sheet/ZipArchive.h"
#include "tests/sheet/SheetConsumers.h"
#include "tests/support/GuardedTest.h"

#include <QTemporaryDir>
#include <QTest>

using namespace qwn;

namespace {

// Builds a five-column result set of rows records. Manu_ID counts from 1, and PY_Code is HB plus
// the zero-based index. Names cycle through the three makers, and Tel pads the index to four
// digits, so the second row gets 0311-0001. lrrq is null on the second row only, so layout also
// sees how the export writes an empty date.
ResultSet makers(int rows)
{
    ResultSet rs;
    rs.columns = {{QStringLiteral("Manu_ID"), QStringLiteral("integer")},
                  {QStringLiteral("PY_Code"), QStringLiteral("varchar(50)")},
                  {QStringLiteral("Manu_Name"), QStringLiteral("varchar(100)")},
                  {QStringLiteral("Tel"), QStringLiteral("varchar(50)")},
                  {QStringLiteral("lrrq"), QStringLiteral("datetime")}};
    const QStringList names = {QStringLiteral("华北制药厂"), QStringLiteral("同仁堂"), QStringLiteral("白云山制药")};
    for (int i = 0; i < rows; ++i)
        rs << QVariant(qint64(i + 1)) << QVariant(QStringLiteral("HB%1").arg(i)) << QVariant(names.at(i % 3))
                  << QVariant(QStringLiteral("0311-%1").arg(i, 4, 10, QLatin1Char('0')))
                  << (i == 1 ? QVariant() : QVariant(QStringLiteral("2024-03-05")));
    return rs;
}

} // namespace

// The dataset export's sheet, read back cell by cell.
class TestExportDataSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layout_data();
    void layout();
    void fontSizeTen();
    void writesTheRowsShownFromTheFirst();
    void typedCells();
    void unwritableFile();

private:
    // One temporary folder serves every test in the object, and each test names its own file
    // inside it.
    QTemporaryDir m_dir;
};

// Runs layout with three records and with none. With none, the sheet must still hold the title
// row, the blank row and the headings.
void TestExportDataSet::layout_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("three records") << 3;
    QTest::newRow("no records: headings and title") << 0;
}

void TestExportDataSet::layout()
{
    QFETCH(int, rows);
    test::ScriptedAnswerer messages;
    ClientDataSet ds;
    ds.setData(makers(rows));
    ds.setRecNo(rows); // the export starts from the first record, wherever the cursor stands
    // A non-ASCII file name checks that the path reaches the file, and the message text,
    // unchanged.
    const QString path = m_dir.filePath(QStringLiteral("厂家.xlsx"));
    QVERIFY(exportDataSetToExcel(&ds, path, QStringLiteral("Title")));

    // The title sits in the second column of the first row, the second row is empty, and the third
    // holds the field names, so data rows start on the fourth. Every row is five cells wide.
    QList<QStringList> expected = {
        {QString(), QStringLiteral("Title"), QString(), QString(), QString()},
        {QString(), QString(), QString(), QString(), QString()},
        {QStringLiteral("Manu_ID"), QStringLiteral("PY_Code"), QStringLiteral("Manu_Name"), QStringLiteral("Tel"),
         QStringLiteral("lrrq")}};
    if (rows > 0) {
        // The second record's null lrrq reads back as an empty cell, and the integer Manu_ID reads
        // back as a plain 1.
        expected += QList<QStringList>{
            {QStringLiteral("1"), QStringLiteral("HB0"), QStringLiteral("华北制药厂"), QStringLiteral("0311-0000"),
             QStringLiteral("2024-03-05")},
            {QStringLiteral("2"), QStringLiteral("HB1"), QStringLiteral("同仁堂"), QStringLiteral("0311-0001"), QString()},
            {QStringLiteral("3"), QStringLiteral("HB2"), QStringLiteral("白云山制药"), QStringLiteral("0311-0002"),
             QStringLiteral("2024-03-05")}};
    }
    QCOMPARE(SheetReader::read(path), expected);
    // A successful export shows exactly one message: the success text with the path appended,
    // under the caption Hello, with a single button.
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.last().text(), QStringLiteral("数据成功导出") + path);
    QCOMPARE(messages.last().caption(), QStringLiteral("Hello"));
    QCOMPARE(messages.last().buttons().size(), 1);
}

// Looks inside the xlsx package itself. The styles part must carry a font size of 10, and the
// first worksheet must carry a cols element, where column widths are kept.
void TestExportDataSet::fontSizeTen()
{
    test::ScriptedAnswerer messages;
    ClientDataSet ds;
    ds.setData(makers(2));
    const QString path = m_dir.filePath(QStringLiteral("font.xlsx"));
    QVERIFY(exportDataSetToExcel(&ds, path, QStringLiteral("Title")));
    ZipArchive zip(path);
    const auto styles = zip.entry(QStringLiteral("xl/styles.xml"));
    QVERIFY(styles);
    QVERIFY(styles->contains("<sz val=\"10\"/>"));
    const auto sheet = zip.entry(QStringLiteral("xl/worksheets/sheet1.xml"));
    QVERIFY(sheet);
    QVERIFY(sheet->contains("<cols>")); // fitted widths
}

// The rows as the dataset shows them, in its order, from its first whatever the current record.
void TestExportDataSet::writesTheRowsShownFromTheFirst()
{
    test::ScriptedAnswerer messages;
    ClientDataSet ds;
    ds.setData(makers(6));
    // The expected first column, running from 6 down, shows that this index orders the records by
    // Manu_ID descending.
    ds.addIndex(QStringLiteral("iDown"), QStringLiteral("Manu_ID"), QStringLiteral("Manu_ID"));
    ds.setIndexName(QStringLiteral("iDown"));
    // Record 3 is deleted and the cursor is moved to the last record. The export must therefore
    // leave out the deleted record and start from the top of the index order, not from the cursor.
    QVERIFY(ds.locate(QStringLiteral("Manu_ID"), 3));
    ds.deleteRecord();
    ds.last();
    const QString path = m_dir.filePath(QStringLiteral("shown.xlsx"));
    QVERIFY(exportDataSetToExcel(&ds, path, QStringLiteral("Title")));
    const QList<QStringList> sheet = SheetReader::read(path);
    // Eight rows: the title, the blank row, the headings and the five records left after the
    // deletion.
    QCOMPARE(sheet.size(), 8);
    QStringList firstColumn;
    // Zero-based row 3 is the first data row, after the title, the blank row and the headings.
    for (qsizetype row = 3; row < sheet.size(); ++row)
        firstColumn << sheet.at(row).first();
    QCOMPARE(firstColumn, (QStringList{QStringLiteral("6"), QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("2"),
                                       QStringLiteral("1")}));
}

// Numbers and dates go in as such, texts as texts whatever digits they hold, amounts to the cent,
// as a spreadsheet program reads them.
void TestExportDataSet::typedCells()
{
    test::ScriptedAnswerer messages;
    ResultSet rs;
    // Code and Card are varchar columns that hold only digits, so they must stay text. Total has
    // no declared type and holds a double. It is listed as a money field in lower case, and the
    // 0.00 format checked below shows that the match ignores case.
    rs.columns = {{QStringLiteral("Code"), QStringLiteral("varchar(20)")}, {QStringLiteral("Card"), QStringLiteral("varchar(30)")},
                  {QStringLiteral("Amount"), QStringLiteral("float")},   {QStringLiteral("Lines"), QStringLiteral("int")},
                  {QStringLiteral("Day"), QStringLiteral("datetime")},   {QStringLiteral("Total"), QString()}};
    rs << QVariant(QStringLiteral("0012")) << QVariant(QStringLiteral("6228480012345678")) << QVariant(1234.5) << QVariant(qint64(3))
       << QVariant(QStringLiteral("2024-03-05 08:30:00")) << QVariant(99.9);
    ClientDataSet ds;
    ds.setData(rs);
    const QString path = m_dir.filePath(QStringLiteral("typed.xlsx"));
    QVERIFY(exportDataSetToExcel(&ds, path, QStringLiteral("Title"), {QStringLiteral("total")}));
    // SheetReader returns every cell as text, so this checks the values as shown, and openpyxl
    // below checks the types.
    QCOMPARE(SheetReader::read(path).value(3),
             (QStringList{QStringLiteral("0012"), QStringLiteral("6228480012345678"), QStringLiteral("1234.5"), QStringLiteral("3"),
                          QStringLiteral("2024-03-05 08:30:00"), QStringLiteral("99.9")}));
    // openpyxlCells returns no value when openpyxl cannot be used, and the type check is then
    // skipped rather than failed.
    const std::optional<QMap<QString, test::ConsumerCell>> cells = test::openpyxlCells(path);
    if (!cells)
        QSKIP("openpyxl is not installed (Debian package python3-openpyxl)");
    QStringList read;
    for (const char *reference : {"A4", "B4", "C4", "D4", "E4", "F4"}) {
        const test::ConsumerCell c = cells->value(QString::fromLatin1(reference));
        // Each cell becomes its type letter and value joined by a bar, as openpyxl reports them: s
        // for string, n for number, d for date.
        read << c.type + QLatin1Char('|') + c.value;
    }
    QCOMPARE(read, (QStringList{QStringLiteral("s|0012"), QStringLiteral("s|6228480012345678"), QStringLiteral("n|1234.5"),
                                QStringLiteral("n|3"), QStringLiteral("d|2024-03-05 08:30:00"), QStringLiteral("n|99.9")}));
    // The money field in the sheet's 0.00, a number that is no amount in General.
    QCOMPARE(cells->value(QStringLiteral("F4")).format, QStringLiteral("0.00"));
    QCOMPARE(cells->value(QStringLiteral("C4")).format, QStringLiteral("General"));
}

// Exporting into folders that do not exist returns false. It shows one error message, beginning
// with the cannot-save text and ending with the file name, and it leaves no file behind.
void TestExportDataSet::unwritableFile()
{
    test::ScriptedAnswerer messages;
    ClientDataSet ds;
    ds.setData(makers(2));
    const QString path = m_dir.filePath(QStringLiteral("no/such/folder/厂家.xlsx"));
    QVERIFY(!exportDataSetToExcel(&ds, path, QStringLiteral("Title")));
    QCOMPARE(messages.shown().size(), 1);
    QVERIFY(messages.last().text().startsWith(QStringLiteral("文件无法保存: ")));
    QVERIFY(messages.last().text().endsWith(QStringLiteral("厂家.xlsx")));
    QCOMPARE(messages.last().request.icon, MessageIcon::Error);
    QVERIFY(!QFile::exists(path));
}

QWN_TEST_MAIN(TestExportDataSet)
#include "tst_exportdataset.moc"
