#pragma once

#include "data/Sql.h"

#include <QString>

namespace qwn {

class SocketConnection;

// The weight of an action in the operation log: the number of "★" before its memo text.
// Plain events (login, exit) carry none; heavier administrative or destructive actions more.
enum class LogWeight { Plain = 0, Light = 1, Medium = 2, Heavy = 3 };

// The one statement every writer of the operation log sends: ADate is the first reading of the
// server time, Memo the second reading followed directly by the weight's stars and the text.
Sql operationLogStatement(const QString &logTime, const QString &memoTime, const QString &userName, const QString &memoText,
                          LogWeight weight = LogWeight::Plain);

// Records an action in OperLog right after it happened, on the server time, for the user name of
// the login state (trimmed). A failure throws DataError; the action itself has already happened.
void writeOperationLog(SocketConnection &connection, const QString &userName, const QString &memoText,
                       LogWeight weight = LogWeight::Plain, const QString &provider = QStringLiteral("CommandQry"));

} // namespace qwn
