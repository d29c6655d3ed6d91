#pragma once

#include <QString>

namespace qwn {

class SocketConnection;
class Sql;

// label followed by the trimmed text of the first value the statement returns (a balance read
// as a number), or label alone when it returns no row. Throws DataError.
QString balanceText(SocketConnection &connection, const QString &provider, const QString &label, const Sql &statement);

} // namespace qwn
