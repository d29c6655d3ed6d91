#pragma once

#include <QString>

namespace qwn {

class SocketConnection;
struct LoginState;

// Takes the numbering-tree node with the id as the picked class (CategoryPicks.h) and returns its
// auto code. A node whose id gives no code empties the code, id and parent id; a node that cannot
// be read empties all four results, and then a DataError from the server is passed on.
QString pickCategoryNode(SocketConnection &connection, const LoginState &login, const QString &id);

} // namespace qwn
