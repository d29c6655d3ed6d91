/*
 * Shows category nodes in a QTreeWidget and keeps each node's key in column 0 under Qt::UserRole.
 * This lets lookups go from an item to its key and back.
 */
#include "masterdata/CategoryTreeView.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace qwn {

namespace {

constexpr int kKeyRole = Qt::UserRole;

} // namespace

void fillCategoryTree(QTreeWidget *tree, const QList<CategoryTreeNode> &nodes)
{
    const bool updates = tree->updatesEnabled();
    tree->setUpdatesEnabled(false);
    tree->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(nodes.size());
    // Each node's parent is an index into the items already added, so every parent must come
    // before its children; a negative index makes a top item.
    for (const CategoryTreeNode &node : nodes)
        items.append(addCategoryNode(tree, node.parent < 0 ? nullptr : items.at(node.parent), node.caption, node.key));
    // Restores the earlier state, so a caller that had updates switched off keeps them off.
    tree->setUpdatesEnabled(updates);
}

void loadCategoryTree(QTreeWidget *tree, SocketConnection &connection)
{
    fillCategoryTree(tree, CategoryTree::load(connection));
}

QString categoryNodeKey(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kKeyRole).toString() : QString();
}

void setCategoryNodeKey(QTreeWidgetItem *item, const QString &key)
{
    item->setData(0, kKeyRole, key);
}

QTreeWidgetItem *addCategoryNode(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &caption, const QString &key)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, caption);
    setCategoryNodeKey(item, key);
    return item;
}

QTreeWidgetItem *findCategoryNode(const QTreeWidget *tree, const QString &key)
{
    // QTreeWidgetItemIterator takes a non-const tree; the walk only reads the items.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
        if (categoryNodeKey(*it) == key)
            return *it;
    }
    return nullptr;
}

} // namespace qwn
