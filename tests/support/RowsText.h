#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qwn {
class ResultSet;
class SocketConnection;
}

namespace qwn::test {

// Rows of tables written as text, the way data-driven cases hold a fixture or the rows a posting
// must leave:
//
//   [Stock] Stock_ID | Drug_ID | InStockTotal
//   1 | 1 | 10
//   2 | 2 | 4.5
//
// A block starts with the table's name in brackets and its columns; each line after it is one
// row, its cells separated by "|" and trimmed; NULL stands for no value. A block without rows
// says the table holds none. "sql: <statement>" runs a statement as it stands (a fixture's
// deletions), "#" starts a comment, blank lines are skipped. Lines "key: value" before the first
// block are fields of the file (a case's outcome).
struct TableRows
{
    QString table;
    QStringList columns;
    QList<QStringList> rows;
    QString statement; // set for a "sql:" line instead of a block
    int line = 0;      // where the block starts, for messages
};

struct RowsText
{
    QMap<QString, QString> fields;
    QString head; // the lines before the first block, as they stand
    QList<TableRows> blocks;
    QString error; // empty when the text reads

    static RowsText parse(const QString &text);
    static RowsText read(const QString &path); // a missing file reads as empty
};

// Writes the fixture: every statement and every row in the order of the text, each cell as a
// quoted text (the column's type makes a number of it) or NULL.
void insertRows(SocketConnection &connection, const RowsText &rows);

// What a few placeholders of an expected cell stand for: {bill} the bill number the posting
// returned, {today} the day it ran on ("yyyy-MM-dd"), {now} a time "yyyy-MM-dd hh:mm:ss" of the
// minute around it, {*} any text.
struct CellContext
{
    QString bill;
    QDateTime from;
    QDateTime to;
};

// A stored value as the cases write it: NULL, the text, or the general number text.
QString cellText(const QVariant &value);
// Whether a stored value is the expected cell. A cell that reads as a number matches a stored
// number within a millionth of a cent; everything else compares as text, placeholders expanded.
bool cellMatches(const QString &expected, const QVariant &actual, const CellContext &context);

// Compares a query's rows, on the block's columns (found by name) and in the order the query gave
// them, with the block's rows. Returns what differs, as compareTable does.
QString compareResult(const ResultSet &stored, const TableRows &expected, const CellContext &context);

// Compares the table's rows on the block's columns, read in the order of those columns in turn,
// with the block's rows, which are written in that order. Returns what differs (empty when nothing does), naming table, row,
// column, expected and stored value, and listing the stored rows.
QString compareTable(SocketConnection &connection, const TableRows &expected, const CellContext &context);

} // namespace qwn::test
