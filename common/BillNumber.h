#pragma once

#include <QDateTime>
#include <QString>

namespace qwn {

class SocketConnection;

// The suffix of every bill number: the first and the last character of the user ID (a one-character
// ID twice, an empty ID nothing). Characters are whole, whatever their byte length.
QString operatorCode(const QString &userId);

// prefix + the time as yyyyMMddhhmmss + operatorCode(userId): "LS20040305140709A1" for the user
// A01 at 2004-03-05 14:07:09; 18 characters for a two-letter prefix and an ID of two or more.
QString billNumber(const QString &prefix, const QDateTime &serverTime, const QString &userId);

// A new bill number on the server's time, asked once for the number.
QString newBillNumber(SocketConnection &connection, const QString &prefix, const QString &userId);

// Allocates a bill number and registers it in BillNumbers, whose key it is: the number of the
// server's time or, when another till with the same operator code took that one in the same
// second, the next second's number, and so on. Inside the posting's transaction the number is
// registered with the posting (and freed by its rollback); outside a transaction it is reserved
// at once, for a bill whose lines carry the number before the bill is posted. Throws DataError
// when kBillNumberAttempts numbers in a row are taken.
QString allocateBillNumber(SocketConnection &connection, const QString &prefix, const QString &userId);
inline constexpr int kBillNumberAttempts = 30;

// Reserves the number of a bill whose open lines carry it before it is posted (a till's bill, a
// return, a transfer): registered in ReservedBillNumbers in a short transaction of its own, the
// next second's number when it is reserved or registered already. A reservation stays used when
// its bill is abandoned, so no later bill can meet the abandoned lines. Throws DataError when
// kBillNumberAttempts numbers in a row are taken.
QString reserveBillNumber(SocketConnection &connection, const QString &prefix, const QString &userId);

// Registers a reserved number in the bill register when its bill is posted; run it inside the
// posting's transaction. Throws DataError when the number is registered already.
void registerReservedBillNumber(SocketConnection &connection, const QString &number);

} // namespace qwn
