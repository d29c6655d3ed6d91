#pragma once

#include <QString>

class QWidget;

namespace qwn {

class TVexaStringGrid;

// A bill grid's cells moved to a new workbook and read back from a sheet, and what the user is
// told on the way.

// The message boxes of the spreadsheet helpers: captions "完成", "错误" and "提示".
void ShowDoneMessage(const QString &text);
void ShowErrorMessage(const QString &text);
void ShowInfoMessage(const QString &text);

// The length in bytes (of the GB18030 form) of the longest text of a column from firstRow to the
// last row; 0 when firstRow lies beyond the grid.
int ColumnMaxTextLength(const TVexaStringGrid &grid, int column, int firstRow);

// Whether any cell at or right of firstColumn and at or below firstRow holds text.
bool GridHasContent(const TVexaStringGrid &grid, int firstColumn, int firstRow);

// Writes the grid from (gridRow, gridColumn) to its end into a new .xlsx file, the grid's cell
// (gridColumn, gridRow) at sheet cell (sheetRow, sheetColumn) counted from 1, every cell as text.
// The user chooses the file in a save dialog that suggests namePrefix + the workstation's date.
// Says what happened; false when nothing was written.
bool ExportGridToExcel(TVexaStringGrid &grid, const QString &namePrefix, int sheetRow, int sheetColumn, int gridRow,
                       int gridColumn);

// Reads the first sheet of an .xlsx, .xls or .csv file into the grid: the sheet's first row into
// the title row and its first column into the row-number column. A sheet of more than maxRows
// rows or of other than expectedColumns columns is refused with a message, and the grid stays as
// it was. Hidden columns are never taken from the sheet: they hold keys that only the window may
// set. The file is read off the window's thread behind a progress dialog; a cancel there leaves
// the grid as it was. Returns whether the grid was filled.
bool ImportExcelToGrid(TVexaStringGrid &grid, const QString &file, int expectedColumns, int maxRows);

} // namespace qwn
