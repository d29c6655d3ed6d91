/*
 * A Qt Test suite for the spreadsheet layer: it builds inputs, reads them back, and compares the
 * results with expected rows or with the start of an expected error message. The inputs are .xlsx
 * packages written part by part with minizip, .xls bytes from the test helpers (sometimes with
 * single records patched in place), raw CSV bytes, and files saved by openpyxl or LibreOffice.
 * These go through SheetReader, XlsxWriter, TableExport and HeadedSheet. Each test function works
 * in a fresh temporary folder that init() creates. Tests that need openpyxl or LibreOffice skip
 * when it is absent.
 */
#include "tests/sheet/SheetConsumers.h"
#include "tests/support/HeldSet.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XlsTestFile.h"
#include "os/HeldFiles.h"
#include "platform/sheet/CellText.h"
#include "platform/sheet/HeadedSheet.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetReader.h"
#include "platform/sheet/TableExport.h"
#include "platform/sheet/XlsxWriter.h"
#include "platform/sheet/ZipArchive.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <zip.h>

#include <random>

using namespace qwn;

using Rows = QList<QStringList>;
using Parts = QList<std::pair<QString, QByteArray>>;

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese literals in this file keep their characters
// whatever the execution character set.
QString S(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A zip package made entry by entry, as another producer would write it.
QByteArray zipBytes(const Parts &parts)
{
    // minizip writes to a path, not to memory, so the package goes to a temporary file; the folder
    // is removed when this function returns, after its bytes have been read.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("p.zip")));
    zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    for (const auto &[name, data] : parts) {
        // The trailing 0 asks for no zip64 extra fields, so every entry carries the plain headers
        // most producers write.
        zipOpenNewFileInZip64(zip, name.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0);
        zipWriteInFileInZip(zip, data.constData(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(zip);
    }
    // zipClose writes the central directory; only after it are the file's bytes a complete archive
    // worth reading.
    zipClose(zip, nullptr);
    return test::readFile(dir.filePath(QStringLiteral("p.zip")));
}

// Prefixes the standard XML declaration, as producers write it before each part's root element.
QByteArray xml(const char *body)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") + body;
}

// A workbook of two sheets whose second is active, written as other producers write theirs:
// absolute and relative part names, rich and phonetic shared strings, inline strings, cells
// without references, booleans, formulas and date formats.
Parts twoSheetPackage(const QByteArray &secondSheet)
{
    // The workbook names its sheets through rId7 and rId8 rather than the first ids, binds the
    // relationship namespace to the prefix rel instead of the usual r, and gives one target
    // relative to xl/ and the other as an absolute part name. A reader must resolve both to reach
    // sheet1.xml and data2.xml. activeTab is zero-based, so 1 makes the second sheet active. In
    // styles.xml a cell's s attribute indexes cellXfs: s=1 is numFmtId 14, s=2 the custom 164, s=3
    // is 22 and s=4 is 2.
    return {
        {QStringLiteral("[Content_Types].xml"), xml("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>")},
        {QStringLiteral("_rels/.rels"),
         xml("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
             "</Relationships>")},
        {QStringLiteral("xl/workbook.xml"),
         xml("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<bookViews><workbookView activeTab=\"1\"/></bookViews>"
             "<sheets><sheet name=\"品种\" sheetId=\"1\" rel:id=\"rId7\"/><sheet name=\"会员\" sheetId=\"2\" rel:id=\"rId8\"/></sheets>"
             "</workbook>")},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         xml("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
             "<Relationship Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"/xl/worksheets/data2.xml\"/>"
             "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
             "<Relationship Id=\"rId10\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
             "</Relationships>")},
        {QStringLiteral("xl/sharedStrings.xml"),
         xml("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\" uniqueCount=\"3\">"
             "<si><t>编码</t></si>"
             "<si><r><rPr><b/></rPr><t>阿莫西林</t></r><r><t xml:space=\"preserve\"> 胶囊</t></r><rPh sb=\"0\" eb=\"1\"><t>ア</t></rPh></si>"
             "<si><t>A_x0009_B</t></si>"
             "</sst>")},
        {QStringLiteral("xl/styles.xml"),
         xml("<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
             "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/></numFmts>"
             "<cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"22\"/>"
             "<xf numFmtId=\"2\"/></cellXfs>"
             "</styleSheet>")},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         xml("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
             "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
             "<row r=\"2\"><c r=\"A2\"><v>0.10000000000000001</v></c><c r=\"B2\" t=\"s\"><v>2</v></c></row>"
             "</sheetData></worksheet>")},
        {QStringLiteral("xl/worksheets/data2.xml"), secondSheet},
    };
}

QByteArray memberSheet()
{
    // The first row and its cells carry no r attribute, so they fall in row 1 at columns A, B and
    // C in order. The next row is r=3, which leaves row 2 blank. Row 6 holds only an empty inline
    // string in F. The active-sheet expectation shows the result: four rows five columns wide,
    // with row 6 and column F dropped because they hold nothing.
    return xml("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
               "<row><c t=\"inlineStr\"><is><t>会员卡号</t></is></c><c t=\"inlineStr\"><is><t>使用</t></is></c>"
               "<c t=\"inlineStr\"><is><t>生日</t></is></c></row>"
               "<row r=\"3\"><c r=\"A3\"><v>100200300400</v></c><c r=\"B3\" t=\"b\"><v>1</v></c><c r=\"C3\" s=\"1\"><v>45444</v></c>"
               "<c r=\"E3\" s=\"2\"><v>45444</v></c></row>"
               "<row r=\"4\"><c r=\"A4\" t=\"str\"><f>A3&amp;\"x\"</f><v>100200300400x</v></c><c r=\"C4\" s=\"3\"><v>45444.5</v></c>"
               "<c r=\"D4\" s=\"4\"><v>-2.5</v></c><c r=\"E4\"/></row>"
               "<row r=\"6\"><c r=\"F6\" t=\"inlineStr\"><is><t></t></is></c></row>"
               "</sheetData></worksheet>");
}

// Column widths of the first sheet of an .xlsx written here, by zero-based column.
QMap<int, double> columnWidths(const QString &path)
{
    // Parses the written sheet XML with a pattern rather than an XML reader, since only the min,
    // max and width attributes of each col element are needed. No sheet part gives an empty map.
    QMap<int, double> widths;
    const ZipArchive zip(path);
    const std::optional<QByteArray> sheet = zip.entry(QStringLiteral("xl/worksheets/sheet1.xml"));
    if (!sheet)
        return widths;
    static const QRegularExpression col(QStringLiteral("<col min=\"(\\d+)\" max=\"(\\d+)\" width=\"([0-9.]+)\""));
    QRegularExpressionMatchIterator it = col.globalMatch(QString::fromUtf8(*sheet));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // A col element covers the one-based columns min through max; each is stored at zero-based
        // c - 1, so min="2" max="3" fills keys 1 and 2.
        for (int c = m.captured(1).toInt(); c <= m.captured(2).toInt(); ++c)
            widths.insert(c - 1, m.captured(3).toDouble());
    }
    return widths;
}

// The bytes of an .xls of the rows as older spreadsheet programs write it.
QByteArray xlsBytes(const Rows &rows)
{
    // test::writeXlsFile needs a path, so the workbook is written into a temporary folder and read
    // back as bytes before the folder goes away.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.xls"));
    test::writeXlsFile(path, rows);
    return test::readFile(path);
}

// The body of the n-th record of a type in a workbook's bytes; -1 when there is none.
qsizetype recordBody(const QByteArray &xls, quint16 type, quint16 length, int n = 0)
{
    // Every BIFF record starts with a little-endian type and length. The search pattern is those
    // four bytes; for type 0x0203 and length 14 they are 03 02 0E 00.
    char head[4];
    qToLittleEndian(type, head);
    qToLittleEndian(length, head + 2);
    qsizetype at = -1;
    // Each pass searches from one past the last hit, so n = 0 finds the first such record and n =
    // 15 the sixteenth. A match may also be chance bytes inside another record, which is why
    // callers check for a positive result.
    for (int i = 0; i <= n; ++i) {
        at = xls.indexOf(QByteArrayView(head, 4), at + 1);
        if (at < 0)
            return -1;
    }
    // Skips the four header bytes so that the result indexes the record body. Offset - 1 is then
    // the high byte of the length field.
    return at + 4;
}

