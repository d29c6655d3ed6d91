/*
 * Exercises DataGrid over a ClientDataSet of five drug rows: the model's texts and alignment from
 * the GridColumn formats, footers, ordering by title clicks, frozen columns, row colours, the
 * popup menu, cell editing, ticks and pick lists, saving rows to five file types, and printing to
 * PDF. init builds a fresh application folder, temporary folder, scripted message answerer,
 * dataset and grid for every test, and cleanup destroys the grid before the dataset it reads.
 * Saved files are read back with SheetReader or compared byte for byte with TableExport's own
 * output; PDFs are read back through pdftotext, and spreadsheet checks use openpyxl and
 * LibreOffice when installed and are skipped otherwise. Messages go to the answerer, so a test
 * checks their texts instead of a dialog waiting.
 */
#include "data/ClientDataSet.h"
#include "data/FieldValue.h"
#include "platform/grid/DataGrid.h"
#include "data/DataSetModel.h"
#include "platform/grid/DisplayFormat.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridPreviewDialog.h"
#include "platform/grid/GridPrinter.h"
#include "common/IniFile.h"
#include "os/HeldFiles.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/HeldSet.h"
#include "tests/support/PrintedCharacters.h"
#include "tests/support/ScriptedAnswerer.h"
#include "platform/sheet/SheetReader.h"
#include "tests/sheet/SheetConsumers.h"
#include "tests/support/TestAppPath.h"
#include "tests/support/UserHome.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/Leeway.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QComboBox>
#include <QTest>

#include <optional>
#include <set>

using namespace qwn;
using qwn::test::kLeewayMs;

namespace {

// Five drugs: Chinese names, prices with a missing one, dates, a text with a quote and a comma.
ResultSet drugs()
{
    // The columns are declared in dataset order: Drug_ID is dataset column 0 and Remark column 4.
    ResultSet rs;
    rs.columns = {{QStringLiteral("Drug_ID"), QStringLiteral("integer")},
                  {QStringLiteral("DrugName"), QStringLiteral("varchar(60)")},
                  {QStringLiteral("Price"), QStringLiteral("float")},
                  {QStringLiteral("ValidTime"), QStringLiteral("datetime")},
                  {QStringLiteral("Remark"), QStringLiteral("varchar(40)")}};
    // Each call appends one row's five values in the order of the columns; the price goes in as a
    // QVariant so a missing one can be passed.
    const auto row = [&rs](qint64 id, const QString &name, const QVariant &price, const QString &valid,
                           const QString &remark) {
        rs << QVariant(id) << QVariant(name) << price << QVariant(valid) << QVariant(remark);
    };
    row(1, QStringLiteral("阿司匹林肠溶片"), 12.5, QStringLiteral("2025-01-31"), QStringLiteral("it's, ok"));
    row(2, QStringLiteral("板蓝根颗粒"), 3.0, QStringLiteral("2024-06-30"), QStringLiteral("常用"));
    // A value with a time of day, to show that a date format shows the date alone.
    row(3, QStringLiteral("穿心莲片"), 7.25, QStringLiteral("2026-03-01 08:00:00"), QString());
    // No price: an invalid QVariant, which the cells show as empty and the tick column as
    // unticked.
    row(4, QStringLiteral("阿莫西林胶囊"), QVariant(), QStringLiteral("2024-12-01"), QStringLiteral("处方"));
    row(5, QStringLiteral("VC银翘片"), 0.1, QStringLiteral("2024-06-30"), QStringLiteral("VC"));
    return rs;
}

// Grid columns in their own order: name, price, expiry, remark, and the hidden Drug_ID last, so
// grid column 1 is the price while dataset column 2 holds it. Each withFooter adds one footer row:
// the name column labels them and the price sums and counts; the five prices sum to 12.5 + 3 +
// 7.25 + 0.1 = 22.85.
QList<GridColumn> drugColumns()
{
    return {GridColumn(QStringLiteral("DrugName"), QStringLiteral("通用名"), 140)
                .withFooter(GridFooter::fixed(QStringLiteral("合计")))
                .withFooter(GridFooter::fixed(QStringLiteral("品种"))),
            GridColumn(QStringLiteral("Price"), QStringLiteral("单价"), 70, QStringLiteral("0.00"))
                .withFooter(GridFooter::sum())
                .withFooter(GridFooter::count()),
            {QStringLiteral("ValidTime"), QStringLiteral("有效期"), 90, QStringLiteral("yyyy-mm-dd")},
            {QStringLiteral("Remark"), QStringLiteral("备注"), 80},
            GridColumn(QStringLiteral("Drug_ID"), QStringLiteral("编号"), 50).hidden()};
}

// Reads Drug_ID of every row in the dataset's current order, so an ordering shows as the order of
// the ids.
QList<qint64> ids(ClientDataSet &ds)
{
    QList<qint64> result;
    for (int row = 0; row < ds.recordCount(); ++row)
        result.append(ds.value(row, 0).toLongLong());
    return result;
}

QStringList cells(const char *a, const char *b, const char *c, const char *d)
{
    return {QString::fromUtf8(a), QString::fromUtf8(b), QString::fromUtf8(c), QString::fromUtf8(d)};
}

// Counts the rows a grid reads through the dataset's model.
class CountingModel : public DataSetModel
{
public:
    using DataSetModel::DataSetModel;
    // Records each row asked for, in any role, before answering as usual; the set is mutable
    // because data is const.
    QVariant data(const QModelIndex &index, int role) const override
    {
        rows.insert(index.row());
        return DataSetModel::data(index, role);
    }
    mutable std::set<int> rows;
};

} // namespace

class TestDataGrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cellsShowTheColumnsSetUp();
    void saveRowsReadBack_data();
    void saveRowsReadBack();
    void xlsxOpensTyped();
    void saveDialogAddsTheTypesExtension_data();
    void saveDialogAddsTheTypesExtension();
    void unwritableFileIsReported();
    void titleClicksAlternate_data();
    void titleClicksAlternate();
    void footersFollowTheRowsShown();
    void storedNumbersShowPlain_data();
    void storedNumbersShowPlain();
    void rowNumbersFollowTheRowsShown();
    void colorsFromTheSettings_data();
    void colorsFromTheSettings();
    void frozenColumnsStayInPlace();
    void rowColorFollowsTheRowsValues();
    void popupItems();
    void typedCellsGoToTheDataSet_data();
    void typedCellsGoToTheDataSet();
    void ticksGoThroughTheirCommit();
    void pickListsOfferTheirTexts();
    void scrollingReadsOnlyTheRowsShown();
    void printedPages();
    void printedTextsAreWhole_data();
    void printedTextsAreWhole();
    void pdfToAnUnwritablePlace_data();
    void pdfToAnUnwritablePlace();
    void printedCharactersReadBack();
    void printedNumbersAndCodesAreWhole_data();
    void printedNumbersAndCodesAreWhole();
    void printToAFile_data();
    void printToAFile();

private:
    // Everything a test touches is built again in init and dropped in cleanup, so no state passes
    // from one test to the next.
    std::unique_ptr<test::TestAppPath> m_home;
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
    std::unique_ptr<ClientDataSet> m_dataSet;
    std::unique_ptr<DataGrid> m_grid;
    std::unique_ptr<QTemporaryDir> m_tmp;
    // Points into m_tmp, where files are saved and printed.
    QDir m_dir;
};

