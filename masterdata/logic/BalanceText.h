#pragma once

#include <QString>

namespace qwn {

class SocketConnection;

// label followed by the trimmed text of the first value the statement returns (a balance read
// as a number), or label alone when it returns no row. Throws DataError.
QString balanceText(SocketConnection &connection, const QString &provider, const QString &label, const QString &statement);

} // namespace qwn