// An .xlsx of a few hundred kilobytes whose shared strings and sheet, blanks between their
// elements, inflate to more than a reader takes together: a zip bomb.
QByteArray zipBomb()
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("bomb.xlsx")));
    zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    // One mebibyte of spaces compresses to very little at any level. Writing it again and again
    // makes each padded entry inflate far beyond its stored size.
    const QByteArray blanks(1 << 20, ' ');
    // Each of the two padded parts is written until it holds at least half of CellText::MaxBytes
    // plus one block of blanks. Together they inflate past MaxBytes while neither one alone need
    // exceed it.
    const qint64 half = CellText::MaxBytes / 2 + blanks.size();
    for (const auto &[name, data] : twoSheetPackage(xml("<worksheet><sheetData></sheetData></worksheet>"))) {
        // The trailing 1 asks minizip for zip64 headers on each entry, so sizes beyond what 32-bit
        // fields hold can be recorded.
        zipOpenNewFileInZip64(zip, name.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_BEST_SPEED, 1);
        const bool padded = name.endsWith(QLatin1String("sharedStrings.xml")) || name.endsWith(QLatin1String("data2.xml"));
        // The blanks go in before the last closing tag, inside the root element, so the padded XML
        // stays well formed. The reader is then stopped by size and not by a parse error.
        const qsizetype split = padded ? data.lastIndexOf("</") : data.size();
        zipWriteInFileInZip(zip, data.constData(), unsigned(split));
        for (qint64 written = 0; padded && written < half; written += blanks.size())
            zipWriteInFileInZip(zip, blanks.constData(), unsigned(blanks.size()));
        zipWriteInFileInZip(zip, data.constData() + split, unsigned(data.size() - split));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return test::readFile(dir.filePath(QStringLiteral("bomb.xlsx")));
}

// The two-sheet package with one part made of a head, a piece repeated, and a tail: the shapes
// of hostile parts, a few hundred kilobytes zipped however large they inflate.
QByteArray repeatingPart(const QString &partName, const QByteArray &head, const QByteArray &piece, qint64 count,
                         const QByteArray &tail)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("r.xlsx")));
    zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    QByteArray pieces;
    // Writes are batched to about one mebibyte of repeated pieces. For "&a;" (3 bytes) perWrite is
    // 349525, so 100000 copies go out in one write of 300000 bytes. For "<a>" with a count of
    // 10,000,000 the loop makes 29 writes, the last holding the remainder.
    const qint64 perWrite = std::max<qint64>(1, (1 << 20) / std::max<qsizetype>(1, piece.size()));
    // The buffer holds at most one batch, so memory stays near a mebibyte whatever count is asked
    // for.
    for (qint64 i = 0; i < std::min(count, perWrite); ++i)
        pieces += piece;
    for (const auto &[name, data] : twoSheetPackage(memberSheet())) {
        zipOpenNewFileInZip64(zip, name.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_BEST_SPEED, 1);
        // Every part except the named one is copied unchanged, so a failure can only come from the
        // hostile part.
        if (name != partName) {
            zipWriteInFileInZip(zip, data.constData(), unsigned(data.size()));
        } else {
            zipWriteInFileInZip(zip, head.constData(), unsigned(head.size()));
            for (qint64 written = 0; written < count; written += perWrite) {
                const qint64 n = std::min(perWrite, count - written);
                zipWriteInFileInZip(zip, pieces.constData(), unsigned(n * piece.size()));
            }
            zipWriteInFileInZip(zip, tail.constData(), unsigned(tail.size()));
        }
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return test::readFile(dir.filePath(QStringLiteral("r.xlsx")));
}

// s="1" points at numFmtId 14, a built-in date format, so the serial is read as a date. That lets
// an out-of-range serial test the date bounds.
QByteArray dateSheet(const char *serial)
{
    const QByteArray body = QByteArray("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                                       "<row><c r=\"A1\" s=\"1\"><v>") + serial + "</v></c></row></sheetData></worksheet>";
    return xml(body.constData());
}

} // namespace

// Each private slot is a test function that QTest runs in declaration order. A slot ending in
// _data fills the table of rows that its namesake runs once per row.
class TestSheet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void xlsxWrittenAndReadBack();
    void textsRoundTrip_data();
    void textsRoundTrip();
    void xlsxOfOtherProducers_data();
    void xlsxOfOtherProducers();
    void workbooksOfOtherPrograms();
    void xlsFixture_data();
    void xlsFixture();
    void csvRead_data();
    void csvRead();
    void sheetRowsReadBack_data();
    void sheetRowsReadBack();
    void shortRowsHeldCompactly();
    void exportsReadBack_data();
    void exportsReadBack();
    void textExports();
    void unreadableFiles_data();
    void unreadableFiles();
    void unwritableTargets_data();
    void unwritableTargets();
    void failedSaveKeepsTheOldFile();
    void heldSetIsNeitherReadNorWritten_data();
    void heldSetIsNeitherReadNorWritten();
    void headedColumns_data();
    void headedColumns();
    void missingHeadingNamesTheFile();
    void dataRows_data();
    void dataRows();
    void codesInExponentForm_data();
    void codesInExponentForm();
    void typedCellsInEveryFormat();
    void codesSurviveASpreadsheetProgram();
    void numbersKeepTheirDigits_data();
    void numbersKeepTheirDigits();
    void hostileFilesAreRefused_data();
    void hostileFilesAreRefused();
    void xlsCellsAsStoredNotAsDeclared();
    void damagedXlsReadsOrIsRefused();

private:
    // Replaced in init() before each test function and each data row, so no case sees files left
    // by another. The old folder is deleted when the pointer is reassigned.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Only valid after init() has run, since it dereferences m_dir.
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void TestSheet::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A test that went on without a folder would write its files relative to nothing, so the
    // failure is reported here instead.
    QVERIFY(m_dir->isValid());
}

void TestSheet::xlsxWrittenAndReadBack()
{
    // The dataset export's layout: headings in the third row, records below, a title written
    // after the columns were fitted.
    XlsxWriter sheet(S("生产企业"));
    // Headings go in row index 2, the third row; rows 0 and 1 stay empty until the title is set,
    // and they read back as empty cells four wide.
    sheet.setFontSize(10);
    const QStringList headings{S("编码"), S("厂家名称"), S("Quantity1"), S("单价")};
    for (int c = 0; c < headings.size(); ++c)
        sheet.setText(2, c, headings.at(c));
    sheet.setText(3, 0, S("0001"));
    sheet.setText(3, 1, S("阿莫西林胶囊厂"));
    sheet.setNumber(3, 2, 12);
    sheet.setNumber(3, 3, 3.5);
    sheet.setText(4, 1, S("维生素C"));   // empty cells before and after
    // The double sum is slightly above 0.3 in binary, yet the expected row reads "0.3". The
    // reader's number text must not show the binary error.
    sheet.setNumber(4, 3, 0.1 + 0.2);
    sheet.setNumber(5, 2, -1234567.25);
    sheet.setText(5, 3, S("两行\n文字"));
    sheet.fitColumns();
    sheet.setText(0, 1, S("药品生产企业一览表（全部厂家）"));
    // A non-ASCII file name checks that save and read both handle such paths.
    const QString file = path(S("导出.xlsx"));
    sheet.save(file);

    const Rows expected{
        {QString(), S("药品生产企业一览表（全部厂家）"), QString(), QString()},
        {QString(), QString(), QString(), QString()},
        headings,
        {S("0001"), S("阿莫西林胶囊厂"), S("12"), S("3.5")},
        {QString(), S("维生素C"), QString(), S("0.3")},
        {QString(), QString(), S("-1234567.25"), S("两行\n文字")},
    };
    QCOMPARE(SheetReader::read(file, SheetChoice::First), expected);
    // The writer makes a single sheet, so the first and the active sheet must be the same rows.
    QCOMPARE(SheetReader::read(file, SheetChoice::Active), expected);

    const QMap<int, double> widths = columnWidths(file);
    // Four fitted columns give four col entries; the title cell alone in column 1 adds none.
    QCOMPARE(widths.size(), 4);
    // Seven wide characters need more room than nine narrow ones; the later title does not widen
    // its column.
    QVERIFY2(widths.value(1) > widths.value(2), qPrintable(QStringLiteral("%1 %2").arg(widths.value(1)).arg(widths.value(2))));
    QVERIFY(widths.value(1) < 20);
    // The sheet's name must reach workbook.xml as given, in UTF-8.
    QVERIFY(ZipArchive(file).entry(QStringLiteral("xl/workbook.xml")).value_or(QByteArray()).contains(QByteArray("name=\"生产企业\"")));
}

void TestSheet::textsRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    // SpreadsheetML decodes _xHHHH_ sequences in string values, so a text that already looks like
    // one must be written escaped or it would come back as a carriage return.
    QTest::newRow("escape sequence as text") << S("_x000D_");
    QTest::newRow("escaped underscore as text") << S("a_x005F_b_x0041_");
    QTest::newRow("control characters") << S("1\r\n2\t3\x01");
    // Wrong digit counts, a non-hex digit and missing underscores must be left as they are, on
    // writing and on reading.
    QTest::newRow("near misses") << S("_x41_ _x00G1_ _x0041 x0041_");
}