void TestDataGrid::initTestCase()
{
    // Once for the run: the grid's colours are read from these settings.
    installIniSettings();
}

void TestDataGrid::init()
{
    m_home = std::make_unique<test::TestAppPath>();
    m_tmp = std::make_unique<QTemporaryDir>();
    // The folder changes with each temporary directory, so the path is set again every time.
    m_dir.setPath(m_tmp->path());
    m_messages = std::make_unique<test::ScriptedAnswerer>();
    m_dataSet = std::make_unique<ClientDataSet>();
    // The dataset has its rows before the grid is given it; the columns come last and refer to its
    // field names.
    m_dataSet->setData(drugs());
    m_grid = std::make_unique<DataGrid>();
    m_grid->setDataSet(m_dataSet.get());
    m_grid->setColumns(drugColumns());
    // A fixed size, so tests that show the grid find the same sections each time.
    m_grid->resize(500, 300);
}

void TestDataGrid::cleanup()
{
    // The grid holds a plain pointer to the dataset, so it goes first.
    m_grid.reset();
    m_dataSet.reset();
    m_messages.reset();
    m_home.reset();
    m_tmp.reset();
}

// Cells come from the GridColumn list, not the dataset's columns: grid column 1 is the price in
// 0.00, the empty price of row 3 shows nothing, and the expiry with a time shows as the date
// alone. Numbers align right, texts left; Drug_ID is hidden as grid column 4 and left out of
// visibleTitles.
void TestDataGrid::cellsShowTheColumnsSetUp()
{
    GridModel *model = m_grid->gridModel();
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("通用名"));
    QCOMPARE(model->data(model->index(0, 1)).toString(), QStringLiteral("12.50"));
    QCOMPARE(model->data(model->index(3, 1)).toString(), QString());
    QCOMPARE(model->data(model->index(2, 2)).toString(), QStringLiteral("2026-03-01"));
    QCOMPARE(model->data(model->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
             Qt::AlignRight);
    QCOMPARE(model->data(model->index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
             Qt::AlignLeft);
    QVERIFY(m_grid->isColumnHidden(4));
    QCOMPARE(m_grid->columnWidth(0), 140);
    QCOMPARE(m_grid->visibleTitles(), (QStringList{QStringLiteral("通用名"), QStringLiteral("单价"),
                                                   QStringLiteral("有效期"), QStringLiteral("备注")}));
}

void TestDataGrid::saveRowsReadBack_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<int>>("saved");
    // With nothing selected every row is saved.
    const QList<int> all{0, 1, 2, 3, 4};
    // Two rows for each of the five file types the grid saves.
    for (const char *type : {"xlsx", "csv", "txt", "htm", "rtf"}) {
        const QString name = QStringLiteral("drugs.") + QString::fromLatin1(type);
        QTest::addRow("%s, none selected: all rows", type) << name << QList<int>() << all;
        // Rows picked as 3 then 1 are saved in grid order, 1 then 3.
        QTest::addRow("%s, two selected apart", type) << name << QList<int>{3, 1} << QList<int>{1, 3};
    }
}

void TestDataGrid::saveRowsReadBack()
{
    QFETCH(QString, fileName);
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, saved);
    // Whole rows are selected through the grid's selection model, as a user's clicks would.
    for (const int row : selected)
        m_grid->selectionModel()->select(m_grid->gridModel()->index(row, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString path = m_dir.filePath(fileName);
    // A save that works shows no message.
    QVERIFY(m_grid->saveRows(path));
    QVERIFY(m_messages->shown().isEmpty());

    // The texts as the grid shows them: prices in 0.00, the expiry as a date, the hidden Drug_ID
    // absent.
    const QStringList header = cells("通用名", "单价", "有效期", "备注");
    const QList<QStringList> shown = {cells("阿司匹林肠溶片", "12.50", "2025-01-31", "it's, ok"),
                                      cells("板蓝根颗粒", "3.00", "2024-06-30", "常用"),
                                      cells("穿心莲片", "7.25", "2026-03-01", ""),
                                      cells("阿莫西林胶囊", "", "2024-12-01", "处方"),
                                      cells("VC银翘片", "0.10", "2024-06-30", "VC")};
    QList<QStringList> rows;
    for (const int row : saved)
        rows.append(shown.at(row));

    // The type is taken from the file's extension.
    const auto format = TableExport::formatOf(path);
    if (format == TableExport::Format::Csv) {
        // CSV keeps the shown texts, so they read back as they were shown.
        QCOMPARE(SheetReader::read(path), QList<QStringList>{header} + rows);
        return;
    }
    if (format == TableExport::Format::Xlsx) {
        // The sheet holds the prices as numbers (shown with two decimals there): they read back
        // as their digits.
        for (QStringList &row : rows) {
            // For example 12.50 parses to 12.5 and reads back as 12.5, and 3.00 as 3; an empty
            // price stays empty.
            double price = 0;
            if (!row[1].isEmpty() && FieldValue::parseNumber(row[1], &price))
                row[1] = QString::number(price);
        }
        QCOMPARE(SheetReader::read(path), QList<QStringList>{header} + rows);
        return;
    }
    // The other three types are compared byte for byte with TableExport's output for the same
    // titles and rows, so the checks cover what the grid passes in, not the layout of each file
    // type.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (format == TableExport::Format::Txt) {
        // The price and expiry columns are a number and a date column: their texts go as shown,
        // without the mark that keeps a text column's digits.
        using Kind = TableExport::Column::Kind;
        // A reference file next to the saved one, written with the kinds the grid is expected to
        // give: name and remark as text, price as number, expiry as date.
        const QString reference = path + QStringLiteral(".reference.txt");
        TableExport::save(reference,
                          {{header.at(0), Kind::Text, QString()}, {header.at(1), Kind::Number, QString()},
                           {header.at(2), Kind::Date, QString()}, {header.at(3), Kind::Text, QString()}},
                          rows.size(), [&rows](qsizetype row) { return rows.at(row); });
        QFile expected(reference);
        QVERIFY(expected.open(QIODevice::ReadOnly));
        QCOMPARE(bytes, expected.readAll());
    } else if (format == TableExport::Format::Html)
        QCOMPARE(bytes, TableExport::toHtml(header, rows));
    else
        QCOMPARE(bytes, TableExport::toRtf(header, rows));
}

