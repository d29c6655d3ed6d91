#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace qwn {

// What a reader found in a sheet: the texts as rows from the sheet's first row and column, and
// the cells the file stored as numbers, by their keys, ascending.
struct ReadCells
{
    QList<QStringList> rows;
    QList<qint64> numbers;

    static qint64 key(int row, int column) { return (qint64(row) << 32) | quint32(column); }
};

// The cells a reader finds. Each cell placed counts the cells its row and the rows before it
// take, so a sheet that places a cell far away is refused before the rows are made.
class CellRows
{
public:
    explicit CellRows(const QString &path) : m_path(path) {}

    // Throws SheetError when the rows, as wide as the widest, would hold more than
    // CellText::MaxCells cells or take more than CellText::MaxHeldBytes. number: the file
    // stored the cell as a number.
    void set(int row, int column, const QString &text, bool number = false);
    ReadCells take();

private:
    QString m_path;
    ReadCells m_cells;
    qint64 m_width = 0;
    qint64 m_textBytes = 0;
};

// How cell values become texts, shared by the readers and the writers.
class CellText
{
public:
    enum class DateKind { Date, DateTime, Time };

    // A sheet with more cells than this (counted as a rectangle from its first cell) would take
    // hundreds of megabytes as texts; far beyond any import, so readers refuse it.
    static constexpr qint64 MaxCells = 5'000'000;
    // Rows of texts made as lists (every row as wide as the widest), as the .xlsx and .xls
    // readers gather them and as a caller may still ask for them, may take no more memory than
    // this, about: a list for each row, a place in it for each cell and the characters of each
    // text. Counted as a reader goes, so that a small file of many short or empty cells is
    // refused before it fills the memory; the rows handed out take far less (SheetRows).
    static constexpr qint64 MaxHeldBytes = 128 * 1024 * 1024;
    // The memory a text of that length takes beside its place in its row.
    static qint64 textBytes(qsizetype length) { return length == 0 ? 0 : 32 + 2 * qint64(length); }
    // Throws SheetError naming the file when that many rows of that width with texts of that
    // many bytes would hold more than MaxCells cells or take more than MaxHeldBytes.
    static void checkHeld(qint64 rows, qint64 width, qint64 textBytes, const QString &path);
    // No sheet an import reads holds more text than this, uncompressed (a .csv file, the parts
    // of an .xlsx package, an .xls file); a larger one is refused before it fills the memory.
    static constexpr qint64 MaxBytes = 64 * 1024 * 1024;

    // A number in the general form: whole numbers up to 2^53 with every digit and without a
    // decimal point, others with up to 15 significant digits ("3", "0.3", "1e+20").
    static QString number(double value);

    // A number as a sheet file writes it ("6228480012345678", "0.10000000000000001", "1E+20"),
    // as the text an import takes: a whole number keeps every digit it has, a decimal its digits
    // up to 15 significant ones (beyond that they are the writer's rounding noise); otherwise
    // the general form. Nothing when the text is not a number.
    static std::optional<QString> numberText(QStringView written);

    // Whether the text is a number in exponent form ("3.30102199001011E+17", "6.2e15"), as a
    // spreadsheet program shows a long number it has rounded.
    static bool isExponentForm(QStringView text);

    // A spreadsheet date serial as "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss" or "hh:mm:ss"; a date and
    // time at midnight is the day alone. Nothing for a serial outside the calendar a sheet can
    // show (before 1900 or after 9999).
    static std::optional<QString> date(double serial, DateKind kind, bool from1904 = false);

    // The kind of date a cell's number format shows, if any: by the built-in format's number, or
    // by the format's code when the sheet defines its own.
    static std::optional<DateKind> dateKindOf(int formatId, const QString &formatCode);

    // The mark our text files put before a text that a spreadsheet program would open as a number
    // (a zero-width space) until they came to hold each text exactly; the readers drop it still,
    // from such files and from a spreadsheet program's copies of them.
    static constexpr char16_t TextMark = u'\u200B';
    // Whether a spreadsheet program opening a text file could take the text for a number, date
    // or time: it holds a digit and nothing but digits, signs, separators, currency and date
    // characters.
    static bool readAsNumber(QStringView text);

    // Width of a text in character cells: East Asian wide characters count two. The widest line
    // of a text with line breaks.
    static int displayWidth(const QString &text);

    // The user text that names a file in messages.
    static QString fileName(const QString &path);

    // A sheet file an import reads, opened for reading through HeldFiles: a descriptor of the
    // caller's to close. Throws SheetError when it cannot be read, naming a database file the
    // server holds (a user who picked the set's own file) as such.
    static int openFile(const QString &path);
    // The bytes of a sheet file an import reads. Throws SheetError when it cannot be read or is
    // larger than MaxBytes.
    static QByteArray readFile(const QString &path);
    // Writes a table file an export makes, whole, over the file at path (HeldFiles::writeFile).
    // Throws SheetError when it cannot be written, naming a database file the server holds as such.
    static void writeFile(const QString &path, const QByteArray &bytes);
};

} // namespace qwn