// Whatever a text holds, the sheet gives it back as it was written.
void TestSheet::textsRoundTrip()
{
    QFETCH(QString, text);
    XlsxWriter sheet;
    sheet.setText(0, 0, text);
    const QString file = path(QStringLiteral("texts.xlsx"));
    sheet.save(file);
    QCOMPARE(SheetReader::read(file), (Rows{{text}}));
}

void TestSheet::xlsxOfOtherProducers_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<Rows>("expected");
    // Traced from memberSheet: 100200300400 stays all digits; the boolean 1 is "TRUE"; serial
    // 45444 with a date format, built-in or custom, is 2024-06-01; 45444.5 under format 22 adds
    // 12:00:00; format 2 does not pad -2.5 to two decimals; and the formula cell gives its cached
    // value.
    QTest::newRow("active") << int(SheetChoice::Active)
                            << Rows{{S("会员卡号"), S("使用"), S("生日"), QString(), QString()},
                                    {QString(), QString(), QString(), QString(), QString()},
                                    {S("100200300400"), S("TRUE"), S("2024-06-01"), QString(), S("2024-06-01")},
                                    {S("100200300400x"), QString(), S("2024-06-01 12:00:00"), S("-2.5"), QString()}};
    QTest::newRow("first") << int(SheetChoice::First)
                           << Rows{{S("编码"), S("阿莫西林 胶囊")}, {S("0.1"), S("A\tB")}};
}

void TestSheet::xlsxOfOtherProducers()
{
    QFETCH(int, choice);
    QFETCH(Rows, expected);
    const QString file = path(QStringLiteral("members.xlsx"));
    // The package is rebuilt in each row's own folder, since init() gives every data row a new
    // one.
    test::writeFile(file, zipBytes(twoSheetPackage(memberSheet())));
    QCOMPARE(SheetReader::read(file, SheetChoice(choice)), expected);
}

// Workbooks as openpyxl writes them and as LibreOffice Calc saves them again read cell for cell.
// A date-time cell at midnight is the day alone, however its format shows the time.
void TestSheet::workbooksOfOtherPrograms()
{
    // The written rows' prefixes are for test::openpyxlWrite. The expected rows show those cells
    // read back as a number, a date and date-times without the prefix.
    const Rows written{{S("会员卡号"), S("客户名称"), S("折扣率"), S("生日"), S("备注"), S("入会")},
                       {S("6228480012345678"), S("张三"), S("=n:95"), S("=d:1980-01-31"), S("与 A&B <c>"), S("=t:1985-06-15 00:00:00")},
                       {S("0012"), S("李四"), S("=n:87.5"), QString(), S("两行\n文字"), S("=t:1985-06-15 10:30:00")}};
    const Rows expected{{S("会员卡号"), S("客户名称"), S("折扣率"), S("生日"), S("备注"), S("入会")},
                        {S("6228480012345678"), S("张三"), S("95"), S("1980-01-31"), S("与 A&B <c>"), S("1985-06-15")},
                        {S("0012"), S("李四"), S("87.5"), QString(), S("两行\n文字"), S("1985-06-15 10:30:00")}};
    const QString file = path(QStringLiteral("openpyxl.xlsx"));
    if (!test::openpyxlWrite(file, written))
        QSKIP("openpyxl is not installed (Debian package python3-openpyxl)");
    QCOMPARE(SheetReader::read(file), expected);
    // The openpyxl file is also saved again by LibreOffice as .xlsx and as .xls. Each copy must
    // read back as the same rows, so the .xls reader is checked against the .xlsx one.
    for (const QString &format : {QStringLiteral("xlsx"), QStringLiteral("xls")}) {
        const QString folder = path(format);
        QVERIFY(QDir().mkpath(folder));
        const std::optional<QString> saved = test::libreOfficeSaved(file, format, folder);
        if (!saved)
            QSKIP("LibreOffice is not installed");
        QCOMPARE(SheetReader::read(*saved), expected);
    }
}

void TestSheet::xlsFixture_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<Rows>("expected");
    QTest::newRow("active") << int(SheetChoice::Active)
                            << Rows{{S("职员编号"), S("职员姓名"), S("备注")},
                                    {S("E01"), QString(), S("无")},
                                    {QString(), QString(), QString()},
                                    {QString(), S("李四"), QString()}};
    QTest::newRow("first") << int(SheetChoice::First)
                           << Rows{{S("编码"), S("名称"), S("数量"), S("有效期")},
                                   {S("0001"), S("阿莫西林胶囊"), S("12"), S("2026-05-31")},
                                   {S("0002"), S("维生素C片"), S("3.5"), QString()}};
}

void TestSheet::xlsFixture()
{
    QFETCH(int, choice);
    QFETCH(Rows, expected);
    // Named .xls as users' files are; a copy under .xlsx reads the same since the content decides.
    const QString fixture = QStringLiteral(QWN_SHEET_DATA "/two_sheets.xls");
    QCOMPARE(SheetReader::read(fixture, SheetChoice(choice)), expected);
    const QString renamed = path(QStringLiteral("renamed.xlsx"));
    QVERIFY(QFile::copy(fixture, renamed));
    QCOMPARE(SheetReader::read(renamed, SheetChoice(choice)), expected);
}

void TestSheet::csvRead_data()
{
    // Each row writes raw bytes, so encodings, byte-order marks and line ends reach the reader
    // exactly as given.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Rows>("expected");
    QTest::newRow("quotes, commas, line breaks")
        << QByteArray("code,name,note\r\n\"0001\",\"Smith, J\",\"said \"\"hi\"\"\"\r\n2,\"two\nlines\",\r\n")
        << Rows{{S("code"), S("name"), S("note")}, {S("0001"), S("Smith, J"), S("said \"hi\"")}, {S("2"), S("two\nlines"), QString()}};
    QTest::newRow("utf-8 with mark, no last line break")
        << QByteArray("\xEF\xBB\xBF编码,名称\n01,阿莫西林")
        << Rows{{S("编码"), S("名称")}, {S("01"), S("阿莫西林")}};
    // No byte-order mark and not valid UTF-8; the expected rows require the reader to decode these
    // bytes as GB18030.
    QTest::newRow("gb18030") << QByteArray("\xB1\xE0\xC2\xEB,\xC3\xFB\xB3\xC6\r\n01,\xB0\xA2\xC4\xAA\xCE\xF7\xC1\xD6\r\n")
                             << Rows{{S("编码"), S("名称")}, {S("01"), S("阿莫西林")}};
    QTest::newRow("ragged rows padded, blank tail dropped")
        << QByteArray("a\n\nb,c,\n,,\n\n") << Rows{{S("a"), QString()}, {QString(), QString()}, {S("b"), S("c")}};
    // The rows of 100000 and 5,000,000 commas hold only empty fields. They read as blank rows two
    // wide, the width set by ",b", so empty fields never widen the grid.
    QTest::newRow("rows of empty fields are blank, however wide")
        << QByteArray("a\n,,\n") + QByteArray(100000, ',') + "\n,b\n" + QByteArray(5000000, ',') + "\n"
        << Rows{{S("a"), QString()}, {QString(), QString()}, {QString(), QString()}, {QString(), S("b")}};
    QTest::newRow("empty file") << QByteArray() << Rows{};
    QTest::newRow("text mark and formula guard dropped, once")
        << QByteArray("\xE2\x80\x8B" "0012,'=1+1,'x,'-\n\xE2\x80\x8B\xE2\x80\x8B" "7,\xE2\x80\x8B'=2,'\xE2\x80\x8B" "3\n")
        << Rows{{S("0012"), S("=1+1"), S("'x"), S("-")}, {S("7"), S("'=2"), S("'\u200B3"), QString()}};
    QTest::newRow("a mark alone is an empty cell")
        << QByteArray("a,\xE2\x80\x8B\n\xE2\x80\x8B\nb\n") << Rows{{S("a")}, {QString()}, {S("b")}};
    QTest::newRow("line ends of every kind, inside quotes kept")
        << QByteArray("a\rb\r\n\"c\r\nd\",\"\"\n\"e\rf\"\r")
        << Rows{{S("a")}, {S("b")}, {S("c\r\nd")}, {S("e\rf")}};
    QTest::newRow("quotes inside a field")
        << QByteArray("a\"b,\"x\"y,\"\"\"\"\n") << Rows{{S("a\"b"), S("xy"), S("\"")}};
    QTest::newRow("blank rows of any width between rows hold their place")
        << QByteArray("h\n") + QByteArray(300000, ',') + "\n\n\"\",\"\"\nx,y\n" + QByteArray(300000, ',') + "\n"
        << Rows{{S("h"), QString()}, {QString(), QString()}, {QString(), QString()}, {QString(), QString()}, {S("x"), S("y")}};
}

