#pragma once

#include "platform/sheet/SheetReader.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qwn {

// A sheet whose first row holds the headings, read for an import: each data row becomes the
// cells under the headings the import asks for, in the order asked. Headings only find columns;
// they never become part of a statement.
class HeadedSheet
{
public:
    // Reads the file's sheet and picks the asked columns. Throws SheetError (naming the file)
    // when the file cannot be read or a heading is missing.
    static SheetRows read(const QString &path, const QStringList &headings, SheetChoice choice = SheetChoice::Active,
                          SheetProgress *progress = nullptr);

    // Picks the asked columns from rows already read; the first row holds the headings, which
    // match without their surrounding blanks. Throws SheetError naming the file and the first
    // missing heading.
    static SheetRows select(const SheetRows &sheet, const QStringList &headings, const QString &path);

    // The indices of the rows that hold anything: a row of blank cells is no record.
    static QList<qsizetype> dataRows(const SheetRows &rows);

    // Throws SheetRefusal naming the sheet row, the heading and the value of the first cell of the
    // code columns that holds a number in exponent form ("3.30102199001011E+17"), or a number
    // cell of more than 15 digits ("6228480012345670"): a spreadsheet program made a card or ID
    // a number and kept only its first 15 digits, so the code is lost and must not be stored.
    // Row i of the rows is row i + 2 of the sheet, below the headings.
    static void checkCodes(const SheetRows &rows, const QList<int> &codeColumns, const QStringList &headings);
};

} // namespace qwn