// A spreadsheet program reads the saved sheet with numbers and dates it can count with, in the
// grid's formats, and texts as texts; LibreOffice sums the price column to the grid's footer.
void TestDataGrid::xlsxOpensTyped()
{
    const QString path = m_dir.filePath(QStringLiteral("drugs.xlsx"));
    QVERIFY(m_grid->saveRows(path));
    // Each cell comes back as kind, number format and value, joined by bars, as the checks below
    // spell them.
    const std::optional<QMap<QString, test::ConsumerCell>> cells = test::openpyxlCells(path);
    // Without openpyxl nothing can be checked, so the test is skipped rather than failed.
    if (!cells)
        QSKIP("openpyxl is not installed (Debian package python3-openpyxl)");
    const auto cell = [&](const char *reference) { return test::consumerCell(*cells, QString::fromLatin1(reference)); };
    QCOMPARE(cell("A2"), QStringLiteral("s|@|阿司匹林肠溶片"));
    // The price is a number formatted 0.00 holding the stored 12.5, not the text 12.50.
    QCOMPARE(cell("B2"), QStringLiteral("n|0.00|12.5"));
    QCOMPARE(cell("B4"), QStringLiteral("n|0.00|7.25"));
    QCOMPARE(cell("B5"), QStringLiteral("||")); // no price: an empty cell
    // The expiry is a date cell in yyyy-mm-dd; the time of day stays in the value.
    QCOMPARE(cell("C2"), QStringLiteral("d|yyyy-mm-dd|2025-01-31 00:00:00"));
    QCOMPARE(cell("C4"), QStringLiteral("d|yyyy-mm-dd|2026-03-01 08:00:00"));
    QCOMPARE(cell("D2"), QStringLiteral("s|@|it's, ok"));

    // Row 1 holds the titles, so the five prices are B2 to B6; the sum goes two rows below them.
    QVERIFY(test::addFormula(path, QStringLiteral("B8"), QStringLiteral("=SUM(B2:B6)")));
    const std::optional<QStringList> computed = test::libreOfficeRows(path);
    if (!computed)
        QSKIP("LibreOffice is not installed: the sum is not checked in a spreadsheet program");
    // Row 8 of LibreOffice's rows is index 7, and its second comma field is column B.
    QCOMPARE(computed->value(7).section(QLatin1Char(','), 1, 1), m_grid->footerText(0, 1)); // "22.85"
}

void TestDataGrid::saveDialogAddsTheTypesExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    // A name without an extension gets the chosen type's extension.
    QTest::newRow("no extension") << "list" << "Comma separated values (*.csv)" << "list.csv";
    // The extension is matched without regard to case, so list.CSV is kept and nothing is added.
    QTest::newRow("extension in capitals") << "list.CSV" << "Comma separated values (*.csv)" << "list.CSV";
    // Another type's extension is not replaced: the chosen one is added after it.
    QTest::newRow("other extension kept before") << "list.txt" << "Microsoft Excel Workbook (*.xlsx)"
                                                 << "list.txt.xlsx";
    QTest::newRow("html") << "页面" << "HTML file (*.htm)" << "页面.htm";
}

void TestDataGrid::saveDialogAddsTheTypesExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QString offered;
    // The handler runs on the next modal dialog, the one that saveAction opens.
    test::onNextModal([&](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(files);
        // The filters as offered, joined by bars to compare in one string.
        offered = files->nameFilters().join(QLatin1Char('|'));
        files->selectNameFilter(filter);
        // The name goes straight into the name box as a full path: the dialog reads its folder
        // in the background and may otherwise replace what was selected before it is done.
        auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(m_dir.filePath(typed));
        // done() rather than accept(): accept() may return without closing while the dialog's
        // folder is still being read, which would leave the test waiting for ever.
        static_cast<QDialog *>(files)->done(QDialog::Accepted);
    });
    // The handler has run and closed the dialog when trigger returns.
    m_grid->saveAction()->trigger();
    QCOMPARE(offered, QStringLiteral("Microsoft Excel Workbook (*.xlsx)|Text files (*.txt)|Comma separated values "
                                     "(*.csv)|HTML file (*.htm)|Rich Text Format (*.rtf)"));
    // Exactly one file, under the name the extension rule gives.
    QCOMPARE(m_dir.entryList(QDir::Files), QStringList{written});
    QVERIFY(m_messages->shown().isEmpty());
}

void TestDataGrid::unwritableFileIsReported()
{
    // A file of the old binary type is refused before anything is written: the file stays.
    const QString old = m_dir.filePath(QStringLiteral("old.xls"));
    QFile previous(old);
    QVERIFY(previous.open(QIODevice::WriteOnly));
    previous.write("before");
    previous.close();
    // The file of the old type is refused with one error message, and its bytes are the ones
    // written before.
    QVERIFY(!m_grid->saveRows(old));
    QCOMPARE(m_messages->shown().size(), 1);
    QCOMPARE(m_messages->last().request.icon, MessageIcon::Error);
    QVERIFY(previous.open(QIODevice::ReadOnly));
    QCOMPARE(previous.readAll(), QByteArray("before"));
    // Cleared so the next check sees only its own message.
    m_messages->clear();

    // A folder that is a file.
    const QString inFile = old + QStringLiteral("/list.csv");
    // A path under a file cannot be written; the message names that path.
    QVERIFY(!m_grid->saveRows(inFile));
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("文件无法保存: ") + inFile});
}

void TestDataGrid::titleClicksAlternate_data()
{
    QTest::addColumn<QStringList>("clicks"); // column titles clicked in turn
    QTest::addColumn<QList<qint64>>("order");
    // Prices 12.5, 3, 7.25, none and 0.1 for ids 1 to 5; upwards the missing price comes first: 4,
    // 5, 2, 3, 1.
    QTest::newRow("one click: upwards") << QStringList{QStringLiteral("单价")} << QList<qint64>{4, 5, 2, 3, 1};
    QTest::newRow("two: downwards") << QStringList{QStringLiteral("单价"), QStringLiteral("单价")}
                                    << QList<qint64>{1, 3, 2, 5, 4};
    QTest::newRow("three: upwards again")
        << QStringList{QStringLiteral("单价"), QStringLiteral("单价"), QStringLiteral("单价")}
        << QList<qint64>{4, 5, 2, 3, 1};
    QTest::newRow("another title after upwards: downwards")
        << QStringList{QStringLiteral("单价"), QStringLiteral("有效期")} << QList<qint64>{3, 1, 4, 2, 5};
    QTest::newRow("another title after downwards: upwards")
        << QStringList{QStringLiteral("单价"), QStringLiteral("单价"), QStringLiteral("有效期")}
        << QList<qint64>{2, 5, 4, 1, 3};
}

