/*
 * Picks the asked columns out of a sheet whose first row holds headings, and vets the rows for
 * import. read() hands the reader's rows to select(), which keeps the data rows below the
 * headings. dataRows() and checkCodes() then work on those selected rows: the first finds the
 * records, and the second refuses codes that a spreadsheet program has already rounded.
 */
#include "platform/sheet/HeadedSheet.h"

#include "platform/sheet/CellText.h"
#include "platform/sheet/SheetError.h"

#include <algorithm>

namespace qwn {

SheetRows HeadedSheet::read(const QString &path, const QStringList &headings, SheetChoice choice, SheetProgress *progress)
{
    return select(SheetReader::read(path, choice, progress), headings, path);
}

SheetRows HeadedSheet::select(const SheetRows &sheet, const QStringList &headings, const QString &path)
{
    const QStringList titles = sheet.value(0);
    QList<int> columns;
    for (const QString &heading : headings) {
        int found = -1;
        for (int column = 0; column < titles.size() && found < 0; ++column) {
            // The first column with a matching title wins, and a heading asked twice takes the
            // same column twice.
            if (titles.at(column).trimmed() == heading)
                found = column;
        }
        if (found < 0)
            throw SheetError(QStringLiteral("表格第一行缺少列名“%1”: %2").arg(heading, CellText::fileName(path)));
        columns.append(found);
    }
    SheetRows rows;
    // Row 0 holds the headings, so the rows handed back start at the sheet's second row, and each
    // keeps its number flag.
    for (qsizetype r = 1; r < sheet.size(); ++r) {
        for (int column : columns)
            rows.appendCell(sheet.cell(r, column), sheet.isNumber(r, column));
        rows.endRow();
    }
    rows.squeeze();
    return rows;
}

QList<qsizetype> HeadedSheet::dataRows(const SheetRows &rows)
{
    QList<qsizetype> kept;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList cells = rows.at(r);
        // A cell of blanks alone does not make a row a record.
        if (std::any_of(cells.cbegin(), cells.cend(), [](const QString &cell) { return !cell.trimmed().isEmpty(); }))
            kept.append(r);
    }
    return kept;
}

namespace {

// The digits of a number from its first that is not 0: those a spreadsheet program keeps 15 of.
qsizetype significantDigits(const QString &number)
{
    qsizetype digits = 0;
    for (const QChar c : number) {
        // Leading zeros are not counted, but every zero after the first nonzero digit is:
        // "0.000120" gives 3, and "6228480012345670" gives 16.
        if (c >= u'1' && c <= u'9')
            ++digits;
        else if (c == u'0' && digits > 0)
            ++digits;
    }
    return digits;
}

} // namespace

void HeadedSheet::checkCodes(const SheetRows &rows, const QList<int> &codeColumns, const QStringList &headings)
{
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (const int column : codeColumns) {
            const QString cell = rows.cell(r, column);
            QString form;
            // Exponent form is refused even when the cell was stored as text; the 15-digit test is
            // only for cells the file stored as numbers.
            if (CellText::isExponentForm(cell))
                form = QStringLiteral("是科学计数法形式");
            else if (rows.isNumber(r, column) && significantDigits(cell) > 15)
                form = QStringLiteral("是超过15位的数字");
            if (!form.isEmpty()) {
                // The shown row is r + 2: one row for the headings below, and one because rows
                // count from 1.
                throw SheetRefusal(QStringLiteral("第%1行[%2]列的“%3”%4，号码已不完整。请在表格中把该列设为文本，改正号码后再导入。")
                                       .arg(r + 2)
                                       .arg(headings.value(column), cell.trimmed(), form));
            }
        }
    }
}

} // namespace qwn
