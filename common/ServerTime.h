#pragma once

#include <QDateTime>
#include <QVariant>

namespace qwn {

class SocketConnection;

// The database server's current date and time: one round trip on every call, never cached.
// A failure of the connection or the statement, or an answer that is no date-time, throws DataError.
QDateTime serverNow(SocketConnection &connection);

// The server's NowDate value as a date-time (a date-time, or its text with or without fractions
// of a second); an invalid date-time when it is neither.
QDateTime dateTimeFromServerValue(const QVariant &value);

} // namespace qwn