void TestDataGrid::titleClicksAlternate()
{
    QFETCH(QStringList, clicks);
    QFETCH(QList<qint64>, order);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    QHeaderView *header = m_grid->horizontalHeader();
    for (const QString &title : clicks) {
        // The hidden column is last, so a title's index among the visible ones is also its
        // section.
        const int column = m_grid->visibleTitles().indexOf(title);
        // Ten pixels into the section, half way down the header: inside the title, clear of its
        // edges.
        const QPoint at(header->sectionViewportPosition(column) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // The click orders the dataset itself, which ids reads row by row.
    QCOMPARE(ids(*m_dataSet), order);
    // Ordering keeps every row.
    QCOMPARE(m_grid->gridModel()->rowCount(), 5);
}

void TestDataGrid::footersFollowTheRowsShown()
{
    // One footer row for each withFooter on a column: two.
    QCOMPARE(m_grid->footerRowCount(), 2);
    QCOMPARE(m_grid->footerText(0, 0), QStringLiteral("合计"));
    QCOMPARE(m_grid->footerText(0, 1), QStringLiteral("22.85"));
    QCOMPARE(m_grid->footerText(1, 0), QStringLiteral("品种"));
    // The count is five although one price is missing: it counts rows, not prices.
    QCOMPARE(m_grid->footerText(1, 1), QStringLiteral("5"));
    // The expiry column has no footer, so its footer text is empty.
    QCOMPARE(m_grid->footerText(0, 2), QString());

    // locate moves the current record to Drug_ID 1, the one deleteRecord removes.
    QVERIFY(m_dataSet->locate(QStringLiteral("Drug_ID"), 1));
    m_dataSet->deleteRecord();
    // The sum without 12.5: 22.85 - 12.5 = 10.35, over four rows.
    QCOMPARE(m_grid->footerText(0, 1), QStringLiteral("10.35"));
    QCOMPARE(m_grid->footerText(1, 1), QStringLiteral("4"));

    while (!m_dataSet->isEmpty())
        m_dataSet->deleteRecord();
    // With no rows the sum still shows in its format, as 0.00, and the count as 0.
    QCOMPARE(m_grid->footerText(0, 1), QStringLiteral("0.00"));
    QCOMPARE(m_grid->footerText(1, 1), QStringLiteral("0"));

    m_dataSet->close();
    // With the dataset closed the sum has no value at all, while a fixed label stays.
    QCOMPARE(m_grid->footerText(0, 1), QString());
    QCOMPARE(m_grid->footerText(0, 0), QStringLiteral("合计"));
}

// A stored number shows in a cell, in a footer's sum and in the cell's editor as a plain decimal in
// the column's format, to the cent by the money rule under a money format: without a format the
// exponent form showed (2E15, 1E-7), which the number boxes refuse when the editor offers it.
void TestDataGrid::storedNumbersShowPlain_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("plain");   // no format
    QTest::addColumn<QString>("cents");   // "0.00"
    QTest::addColumn<QString>("grouped"); // "#,##0.00"
    // The three texts expected: with no format, with 0.00, and grouped with #,##0.00.
    QTest::newRow("100000") << 100000.0 << "100000" << "100000.00" << "100,000.00";
    QTest::newRow("5e6") << 5e6 << "5000000" << "5000000.00" << "5,000,000.00";
    // Without a format 1e-7 shows as plain digits; to the cent it rounds to 0.00.
    QTest::newRow("1e-7") << 1e-7 << "0.0000001" << "0.00" << "0.00";
    // 0.125 is exact in binary, so the half cent rounds up to 0.13.
    QTest::newRow("0.125: the half cent up") << 0.125 << "0.125" << "0.13" << "0.13";
    QTest::newRow("2e15") << 2e15 << "2000000000000000" << "2000000000000000.00" << "2,000,000,000,000,000.00";
    // Rounded to the cent -0.0049 is nothing, and shows without a sign.
    QTest::newRow("-0.0049: no sign on what rounds to nothing") << -0.0049 << "-0.0049" << "0.00" << "0.00";
}

void TestDataGrid::storedNumbersShowPlain()
{
    QFETCH(double, stored);
    QFETCH(QString, plain);
    QFETCH(QString, cents);
    QFETCH(QString, grouped);
    ResultSet rows;
    rows.columns = {{QStringLiteral("Money"), QStringLiteral("float")}};
    rows << QVariant(stored);
    m_dataSet->setData(rows);
    // The same field three times, each with a sum footer and an editor: with one row the sum
    // equals the value, so cell and footer must read the same.
    const auto column = [](const QString &format) {
        return GridColumn(QStringLiteral("Money"), QStringLiteral("金额"), 90, format).withFooter(GridFooter::sum()).editing();
    };
    m_grid->setColumns({column(QString()), column(QStringLiteral("0.00")), column(QStringLiteral("#,##0.00"))});
    const QStringList expected{plain, cents, grouped};
    GridModel *model = m_grid->gridModel();
    QStringList cells;
    QStringList footers;
    QStringList edited;
    for (int c = 0; c < 3; ++c) {
        cells << model->data(model->index(0, c)).toString();
        footers << m_grid->footerText(0, c);
        // A plain line edit takes the text the delegate would give a cell's editor.
        QLineEdit editor;
        m_grid->itemDelegate()->setEditorData(&editor, model->index(0, c));
        edited << editor.text();
    }
    QCOMPARE(cells, expected);
    QCOMPARE(footers, expected);
    // The editor offers the stored value, not the format's rounding.
    QCOMPARE(edited, QStringList(3, plain));
}

void TestDataGrid::rowNumbersFollowTheRowsShown()
{
    // A row-number column first, then the name and the price, so grid column 2 is the price.
    m_grid->setColumns({GridColumn::rowNumbers(), {QStringLiteral("DrugName"), QStringLiteral("通用名"), 140},
                        GridColumn(QStringLiteral("Price"), QStringLiteral("单价"), 70, QStringLiteral("0.00"))});
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    // The texts of the five rows in the order the grid shows them.
    const auto shown = [this] {
        QList<QStringList> rows;
        for (const QStringList &row : m_grid->rowTexts({0, 1, 2, 3, 4}))
            rows.append(row);
        return rows;
    };
    QCOMPARE(shown().at(0), (QStringList{QStringLiteral("1"), QStringLiteral("阿司匹林肠溶片"), QStringLiteral("12.50")}));

    // Ordered by price the numbers stay in the order shown; a click on 序号 orders nothing.
    QHeaderView *header = m_grid->horizontalHeader();
    // Price upwards, then a click on the row numbers, which must leave the order as it is.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 10, header->height() / 2));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    QCOMPARE(ids(*m_dataSet), (QList<qint64>{4, 5, 2, 3, 1}));
    // The numbers are positions in the order shown, not ids: 1 to 5 from the top.
    for (int row = 0; row < 5; ++row)
        QCOMPARE(shown().at(row).constFirst(), QString::number(row + 1));
    // The dearest drug comes last when ordered by price upwards.
    QCOMPARE(shown().at(4).at(1), QStringLiteral("阿司匹林肠溶片"));

    // Rows gone, the rest are numbered from 1 again.
    m_dataSet->first();
    m_dataSet->deleteRecord();
    m_dataSet->deleteRecord();
    QCOMPARE(m_grid->gridModel()->rowCount(), 3);
    QCOMPARE(m_grid->rowTexts({0, 1, 2}), (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("板蓝根颗粒"), QStringLiteral("3.00")},
                                                            {QStringLiteral("2"), QStringLiteral("穿心莲片"), QStringLiteral("7.25")},
                                                            {QStringLiteral("3"), QStringLiteral("阿司匹林肠溶片"), QStringLiteral("12.50")}}));
    // The row-number column has its own title.
    QCOMPARE(m_grid->visibleTitles().constFirst(), QStringLiteral("序号"));
}

void TestDataGrid::colorsFromTheSettings_data()
{
    QTest::addColumn<QString>("footer");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QColor>("footerColor");
    QTest::addColumn<QColor>("rowColor");
    // Settings colours are decimal numbers with red in the low byte: 255 gives red, 16711680 gives
    // blue.
    QTest::newRow("Windows colours: blue in the high byte") << "255" << "16711680" << QColor(255, 0, 0)
                                                            << QColor(0, 0, 255);
    // One colour that is no number drops both to the defaults, not only that one.
    QTest::newRow("one not a number: both defaults") << "255" << "green" << QColor(0xE6, 0xE2, 0xE7)
                                                     << QColor(0xE2, 0xEF, 0xE4);
    QTest::newRow("missing: defaults") << "" << "" << QColor(0xE6, 0xE2, 0xE7) << QColor(0xE2, 0xEF, 0xE4);
}

