#pragma once

#include "masterdata/CategoryPicks.h"

#include <QString>

namespace qwn {

class SocketConnection;
struct LoginState;

// Reads the numbering-tree node with the id and returns it with its auto code; a node whose id
// gives no code, or that is gone, comes back empty. It is also left as the picked class
// (CategoryPicks.h): a node whose id gives no code empties the code, id and parent id there; a node
// that cannot be read empties all four results, and then a DataError from the server is passed on.
CategoryNode pickCategoryNode(SocketConnection &connection, const LoginState &login, const QString &id);

} // namespace qwn
