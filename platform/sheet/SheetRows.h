#pragma once

#include <algorithm>
#include <vector>

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace qwn {

// The rows of a sheet as an import reads them, every row as wide as the widest. A sheet of
// millions of short cells held as a list of string lists would take a hundred bytes and more a
// row; here the texts of all cells follow one another in one text and each cell is only where it
// ends, so a row costs a few bytes beside its characters. A row or a cell is made when asked for.
class SheetRows
{
public:
    SheetRows() = default;
    // Rows already made, e.g. picked by hand; each is held as it is and read back as wide as the
    // widest.
    SheetRows(const QList<QStringList> &rows);

    qsizetype size() const { return m_rowEnds.size(); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return m_rowEnds.isEmpty(); }
    qsizetype width() const { return m_width; }

    // The text of a cell; an empty text outside the rows or the row's cells.
    QString cell(qsizetype row, qsizetype column) const;
    // Whether the file stored the cell as a number (a date among them) rather than as a text. A
    // card or ID number a spreadsheet program took for a number keeps only its first 15 digits,
    // so an import asks before it takes such a cell for a code. A text file holds only texts.
    bool isNumber(qsizetype row, qsizetype column) const;
    // A row as wide as the widest; an empty list outside the rows, as QList::value() gives.
    QStringList at(qsizetype row) const;
    QStringList value(qsizetype row) const { return row >= 0 && row < size() ? at(row) : QStringList(); }
    QStringList operator[](qsizetype row) const { return at(row); }
    QStringList first() const { return at(0); }

    // The rows made as lists, for code that wants them so; costs what such lists cost.
    QList<QStringList> toList() const;
    operator QList<QStringList>() const { return toList(); }

    friend bool operator==(const SheetRows &rows, const QList<QStringList> &list);

    // Building, a row at a time: the cells of the row in order, then its end. Empty cells at the
    // end of a row take no room.
    void appendCell(QStringView text, bool number = false);
    void endRow();
    // Rows without a cell, such as the blank lines between rows of a file.
    void appendEmptyRows(qsizetype rows);
    // Reads every row at least this wide, although no row holds a cell so far to the right.
    void widen(qsizetype width) { m_width = std::max(m_width, width); }
    // Gives back the room kept for growing, once the rows are complete.
    void squeeze();

    // The memory the rows take, about, for the benchmarks.
    qint64 heldBytes() const;

private:
    qsizetype cellIndex(qsizetype row, qsizetype column) const;

    QString m_text;               // the cells' texts one after another
    QList<quint32> m_cellEnds;    // where each cell's text ends in m_text, row after row
    QList<quint32> m_rowEnds;     // where each row's cells end in m_cellEnds
    std::vector<bool> m_numbers;  // for each cell of m_cellEnds: stored as a number
    qsizetype m_rowCells = 0;     // cells of the row being built, with empty ones at its end
    qsizetype m_width = 0;
};

} // namespace qwn