void TestDataGrid::colorsFromTheSettings()
{
    QFETCH(QString, footer);
    QFETCH(QString, row);
    QFETCH(QColor, footerColor);
    QFETCH(QColor, rowColor);
    // With no texts given nothing is written, so the defaults apply.
    if (!footer.isEmpty()) {
        QVERIFY(writeIniItem(QStringLiteral("system"), QStringLiteral("tab_FooterColor"), footer));
        QVERIFY(writeIniItem(QStringLiteral("system"), QStringLiteral("tab_RowDoubleColor"), row));
    }
    // A grid built after the items were written, so it reads them.
    DataGrid grid;
    QCOMPARE(grid.footerColor(), footerColor);
    QCOMPARE(grid.alternateRowColor(), rowColor);
    // The row colour is also the palette's alternate base, which the view uses for every other
    // row.
    QCOMPARE(grid.palette().color(QPalette::AlternateBase), rowColor);
}

void TestDataGrid::frozenColumnsStayInPlace()
{
    // Two frozen columns: name and price, 140 + 70 = 210 wide.
    m_grid->setFrozenColumns(2);
    // Narrow enough that the other columns need the horizontal scroll bar.
    m_grid->resize(260, 200);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    // The frozen columns are a second view, a child named frozenColumns, over the same model.
    auto *frozen = m_grid->findChild<QTableView *>(QStringLiteral("frozenColumns"));
    QVERIFY(frozen && frozen->isVisible());
    QCOMPARE(frozen->width(), 140 + 70);
    QVERIFY(!frozen->isColumnHidden(0) && !frozen->isColumnHidden(1));
    // In the frozen view only the frozen columns show; the rest are hidden there.
    QVERIFY(frozen->isColumnHidden(2) && frozen->isColumnHidden(3));

    // Scrolled to the end, the frozen view stays at the viewport's left edge.
    m_grid->horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->maximum());
    QVERIFY(m_grid->horizontalScrollBar()->value() > 0);
    QCOMPARE(frozen->x(), m_grid->viewport()->x());
    // The order and the columns survive a new result.
    m_dataSet->setIndexFieldNames(QStringLiteral("Price"));
    QVERIFY(frozen->isColumnHidden(2));
    QCOMPARE(frozen->columnWidth(0), 140);

    // A title click on a frozen column orders too.
    QHeaderView *header = frozen->horizontalHeader();
    // Ten pixels into the frozen header is the name column; its click orders the dataset by name.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(10, header->height() / 2));
    QCOMPARE(m_dataSet->indexName(), QStringLiteral("iDrugName"));
}

// The hook is asked whenever a row is drawn: a changed row and a new result take their own
// colour, the frozen columns show the same, and a grid given another dataset keeps the hook.
void TestDataGrid::rowColorFollowsTheRowsValues()
{
    const QColor maroon(128, 0, 0);
    // Maroon for rows whose remark is the prescription text, row 3 (id 4) in the start data; an
    // invalid colour for the rest, which leaves the role empty.
    m_grid->setRowColor([this, maroon](int row) {
        return m_dataSet->text(row, m_dataSet->fieldIndex(QStringLiteral("Remark"))) == QStringLiteral("处方") ? maroon
                                                                                                             : QColor();
    });
    // One frozen column, so the hook's colour must show in the frozen view too.
    m_grid->setFrozenColumns(1);
    const auto colourOf = [this](int row, int column) {
        GridModel *model = m_grid->gridModel();
        return model->data(model->index(row, column), Qt::ForegroundRole).value<QBrush>().color();
    };
    auto *frozen = m_grid->findChild<QTableView *>(QStringLiteral("frozenColumns"));
    QCOMPARE(frozen->model()->data(frozen->model()->index(3, 0), Qt::ForegroundRole).value<QBrush>().color(), maroon);
    QCOMPARE(colourOf(3, 2), maroon);
    // A row the hook gives no colour has no foreground value at all.
    QVERIFY(!m_grid->gridModel()->data(m_grid->gridModel()->index(0, 0), Qt::ForegroundRole).isValid());

    // Record 4, counting from 1, is row 3; once its remark changes, the next read of the row takes
    // no colour.
    m_dataSet->setRecNo(4);
    m_dataSet->edit();
    m_dataSet->fieldByName(QStringLiteral("Remark")).setValue(QStringLiteral("常用"));
    m_dataSet->post();
    QVERIFY(!m_grid->gridModel()->data(m_grid->gridModel()->index(3, 0), Qt::ForegroundRole).isValid());

    // Another dataset and then the first one again, reloaded with the start data: the hook is kept
    // through both changes.
    ClientDataSet other;
    other.setData(drugs());
    m_dataSet->setData(drugs());
    m_grid->setDataSet(&other);
    m_grid->setDataSet(m_dataSet.get());
    QCOMPARE(colourOf(3, 0), maroon);
}

void TestDataGrid::popupItems()
{
    // The popup's action texts in menu order.
    const auto texts = [this] {
        QStringList result;
        for (QAction *action : m_grid->popupMenu()->actions())
            result.append(action->text());
        return result;
    };
    QCOMPARE(texts(), (QStringList{QStringLiteral("选择全部(&S)"), QStringLiteral("预览(&V)"),
                                   QStringLiteral("另存为(S&ave)")}));
    // The save item can be switched to save the selection; its text changes with it.
    m_grid->setSaveItem(DataGrid::SaveItem::SaveSelectionAs);
    QCOMPARE(texts().last(), QStringLiteral("另存为(S&Ave selection as ...)"));

    m_grid->selectAllAction()->trigger();
    // With several rows allowed, select all selects all five.
    QCOMPARE(m_grid->selectedRows(), (QList<int>{0, 1, 2, 3, 4}));
    m_grid->clearSelection();
    m_grid->setMultiSelect(false);
    m_grid->selectAllAction()->trigger();
    // In single selection select all leaves at most one row selected.
    QVERIFY(m_grid->selectedRows().size() <= 1);
}

void TestDataGrid::typedCellsGoToTheDataSet_data()
{
    // Typed into 单价 of the first line (12.5): the keys, the key that leaves the cell, and what follows.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("leaveKey");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("rowAfter");
    QTest::addColumn<int>("enters");
    QTest::addColumn<bool>("editorOpen");
    // Enter writes 8 to the dataset, stays on row 0 and emits enterPressed once.
    QTest::newRow("Enter takes the count") << QStringLiteral("8") << int(Qt::Key_Return) << QVariant(8.0) << 0 << 1 << false;
    // Down writes the value and moves to row 1 without an enterPressed.
    QTest::newRow("Down takes it and moves") << QStringLiteral("8") << int(Qt::Key_Down) << QVariant(8.0) << 1 << 0 << false;
    // Up on the first row writes the value and has nowhere to go.
    QTest::newRow("Up on the first line stays") << QStringLiteral("8") << int(Qt::Key_Up) << QVariant(8.0) << 0 << 0 << false;
    // An emptied number cell stores null, not zero.
    QTest::newRow("emptied is null") << QString() << int(Qt::Key_Return) << QVariant() << 0 << 1 << false;
    // A word is refused: the value stays 12.5, the editor stays open, and Enter is not passed on.
    QTest::newRow("a word is refused in its cell") << QStringLiteral("abc") << int(Qt::Key_Return) << QVariant(12.5) << 0 << 0 << true;
}

