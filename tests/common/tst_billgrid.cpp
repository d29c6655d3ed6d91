/*
 * Widget tests of TVexaStringGrid, the bill grid built from BillGridColumn descriptions, and of
 * the free functions that export it to spreadsheet files and import it back. Grid coordinates keep
 * row 0 for titles and column 0 for row numbers, so lines are rows 1 to gridRowCount()-1 and the
 * described columns start at 1. Each test builds its own grid from columns(), fills it through
 * fillLine and reads it back through line. init and cleanup give every test a fresh TestAppPath
 * home for files. Message boxes and file dialogs are answered by ScriptedAnswerer and
 * answerNextFileDialog, which let the tests check the texts a user would see.
 */
#include "common/widgets/BillGridTransfer.h"
#include "common/widgets/TVexaStringGrid.h"
#include "platform/sheet/SheetReader.h"
#include "platform/sheet/TableExport.h"
#include "tests/sheet/SheetConsumers.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestAppPath.h"
#include "tests/support/widgets/KeyTyping.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/GuardedTest.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace qwn;
using namespace qwn::test;

namespace {

using Editor = BillGridColumn::Editor;

// A small bill grid: number and name open the picker, a pick list, a read-only money column, a
// plain quantity and a hidden key, in 5 lines.
QList<BillGridColumn> columns()
{
    // The width -1 of the ID column hides it, as the first test checks for grid column 6. money()
    // and number() mark the two columns whose cells exportedNumbersAreNumbers expects to be
    // written as numbers.
    return {{QStringLiteral("编号"), 60, Editor::Ellipsis},
            {QStringLiteral("商品名"), 100, Editor::Ellipsis},
            {QStringLiteral("产地"), 40, Editor::PickList},
            BillGridColumn{QStringLiteral("金额"), 80, Editor::ReadOnly}.money(),
            BillGridColumn{QStringLiteral("进货量"), 60, Editor::Plain}.number(),
            {QStringLiteral("ID"), -1, Editor::ReadOnly}};
}

void fillLine(TVexaStringGrid &grid, int row, const QString &tag)
{
    // Starts at column 1 so the row number is left alone, and runs through the hidden key, so a
    // line tagged "a" reads a1 to a6.
    for (int c = 1; c < grid.gridColumnCount(); ++c)
        grid.setCell(c, row, tag + QString::number(c));
}

QStringList line(const TVexaStringGrid &grid, int row)
{
    // Returns all six described cells, hidden key included. The tests use mid(0, 5) to drop that
    // key when comparing lines.
    QStringList cells;
    for (int c = 1; c < grid.gridColumnCount(); ++c)
        cells << grid.cell(c, row);
    return cells;
}

} // namespace

class TestBillGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A fresh application home for each test function, removed in cleanup, so the exported files
    // of one test never meet another.
    void init() { m_home = std::make_unique<TestAppPath>(); }
    void cleanup() { m_home.reset(); }

    void titlesAndRowNumbersFrameTheLines()
    {
        // Six grid rows are the title row plus five lines, so row 5 is the last line and shows "5"
        // in its number column.
        TVexaStringGrid grid(columns(), 6);
        QCOMPARE(grid.gridRowCount(), 6);
        QCOMPARE(grid.cell(0, 0), QStringLiteral("序号"));
        QCOMPARE(grid.cell(2, 0), QStringLiteral("商品名"));
        QCOMPARE(grid.cell(0, 5), QStringLiteral("5"));
        QVERIFY(grid.isGridColumnHidden(6));
        QVERIFY(grid.isKeyColumn(6));
        QVERIFY(grid.isReadOnlyColumn(4));
    }

    void deleteKey_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("number") << 1 << true;
        QTest::newRow("name") << 2 << true;
        QTest::newRow("origin") << 3 << false;
        QTest::newRow("quantity") << 5 << false;
    }
    void deleteKey()
    {
        QFETCH(int, column);
        QFETCH(bool, emptied);
        TVexaStringGrid grid(columns(), 6);
        fillLine(grid, 2, QStringLiteral("x"));
        grid.setLineMark(2, QStringLiteral("made"));
        const QStringList before = line(grid, 2);
        grid.setCurrentGridCell(column, 2);
        // Delete on a picker column (Ellipsis) clears the whole line, mark included. On the
        // pick-list and plain columns it changes nothing.
        QTest::keyClick(&grid, Qt::Key_Delete);
        QCOMPARE(line(grid, 2), emptied ? QStringList(6, QString()) : before);
        // What the window kept of the line goes with its texts.
        QCOMPARE(grid.lineMark(2).isNull(), emptied);
    }

    void typingWritesTheCellAtEveryKey()
    {
        TVexaStringGrid grid(columns(), 6);
        grid.show();
        QSignalSpy edited(&grid, &TVexaStringGrid::cellEdited);
        grid.setCurrentGridCell(5, 1);
        grid.setFocus();
        // The first key on the focused grid opens the in-place editor with that key. The second
        // key goes straight into the editor, and the cell already reads 12 without any commit, so
        // the grid is written at each keystroke.
        QTest::keyClick(&grid, Qt::Key_1);
        auto *editor = grid.findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
        QVERIFY(editor);
        typeText(editor, QStringLiteral("2"));
        QCOMPARE(grid.cell(5, 1), QStringLiteral("12"));
        QVERIFY(edited.size() >= 1);
        // cellEdited carries the column first, then the row.
        QCOMPARE(edited.last(), (QList<QVariant>{5, 1}));
    }

    void readOnlyCellsTakeNoTyping()
    {
        TVexaStringGrid grid(columns(), 6);
        grid.show();
        grid.setCell(4, 1, QStringLiteral("10.0000"));
        grid.setCurrentGridCell(4, 1);
        grid.setFocus();
        // Column 4 is read-only through its Editor, so keys neither open an editor nor change the
        // text.
        QTest::keyClicks(&grid, QStringLiteral("99"));
        QCOMPARE(grid.cell(4, 1), QStringLiteral("10.0000"));
        // A window that grants the right opens the column again.
        grid.setReadOnlyColumn(4, false);
        QTest::keyClick(&grid, Qt::Key_9);
        QVERIFY(grid.findChild<QLineEdit *>(QStringLiteral("InplaceEdit")));
    }

    void enterMovesOnSkippingHiddenColumns()
    {
        TVexaStringGrid grid(columns(), 3);
        grid.setGridColumnHidden(3, true);
        grid.setCurrentGridCell(2, 1);
        QTest::keyClick(&grid, Qt::Key_Return);
        QCOMPARE(grid.currentGridColumn(), 4);
        grid.setCurrentGridCell(5, 1);
        QTest::keyClick(&grid, Qt::Key_Return); // 6 is the hidden key: on to the next line
        QCOMPARE(grid.currentGridColumn(), 1);
        QCOMPARE(grid.currentGridRow(), 2);
        grid.setCurrentGridCell(5, 2);
        QTest::keyClick(&grid, Qt::Key_Return); // the last line stays
        QCOMPARE(grid.currentGridRow(), 2);
    }

    void moveLines_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("firstColumn");
        QTest::newRow("up from 2") << 2 << true << QStringList{QStringLiteral("b1"), QStringLiteral("a1"), QStringLiteral("c1")};
        QTest::newRow("up from 1") << 1 << true << QStringList{QStringLiteral("a1"), QStringLiteral(" b1"), QStringLiteral("c1")};
        QTest::newRow("down from 2") << 2 << false << QStringList{QStringLiteral("a1"), QStringLiteral("c1"), QStringLiteral("b1")};
        QTest::newRow("down from last") << 3 << false << QStringList{QStringLiteral("a1"), QStringLiteral(" b1"), QStringLiteral("c1")};
    }
    void moveLines()
    {
        QFETCH(int, current);
        QFETCH(bool, up);
        QFETCH(QStringList, firstColumn);
        TVexaStringGrid grid(columns(), 4);
        fillLine(grid, 1, QStringLiteral("a"));
        fillLine(grid, 2, QStringLiteral(" b"));
        fillLine(grid, 3, QStringLiteral("c"));
        grid.setLineMark(2, QStringLiteral("b"));
        grid.setCurrentGridCell(1, current);
        up ? grid.moveLineUp() : grid.moveLineDown();
        QCOMPARE((QStringList{grid.cell(1, 1), grid.cell(1, 2), grid.cell(1, 3)}), firstColumn);
        // The cursor keeps its row number after the move; it does not follow the moved line.
        QCOMPARE(grid.currentGridRow(), current);
        // The mark of line b moves with it, and no other line gets one.
        for (int row = 1; row <= 3; ++row)
            QCOMPARE(grid.lineMark(row).toString(), firstColumn[row - 1].trimmed() == QLatin1String("b1") ? QStringLiteral("b") : QString());
    }

    void contentAndWidthsCountFromTheirCorner()
    {
        TVexaStringGrid grid(columns(), 4);
        // GridHasContent looks from the given column and row onward. From (0, 0) the titles count,
        // while from (1, 1) only lines count. A lone blank counts as content, and a start row past
        // the last row finds nothing.
        QVERIFY(!GridHasContent(grid, 1, 1));
        QVERIFY(GridHasContent(grid, 0, 0)); // titles and row numbers
        grid.setCell(5, 3, QStringLiteral(" "));
        QVERIFY(GridHasContent(grid, 1, 1)); // untrimmed
        QVERIFY(!GridHasContent(grid, 1, 4)); // beyond the grid
        grid.setCell(2, 2, QStringLiteral("阿莫西林a"));
        // The width counts each of the four Chinese characters as two and the Latin letter as one,
        // giving 9. From row 0 the title 商品名 (width 6) is shorter, and from row 9 there are no
        // rows, giving 0.
        QCOMPARE(ColumnMaxTextLength(grid, 2, 1), 9);
        QCOMPARE(ColumnMaxTextLength(grid, 2, 0), 9);
        QCOMPARE(ColumnMaxTextLength(grid, 2, 9), 0);
    }

    void emptyGridIsNotExported()
    {
        ScriptedAnswerer answers;
        TVexaStringGrid grid(columns(), 4);
        grid.exportLines();
        // An empty grid shows only this message, with no file dialog before it.
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("无数据可导出！")});
    }

    // Export then import gives the same lines; the hidden key is never read back from a sheet.
    void exportThenImportKeepsTheLines()
    {
        ScriptedAnswerer answers;
        TVexaStringGrid grid(columns(), 4);
        grid.exportNamePrefix = [] { return QStringLiteral("供应商甲采购入库单"); };
        fillLine(grid, 1, QStringLiteral("a"));
        fillLine(grid, 3, QStringLiteral("阿"));
        const QString file = m_home->path() + QStringLiteral("lines.xlsx");
        QString suggested;
        // The callback runs while the dialog is open, before the answer is given, so it sees the
        // suggested name built from exportNamePrefix.
        answerNextFileDialog(file, [&](QFileDialog *dialog) { suggested = dialog->selectedFiles().value(0); });
        grid.exportLines();
        QVERIFY(suggested.contains(QStringLiteral("供应商甲采购入库单")));
        QCOMPARE(answers.last().caption(), QStringLiteral("完成"));
        QCOMPARE(answers.last().text(), QStringLiteral("成功将文件保存到：\r") + file);
        const QList<QStringList> sheet = SheetReader::read(file);
        QCOMPARE(sheet.size(), 4);
        QCOMPARE(sheet[0].value(0), QStringLiteral("序号"));
        QCOMPARE(sheet[3].value(6), QStringLiteral("阿6"));

        TVexaStringGrid other(columns(), 4);
        fillLine(other, 2, QStringLiteral("old"));
        other.setLineMark(2, QStringLiteral("old"));
        QVERIFY(ImportExcelToGrid(other, file, 7, 4));
        QCOMPARE(line(other, 1).mid(0, 5), line(grid, 1).mid(0, 5));
        QCOMPARE(line(other, 3).mid(0, 5), line(grid, 3).mid(0, 5));
        QCOMPARE(line(other, 2), QStringList(6, QString()));
        QVERIFY(other.lineMark(2).isNull());
        QCOMPARE(other.cell(6, 1), QString());
    }

    // Amounts and quantities go into the sheet as numbers a spreadsheet program can count with,
    // codes as texts; what does not read as a number stays its text.
    void exportedNumbersAreNumbers()
    {
        ScriptedAnswerer answers;
        TVexaStringGrid grid(columns(), 4);
        const QStringList lines[] = {{QStringLiteral("0012"), QStringLiteral("阿莫西林"), QString(), QStringLiteral("12.5000"), QStringLiteral("3")},
                                     {QStringLiteral("6901"), QStringLiteral("维C"), QString(), QStringLiteral("待定"), QStringLiteral("0.5")}};
        for (int row = 1; row <= 2; ++row)
            for (int column = 1; column <= 5; ++column)
                grid.setCell(column, row, lines[row - 1].at(column - 1));
        const QString file = m_home->path() + QStringLiteral("typed.xlsx");
        answerNextFileDialog(file);
        // Reading back through SheetReader gives text. The money 12.5000 returns as 12.5 because
        // it was stored as a number, while the code 0012 keeps its zeros because it was stored as
        // text.
        QVERIFY(ExportGridToExcel(grid, QString(), 1, 1, 0, 0));
        QCOMPARE(SheetReader::read(file).value(1).mid(1, 5),
                 (QStringList{QStringLiteral("0012"), QStringLiteral("阿莫西林"), QString(), QStringLiteral("12.5"), QStringLiteral("3")}));
        const std::optional<QMap<QString, test::ConsumerCell>> cells = test::openpyxlCells(file);
        if (!cells)
            QSKIP("openpyxl is not installed (Debian package python3-openpyxl)");
        const auto cell = [&](const char *reference) { return test::consumerCell(*cells, QString::fromLatin1(reference)); };
        // Each cell reads as type, number format and value. Codes and titles are strings with the
        // @ text format, money is a number with two decimals, quantity is a number in General, and
        // 待定 stays a string.
        QCOMPARE(cell("B2"), QStringLiteral("s|@|0012"));
        QCOMPARE(cell("E2"), QStringLiteral("n|0.00|12.5"));
        QCOMPARE(cell("F2"), QStringLiteral("n|General|3"));
        QCOMPARE(cell("E3"), QStringLiteral("s|@|待定"));
        QCOMPARE(cell("F3"), QStringLiteral("n|General|0.5"));
        QCOMPARE(cell("E1"), QStringLiteral("s|@|金额"));
    }

    void refusedSheetsLeaveTheGrid_data()
    {
        QTest::addColumn<int>("sheetColumns");
        QTest::addColumn<int>("sheetRows");
        QTest::addColumn<QString>("message");
        QTest::newRow("24 columns") << 8 << 3 << QStringLiteral("数据列不符,导入!");
        QTest::newRow("too few columns") << 6 << 3 << QStringLiteral("数据列不符,导入!");
        QTest::newRow("too many rows") << 7 << 5 << QStringLiteral("导入的行数已超,请查!");
    }
    void refusedSheetsLeaveTheGrid()
    {
        QFETCH(int, sheetColumns);
        QFETCH(int, sheetRows);
        QFETCH(QString, message);
        ScriptedAnswerer answers;
        QList<QStringList> rows;
        // r starts at 1 because the header row written by TableExport::save is the first of
        // sheetRows rows. The five-row case is thus a header and four data rows against the limit
        // of 4 passed below.
        for (int r = 1; r < sheetRows; ++r)
            rows << QStringList(sheetColumns, QStringLiteral("n"));
        const QString file = m_home->path() + QStringLiteral("sheet.csv");
        TableExport::save(file, QStringList(sheetColumns, QStringLiteral("t")), rows);
        TVexaStringGrid grid(columns(), 4);
        fillLine(grid, 1, QStringLiteral("a"));
        const QStringList before = line(grid, 1);
        QVERIFY(!ImportExcelToGrid(grid, file, 7, 4));
        QCOMPARE(answers.texts(), QStringList{message});
        QCOMPARE(answers.last().caption(), QStringLiteral("错误"));
        QCOMPARE(line(grid, 1), before);
    }

    void menuOffersTheGridActions()
    {
        TVexaStringGrid grid(columns(), 4);
        QStringList texts;
        for (QAction *action : grid.gridMenu()->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        // Separators are listed as "-", so this check pins both the actions and their grouping.
        QCOMPARE(texts, (QStringList{QStringLiteral("导出到Excel"), QStringLiteral("从Excel导入"), QStringLiteral("-"), QStringLiteral("上移"),
                                     QStringLiteral("下移"), QStringLiteral("-"), QStringLiteral("刷新")}));
    }

    void clickSetsHintAndSearchText()
    {
        TVexaStringGrid grid(columns(), 4);
        grid.show();
        grid.setCell(1, 2, QStringLiteral(" A01 "));
        grid.setCell(5, 2, QStringLiteral("3"));
        const auto clickAt = [&](int column, int row) {
            // The view's items sit one row and one column before grid coordinates, which keep row
            // 0 and column 0 for titles and numbers.
            const QRect rect = grid.visualItemRect(grid.item(row - 1, column - 1));
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rect.center());
        };
        clickAt(1, 2);
        // A click on the code column takes its trimmed text as the search text, while the tooltip
        // shows the cell untrimmed. A click on another column changes only the tooltip.
        QCOMPARE(grid.searchText(), QStringLiteral("A01"));
        QCOMPARE(grid.toolTip(), QStringLiteral(" A01 "));
        clickAt(5, 2);
        QCOMPARE(grid.searchText(), QStringLiteral("A01"));
        QCOMPARE(grid.toolTip(), QStringLiteral("3"));
    }

private:
    std::unique_ptr<TestAppPath> m_home;
};

QWN_TEST_MAIN(TestBillGrid)
#include "tst_billgrid.moc"
