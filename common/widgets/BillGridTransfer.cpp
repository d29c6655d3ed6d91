/*
 * Moves a bill grid's cells into a new workbook and reads a sheet back into the grid, reporting
 * each outcome in a message box. Export finds the grid's content and asks for a file name. It then
 * sizes each sheet column from the longest text and writes every cell, as a number or a date where
 * its column allows. Import reads the first sheet behind a progress dialog. It checks the row and
 * column counts, clears the grid's lines and copies every cell except the title row, the
 * row-number column and the key columns.
 */
#include "common/widgets/BillGridTransfer.h"

#include "common/GbText.h"
#include "common/widgets/FileDialogs.h"
#include "common/widgets/SheetReadDialog.h"
#include "common/widgets/TVexaStringGrid.h"
#include "data/FieldValue.h"
#include "os/AppPath.h"
#include "platform/services/MessageService.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetProgress.h"
#include "platform/sheet/SheetReader.h"
#include "platform/sheet/XlsxWriter.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace qwn {

void ShowDoneMessage(const QString &text)
{
    MessageService::box(text, QStringLiteral("完成"), MessageButtons::Ok, MessageIcon::Information);
}

void ShowErrorMessage(const QString &text)
{
    MessageService::box(text, QStringLiteral("错误"), MessageButtons::Ok, MessageIcon::Error);
}

void ShowInfoMessage(const QString &text)
{
    MessageService::box(text, QStringLiteral("提示"), MessageButtons::Ok, MessageIcon::Information);
}

int ColumnMaxTextLength(const TVexaStringGrid &grid, int column, int firstRow)
{
    int longest = 0;
    for (int row = firstRow; row < grid.gridRowCount(); ++row)
        longest = qMax(longest, static_cast<int>(toGb18030(grid.cell(column, row)).size()));
    return longest;
}

bool GridHasContent(const TVexaStringGrid &grid, int firstColumn, int firstRow)
{
    // Stops at the first non-empty cell; with firstRow 0 a title alone counts as content.
    for (int row = firstRow; row < grid.gridRowCount(); ++row)
        for (int column = firstColumn; column < grid.gridColumnCount(); ++column)
            if (!grid.cell(column, row).isEmpty())
                return true;
    return false;
}

namespace {

// A cell of a number or date column goes into the sheet as a number or date when its text reads
// as one; every other cell as its text.
void writeSheetCell(XlsxWriter &sheet, int row, int column, const BillGridColumn &layout, const QString &text)
{
    // Empty cells are left blank in the sheet rather than written as empty text.
    if (text.isEmpty())
        return;
    if (layout.content == BillGridColumn::Content::Number) {
        double value = 0;
        // A text that parses to infinity or NaN is written as text instead.
        if (FieldValue::parseNumber(text, &value) && std::isfinite(value)) {
            sheet.setNumber(row, column, value, layout.sheetFormat);
            return;
        }
    } else if (layout.content == BillGridColumn::Content::Date) {
        QDate date;
        QTime time;
        if (FieldValue::parseDateTime(text, &date, &time)) {
            sheet.setDateTime(row, column, QDateTime(date, time));
            return;
        }
    }
    sheet.setText(row, column, text);
}

} // namespace

bool ExportGridToExcel(TVexaStringGrid &grid, const QString &namePrefix, int sheetRow, int sheetColumn, int gridRow,
                       int gridColumn)
{
    if (!GridHasContent(grid, gridColumn, gridRow)) {
        ShowInfoMessage(QStringLiteral("没有数据需要导出!"));
        return false;
    }
    const QString file = askSaveFileName(&grid, appPath(), namePrefix + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                                         QStringLiteral("Excel Files(*.xlsx)|*.xlsx"), QStringLiteral("xlsx"));
    if (file.isEmpty())
        return false;
    XlsxWriter sheet;
    sheet.setTextFormat(true);
    for (int column = gridColumn; column < grid.gridColumnCount(); ++column)
        sheet.setColumnWidth(sheetColumn - 1 + column - gridColumn, ColumnMaxTextLength(grid, column, gridRow));
    for (int row = gridRow; row < grid.gridRowCount(); ++row)
        for (int column = gridColumn; column < grid.gridColumnCount(); ++column)
            writeSheetCell(sheet, sheetRow - 1 + row - gridRow, sheetColumn - 1 + column - gridColumn,
                           row == 0 ? BillGridColumn() : grid.column(column), grid.cell(column, row).trimmed());
    try {
        sheet.save(file);
    } catch (const SheetError &error) {
        ShowErrorMessage(error.message());
        return false;
    }
    // The "\r" puts the path on its own line in the message.
    ShowDoneMessage(QStringLiteral("成功将文件保存到：\r") + file);
    return true;
}

bool ImportExcelToGrid(TVexaStringGrid &grid, const QString &file, int expectedColumns, int maxRows)
{
    SheetRows rows;
    try {
        // The dialog runs this read and returns false when it ends without completing, for example
        // on a cancel.
        const auto read = [&](SheetProgress &progress) { rows = SheetReader::read(file, SheetChoice::First, &progress); };
        if (!SheetReadDialog::run(&grid, QStringLiteral("正在加载数据......"), read))
            return false;
    } catch (const SheetError &error) {
        ShowErrorMessage(error.message());
        return false;
    }
    // The count includes the sheet's first row, which is skipped when copying, so a limit of 100
    // allows 99 lines.
    if (rows.size() > maxRows) {
        ShowErrorMessage(QStringLiteral("导入的行数已超,请查!"));
        return false;
    }
    const int columns = static_cast<int>(rows.width());
    // The width must match exactly; a sheet one column wider is refused as well.
    if (columns != expectedColumns) {
        ShowErrorMessage(QStringLiteral("数据列不符,导入!"));
        return false;
    }
    // The sheet replaces the lines whole, so no line of the old bill survives below the imported
    // ones. Titles and row numbers stay the grid's own: the messages of the checks name rows by them.
    grid.clearLines();
    // Sheet cell (row, column) goes to the grid cell with the same indices, so row 0 and column 0
    // are never overwritten.
    for (int row = 1; row < rows.size(); ++row)
        for (int column = 1; column < columns; ++column)
            if (!grid.isKeyColumn(column))
                grid.setCell(column, row, rows.cell(row, column));
    return true;
}

} // namespace qwn