void TestDataGrid::typedCellsGoToTheDataSet()
{
    QFETCH(QString, typed);
    QFETCH(int, leaveKey);
    QFETCH(QVariant, stored);
    QFETCH(int, rowAfter);
    QFETCH(int, enters);
    QFETCH(bool, editorOpen);
    QList<GridColumn> columns = drugColumns();
    // Only the price becomes editable; the other columns stay read-only.
    columns[1] = columns[1].editing();
    m_grid->setColumns(columns);
    int entered = 0;
    // Counts every enterPressed the grid emits during the test.
    connect(m_grid.get(), &DataGrid::enterPressed, this, [&entered] { ++entered; });
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));

    // A read-only cell takes no key; Enter there is still the grid's Enter.
    m_grid->setCurrentIndex(m_grid->gridModel()->index(0, 0));
    // X on the read-only name cell opens no editor and writes nothing.
    QTest::keyClick(m_grid.get(), Qt::Key_X);
    QVERIFY(!m_grid->isEditing());
    QCOMPARE(m_dataSet->value(0, 1).toString(), QStringLiteral("阿司匹林肠溶片"));

    m_grid->setCurrentIndex(m_grid->gridModel()->index(0, 1));
    // F2 opens the editor, a line edit named cellEditor.
    QTest::keyClick(m_grid.get(), Qt::Key_F2);
    auto *editor = m_grid->findChild<QLineEdit *>(QStringLiteral("cellEditor"));
    QVERIFY(editor);
    // The editor starts from the stored value, 12.5, not the 12.50 the cell shows.
    QCOMPARE(editor->text(), QStringLiteral("12.5"));
    editor->selectAll();
    // Select all and Backspace empty the editor, so only the typed keys are in it.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key(leaveKey));
    // Events are run so that the commit the leaving key set off is done before the checks.
    QCoreApplication::processEvents();

    // Dataset column 2 is the price, grid column 1.
    QCOMPARE(m_dataSet->value(0, 2), stored);
    QCOMPARE(m_grid->currentRow(), rowAfter);
    QCOMPARE(m_grid->currentIndex().column(), 1);
    QCOMPARE(entered, enters);
    QCOMPARE(m_grid->isEditing(), editorOpen);
    // The footer follows the new value: the dataset's sum in the column's format.
    QCOMPARE(m_grid->footerText(0, 1), DisplayFormat::formatNumber(QStringLiteral("0.00"), m_dataSet->sum(QStringLiteral("Price"))));
}

