#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace qwn {

// A grid's rows written to a file whose extension chooses the format: .xlsx, .txt (tab
// separated), .csv, .htm/.html (a table) or .rtf (a table). The header is the first row.
//
// A .csv or .txt holds each cell's text exactly as the grid shows it, UTF-8 after a byte-order
// mark. A cell holding a separator of a spreadsheet's text import (a comma or semicolon; in a
// .csv also a tab) is quoted, in a .txt too; so is a text column's text that a spreadsheet program
// would take for a number, date or time (a code with leading zeros, a card, identity or bar code
// number, a batch number such as "1E05"), so that an import which keeps quoted fields as texts
// keeps every digit. Spreadsheets are given the typed .xlsx, which stores texts as texts and
// numbers and dates as such.
class TableExport
{
public:
    enum class Format { Xlsx, Txt, Csv, Html, Rtf };

    // What a column holds. An .xlsx stores the cells of a number or date column as numbers and
    // dates in the column's sheet format; the other formats write every cell as its text.
    struct Column
    {
        enum class Kind { Text, Number, Date };
        QString title;
        Kind kind = Kind::Text;
        // A number format of the sheet ("0.00", "#,##0"; empty: General) or a date format
        // ("yyyy-mm-dd"; empty: the date, with the time when the value has one).
        QString sheetFormat;
    };

    // The format for a file name's extension (without regard to case); nothing for any other.
    static std::optional<Format> formatOf(const QString &path);

    // Writes the file; an existing file at the path is replaced only once the new one is
    // complete. Throws SheetError for an extension without a format (".xls" among them: the
    // old binary format is not written) and when the file cannot be written.
    static void save(const QString &path, const QStringList &header, const QList<QStringList> &rows);
    // The same for typed columns and rows read one at a time (row 0 to rowCount - 1): a long
    // list need not be copied as texts first, and a text file is written without holding every
    // cell at once. rowAt gives the texts of a row as they are shown; valueAt the value of a cell
    // of a number column (a number) or a date column (a QDateTime), asked only for an .xlsx. A
    // null or unfitting value leaves the cell's text.
    using RowSource = std::function<QStringList(qsizetype row)>;
    using ValueSource = std::function<QVariant(qsizetype row, int column)>;
    static void save(const QString &path, const QList<Column> &columns, qsizetype rowCount, const RowSource &rowAt,
                     const ValueSource &valueAt = {});

    // The file contents of the text formats, UTF-8.
    static QByteArray toTxt(const QStringList &header, const QList<QStringList> &rows);
    static QByteArray toHtml(const QStringList &header, const QList<QStringList> &rows);
    static QByteArray toRtf(const QStringList &header, const QList<QStringList> &rows);
};

} // namespace qwn
