#pragma once

#include "common/KeyedRowsImport.h"
#include "platform/sheet/SheetRows.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qwn {

class SheetProgress;
class SocketConnection;

// Members read from a spreadsheet whose headings are the member list's column titles. The sheet's
// new card numbers become members; rows without a card number, footer rows ("合计"), card numbers
// repeated within the sheet and those already in Customer are left out, and the outcome names
// each of them. Headings only find the
// columns; the statements name Customer's own columns and carry the cells as values: texts as
// they stand, numbers without their trailing blanks, an empty text cell as NULL and a blank
// number cell as the column's default (100 for 折扣率 and 计数, 0 for the others).
class MemberImport
{
public:
    // The sheet's member columns, in the order of the inserts. Throws SheetError (naming the
    // file) when it cannot be read or a heading is missing.
    static SheetRows read(const QString &path, SheetProgress *progress = nullptr);
    // The rows to add, their values ready for the insert, and the footer rows left out. Throws
    // SheetRefusal naming the first cell that is no number where one belongs, a 折扣率 the member
    // form would refuse (not above 0 and at most 100, or in exponent form; a blank one is 100), or
    // a card number, ID, number or telephone number a spreadsheet program cut (exponent form, or a
    // number cell of more than 15 digits).
    static CheckedSheet checked(const SheetRows &rows);
    // Adds the new members in one transaction: how many, and every row left out and why. Throws
    // DataError when the server refuses (nothing is written then).
    static ImportOutcome importNew(SocketConnection &connection, const CheckedSheet &sheet);
};

} // namespace qwn
