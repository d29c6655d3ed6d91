#pragma once

#include "data/Sql.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qwn {

class SocketConnection;

// One row a sheet import would add: its row in the sheet (the headings are row 1), its key as the
// sheet holds it and its values as SQL literals joined by commas, in the order of the columns.
struct ImportRow
{
    qsizetype sheetRow = 0;
    QString key;
    Sql values;
};

// A row of the sheet an import did not take, and why.
struct SkippedRow
{
    enum class Reason {
        Present,  // the table has its key already
        Repeated, // an earlier row of the sheet has its key
        NoKey,    // its key cell is blank
        Total,    // the total row at the foot of an exported list
        Refused,  // a value the window's form would not take (why says which)
    };
    qsizetype sheetRow = 0;
    QString key;
    Reason reason = Reason::Present;
    qsizetype firstRow = 0; // Repeated: the sheet row whose key it repeats
    QString why;            // Refused: the value and what is wrong with it
};

// The rows of a sheet an import offers (every row that holds anything, in the order of the
// sheet), and those it has left out already.
struct CheckedSheet
{
    QList<ImportRow> rows;
    QList<SkippedRow> skipped;
};

// What an import did: how many rows it added, and every sheet row it did not take.
struct ImportOutcome
{
    qint64 added = 0;
    QList<SkippedRow> skipped; // in the order of the sheet

    // The closing message: the count, and how many rows were not taken for each reason.
    QString message(const QString &keyTitle) const;
    // Every row not taken, a line each ("第5行：会员卡号“8001”与第2行重复"); empty when none.
    QString detail(const QString &keyTitle) const;
};

// Adds the rows of a sheet import whose key the table does not have yet, in one transaction and
// a few hundred rows a statement. A row without a key, or whose key an earlier row of the sheet
// has, is left out; the keys already in the table are asked for in lists first, then the other
// rows go into a few multi-row inserts. Keys compare as the database compares texts: without
// regard to case or trailing blanks. The transaction holds the table's writes from the first question
// to the commit, so no other writer adds a key in between.
class KeyedRowsImport
{
public:
    // Throws DataError when the server refuses; nothing is written then.
    static ImportOutcome addNew(SocketConnection &connection, const QString &provider, const QString &table,
                                const QStringList &columns, const QString &keyColumn, const CheckedSheet &sheet);
};

} // namespace qwn
