#pragma once

#include <QString>

namespace qwn {

class SocketConnection;

// The rights text of a user for one module: "ADD,DELETE,CONFIG,PRINT,EXP," limited to what the
// user's UserOperation row grants, followed by the names withheld from the user. Without a row
// everything is granted. Windows test it by substring.
QString getFormRights(SocketConnection &connection, const QString &userId, const QString &moduleName);

} // namespace qwn