void TestSheet::csvRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Rows, expected);
    // A non-ASCII file name, as users' imports often have.
    const QString file = path(S("导入.csv"));
    test::writeFile(file, bytes);
    QCOMPARE(SheetReader::read(file), expected);
}

void TestSheet::sheetRowsReadBack_data()
{
    QTest::addColumn<Rows>("given");
    QTest::addColumn<Rows>("readBack");
    QTest::newRow("ragged rows as wide as the widest")
        << Rows{{S("a")}, {}, {S("b"), QString(), S("c")}} << Rows{{S("a"), QString(), QString()}, {QString(), QString(), QString()}, {S("b"), QString(), S("c")}};
    QTest::newRow("empty cells at a row's end still widen it") << Rows{{S("a"), QString(), QString()}, {S("b")}}
                                                                 << Rows{{S("a"), QString(), QString()}, {S("b"), QString(), QString()}};
    QTest::newRow("rows of nothing but empty cells") << Rows{{QString()}, {QString(), QString()}} << Rows{{QString(), QString()}, {QString(), QString()}};
    // 70000 characters exceed any 16-bit length, so the compact store must not cap a cell's size
    // there.
    QTest::newRow("long and wide texts") << Rows{{QString(70000, u'长'), S("x\ny")}} << Rows{{QString(70000, u'长'), S("x\ny")}};
    QTest::newRow("none") << Rows{} << Rows{};
}

// Rows held compactly read back cell by cell and row by row as the rows they were made from.
void TestSheet::sheetRowsReadBack()
{
    QFETCH(Rows, given);
    QFETCH(Rows, readBack);
    const SheetRows rows(given);
    // Compares the compact store with a plain list directly, then through toList(), so both ways
    // of reading agree.
    QCOMPARE(rows, readBack);
    QCOMPARE(rows.toList(), readBack);
    for (qsizetype r = 0; r < readBack.size(); ++r) {
        for (qsizetype c = 0; c < readBack.at(r).size(); ++c)
            QCOMPARE(rows.cell(r, c), readBack.at(r).at(c));
        // A column at width() or beyond reads as an empty text, not as an error.
        QCOMPARE(rows.cell(r, rows.width()), QString());
    }
    // Rows before the first and after the last are empty lists, so callers may probe past the
    // ends.
    QCOMPARE(rows.value(readBack.size()), QStringList());
    QCOMPARE(rows.value(-1), QStringList());
    QCOMPARE(rows.cell(readBack.size(), 0), QString());
}

// A file of many rows of short cells is held in tens of bytes a row, not in a list of texts a
// row (over a hundred bytes even for one short cell).
void TestSheet::shortRowsHeldCompactly()
{
    const QString file = path(S("short.csv"));
    // Eight bytes a line, "12,ab,x\n", repeated 100000 times gives 100000 rows of three cells.
    test::writeFile(file, QByteArray("12,ab,x\n").repeated(100000));
    const SheetRows rows = SheetReader::read(file);
    QCOMPARE(rows.size(), qsizetype(100000));
    QCOMPARE(rows.at(99999), (QStringList{S("12"), S("ab"), S("x")}));
    // Holding under 40 bytes a row, for 100000 rows, means under 4,000,000 bytes. The message
    // shows the bytes per row when this fails.
    QVERIFY2(rows.heldBytes() < 40 * rows.size(), qPrintable(QString::number(rows.heldBytes() / rows.size())));
}

void TestSheet::exportsReadBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("xlsx") << QStringLiteral("grid.xlsx");
    // The upper-case extension checks that the export kind is chosen without regard to case.
    QTest::newRow("csv") << QStringLiteral("grid.CSV");
}

void TestSheet::exportsReadBack()
{
    QFETCH(QString, name);
    const QStringList header{S("编码"), S("名称"), S("备注")};
    // Commas, quotes, a CRLF inside a cell, leading and trailing spaces, and a formula-like text
    // must all survive the writer's quoting and guards and come back as written.
    const Rows rows{{S("0001"), S("阿莫西林, 胶囊"), S("说 \"好\"")},
                    {S("2"), QString(), S("两行\r\n文字")},
                    {S(" 前后空格 "), S("=1+1"), S("x")}};
    const QString file = path(name);
    TableExport::save(file, header, rows);
    Rows expected = rows;
    // The header is written as the first row, so it comes back first.
    expected.prepend(header);
    QCOMPARE(SheetReader::read(file), expected);
}

void TestSheet::textExports()
{
    const QStringList header{S("编码"), S("名称")};
    const Rows rows{{S("01"), S("阿莫西林\t胶囊")}, {S("<b>"), S("{鸡}\\")}};

    // Going by this expectation, the text export starts with a UTF-8 byte-order mark, ends rows
    // with CRLF and separates cells with tabs. A tab inside a cell becomes a space, and "01" comes
    // out quoted.
    QCOMPARE(TableExport::toTxt(header, rows),
             QByteArray("\xEF\xBB\xBF") + S("编码\t名称\r\n\"01\"\t阿莫西林 胶囊\r\n<b>\t{鸡}\\\r\n").toUtf8());

    const QString html = QString::fromUtf8(TableExport::toHtml(header, rows));
    QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    QVERIFY(html.contains(S("<tr><th>编码</th><th>名称</th></tr>")));
    // Markup in a cell is escaped as entities; braces and backslashes need nothing in HTML.
    QVERIFY(html.contains(S("<tr><td>&lt;b&gt;</td><td>{鸡}\\</td></tr>")));

    const QByteArray rtf = TableExport::toRtf(header, rows);
    QVERIFY(rtf.startsWith("{\\rtf1"));
    QVERIFY(rtf.endsWith("}\n"));
    // 编 U+7F16; 阿 U+963F and 鸡 U+9E21 lie above 0x7FFF, so negative; braces and backslashes escaped.
    QVERIFY(rtf.contains("\\u32534?"));
    QVERIFY(rtf.contains("\\u-27073?"));
    QVERIFY(rtf.contains("\\{\\u-25055?\\}\\\\\\cell"));
    QVERIFY(rtf.contains("\\tab "));
    // Two header cells and two rows of two give six cells; the header plus two rows give three
    // rows.
    QCOMPARE(rtf.count("\\cell\n"), 6);
    QCOMPARE(rtf.count("\\row"), 3);
    // Braces that are not escaped must pair up, or the document's groups would not close.
    QCOMPARE(rtf.count('{') - rtf.count("\\{"), rtf.count('}') - rtf.count("\\}"));
}

void TestSheet::unreadableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // a null array: no file at all
    QTest::addColumn<QString>("message");

    const QString damaged = S("文件已损坏或不是 Excel 文件");
    // Dropping the last part removes data2.xml, the active sheet that the relationships still
    // point to.
    Parts noSheetPart = twoSheetPackage(memberSheet());
    noSheetPart.removeLast();
    // 300 bytes end the sheet XML in the middle of an element.
    Parts brokenXml = twoSheetPackage(memberSheet().left(300));
    // Index 7 names a shared string that does not exist; the table holds three.
    Parts badString = twoSheetPackage(xml("<worksheet><sheetData><row><c t=\"s\"><v>7</v></c></row></sheetData></worksheet>"));
    // XFD1048576 is the last cell a sheet can have. One cell there makes a grid of every row and
    // column, which the reader refuses as too much data rather than as damage.
    Parts farCell = twoSheetPackage(xml("<worksheet><sheetData><row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row></sheetData></worksheet>"));
    const QByteArray xls = test::readFile(QStringLiteral(QWN_SHEET_DATA "/two_sheets.xls"));
    QVERIFY(!xls.isEmpty());

    QTest::newRow("missing") << S("无.xlsx") << QByteArray() << S("文件不存在");
    QTest::newRow("text named xlsx") << S("a.xlsx") << QByteArray("code,name\n") << damaged;
    QTest::newRow("zip without parts") << S("a.xlsx") << zipBytes({{QStringLiteral("readme.txt"), "x"}}) << damaged;
    QTest::newRow("sheet part missing") << S("a.xlsx") << zipBytes(noSheetPart) << damaged;
    QTest::newRow("sheet cut short") << S("a.xlsx") << zipBytes(brokenXml) << damaged;
    QTest::newRow("shared string out of range") << S("a.xlsx") << zipBytes(badString) << damaged;
    // 900 bytes end the archive before its central directory.
    QTest::newRow("zip cut short") << S("a.xlsx") << zipBytes(twoSheetPackage(memberSheet())).left(900) << damaged;
    QTest::newRow("one far cell") << S("a.xlsx") << zipBytes(farCell) << S("表格数据过多");
    QTest::newRow("text named xls") << S("a.xls") << QByteArray("hello") << damaged;
    QTest::newRow("xls cut short") << S("a.xls") << xls.left(2048) << damaged;
    QTest::newRow("xls with a broken allocation table")
        << S("a.xls") << xls.left(76) + QByteArray(4, '\x7F') + xls.mid(80) << damaged;
    QTest::newRow("unclosed quote") << S("a.csv") << QByteArray("a,\"b\nc,d\n") << S("CSV 文件格式错误");
    QTest::newRow("unknown kind") << S("a.doc") << QByteArray("x") << S("不支持的文件类型");
}

