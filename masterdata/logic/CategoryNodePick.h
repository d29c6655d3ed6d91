#pragma once

#include "masterdata/CategoryNode.h"

#include <QString>

namespace qwn {

class SocketConnection;
struct LoginState;

// Reads the numbering-tree node with the id and returns it with its auto code; a node whose id
// gives no code, or that is gone, comes back empty; a DataError from the server is passed on.
CategoryNode pickCategoryNode(SocketConnection &connection, const LoginState &login, const QString &id);

} // namespace qwn
