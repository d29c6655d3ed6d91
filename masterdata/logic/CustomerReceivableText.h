#pragma once

#include <QString>

namespace qwn {

class SocketConnection;

// "应收款:" and the receivable of the first member with that name (trimmed), as the customer
// boxes of the sales windows show beside a chosen customer; "应收款:" alone when no member has
// the name. Throws DataError.
QString customerReceivableText(SocketConnection &connection, const QString &customerName);

} // namespace qwn