void TestSheet::unreadableFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString file = path(name);
    // A null array from the missing row leaves no file at all, which the reader must tell apart
    // from a damaged one.
    if (!bytes.isNull())
        test::writeFile(file, bytes);
    try {
        // The active sheet is the damaged one, so this read must fail; reading the first sheet
        // could pass.
        SheetReader::read(file, SheetChoice::Active); // the damage is in the active sheet
        QFAIL("read did not fail");
    } catch (const SheetError &e) {
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message() + QLatin1Char(' ') + e.detail()));
        // The message must name the file in the platform's own separators, as a user would see the
        // path.
        QVERIFY(e.message().contains(QDir::toNativeSeparators(file)));
    }
}

void TestSheet::unwritableTargets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QString cannotSave = S("文件无法保存");
    // A regular file where a folder should be: no one, not even root, can create files in it.
    QTest::newRow("xlsx") << QStringLiteral("plain/out.xlsx") << cannotSave;
    QTest::newRow("txt") << QStringLiteral("plain/out.txt") << cannotSave;
    QTest::newRow("csv") << QStringLiteral("plain/out.csv") << cannotSave;
    QTest::newRow("htm") << QStringLiteral("plain/out.htm") << cannotSave;
    QTest::newRow("rtf") << QStringLiteral("plain/out.rtf") << cannotSave;
    // The .xls and .doc rows are refused by extension before anything is written, so they need no
    // blocked folder.
    QTest::newRow("xls") << QStringLiteral("out.xls") << S("不能保存为 .xls 格式");
    QTest::newRow("doc") << QStringLiteral("out.doc") << S("不支持的导出文件类型");
}

void TestSheet::unwritableTargets()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    // A file named plain stands where a folder is needed, so every path under plain/ cannot be
    // created.
    test::writeFile(path(QStringLiteral("plain")), "not a folder");
    try {
        TableExport::save(path(name), {S("编码")}, {{S("01")}});
        QFAIL("save did not fail");
    } catch (const SheetError &e) {
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
    }
    // Whatever failed, the folder afterwards holds only plain: no partial export and no temporary
    // file.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("plain")});
}

void TestSheet::failedSaveKeepsTheOldFile()
{
    const QString file = path(QStringLiteral("old.xlsx"));
    test::writeFile(file, "the previous export");
    // The sheet name with a slash is refused at save time, after the cell was set.
    XlsxWriter sheet(QStringLiteral("no/slashes")); // a name the workbook refuses
    sheet.setText(0, 0, S("新"));
    QVERIFY_THROWS_EXCEPTION(SheetError, sheet.save(file));

    XlsxWriter outOfRange;
    // Row indexes are zero-based, so 1048576 is one past the last of a sheet's 1,048,576 rows.
    outOfRange.setText(1048576, 0, S("行号越界"));
    QVERIFY_THROWS_EXCEPTION(SheetError, outOfRange.save(file));

    QCOMPARE(test::readFile(file), QByteArray("the previous export"));
    // The old export is untouched and no temporary file is left beside it, for both failures.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("old.xlsx")});
}

void TestSheet::heldSetIsNeitherReadNorWritten_data()
{
    // Where the server runs inside the client, the file a user picks may be the set's own file
    // under some name.
    QTest::addColumn<QString>("sink");   // "import", or the export that writes: "xlsx", "table"
    QTest::addColumn<QString>("picked"); // in the test's folder; empty: the set's own file
    QTest::addColumn<bool>("symbolic");  // picked is a symbolic link to the set's file; else another name of it
    QTest::addColumn<bool>("refused");
    QTest::newRow("an import of the set's own file") << "import" << "" << false << true;
    QTest::newRow("an xlsx import, another name of the set's file") << "import" << "import.xlsx" << false << true;
    QTest::newRow("a csv import, a symbolic link to it") << "import" << "import.csv" << true << true;
    QTest::newRow("an xlsx export over the set's own file") << "xlsx" << "" << false << true;
    QTest::newRow("a csv export over another name of it") << "table" << "export.csv" << false << true;
    // Here the export replaces the link itself instead of writing through it; the set's file is
    // not touched, so nothing is refused.
    QTest::newRow("a txt export over a symbolic link to it, which it replaces") << "table" << "export.txt" << true << false;
}

// The set is neither read nor written, it keeps its lock, and the user is told why.
void TestSheet::heldSetIsNeitherReadNorWritten()
{
    QFETCH(QString, sink);
    QFETCH(QString, picked);
    QFETCH(bool, symbolic);
    QFETCH(bool, refused);
    const test::HeldSet set;
    // An empty picked path means using the set's own path; otherwise a second name for the same
    // file is made in the test's folder.
    const QString file = picked.isEmpty() ? set.file() : path(picked);
    if (!picked.isEmpty())
        QVERIFY(set.name(file, symbolic));
    const QByteArray before = set.bytes();

    QString refusal;
    try {
        if (sink == QLatin1String("import")) {
            SheetReader::read(file, SheetChoice::Active);
        } else if (sink == QLatin1String("xlsx")) {
            XlsxWriter sheet;
            sheet.setText(0, 0, S("01"));
            sheet.save(file);
        } else {
            TableExport::save(file, {S("编码")}, {{S("01")}});
        }
    } catch (const SheetError &e) {
        refusal = e.message();
    }

    // A refusal must carry exactly the message HeldFiles builds for that path; an accepted export
    // must throw nothing.
    QCOMPARE(refusal, refused ? HeldFiles::pickedFileText(file) : QString());
    if (!refused) {
        // The export left a regular file with its contents where the link was.
        QVERIFY(!QFileInfo(file).isSymLink());
        QVERIFY(test::readFile(file).contains("01"));
    }
    // Whatever the sink, the set's bytes are unchanged and its lock still keeps others off.
    QCOMPARE(set.bytes(), before);
    QVERIFY(set.keepsOthersOff());
}

void TestSheet::headedColumns_data()
{
    QTest::addColumn<Rows>("sheet");
    QTest::addColumn<Rows>("picked");

    // Columns come back in the order of the asked headings, not the sheet's.
    QTest::newRow("asked order, not the sheet's") << Rows{{S("姓名"), S("编号")}, {S("张三"), S("E1")}} << Rows{{S("E1"), S("张三")}};
    // Headings match after spaces and tabs around them are trimmed.
    QTest::newRow("headings with blanks around") << Rows{{S(" 编号 "), S("姓名\t")}, {S("E1"), S("张三")}} << Rows{{S("E1"), S("张三")}};
    QTest::newRow("short row gives empty cells") << Rows{{S("其他"), S("编号"), S("姓名")}, {S("x"), S("E1")}} << Rows{{S("E1"), QString()}};
    QTest::newRow("headings only") << Rows{{S("编号"), S("姓名")}} << Rows{};
    // Only the first 编号 column is taken; E9 in the repeated one is ignored.
    QTest::newRow("first of a repeated heading") << Rows{{S("编号"), S("姓名"), S("编号")}, {S("E1"), S("张三"), S("E9")}}
                                                  << Rows{{S("E1"), S("张三")}};
}

void TestSheet::headedColumns()
{
    QFETCH(Rows, sheet);
    QFETCH(Rows, picked);
    // The path is passed only for messages; the rows come from the list given.
    QCOMPARE(HeadedSheet::select(sheet, {S("编号"), S("姓名")}, path(S("a.csv"))), picked);
}

void TestSheet::missingHeadingNamesTheFile()
{
    const QString file = path(S("职员.csv"));
    // The file has 名字 where 姓名 is asked for, so the read must fail and name both the missing
    // heading and the file.
    test::writeFile(file, S("编号,名字\nE1,张三\n").toUtf8());
    try {
        HeadedSheet::read(file, {S("编号"), S("姓名")});
        QFAIL("a sheet without the heading was read");
    } catch (const SheetError &e) {
        QVERIFY2(e.message().contains(S("姓名")) && e.message().contains(QDir::toNativeSeparators(file)), qPrintable(e.message()));
    }
}

void TestSheet::dataRows_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<Rows>("kept");

    // Rows of empty or whitespace-only cells are left out.
    QTest::newRow("blank rows are no records") << Rows{{S(""), S("")}, {S("  "), S(" ")}, {S("E1"), S("c")}} << Rows{{S("E1"), S("c")}};
    // A row with any non-blank cell is kept, even without a value in its first column.
    QTest::newRow("a row without its key is one") << Rows{{S(""), S("a")}, {S("E1"), S("")}} << Rows{{S(""), S("a")}, {S("E1"), S("")}};
}