void TestDataGrid::ticksGoThroughTheirCommit()
{
    // 单价 as a tick: a price is ticked, no price is not; Space on the cell flips it through the
    // commit, which may refuse.
    QList<GridColumn> columns = drugColumns();
    // A ticking price column: a price ticks the cell, no price leaves it unticked.
    columns[1] = columns[1].ticking();
    m_grid->setColumns(columns);
    QList<std::pair<int, bool>> asked;
    bool accept = true;
    // The commit records every call and says whether to take it; only column 1 is taken, and only
    // while accept holds.
    m_grid->setTickCommit([&](int row, int column, bool ticked) {
        asked.append({row, ticked});
        return column == 1 && accept;
    });
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    GridModel *model = m_grid->gridModel();
    QCOMPARE(model->data(model->index(0, 1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model->data(model->index(3, 1), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // A ticked cell shows no text beside its tick.
    QVERIFY(model->data(model->index(0, 1)).toString().isEmpty());

    m_grid->setCurrentIndex(model->index(3, 1));
    QTest::keyClick(m_grid.get(), Qt::Key_Space);
    // Space on the unticked row 3 asks the commit with true; accepted, it stores 1.0 in the price.
    QCOMPARE(m_dataSet->value(3, 2), QVariant(1.0));
    accept = false;
    m_grid->setCurrentIndex(model->index(0, 1));
    QTest::keyClick(m_grid.get(), Qt::Key_Space);
    // Refused, the price of row 0 stays 12.5.
    QCOMPARE(m_dataSet->value(0, 2), QVariant(12.5));
    // Both ticks went through the commit, the refused one too.
    QCOMPARE(asked, (QList<std::pair<int, bool>>{{3, true}, {0, false}}));
}

void TestDataGrid::pickListsOfferTheirTexts()
{
    QList<GridColumn> columns = drugColumns();
    // A pick list on the remark, grid column 3, which is dataset column 4.
    columns[3] = columns[3].withPickList({QStringLiteral("合格"), QStringLiteral("不合格")});
    m_grid->setColumns(columns);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    m_grid->setCurrentIndex(m_grid->gridModel()->index(1, 3));
    QTest::keyClick(m_grid.get(), Qt::Key_F2);
    // For a pick list the editor is a combo box, again named cellEditor.
    auto *box = m_grid->findChild<QComboBox *>(QStringLiteral("cellEditor"));
    QVERIFY(box);
    // A stored text outside the list is kept as the first entry until another is chosen.
    QCOMPARE(box->currentText(), QStringLiteral("常用"));
    // The stored text first, then the two entries of the list: three in all.
    QCOMPARE(box->count(), 3);
    // Index 2 is the list's second entry.
    box->setCurrentIndex(2);
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(m_dataSet->value(1, 4).toString(), QStringLiteral("不合格"));
    // Enter writes the choice and closes the editor.
    QVERIFY(!m_grid->isEditing());
}

void TestDataGrid::scrollingReadsOnlyTheRowsShown()
{
    // Far more rows than the window shows, so reading them all would show in the count.
    constexpr int kRows = 300000;
    ResultSet rs;
    rs.columns = {{QStringLiteral("Stock_ID"), QStringLiteral("integer")},
                  {QStringLiteral("DrugName"), QStringLiteral("varchar(60)")},
                  {QStringLiteral("InPrice"), QStringLiteral("float")}};
    for (int i = 0; i < kRows; ++i)
        rs << QVariant(qint64(i)) << QVariant(QStringLiteral("药品%1").arg(i % 97)) << QVariant(i * 0.01);
    ClientDataSet big;
    big.setData(rs);
    // The counting model wraps the dataset, and the grid is given it instead of one of its own.
    CountingModel model(&big);
    DataGrid grid;
    grid.setDataSetModel(&model);
    const GridColumn price =
        GridColumn(QStringLiteral("InPrice"), QStringLiteral("进价"), 80, QStringLiteral("0.00")).withFooter(GridFooter::sum());
    grid.setColumns({{QStringLiteral("Stock_ID"), QStringLiteral("流水号"), 80},
                     {QStringLiteral("DrugName"), QStringLiteral("通用名"), 120}, price});
    // One frozen column, so both views read through the counting model.
    grid.setFrozenColumns(1);
    grid.resize(400, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // To the end and then half way, with a grab after each, so each place is painted and its rows
    // read.
    grid.scrollToBottom();
    QApplication::processEvents();
    grid.grab();
    grid.verticalScrollBar()->setValue(kRows / 2);
    grid.grab();
    QCOMPARE(grid.gridModel()->rowCount(), kRows);
    // Fewer than a thousand distinct rows read out of 300000: only those shown were asked for.
    QVERIFY2(model.rows.size() < 1000, qPrintable(QString::number(model.rows.size())));
    // The last row was read, so scrolling to the bottom did reach it.
    QVERIFY(model.rows.count(kRows - 1) == 1);
    // The footer sums every row although few were read: the sum comes from the dataset.
    QCOMPARE(grid.footerText(0, 2), QStringLiteral("449998500.00"));
}

void TestDataGrid::printedPages()
{
    ResultSet rs = drugs();
    const int rows = rs.rowCount();
    // Forty copies of the five rows after the first five: 205 rows, each drug 41 times, enough for
    // two pages or more.
    for (int copy = 0; copy < 40; ++copy) {
        for (int r = 0; r < rows; ++r)
            rs.appendValues(rs.row(r));
    }
    m_dataSet->setData(rs);

    GridPrinter *printer = m_grid->printer();
    // &[Page] stands for the page number in the first header text.
    printer->setPageHeader(QStringLiteral("药品信息(第&[Page]张)"),
                           QStringLiteral("康宁大药房【药品清单】\n2024-01-01至2024-01-31"));
    // %[Today] stands for today's date, which is checked below in yyyy-MM-dd.
    printer->setBeforeGridText(QStringLiteral("打印时间:%[Today]"));
    printer->setAfterGridText(QStringLiteral("制表人:管理员"));
    const QString path = m_dir.filePath(QStringLiteral("grid.pdf"));
    QVERIFY(printer->savePdf(m_grid.get(), path));
    QVERIFY(m_messages->shown().isEmpty());

    QProcess pdftotext;
    // -layout keeps each page's lines as laid out, and the text goes to standard output.
    pdftotext.start(QStringLiteral(PDFTOTEXT), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(kLeewayMs));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // pdftotext ends each page with a form feed.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QVERIFY2(pages.size() >= 2, qPrintable(text));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QVERIFY(pages.first().contains(QStringLiteral("康宁大药房【药品清单】")));
    QVERIFY(pages.first().contains(QStringLiteral("药品信息(第1张)")));
    QVERIFY(pages.first().contains(QStringLiteral("打印时间:") + today));
    QVERIFY(pages.first().contains(QStringLiteral("阿司匹林肠溶片")));
    QVERIFY(pages.at(1).contains(QStringLiteral("药品信息(第2张)")));
    QVERIFY(pages.at(1).contains(QStringLiteral("通用名"))); // titles again on every page
    // The text before the grid prints on the first page only.
    QVERIFY(!pages.at(1).contains(QStringLiteral("打印时间")));
    // The text after the grid prints on the last page only.
    QVERIFY(pages.last().contains(QStringLiteral("制表人:管理员")));
    QVERIFY(pages.last().contains(QStringLiteral("936.85"))); // the footer's sum, 41 times 22.85
    QVERIFY(!text.contains(QStringLiteral("编号"))); // the hidden column stays off the page
}

void TestDataGrid::printedTextsAreWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    // Width is in the same units as any column width; each text is far longer than its column.
    QTest::newRow("an address") << QStringLiteral("北京市海淀区中关村大街一号院二号楼三单元") << 60;
    QTest::newRow("a drug name of 20 characters") << QStringLiteral("复方氨酚烷胺胶囊(感康)小儿氨酚黄那敏颗粒") << 80;
    QTest::newRow("words and a word wider than its column")
        << QStringLiteral("Amoxicillin and ClavulanatePotassiumDispersibleTablets") << 60;
}

// A title of two lines prints on two lines; a text longer than its column is never cut short: it
// takes as many lines within the column as it needs, and the row grows with it.
void TestDataGrid::printedTextsAreWhole()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    ResultSet rs;
    rs.columns = {{QStringLiteral("Name"), QStringLiteral("varchar(100)")}};
    rs << QVariant(text);
    m_dataSet->setData(rs);
    // The title holds a line break, so it must print on two lines, each read back as a line of its
    // own.
    m_grid->setColumns({{QStringLiteral("Name"), QStringLiteral("取消销售\n地址"), width}});
    const QString path = m_dir.filePath(QStringLiteral("whole.pdf"));
    QVERIFY(m_grid->printer()->savePdf(m_grid.get(), path));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral(PDFTOTEXT), {path, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(kLeewayMs));
    const QString read = QString::fromUtf8(pdftotext.readAllStandardOutput());
    const QStringList lines = read.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.contains(QStringLiteral("取消销售")) && lines.contains(QStringLiteral("地址")), qPrintable(read));
    QString joined = read;
    // Wrapping splits the text over lines, so all blanks are removed from what was read and the
    // blanks from the text before the two are compared.
    joined.remove(QRegularExpression(QStringLiteral("\\s")));
    QString whole = text;
    whole.remove(QLatin1Char(' '));
    QVERIFY2(joined.contains(whole), qPrintable(read));
    // No ellipsis in either form: nothing was cut short.
    QVERIFY2(!read.contains(QChar(0x2026)) && !read.contains(QStringLiteral("...")), qPrintable(read));
}

void TestDataGrid::pdfToAnUnwritablePlace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("heldSet"); // the name is another name of a set's file the server holds
    // A folder that does not exist: the save fails with the plain message and leaves no file.
    QTest::newRow("a folder that does not exist") << "no/such/folder/grid.pdf" << false;
    // The path is made another name of a file the server holds for a set: the save is refused with
    // the held-file message.
    QTest::newRow("another name of the set's file") << "grid.pdf" << true;
}

void TestDataGrid::pdfToAnUnwritablePlace()
{
    QFETCH(QString, name);
    QFETCH(bool, heldSet);
    const QString path = m_dir.filePath(name);
    std::optional<test::HeldSet> set;
    if (heldSet) {
        set.emplace();
        // Before the save, the path is named as the set's file.
        QVERIFY(set->name(path, false));
    }
    // The set's bytes before the save, to show that the refused save changed none of them.
    const QByteArray before = set ? set->bytes() : QByteArray();
    QVERIFY(!m_grid->printer()->savePdf(m_grid.get(), path));
    QCOMPARE(m_messages->texts(), QStringList{heldSet ? HeldFiles::pickedFileText(path)
                                                      : QStringLiteral("文件无法保存: ") + path});
    // The held set's file still exists under the path; the missing folder holds nothing.
    QCOMPARE(QFile::exists(path), heldSet);
    if (set) {
        QCOMPARE(set->bytes(), before);
        // The set's file is still held against other writers after the refused save.
        QVERIFY(set->keepsOthersOff());
    }
}

// Every ideograph of GB2312 and every character of the report templates reads back from a grid's
// PDF as itself: in the rows' regular face and in the bold face of the titles and footers.
void TestDataGrid::printedCharactersReadBack()
{
    const QString printed = test::gb2312Ideographs() + test::templateCharacters();
    QStringList lines;
    // Thirty characters to a line, each line a row.
    for (qsizetype at = 0; at < printed.size(); at += 30)
        lines.append(printed.mid(at, 30));
    ResultSet rs;
    rs.columns = {{QStringLiteral("Text"), QStringLiteral("varchar(60)")}};
    GridColumn column(QStringLiteral("Text"), QStringLiteral("字"), 420);
    for (const QString &line : lines) {
        rs << QVariant(line);
        // Each line is also a fixed footer, so every character prints twice: in the rows' regular
        // face and in the bold face of the footers.
        column = column.withFooter(GridFooter::fixed(line));
    }
    m_dataSet->setData(rs);
    m_grid->setColumns({column});
    const QString path = m_dir.filePath(QStringLiteral("characters.pdf"));
    QVERIFY(m_grid->printer()->savePdf(m_grid.get(), path));

    QProcess pdftotext;
    pdftotext.start(QStringLiteral(PDFTOTEXT), {path, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(kLeewayMs));
    // Form feeds are removed and the text split into lines so that page breaks do not break the
    // comparison.
    QStringList read = QString::fromUtf8(pdftotext.readAllStandardOutput()).remove(QLatin1Char('\f')).split(QLatin1Char('\n'));
    read.removeAll(QStringLiteral("字")); // the title, on every page
    // The rows come first and the footers after them, so the expected text is the lines joined
    // twice; an empty difference means all read back.
    const QString difference = test::firstDifference(read.join(QString()), lines.join(QString()) + lines.join(QString()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestDataGrid::printedNumbersAndCodesAreWhole_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("oneLine"); // each read whole on a line of its own
    QTest::addColumn<QStringList>("broken");  // each read whole only from its lines joined
    const QString card = QStringLiteral("6228480012345678");
    const QString id = QStringLiteral("330102199001011234");
    // The two prices sum to 1000000 + 12.5 = 1000012.50 in the footer.
    const QStringList sums{QStringLiteral("1000000.00"), QStringLiteral("1000012.50")};
    // At 200 every value fits on one line.
    QTest::newRow("wide enough") << 200 << QStringList{card, id} + sums << QStringList();
    // The sums shrink into their column; the card and the ID, codes, keep their size on two lines.
    QTest::newRow("narrow") << 100 << sums << QStringList{card, id};
    // A sum too wide even at the smallest size takes more lines too.
    QTest::newRow("too narrow for a sum") << 45 << QStringList() << QStringList{card, id} + sums;
}

// A member list's card, ID and seven-digit sum print whole however narrow their columns are: a sum
// in a smaller font, a code on more lines of its column (the row grows), a sum too wide even small
// on more lines too; never cut short nor as "#" marks.
void TestDataGrid::printedNumbersAndCodesAreWhole()
{
    QFETCH(int, width);
    QFETCH(QStringList, oneLine);
    QFETCH(QStringList, broken);
    ResultSet rs;
    rs.columns = {{QStringLiteral("InsureID"), QStringLiteral("varchar(20)")},
                  {QStringLiteral("IDCard"), QStringLiteral("varchar(20)")},
                  {QStringLiteral("Consume"), QStringLiteral("float")}};
    // Two members with the same card and ID, so each code prints twice.
    rs << QVariant(QStringLiteral("6228480012345678")) << QVariant(QStringLiteral("330102199001011234")) << QVariant(1000000.0);
    rs << QVariant(QStringLiteral("6228480012345678")) << QVariant(QStringLiteral("330102199001011234")) << QVariant(12.5);
    m_dataSet->setData(rs);
    m_grid->setColumns({{QStringLiteral("InsureID"), QStringLiteral("卡号"), width},
                        {QStringLiteral("IDCard"), QStringLiteral("证号"), width},
                        GridColumn(QStringLiteral("Consume"), QStringLiteral("消费"), width, QStringLiteral("0.00"))
                            .withFooter(GridFooter::sum())});
    const QString path = m_dir.filePath(QStringLiteral("numbers.pdf"));
    QVERIFY(m_grid->printer()->savePdf(m_grid.get(), path));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral(PDFTOTEXT), {path, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(kLeewayMs));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &whole : oneLine)
        QVERIFY2(lines.contains(whole), qPrintable(whole + QStringLiteral(" not on a line in:\n") + text));
    QString joined = text;
    joined.remove(QRegularExpression(QStringLiteral("\\s")));
    qsizetype at = 0;
    // Each broken value must not be on one line, yet must be found in the joined text after the
    // one before it; at moves on, so the order counts.
    for (const QString &whole : broken) {
        QVERIFY2(!text.contains(whole), qPrintable(whole + QStringLiteral(" on one line in:\n") + text));
        at = joined.indexOf(whole, at);
        QVERIFY2(at >= 0, qPrintable(whole + QStringLiteral(" not in order in:\n") + text));
    }
    // A value that did not fit must never print as # marks or be cut to an ellipsis.
    for (const QString &lost : {QStringLiteral("#"), QStringLiteral("..."), QStringLiteral("\u2026")})
        QVERIFY2(!text.contains(lost), qPrintable(lost + QStringLiteral(" in:\n") + text));
}

void TestDataGrid::printToAFile_data()
{
    // A typed name replaces the proposed one in the print dialog.
    QTest::addColumn<QString>("typed"); // over the proposed name; empty keeps it
    QTest::addColumn<bool>("heldSet");  // typed is another name of a set's file the server holds
    QTest::newRow("the proposed name") << QString() << false;
    QTest::newRow("a folder that does not exist") << QStringLiteral("no/such/folder/grid.pdf") << false;
    QTest::newRow("another name of the set's file") << QStringLiteral("grid.pdf") << true;
}

// The print dialog proposes a file named after the list in the user's documents folder; a print
// there is written, and one to a file that cannot be written is said, naming the file.
void TestDataGrid::printToAFile()
{
    QFETCH(QString, typed);
    QFETCH(bool, heldSet);
    // The user's home moves into the temporary folder, so the documents folder proposed is inside
    // it too.
    const test::UserHome userHome(m_dir.path());
    // The proposed file name comes from the first line of this page header, its slash replaced by
    // an underscore.
    m_grid->printer()->setPageHeader(QString(), QStringLiteral("康宁大药房/药品清单\n2024-01-01"));
    // The preview dialog is what offers the print action.
    GridPreviewDialog preview(m_grid->printer(), m_grid.get());
    preview.show();
    QString proposed;
    // An empty path keeps the proposed name.
    const QString path = typed.isEmpty() ? QString() : m_dir.filePath(typed);
    std::optional<test::HeldSet> set;
    if (heldSet) {
        set.emplace();
        QVERIFY(set->name(path, false));
    }
    const QByteArray before = set ? set->bytes() : QByteArray();
    // The next print dialog is answered with path, or the proposed name when path is empty, and
    // reports what it proposed.
    test::answerNextPrintDialog(path, &proposed);
    // The print action is looked up by its object name, as the preview names it.
    preview.findChild<QAction *>(QStringLiteral("actPrint"))->trigger();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder is read after UserHome took effect, so it is inside the temporary
    // folder.
    QCOMPARE(proposed, QDir(documents).filePath(QStringLiteral("康宁大药房_药品清单.pdf")));
    if (path.isEmpty()) {
        QVERIFY(m_messages->shown().isEmpty());
        QProcess pdftotext;
        pdftotext.start(QStringLiteral(PDFTOTEXT), {proposed, QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(kLeewayMs));
        // The printed file holds the grid's rows: a drug name from the data reads back.
        QVERIFY(QString::fromUtf8(pdftotext.readAllStandardOutput()).contains(QStringLiteral("阿莫西林胶囊")));
    } else if (set) {
        // A print to the held set's file gives the held-file message and leaves the file's bytes
        // as they were.
        QCOMPARE(m_messages->texts(), QStringList{HeldFiles::pickedFileText(path)});
        QCOMPARE(set->bytes(), before);
        QVERIFY(set->keepsOthersOff());
    } else {
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("文件无法保存: ") + path});
        // A print into a missing folder says so with the path and writes nothing.
        QVERIFY(!QFile::exists(path));
    }
}

QWN_TEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
