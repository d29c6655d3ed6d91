#pragma once

#include "platform/sheet/SheetRows.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qwn {

class SheetProgress;
struct ReadCells;

// Which sheet of a workbook to read. A .csv file has only one.
enum class SheetChoice {
    Active, // the sheet that was showing when the workbook was saved
    First,
};

// Reads one sheet of an .xlsx, .xls or .csv file into rows of texts.
class SheetReader
{
public:
    // The rows from the sheet's first row and column: every row as wide as the rightmost
    // non-empty cell of the sheet, empty rows after the last non-empty one left out. Numbers
    // come with every digit the file keeps ("12", "3.5", "6228480012345678"; an .xls stores
    // numbers as doubles, exact up to 2^53), cells formatted as dates as "yyyy-MM-dd" (with
    // " hh:mm:ss" when the format shows a time and the time is not midnight). .xlsx and .xls
    // are told apart by their content, so a workbook saved under the other extension still reads.
    // Throws SheetError (a message for the user naming the file) when the file is missing,
    // unreadable, damaged, of an unknown kind, holds a date outside the calendar, or holds more
    // than CellText::MaxBytes of text or CellText::MaxCells cells.
    // With a progress, the reader reports to it and stops with SheetCancelled when asked to.
    static SheetRows read(const QString &path, SheetChoice choice = SheetChoice::Active,
                          SheetProgress *progress = nullptr);

    // Brings a reader's cells to the shape read() promises, each cell without CellText::TextMark
    // and marked where the file stored a number; each row given is let go as soon as it is taken.
    // Throws SheetError when the sheet holds more cells than can reasonably be shown.
    static SheetRows normalised(ReadCells cells, const QString &path);

private:
    static SheetRows readFile(const QString &path, SheetChoice choice, SheetProgress *progress);
};

} // namespace qwn