// The rows an import offers: every row that holds anything, so that it can say why it took none.
void TestSheet::dataRows()
{
    QFETCH(Rows, rows);
    QFETCH(Rows, kept);
    Rows picked;
    // dataRows gives indexes into the rows, not copies, so the rows are picked here to compare.
    for (const qsizetype r : HeadedSheet::dataRows(rows))
        picked << rows.at(r);
    QCOMPARE(picked, kept);
}

void TestSheet::codesInExponentForm_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QList<QPoint>>("numbers"); // (column, row) of the cells stored as numbers
    QTest::addColumn<QString>("message");       // empty: accepted
    // %1 is the one-based sheet row, counting the heading row: data row 1 is sheet row 3.
    const QString numberForm = S("第%1行[%2]列的“%3”是超过15位的数字，号码已不完整。请在表格中把该列设为文本，改正号码后再导入。");
    QTest::newRow("a card of 16 digits stored as a number") << Rows{{S("E1"), S("1")}, {S("6228480012345670"), S("2")}}
                                                            << QList<QPoint>{{0, 1}} << numberForm.arg(3).arg(S("卡号"), S("6228480012345670"));
    QTest::newRow("an ID of 18 digits stored as a number") << Rows{{S("E1"), S("330102199001011000")}} << QList<QPoint>{{1, 0}}
                                                           << numberForm.arg(2).arg(S("身份证"), S("330102199001011000"));
    QTest::newRow("the same digits stored as texts") << Rows{{S("6228480012345670"), S("330102199001011234")}} << QList<QPoint>()
                                                     << QString();
    QTest::newRow("15 digits stored as a number") << Rows{{S("622848001234567"), S("-0.00012345678901234")}}
                                                  << QList<QPoint>{{0, 0}, {1, 0}} << QString();
    QTest::newRow("a long number outside the code columns") << Rows{{S("E1"), S("1"), S("6228480012345670")}} << QList<QPoint>{{2, 0}}
                                                            << QString();
    QTest::newRow("an ID a spreadsheet rounded") << Rows{{S("E1"), S("330102199001011234")}, {S("E2"), S("3.30102199001011E+17")}}
                                                 << QList<QPoint>() << S("第3行[身份证]列的“3.30102199001011E+17”是科学计数法形式");
    QTest::newRow("a card in lower case exponent form") << Rows{{S("6.22848001234568e15"), QString()}}
                                                        << QList<QPoint>() << S("第2行[卡号]列的“6.22848001234568e15”");
    QTest::newRow("digits, letters and words with e stay") << Rows{{S("0012"), S("E12")}, {S("12e"), S("1e2x")}, {S("Zhang E"), S("e")}}
                                                           << QList<QPoint>() << QString();
    QTest::newRow("a column that holds no codes is not checked") << Rows{{S("E1"), S("1"), S("1E+3")}} << QList<QPoint>() << QString();
}

// A code a spreadsheet program turned into a rounded number is refused with its row, column and
// value, however the sheet shows it; the cells' kinds come through the pick of the columns.
void TestSheet::codesInExponentForm()
{
    QFETCH(Rows, rows);
    QFETCH(QList<QPoint>, numbers);
    QFETCH(QString, message);
    const QStringList headings{S("卡号"), S("身份证"), S("金额")};
    SheetRows sheet;
    // The heading row puts 其他 before the asked headings, so select must skip a column to find
    // them.
    for (const QString &heading : QStringList{S("其他")} + headings)
        sheet.appendCell(heading);
    sheet.endRow();
    for (int r = 0; r < rows.size(); ++r) {
        // Each data row starts with a number cell under 其他, so a column outside the pick does not
        // affect the check.
        sheet.appendCell(S("x"), true);
        for (int c = 0; c < rows.at(r).size(); ++c)
            sheet.appendCell(rows.at(r).at(c), numbers.contains(QPoint(c, r)));
        sheet.endRow();
    }
    try {
        // Only the first two picked columns, 卡号 and 身份证, are checked; 金额 is picked but not
        // checked.
        HeadedSheet::checkCodes(HeadedSheet::select(sheet, headings, path(S("a.xlsx"))), {0, 1}, headings);
        QVERIFY(message.isEmpty());
    } catch (const SheetError &e) {
        QVERIFY2(!message.isEmpty() && e.message().startsWith(message), qPrintable(e.message()));
    }
}

// Each kind of cell through every file it is written to and back: our reader, the text of the
// text files, and openpyxl where the machine has it. One column a case, so that the consumer
// opens one file.
void TestSheet::typedCellsInEveryFormat()
{
    using Kind = TableExport::Column::Kind;
    struct Case
    {
        const char *title;
        Kind kind;
        const char *format;
        const char *shown;  // the grid's text
        QVariant value;     // the field's value
        const char *readBack; // our reader's text of the .xlsx cell
        const char *consumer; // openpyxl's type|format|value
        const char *textFile; // the cell in .csv and .txt
    };
    // The midnight value is written as a date-time, yet the date case expects the day alone from
    // our reader and the text files.
    const QDateTime may31(QDate(2026, 5, 31), QTime(0, 0));
    const QDateTime morning(QDate(2026, 5, 31), QTime(8, 30));
    // Each case fills one column, A to M. The consumer column reads "type|number format|value"; an
    // empty number gives no type, format or value, and every text column gets the text format @.
    const QList<Case> cases{
        {"money", Kind::Number, "0.00", "12.50", 12.5, "12.5", "n|0.00|12.5", "12.50"},
        {"negative money", Kind::Number, "#,##0.00", "-234.20", -234.2, "-234.2", "n|#,##0.00|-234.2", "-234.20"},
        {"quantity", Kind::Number, "", "2.5", 2.5, "2.5", "n|General|2.5", "2.5"},
        {"date", Kind::Date, "yyyy-mm-dd", "2026-05-31", may31, "2026-05-31", "d|yyyy-mm-dd|2026-05-31 00:00:00", "2026-05-31"},
        {"date and time", Kind::Date, "", "2026-05-31 08:30:00", morning, "2026-05-31 08:30:00",
         "d|yyyy-mm-dd hh:mm:ss|2026-05-31 08:30:00", "2026-05-31 08:30:00"},
        {"empty number", Kind::Number, "0.00", "", QVariant(), "", "||", ""},
        {"code", Kind::Text, "", "0012", QVariant(), "0012", "s|@|0012", "\"0012\""},
        {"identity card", Kind::Text, "", "110101199003077777", QVariant(), "110101199003077777", "s|@|110101199003077777",
         "\"110101199003077777\""},
        {"card number", Kind::Text, "", "6228480012345678", QVariant(), "6228480012345678", "s|@|6228480012345678", "\"6228480012345678\""},
        {"formula text", Kind::Text, "", "=1+1", QVariant(), "=1+1", "s|@|=1+1", "=1+1"},
        {"plus text", Kind::Text, "", "+86 20", QVariant(), "+86 20", "s|@|+86 20", "\"+86 20\""},
        {"minus text", Kind::Text, "", "-5", QVariant(), "-5", "s|@|-5", "\"-5\""},
        {"at text", Kind::Text, "", "@SUM(A1)", QVariant(), "@SUM(A1)", "s|@|@SUM(A1)", "@SUM(A1)"},
    };
    QList<TableExport::Column> columns;
    QStringList shown;
    for (const Case &c : cases) {
        columns.append({QString::fromLatin1(c.title), c.kind, QString::fromLatin1(c.format)});
        shown.append(QString::fromUtf8(c.shown));
    }
    // Both callbacks ignore the row index, so the one data row is the shown texts with the cases'
    // values.
    const auto rowAt = [&](qsizetype) { return shown; };
    const auto valueAt = [&](qsizetype, int column) { return cases.at(column).value; };

    const QString xlsx = path(QStringLiteral("typed.xlsx"));
    TableExport::save(xlsx, columns, 1, rowAt, valueAt);
    // Row 0 holds the titles, so value(1) is the data row; a missing row gives an empty list and
    // every case fails with its title.
    const QStringList readBack = SheetReader::read(xlsx).value(1);
    for (int i = 0; i < cases.size(); ++i)
        QVERIFY2(readBack.value(i) == QString::fromUtf8(cases.at(i).readBack), cases.at(i).title);

    for (const QString &name : {QStringLiteral("typed.csv"), QStringLiteral("typed.txt")}) {
        TableExport::save(path(name), columns, 1, rowAt, valueAt);
        const QString separator = name.endsWith(QLatin1String("csv")) ? QStringLiteral(",") : QStringLiteral("\t");
        // Splitting the whole file on CRLF and then on the separator works because no shown text
        // holds a separator, a quote-escaped comma or a line break.
        const QStringList cells = QString::fromUtf8(test::readFile(path(name))).split(QStringLiteral("\r\n")).value(1).split(separator);
        for (int i = 0; i < cases.size(); ++i)
            QVERIFY2(cells.value(i) == QString::fromUtf8(cases.at(i).textFile), cases.at(i).title);
    }
    // Our own reader takes every text back as it was.
    QCOMPARE(SheetReader::read(path(QStringLiteral("typed.csv"))).value(1), shown);

    const std::optional<QMap<QString, test::ConsumerCell>> cells = test::openpyxlCells(xlsx);
    if (!cells)
        QSKIP("openpyxl is not installed (Debian package python3-openpyxl)");
    QVERIFY2(!cells->contains(QStringLiteral("error")), qPrintable(cells->value(QStringLiteral("error")).value));
    for (int i = 0; i < cases.size(); ++i) {
        // Builds A2, B2 and so on from the case index, which is enough for 13 columns within A to
        // Z.
        const QString reference = QString(QChar(u'A' + i)) + QStringLiteral("2");
        QVERIFY2(test::consumerCell(*cells, reference) == QString::fromUtf8(cases.at(i).consumer),
                 qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(cases.at(i).title), test::consumerCell(*cells, reference))));
    }
}

