#pragma once

#include <QList>
#include <QStringList>

namespace qwn {

class SheetImport;
class SocketConnection;

// Members read from a spreadsheet whose headings are the member list's column titles: the
// sheet's new card numbers become members; rows without a card number, footer rows ("合计"),
// card numbers already in Customer and repeated ones within the sheet are skipped.
class MemberImport
{
public:
    static SheetImport sheet();
    // Checks every row converts without writing anything. Throws SheetImportError.
    static void check(const QList<QStringList> &rows);
    // Adds the new members in one transaction and returns how many. Throws SheetImportError
    // before anything is written, DataError when the server refuses (nothing written then).
    static qint64 importNew(SocketConnection &connection, const QList<QStringList> &rows);
};

} // namespace qwn
