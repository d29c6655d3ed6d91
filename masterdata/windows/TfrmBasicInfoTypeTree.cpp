// The tab 树状分类 of the category window: the tree, its commands and the hidden node panel.
#include "masterdata/TfrmBasicInfoType.h"

#include "common/widgets/FormKit.h"
#include "masterdata/CategoryTreeView.h"
#include "masterdata/Tfflset.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace qwn {

namespace {

// Caption for the failure messages that failed() shows.
const QString kMessageCaption = QStringLiteral("提示信息");

void failed(const QString &text, QWidget *parent)
{
    MessageService::information(text, kMessageCaption, parent);
}

// The nodes below carry the node's number at the start of theirs, as the table now does.
void rekeyChildren(QTreeWidgetItem *item, const QString &oldId, const QString &newId)
{
    // Walks the whole subtree. For example, with oldId "01" and newId "05", the key "0103" becomes
    // "0503". Keys that do not start with oldId are kept, but their children are still visited.
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        const QString key = categoryNodeKey(child);
        if (key.startsWith(oldId))
            setCategoryNodeKey(child, newId + key.mid(oldId.size()));
        rekeyChildren(child, oldId, newId);
    }
}

} // namespace

void TfrmBasicInfoType::buildTreePage(QWidget *page)
{
    m_treeView = named<QTreeWidget>("TreeView1", page);
    m_treeView->setHeaderHidden(true);
    // In-place editing is off; names and numbers change only through the node dialog.
    m_treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The actions added in addTreeActions become the tree's context menu.
    m_treeView->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto *buttons = new QVBoxLayout;
    struct Command
    {
        const char *name;
        QString text;
        std::function<void()> run;
    };
    // Each button gets its own handler. The first four run the same handlers as the context-menu
    // actions.
    const Command commands[] = {
        {"btnAddNode", QStringLiteral("添加目录"), [this] { addTreeNode(false); }},
        {"btnAddChild", QStringLiteral("添加子目录"), [this] { addTreeNode(true); }},
        {"btnChangeNode", QStringLiteral("修改"), [this] { changeTreeNode(); }},
        {"btnDeleteNode", QStringLiteral("删 除"), [this] { deleteTreeNode(); }},
        {"btnExpand", QStringLiteral("展开所有类"), [this] { m_treeView->expandAll(); }},
        {"btnCollapse", QStringLiteral("闭合所有类"), [this] { m_treeView->collapseAll(); }},
    };
    for (const Command &command : commands) {
        auto *button = named<QPushButton>(command.name, page, command.text);
        connect(button, &QPushButton::clicked, this, command.run);
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto *layout = new QHBoxLayout(page);
    layout->addWidget(m_treeView, 1);
    layout->addLayout(buttons);
    // The hidden panel is built before addTreeActions, whose selection handler writes into its
    // boxes.
    layout->addWidget(buildTreePanel(page));
    addTreeActions();
}

QWidget *TfrmBasicInfoType::buildTreePanel(QWidget *parent)
{
    // The selected node's values, which the commands work on; the user never sees them.
    auto *panel = named<QWidget>("Panel1", parent);
    m_pedit = named<QLineEdit>("pedit", panel, QStringLiteral("pedit"));
    m_selfedit = named<QLineEdit>("selfedit", panel);
    m_nameedit = named<QLineEdit>("nameedit", panel);
    m_leveEdit = named<QLineEdit>("LeveEdit", panel);
    m_dispAutoCode = named<QLabel>("dispAutoCode", panel);
    auto *form = new QFormLayout(panel);
    form->addRow(QStringLiteral("父ID"), m_pedit);
    form->addRow(QStringLiteral("分类编号"), m_selfedit);
    form->addRow(QStringLiteral("分类名称"), m_nameedit);
    form->addRow(QStringLiteral("当前层次"), m_leveEdit);
    form->addRow(QString(), m_dispAutoCode);
    panel->hide();
    // Each change of the node number refreshes the automatic-code label, computed by
    // TreeIdToAutoCode from the trimmed number and the login state.
    connect(m_selfedit, &QLineEdit::textChanged, this,
            [this](const QString &id) { m_dispAutoCode->setText(TreeIdToAutoCode(id.trimmed(), m_login)); });
    return panel;
}

void TfrmBasicInfoType::addTreeActions()
{
    const std::pair<const char *, QString> items[] = {{"actAddNode", QStringLiteral("添加目录")},
                                                      {"actAddChild", QStringLiteral("添加子目录")},
                                                      {"actChangeNode", QStringLiteral("修改目录")},
                                                      {"actDeleteNode", QStringLiteral("删除目录")}};
    const std::function<void()> handlers[] = {[this] { addTreeNode(false); }, [this] { addTreeNode(true); },
                                              [this] { changeTreeNode(); }, [this] { deleteTreeNode(); }};
    // items and handlers are parallel arrays of four entries each.
    for (int i = 0; i < 4; ++i) {
        auto *action = new QAction(items[i].second, m_treeView);
        action->setObjectName(QLatin1String(items[i].first));
        m_treeView->addAction(action);
        connect(action, &QAction::triggered, this, handlers[i]);
    }
    // Selecting a node copies its stored values into the hidden panel, which every command reads
    // as its selection.
    connect(m_treeView, &QTreeWidget::currentItemChanged, this, &TfrmBasicInfoType::treeNodeSelected);
}

void TfrmBasicInfoType::reloadTree()
{
    // Only the name, number and code label are cleared; the parent id and level boxes keep their
    // old values.
    m_nameedit->clear();
    m_dispAutoCode->clear();
    m_selfedit->clear();
    run([this] { loadCategoryTree(m_treeView, m_connection); });
}

void TfrmBasicInfoType::treeNodeSelected(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const auto node = m_tree.readNode(categoryNodeKey(item));
    // If no stored node matches the item's key, the panel keeps the previous node's values.
    if (!node)
        return;
    m_pedit->setText(node->pid);
    m_selfedit->setText(node->id);
    m_nameedit->setText(node->name);
    m_leveEdit->setText(node->level);
}

bool TfrmBasicInfoType::askNode(bool nameOnly)
{
    // The dialog writes its answer into FNodeName and FNodeID by reference. Clearing the name
    // first makes a cancelled dialog return false.
    FNodeName.clear();
    Tfflset dialog(m_login, FNodeName, FNodeID, this);
    if (nameOnly)
        dialog.askNameOnly();
    else
        dialog.setNode(m_nameedit->text(), m_selfedit->text().trimmed());
    dialog.exec();
    return !FNodeName.isEmpty();
}

CategoryTreeEditor::Selection TfrmBasicInfoType::selection() const
{
    return {m_pedit->text().trimmed(), m_selfedit->text().trimmed(), m_leveEdit->text().trimmed()};
}

void TfrmBasicInfoType::addTreeNode(bool below)
{
    if (!askNode(true))
        return;
    m_nameedit->setText(FNodeName);
    const CategoryTreeEditor::Selection selected = selection();
    // A child goes under the selected node's id; a sibling goes under the selected node's parent
    // id.
    if (below)
        placeNewNode(m_tree.addBelowSelected(selected, FNodeName), selected.id);
    else
        placeNewNode(m_tree.addBesideSelected(selected, FNodeName), selected.pid);
}

void TfrmBasicInfoType::placeNewNode(const CategoryTreeEditor::Addition &addition, const QString &parentKey)
{
    switch (addition.outcome) {
    case CategoryTreeEditor::Addition::Added:
        // Under the top parent key the new item becomes a top-level item.
        if (parentKey == CategoryTree::kTopParent) {
            m_treeView->setCurrentItem(addCategoryNode(m_treeView, nullptr, FNodeName, addition.id));
        } else if (QTreeWidgetItem *parent = findCategoryNode(m_treeView, parentKey)) {
            m_treeView->setCurrentItem(addCategoryNode(m_treeView, parent, FNodeName, addition.id));
        } else {
            // If the parent item is not in the view, the whole tree is reloaded and the new id is
            // looked up to select it.
            run([this] { loadCategoryTree(m_treeView, m_connection); });
            m_treeView->setCurrentItem(findCategoryNode(m_treeView, addition.id));
        }
        break;
    case CategoryTreeEditor::Addition::FirstNode:
        // For the first node the tree is reloaded from the table rather than extended in place.
        run([this] { loadCategoryTree(m_treeView, m_connection); });
        break;
    case CategoryTreeEditor::Addition::TooDeep:
        MessageService::notice(QStringLiteral("对不起,以下不能再细分了!"), this);
        break;
    case CategoryTreeEditor::Addition::Failed:
        failed(QStringLiteral("记录添加失败！！！"), this);
        break;
    case CategoryTreeEditor::Addition::Nothing:
        break;
    }
}

void TfrmBasicInfoType::changeTreeNode()
{
    // Taken before the dialog, because the next lines overwrite the number box with the dialog's
    // answer.
    const QString oldId = m_selfedit->text().trimmed();
    if (!askNode(false))
        return;
    m_nameedit->setText(FNodeName);
    m_selfedit->setText(FNodeID);
    CategoryTreeEditor::Renumbering outcome{};
    try {
        outcome = m_tree.renumber(oldId, FNodeID, FNodeName, m_pedit->text());
    } catch (const DataError &) {
        failed(QStringLiteral("记录修改失败！！！"), this);
        return;
    }
    using R = CategoryTreeEditor::Renumbering;
    if (outcome == R::NoAutoCode) {
        MessageService::notice(QStringLiteral("分类编号有误，请查看分类编号规则！"), this);
    } else if (outcome == R::OutsideParent || outcome == R::WrongLength || outcome == R::Exists) {
        MessageService::notice(outcome == R::Exists ? QStringLiteral("此编号已存在请更改！") : QStringLiteral("分类编号设置有误！"), this);
        // The refused renumberings restore the old number in the box. NoAutoCode leaves the new
        // number in place.
        m_selfedit->setText(oldId);
    } else if (outcome == R::Changed) {
        renameTreeItem(oldId);
    }
}

void TfrmBasicInfoType::renameTreeItem(const QString &oldId)
{
    QTreeWidgetItem *item = m_treeView->currentItem();
    // The current item may not carry oldId, so the node is looked up by key instead.
    if (categoryNodeKey(item) != oldId)
        item = findCategoryNode(m_treeView, oldId);
    if (!item)
        return;
    item->setText(0, FNodeName);
    setCategoryNodeKey(item, FNodeID);
    // Children whose keys begin with the old number are given the new one.
    rekeyChildren(item, oldId, FNodeID);
    m_treeView->setCurrentItem(item);
}

void TfrmBasicInfoType::deleteTreeNode()
{
    QTreeWidgetItem *item = m_treeView->currentItem();
    const QString id = m_selfedit->text().trimmed();
    if (!item || id.isEmpty())
        return;
    try {
        // removeLeaf returns false when the node has children; only a removed leaf deletes its
        // item from the view.
        if (m_tree.removeLeaf(id))
            delete item;
        else
            MessageService::notice(QStringLiteral("其下有子目录,不能删除,若确实要删除,请先删除其下所有子目录!"), this);
    } catch (const DataError &) {
        failed(QStringLiteral("记录删除失败！！！"), this);
    }
}

} // namespace qwn