// Codes in text columns keep every digit, and every text its characters, through the readers of
// our .csv and .txt: a plain program's (each field exactly as the grid showed it, nothing unseen
// in front), LibreOffice's text import keeping quoted fields as texts (the workbook it saves reads
// back as we wrote it) and our own imports'.
void TestSheet::codesSurviveASpreadsheetProgram()
{
    using Kind = TableExport::Column::Kind;
    const QList<TableExport::Column> columns{{S("会员卡号"), Kind::Text, QString()}, {S("身份证号"), Kind::Text, QString()},
                                             {S("编码"), Kind::Text, QString()},     {S("批号"), Kind::Text, QString()},
                                             {S("日期"), Kind::Text, QString()},     {S("备注"), Kind::Text, QString()},
                                             {S("公式样"), Kind::Text, QString()},   {S("金额"), Kind::Number, S("0.00")}};
    // Each text would be taken as a number, a date or a formula by a program guessing kinds; a
    // plain reader must still get every field as shown.
    const QStringList row{S("6228480012345678"), S("330102199001011234"), S("0012"), S("1E05"), S("2024-05-01"), S("甲;乙"),
                          S("=1+1"), S("12.50")};
    QStringList inSheet = row;
    // The amount is a number column, so the workbook LibreOffice saves holds 12.5, not the text
    // 12.50.
    inSheet.last() = S("12.5");
    const auto rowAt = [&row](qsizetype) { return row; };
    const auto valueAt = [](qsizetype, int column) { return column == 7 ? QVariant(12.5) : QVariant(); };

    for (const QString &name : {S("codes.csv"), S("codes.txt")}) {
        const QString file = path(name);
        TableExport::save(file, columns, 1, rowAt, valueAt);
        // A zero-width space in front of a field would be invisible to a plain reader yet change
        // its value.
        QVERIFY2(!QString::fromUtf8(test::readFile(file)).contains(QChar(0x200B)), qPrintable(name));
        if (name.endsWith(S("csv")))
            QCOMPARE(SheetReader::read(file).value(1), row); // the imports read .csv, not .txt
        const auto plain = test::plainReaderRows(file, name.endsWith(S("csv")) ? QLatin1Char(',') : QLatin1Char('\t'));
        // The helper's empty result is taken as python3 missing, and that fails the test here
        // rather than skipping it.
        QVERIFY2(plain, "python3 is not installed");
        QCOMPARE(plain->value(0).value(0), S("会员卡号")); // the byte-order mark is no part of the first title
        QCOMPARE(plain->value(1), row);

        if (test::libreOffice().isEmpty())
            QSKIP("LibreOffice is not installed (Debian package libreoffice-calc-nogui)");
        const QString folder = path(name + S(".saved"));
        QVERIFY(QDir().mkpath(folder));
        // The text import as a user sets it for codes: UTF-8, from the first line, commas,
        // semicolons and tabs separate, quoted fields as texts, special numbers not detected.
        const std::optional<QString> saved = test::libreOfficeSaved(
            file, S("xlsx"), folder, S("Text - txt - csv (StarCalc):44/59/9,34,76,1,,0,true,false,false,false,false,-1,false"));
        QVERIFY2(saved, qPrintable(name));
        QVERIFY2(SheetReader::read(*saved).value(1) == inSheet, qPrintable(SheetReader::read(*saved).value(1).join(S("|"))));
    }
}

void TestSheet::numbersKeepTheirDigits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("number"); // the file stored the cell as a number

    // Wraps the given cell XML in a one-row sheet, placed as the active second sheet of the
    // two-sheet package.
    const auto sheet = [](const char *cell) {
        const QByteArray body = QByteArray("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                           "<sheetData><row>") + cell + "</row></sheetData></worksheet>";
        return zipBytes(twoSheetPackage(xml(body.constData())));
    };
    QTest::newRow("xlsx number cell") << "a.xlsx" << sheet("<c r=\"A1\"><v>6228480012345678</v></c>") << "6228480012345678" << true;
    QTest::newRow("xlsx text cell") << "a.xlsx" << sheet("<c r=\"A1\" t=\"inlineStr\"><is><t>6228480012345678</t></is></c>")
                                    << "6228480012345678" << false;
    QTest::newRow("xlsx shared text") << "a.xlsx" << sheet("<c r=\"A1\" t=\"s\"><v>0</v></c>") << "编码" << false;
    QTest::newRow("xlsx formula text") << "a.xlsx" << sheet("<c r=\"A1\" t=\"str\"><f>A2</f><v>6228480012345678</v></c>")
                                       << "6228480012345678" << false;
    // Nineteen digits exceed what a double holds exactly; the reader must keep the digits as
    // stored.
    QTest::newRow("xlsx number of 19 digits") << "a.xlsx" << sheet("<c r=\"A1\"><v>6228480012345678901</v></c>")
                                              << "6228480012345678901" << true;
    QTest::newRow("xlsx decimal") << "a.xlsx" << sheet("<c r=\"A1\"><v>1234.5600</v></c>") << "1234.56" << true;
    // 1.5E+3 is 1500, given without exponent or decimals.
    QTest::newRow("xlsx exponent") << "a.xlsx" << sheet("<c r=\"A1\"><v>1.5E+3</v></c>") << "1500" << true;
    QTest::newRow("xlsx date") << "a.xlsx" << sheet("<c r=\"A1\" s=\"1\"><v>45444</v></c>") << "2024-06-01" << true;
    // A date whose format shows a time as well is the day alone at midnight.
    QTest::newRow("xlsx date-time at midnight") << "a.xlsx" << sheet("<c r=\"A1\" s=\"3\"><v>31213</v></c>") << "1985-06-15" << true;
    // 0.4375 of a day is 10.5 hours, so serial 31213.4375 is 10:30 on the day 31213 is.
    QTest::newRow("xlsx date-time") << "a.xlsx" << sheet("<c r=\"A1\" s=\"3\"><v>31213.4375</v></c>") << "1985-06-15 10:30:00"
                                    << true;
    // A writer may store a row's cells in any order.
    QTest::newRow("xlsx cells out of order") << "a.xlsx" << sheet("<c r=\"B1\"><v>2</v></c><c r=\"A1\"><v>6228480012345678</v></c>")
                                             << "6228480012345678" << true;
    QTest::newRow("xls number cell") << "a.xls" << xlsBytes({{S("6228480012345678")}}) << "6228480012345678" << true;
    // By the helper's convention a leading apostrophe makes a text cell; it is not part of the
    // text read back.
    QTest::newRow("xls text cell") << "a.xls" << xlsBytes({{S("'6228480012345678")}}) << "6228480012345678" << false;
    // 2^53 is the largest integer below which every integer fits a double exactly; the digits must
    // come through unchanged.
    QTest::newRow("xls number at 2^53") << "a.xls" << xlsBytes({{S("9007199254740992")}}) << "9007199254740992" << true;
    for (const char *serial : {"31213", "31213.4375"}) {
        QByteArray xlsDateTime = xlsBytes({{S(serial)}});
        // The sixteenth XF record (n counts from zero) is the format these cells use. Byte 2 of
        // its body is the low byte of its number-format index; it is set to 22, date and time.
        const qsizetype xf = recordBody(xlsDateTime, 0x00E0, 20, 15); // the cell's format: date and time
        QVERIFY(xf > 0);
        xlsDateTime[xf + 2] = 22;
        QTest::addRow("xls date-time %s", serial) << "a.xls" << xlsDateTime
                                                  << (qstrcmp(serial, "31213") == 0 ? "1985-06-15" : "1985-06-15 10:30:00") << true;
    }
    QTest::newRow("csv") << "a.csv" << QByteArray("6228480012345678\n") << "6228480012345678" << false;
}

