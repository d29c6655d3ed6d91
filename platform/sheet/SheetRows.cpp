/*
 * Holds a sheet in flat arrays: every cell's text concatenated in m_text, each cell's cumulative
 * text end in m_cellEnds, each row's cumulative cell count in m_rowEnds, and one number flag per
 * stored cell. Rows are built by appendCell calls followed by endRow, which drops the row's
 * trailing empty cells, and then squeeze(). Readers locate a cell through cellIndex and slice its
 * text out of m_text.
 */
#include "platform/sheet/SheetRows.h"

#include <limits>
#include <new>

namespace qwn {

namespace {

// Ends are held in 32 bits: a sheet the readers let through holds far fewer characters and cells.
void checkEnd(qsizetype end)
{
    // When reached through SheetReader::read, this bad_alloc becomes its out-of-memory SheetError.
    if (end > qsizetype(std::numeric_limits<quint32>::max()))
        throw std::bad_alloc();
}

} // namespace

SheetRows::SheetRows(const QList<QStringList> &rows)
{
    for (const QStringList &row : rows) {
        for (const QString &cell : row)
            appendCell(cell);
        endRow();
    }
    squeeze();
}

qsizetype SheetRows::cellIndex(qsizetype row, qsizetype column) const
{
    if (row < 0 || row >= size() || column < 0)
        return -1;
    // With m_rowEnds [2, 2, 5], row 1 starts and ends at cell 2, so every column gives -1; row 2,
    // column 1 is cell 3. A column past a row's stored cells also gives -1, even within width().
    const qsizetype first = row == 0 ? 0 : qsizetype(m_rowEnds.at(row - 1));
    return column < qsizetype(m_rowEnds.at(row)) - first ? first + column : -1;
}

QString SheetRows::cell(qsizetype row, qsizetype column) const
{
    const qsizetype index = cellIndex(row, column);
    if (index < 0)
        return QString();
    // A cell's text runs from the previous cell's end to its own. With m_cellEnds [3, 3, 7], cell
    // 1 is empty and cell 2 is m_text.mid(3, 4).
    const qsizetype start = index == 0 ? 0 : qsizetype(m_cellEnds.at(index - 1));
    const qsizetype end = m_cellEnds.at(index);
    return end == start ? QString() : m_text.mid(start, end - start);
}

bool SheetRows::isNumber(qsizetype row, qsizetype column) const
{
    const qsizetype index = cellIndex(row, column);
    return index >= 0 && m_numbers.at(std::size_t(index));
}

QStringList SheetRows::at(qsizetype row) const
{
    QStringList cells;
    cells.reserve(m_width);
    for (qsizetype column = 0; column < m_width; ++column)
        cells.append(cell(row, column));
    return cells;
}

QList<QStringList> SheetRows::toList() const
{
    QList<QStringList> rows;
    rows.reserve(size());
    for (qsizetype row = 0; row < size(); ++row)
        rows.append(at(row));
    return rows;
}

bool operator==(const SheetRows &rows, const QList<QStringList> &list)
{
    if (rows.size() != list.size())
        return false;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        if (rows.at(row) != list.at(row))
            return false;
    }
    return true;
}

void SheetRows::appendCell(QStringView text, bool number)
{
    // Both limits are checked before anything is appended, so a throw leaves the rows as they
    // were.
    checkEnd(m_text.size() + text.size());
    checkEnd(m_cellEnds.size() + 1);
    m_text.append(text);
    m_cellEnds.append(quint32(m_text.size()));
    m_numbers.push_back(number && !text.isEmpty());
    ++m_rowCells;
}

void SheetRows::endRow()
{
    // first is this row's first cell index, so the trim below never reaches cells of earlier rows.
    const qsizetype first = isEmpty() ? 0 : qsizetype(m_rowEnds.constLast());
    const auto textEnd = [this](qsizetype index) { return index == 0 ? 0 : qsizetype(m_cellEnds.at(index - 1)); };
    // Empty cells at the end of the row are only counted in its width.
    while (m_cellEnds.size() > first && qsizetype(m_cellEnds.constLast()) == textEnd(m_cellEnds.size() - 1))
        m_cellEnds.removeLast();
    // The flags are cut to the kept cells, so m_numbers stays index for index with m_cellEnds.
    m_numbers.resize(std::size_t(m_cellEnds.size()));
    // m_rowCells still counts the trimmed empty cells, so a row ending in blanks widens the sheet
    // as far as it reached.
    m_width = std::max(m_width, m_rowCells);
    m_rowCells = 0;
    m_rowEnds.append(quint32(m_cellEnds.size()));
}

void SheetRows::appendEmptyRows(qsizetype rows)
{
    // Each added row repeats the previous end and so holds zero cells.
    m_rowEnds.insert(m_rowEnds.size(), rows, isEmpty() ? 0 : m_rowEnds.constLast());
}

void SheetRows::squeeze()
{
    m_text.squeeze();
    m_cellEnds.squeeze();
    m_rowEnds.squeeze();
    m_numbers.shrink_to_fit();
}

qint64 SheetRows::heldBytes() const
{
    return qint64(sizeof(SheetRows)) + 2 * qint64(m_text.capacity()) + 4 * qint64(m_cellEnds.capacity() + m_rowEnds.capacity())
        + qint64(m_numbers.capacity() / 8);
}

} // namespace qwn
