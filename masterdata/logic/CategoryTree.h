#pragma once

#include "data/Sql.h"

#include <QList>
#include <QString>

namespace qwn {

class ResultSet;
class SocketConnection;
struct LoginState;

// The auto code of a category-tree id: every five-character segment read as a number, the first
// four written to the widths of the level rule (zeroPad), the fifth as it is, all joined. An id
// that is not 5 to 25 characters in steps of five, or a segment that is no number, has no code
// (an empty text).
QString TreeIdToAutoCode(const QString &id, const LoginState &login);

// One node of the category tree as a tree view shows it. parent is the index of the parent node
// in the same list, -1 for a top node; a parent always comes before its children.
struct CategoryTreeNode
{
    QString key;     // the trimmed id
    QString caption; // the trimmed name
    int parent = -1;
};

// The category tree as the tab, the picker and the drug dictionary show it, read without widgets.
class CategoryTree
{
public:
    static Sql statement() { return "select * from wpflset order by id"; }

    // The nodes of the statement's rows in their order: a row whose trimmed pid is "00000" is a
    // top node, any other row the last child of the first node keyed by its trimmed pid. A row
    // whose parent is not (yet) in the tree is left out, and with it everything below it.
    static QList<CategoryTreeNode> build(const ResultSet &rows);

    // Runs the statement on the connection and builds the tree. Throws DataError.
    static QList<CategoryTreeNode> load(SocketConnection &connection);

    static const QString kTopParent; // "00000"
};

} // namespace qwn
