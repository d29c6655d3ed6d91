#pragma once

#include "masterdata/CategoryTree.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace qwn {

class SocketConnection;

// The category tree in a QTreeWidget: one item per node, its caption in column 0 and its key
// (the node's id) kept with it. The tab, the picker and the drug dictionary share these.

// Empties the tree and fills it with the nodes inside one update, so it is drawn once.
void fillCategoryTree(QTreeWidget *tree, const QList<CategoryTreeNode> &nodes);
// Reads the tree from the connection and fills it. Throws DataError (the tree is left as it was).
void loadCategoryTree(QTreeWidget *tree, SocketConnection &connection);

QString categoryNodeKey(const QTreeWidgetItem *item);
void setCategoryNodeKey(QTreeWidgetItem *item, const QString &key);
// A new item with the caption and key, the last child of parent (a top item when parent is null).
QTreeWidgetItem *addCategoryNode(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &caption, const QString &key);
// The first item in tree order keyed so, or null.
QTreeWidgetItem *findCategoryNode(const QTreeWidget *tree, const QString &key);

} // namespace qwn
