#pragma once

#include <QString>

namespace qwn {

class SocketConnection;

// "应付款:" and the payable of the supplier with that name (trimmed), as the supplier boxes of
// the purchasing windows show beside a chosen supplier; "应付款:" alone when no supplier has the
// name. Throws DataError.
QString supplierPayableText(SocketConnection &connection, const QString &supplierName);

} // namespace qwn
