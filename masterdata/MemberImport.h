#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qwn {

class SocketConnection;

// Members read from a spreadsheet whose headings are the member list's column titles. The sheet's
// new card numbers become members; rows without a card number, footer rows ("合计"), card numbers
// repeated within the sheet and those already in Customer are skipped. Headings only find the
// columns; the statements name Customer's own columns and carry the cells as values: texts as
// they stand, numbers without their trailing blanks, an empty cell as NULL.
class MemberImport
{
public:
    // The sheet's member columns, in the order of columns(). Throws SheetError (naming the file)
    // when it cannot be read or a heading is missing.
    static QList<QStringList> read(const QString &path);
    // One insert per new member, each adding its row only while no member has the card number.
    // Throws SheetError naming the first cell that is no number where one belongs.
    static QStringList statements(const QList<QStringList> &rows);
    // Adds the new members in one transaction and returns how many. Throws SheetError before
    // anything is written, DataError when the server refuses (nothing is written then).
    static qint64 importNew(SocketConnection &connection, const QList<QStringList> &rows);
};

} // namespace qwn
