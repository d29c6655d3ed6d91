#pragma once

#include <QString>
#include <QStringList>

namespace qwn {
class SocketConnection;
}

namespace qwn::test {

// The rows a query returns, each as its cells' texts joined by "|", for comparing with a list.
QStringList queryRows(SocketConnection &connection, const QString &sql);

} // namespace qwn::test
