#pragma once

#include "data/NumberText.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qwn {

// One line of a bill grid: the texts of the grid's columns (column 0, the row numbers, unused)
// and the grid row it stands on, which every message about the line names. A bill's own line
// type fixes how many columns it has.
struct BillLine
{
    explicit BillLine(int columnCount) : cells(columnCount) {}

    int row = 0;
    QStringList cells;

    QString cell(int column) const { return cells.value(column).trimmed(); }
    void setCell(int column, const QString &text) { cells[column] = text; }

    // The cell read by the one rule of number boxes; false, and value untouched, when it is none.
    bool readNumber(int column, double *value) const { return readNumberText(cell(column), value); }
    // The cell read as a typed price or quantity: no exponent form, with the sign the column allows.
    bool readPlainNumber(int column, double *value, NumberSign sign) const
    {
        return readPlainNumberText(cell(column), value, sign);
    }
    // The cell's number, 0 when it is none.
    double number(int column) const
    {
        double value = 0;
        readNumber(column, &value);
        return value;
    }
    // The cell's number as it goes into SQL text: the general number form, 0 when it is none.
    QString numberText(int column) const { return generalNumberText(number(column)); }
    // Whether the cell holds a key, a whole number above 0; key receives what was read (0 when
    // the cell is no whole number).
    bool holdsKey(int column, int *key = nullptr) const
    {
        bool ok = false;
        const int value = cell(column).toInt(&ok);
        if (key)
            *key = ok ? value : 0;
        return ok && value > 0;
    }
};

// The sum of a column over the lines; nullopt when a cell is not a number.
template <class Line>
std::optional<double> billColumnTotal(const QList<Line> &lines, int column)
{
    double sum = 0;
    for (const Line &line : lines) {
        double value = 0;
        if (!line.readNumber(column, &value))
            return std::nullopt;
        sum += value;
    }
    return sum;
}

// The first problem check finds in the lines, in their order (a check returns an empty text for a
// sound line); an empty text when every line is sound. A check may normalise its line in place.
template <class Lines, class Check>
QString firstLineProblem(Lines &lines, Check check)
{
    for (auto &line : lines) {
        const QString problem = check(line);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

// The outcome of a bill's checks: the first refusal's message and the header box that gets the
// focus (Focus::None: the grid or no box).
template <typename Focus>
struct BillCheck
{
    bool ok = true;
    QString message;
    Focus focus = Focus::None;

    static BillCheck refuse(const QString &message, Focus focus = Focus::None)
    {
        BillCheck check;
        check.ok = false;
        check.message = message;
        check.focus = focus;
        return check;
    }
};

// What reading a saved draft's or a contract's lines came to, before its lines are put into the
// grid: no row found (nothing changes), or more lines than the grid holds (refused).
struct LoadedLines
{
    bool found = false;
    bool tooMany = false; // "草稿中的记录数已超本单，不能加载！"
};

// Marks what was read of a draft or a contract: found when there are rows, too many when there
// are more than maxLines. True when its lines are to be read.
inline bool admitRows(LoadedLines &loaded, int rowCount, int maxLines)
{
    loaded.found = rowCount > 0;
    loaded.tooMany = loaded.found && rowCount > maxLines;
    return loaded.found && !loaded.tooMany;
}

} // namespace qwn