// Card numbers and other long numbers come in with every digit the file keeps, and a number
// cell is told from a text of the same digits.
void TestSheet::numbersKeepTheirDigits()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, cell);
    QFETCH(bool, number);
    test::writeFile(path(name), bytes);
    const SheetRows rows = SheetReader::read(path(name), SheetChoice::Active);
    QCOMPARE(rows.value(0).value(0), cell);
    QCOMPARE(rows.isNumber(0, 0), number);
}

void TestSheet::hostileFilesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const QString tooMuch = S("表格数据过多，无法读取");
    const QString badDate = S("表格中的日期超出范围");
    const QString damaged = S("文件已损坏或不是 Excel 文件");

    QByteArray xlsDate = xlsBytes({{S("1e300")}});
    // As above, but with format 14, a date, so the number 1e300 is read as a date out of range.
    const qsizetype xf = recordBody(xlsDate, 0x00E0, 20, 15); // the cells' format: a date
    QVERIFY(xf > 0);
    xlsDate[xf + 2] = 14;
    QByteArray badString = xlsBytes({{S("名称")}});
    // In a 10-byte LABELSST body, bytes 6 to 9 hold the string index. Setting its low byte to 0x7F
    // makes it 127 in a table of one string.
    const qsizetype label = recordBody(badString, 0x00FD, 10);
    QVERIFY(label > 0);
    badString[label + 6] = '\x7F';
    QByteArray longRecord = xlsBytes({{S("名称")}, {S("12")}});
    const qsizetype number = recordBody(longRecord, 0x0203, 14);
    QVERIFY(number > 0);
    // number - 1 is the high byte of the record's little-endian length, so 14 becomes 0x7F0E,
    // 32526 bytes.
    longRecord[number - 1] = '\x7F'; // a length far beyond the stream

    QTest::newRow("zip bomb") << "a.xlsx" << zipBomb() << tooMuch;

    // The XML of a package: each shape of part that once cost minutes or gigabytes.
    const QString strings = QStringLiteral("xl/sharedStrings.xml");
    const QString sheet = QStringLiteral("xl/worksheets/data2.xml");
    const QByteArray sheetHead = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    const QByteArray sheetTail = "</sheetData></worksheet>";
    const QString entity = S("文件中含有文档类型或实体声明");
    // Each &a; expands to 4000 bytes, so 100000 references would be 400 million bytes. The reader
    // refuses any document type or entity declaration.
    QTest::newRow("entity expanded 100,000 times")
        << "a.xlsx"
        << repeatingPart(strings, "<!DOCTYPE sst [<!ENTITY a \"" + QByteArray(4000, 'x') + "\">]><sst><si><t>", "&a;", 100000,
                         "</t></si></sst>")
        << entity;
    // A reference to an undeclared entity is refused with the same message as a declared one.
    QTest::newRow("entity never declared")
        << "a.xlsx" << repeatingPart(strings, "<sst><si><t>", "&a;", 1, "</t></si></sst>") << entity;
    QTest::newRow("100,000 attributes on one cell")
        << "a.xlsx" << repeatingPart(sheet, sheetHead + "<row><c", " a=\"1\"", 100000, "/></row>" + sheetTail)
        << S("文件中的元素属性过多");
    // Ten million unclosed elements open and never close; the reader stops at its nesting limit.
    QTest::newRow("ten million unclosed elements")
        << "a.xlsx" << repeatingPart(sheet, sheetHead, "<a>", 10000000, sheetTail) << S("文件中的元素嵌套过深");
    QTest::newRow("25 million empty shared strings")
        << "a.xlsx" << repeatingPart(strings, "<sst>", "<si/>", 25000000, "</sst>") << tooMuch;
    // 50 << 20 is 52,428,800 x characters in one string.
    QTest::newRow("one text of 50 megabytes")
        << "a.xlsx" << repeatingPart(strings, "<sst><si><t>", "x", 50 << 20, "</t></si></sst>") << tooMuch;
    QTest::newRow("shared strings of 50 megabytes")
        << "a.xlsx" << repeatingPart(strings, "<sst>", "<si><t>" + QByteArray(1000, 'x') + "</t></si>", 50000, "</sst>") << tooMuch;
    // MaxCells + 1 line breaks make that many rows before the x, and blank rows hold their place,
    // so the grid exceeds the cell limit.
    QTest::newRow("csv of line breaks, then a cell") << "a.csv" << QByteArray(CellText::MaxCells + 1, '\n') + "x" << tooMuch;
    QTest::newRow("csv too wide") << "a.csv" << QByteArray(CellText::MaxCells + 1, ',') + "x" << tooMuch;
    // Each two-byte line is a one-cell row, 4.9 million in about 9.8 megabytes of file.
    QTest::newRow("csv of 4.9 million one-character lines") << "a.csv" << QByteArray("x\n").repeated(4900000) << tooMuch;
    QTest::newRow("xlsx date of 1e300") << "a.xlsx" << zipBytes(twoSheetPackage(dateSheet("1e300"))) << badDate;
    // Serial -1 falls before the first day the reader accepts.
    QTest::newRow("xlsx date before 1900") << "a.xlsx" << zipBytes(twoSheetPackage(dateSheet("-1"))) << badDate;
    QTest::newRow("xls date of 1e300") << "a.xls" << xlsDate << badDate;
    QTest::newRow("xls shared string out of range") << "a.xls" << badString << damaged;
    QTest::newRow("xls record beyond its stream") << "a.xls" << longRecord << damaged;
}

// Files made to hurt an import are refused with a message, within bounds of time and memory.
void TestSheet::hostileFilesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    test::writeFile(path(name), bytes);
    try {
        // Reads the default sheet; every hostile part here is in a part the read reaches.
        SheetReader::read(path(name));
        QFAIL("the file was read");
    } catch (const SheetError &e) {
        // The detail is shown only when the test fails, to tell which limit fired.
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message() + QLatin1Char(' ') + e.detail()));
    }
}

// A sheet that declares the largest size an .xls can have but holds three cells reads as the
// three cells.
void TestSheet::xlsCellsAsStoredNotAsDeclared()
{
    QByteArray xls = xlsBytes({{S("编号"), S("名称")}, {S("E1")}});
    const qsizetype dimensions = recordBody(xls, 0x0200, 14);
    QVERIFY(dimensions > 0);
    // In the DIMENSIONS body, bytes 4 to 7 hold one past the last row and bytes 10 and 11 one past
    // the last column. 65536 and 256 are the largest an .xls sheet has.
    qToLittleEndian<quint32>(65536, xls.data() + dimensions + 4);
    qToLittleEndian<quint16>(256, xls.data() + dimensions + 10);
    test::writeFile(path(QStringLiteral("wide.xls")), xls);
    // The short second row is padded to the two columns stored; nothing of the declared size is
    // filled in.
    QCOMPARE(SheetReader::read(path(QStringLiteral("wide.xls"))), (Rows{{S("编号"), S("名称")}, {S("E1"), QString()}}));
}

// Cut short anywhere or with any byte changed, an .xls reads or is refused with a message; the
// reader never reads outside what the file holds (run under AddressSanitizer to see it).
void TestSheet::damagedXlsReadsOrIsRefused()
{
    const QByteArray xls = xlsBytes({{S("编号"), S("名称"), S("数量")}, {S("E1"), S("阿莫西林"), S("12.5")}, {S("E2"), S("维生素C"), S("3")}});
    // A fixed seed gives the same 400 changes every run, so a failure can be repeated.
    std::mt19937 random(64);
    QList<QByteArray> variants;
    // Cuts start at 512 bytes and grow by 97, down to one byte short of the whole file.
    for (qsizetype length = 512; length < xls.size(); length += 97)
        variants.append(xls.left(length));
    for (int i = 0; i < 400; ++i) {
        QByteArray changed = xls;
        // Each variant changes one byte at a random offset to a random value; some changes may
        // leave the byte as it was.
        const qsizetype at = qsizetype(random() % quint32(xls.size()));
        changed[at] = char(random());
        variants.append(changed);
    }
    const QString file = path(QStringLiteral("damaged.xls"));
    for (const QByteArray &variant : variants) {
        test::writeFile(file, variant);
        try {
            // A successful read is accepted. Only a SheetError is caught, so any other exception
            // or crash fails the test.
            SheetReader::read(file);
        } catch (const SheetError &e) {
            QVERIFY(!e.message().isEmpty());
        }
    }
}

QWN_TEST_GUILESS_MAIN(TestSheet)
#include "tst_sheet.moc"
