/*
 * Keeps a tree of GSP document nodes on the left and the stored row of the clicked node in boxes
 * on the right. The tree is stored as one text, read through DocumentTreeText, while each
 * document's memo and file are stored under the node's path; a node with no stored row counts as a
 * folder. Every change is made on the widget first, then saveTree writes the whole tree text
 * together with the change's own statement, and if that fails the widget change is undone so the
 * tree matches what is stored. nodeClicked sets m_current and m_isFolder, which choose the enabled
 * buttons and the node that add, change and delete act on. TfrmAddNode is the small dialog that
 * asks for a new node's name.
 */
#include "gsp/TfrmGSPGL.h"

#include "common/IniFile.h"
#include "common/widgets/FileDialogs.h"
#include "common/widgets/FormKit.h"
#include "os/HeldFiles.h"
#include "os/ShellOpen.h"
#include "platform/services/MessageService.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Builds items depth-first; a null parent makes the item top-level.
void addItems(QTreeWidgetItem *parent, QTreeWidget *tree, const QList<DocumentNode> &nodes)
{
    for (const DocumentNode &node : nodes) {
        auto *item = new QTreeWidgetItem(QStringList{node.name});
        if (parent)
            parent->addChild(item);
        else
            tree->addTopLevelItem(item);
        addItems(item, tree, node.children);
    }
}

// The reverse of addItems: reads column 0 and recurses into the children in their order.
DocumentNode nodeOf(const QTreeWidgetItem *item)
{
    DocumentNode node{item->text(0), {}};
    for (int i = 0; i < item->childCount(); ++i)
        node.children << nodeOf(item->child(i));
    return node;
}

// Serialises the tree as shown, in top-level order, so that DocumentTreeText::read and addItems
// rebuild the same tree.
QString treeText(const QTreeWidget *tree)
{
    QList<DocumentNode> nodes;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        nodes << nodeOf(tree->topLevelItem(i));
    return DocumentTreeText::write(nodes);
}

} // namespace

TfrmAddNode::TfrmAddNode(QWidget *owner) : QDialog(owner), m_name(named<QLineEdit>("EdtName", this))
{
    setObjectName(QStringLiteral("frmAddNode"));
    setWindowTitle(QStringLiteral("添加结点"));
    auto *ok = namedButton(QStringLiteral("添  加"), "BitBtn1", this);
    auto *cancel = namedButton(QStringLiteral("取  消"), "BitBtn2", this);
    // OK is the default button, so Enter in the name box accepts the dialog.
    ok->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("结点名称"), this));
    row->addWidget(m_name, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttonRow({ok, cancel}, RowAlign::Centre));
    m_name->setMinimumWidth(220);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmGSPGL::TfrmGSPGL(const WindowContext &context, QWidget *parent)
    : TMDIChild(parent), m_context(context), m_documents(*context.connection)
{
    setObjectName(QStringLiteral("frmGSPGL"));
    setWindowTitle(QStringLiteral("GSP管理"));

    m_tree = named<QTreeWidget>("Tree", this);
    m_tree->setHeaderHidden(true);
    m_tree->setIndentation(27);
    // Names can be changed only through changeDocument, which also saves them.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setToolTip(QStringLiteral("点击鼠标右键，增加删除结点!"));
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *popup = named<QMenu>("PopupMenu1", this);
    connect(namedAction(popup, QStringLiteral("添加结点"), "N1"), &QAction::triggered, this, [this] { addNode(false); });
    connect(namedAction(popup, QStringLiteral("添加子结点"), "N2"), &QAction::triggered, this, [this] { addNode(true); });
    connect(namedAction(popup, QStringLiteral("删除结点"), "N3"), &QAction::triggered, this, &TfrmGSPGL::deleteNode);
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this, popup](const QPoint &at) {
        // The request gives the point in viewport coordinates, so it is mapped to global
        // coordinates before the menu opens there.
        popup->popup(m_tree->viewport()->mapToGlobal(at));
    });

    auto *expand = named<QToolButton>("SpeedButton3", this);
    auto *collapse = named<QToolButton>("SpeedButton4", this);
    expand->setText(QStringLiteral("全部展开"));
    expand->setToolTip(QStringLiteral("全部展开"));
    collapse->setText(QStringLiteral("全部收缩"));
    collapse->setToolTip(QStringLiteral("全部收缩"));
    connect(expand, &QToolButton::clicked, m_tree, &QTreeWidget::expandAll);
    connect(collapse, &QToolButton::clicked, m_tree, &QTreeWidget::collapseAll);

    auto *group = named<QGroupBox>("GroupBox1", this, QStringLiteral("表格信息"));
    auto *grid = new QGridLayout(group);
    m_name = named<QLineEdit>("EdtTableName", group);
    m_memo = named<QLineEdit>("EdtTableMemo", group);
    m_path = named<QLineEdit>("EdtTablePath", group);
    auto *browseButton = named<QToolButton>("SpeedButton2", group);
    browseButton->setText(QStringLiteral("..."));
    grid->addWidget(new QLabel(QStringLiteral("表格名称"), group), 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("摘    要"), group), 1, 0);
    grid->addWidget(m_memo, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("路    径"), group), 2, 0);
    grid->addWidget(m_path, 2, 1);
    grid->addWidget(browseButton, 2, 2);
    grid->setColumnStretch(1, 1);
    m_add = namedButton(QStringLiteral("添  加"), "BtnAdd", group);
    m_change = namedButton(QStringLiteral("修  改"), "BtnChange", group);
    m_delete = namedButton(QStringLiteral("删   除"), "BtnDel", group);
    auto *open = namedButton(QStringLiteral("打  开"), "BtnOpen", group);
    auto *clear = namedButton(QStringLiteral("重  填"), "BtnClear", group);
    m_change->setEnabled(false);
    m_delete->setEnabled(false);
    grid->addLayout(buttonRow({m_add, m_change, m_delete, open, clear}), 3, 0, 1, 3);

    auto *left = new QVBoxLayout;
    left->addLayout(buttonRow({expand, collapse}, RowAlign::Spread));
    left->addWidget(m_tree, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(group);
    right->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);

    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { nodeClicked(item); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { nodeDoubleClicked(item); });
    connect(m_tree, &QTreeWidget::itemExpanded, this, &TfrmGSPGL::refreshPictures);
    connect(m_tree, &QTreeWidget::itemCollapsed, this, &TfrmGSPGL::refreshPictures);
    connect(browseButton, &QToolButton::clicked, this, &TfrmGSPGL::browse);
    connect(m_add, &QPushButton::clicked, this, &TfrmGSPGL::addDocument);
    connect(m_change, &QPushButton::clicked, this, &TfrmGSPGL::changeDocument);
    connect(m_delete, &QPushButton::clicked, this, &TfrmGSPGL::deleteDocument);
    connect(open, &QPushButton::clicked, this, &TfrmGSPGL::openDocument);
    connect(clear, &QPushButton::clicked, this, &TfrmGSPGL::clearBoxes);

    // The document folder comes from the ini item GspFilePath in section System; openDocument and
    // browse both work relative to it.
    m_folder = gspDocumentFolder(readIniItem(QStringLiteral("System"), QStringLiteral("GspFilePath")));
    loadTree();
}

void TfrmGSPGL::loadTree()
{
    std::optional<QString> stored;
    // The method returns quietly when the read fails, after reportDataError has shown the failure,
    // or when nothing is stored.
    if (!reportDataError(this, [&] { stored = m_documents.storedTree(); }) || !stored)
        return;
    const DocumentTreeText::ReadResult read = DocumentTreeText::read(*stored);
    // The nodes read so far are shown even when the text had an error, and the error is reported
    // afterwards.
    addItems(nullptr, m_tree, read.nodes);
    refreshPictures();
    if (!read.error.isEmpty())
        MessageService::error(read.error, QStringLiteral("错误"), this);
}

// Pictures: a folder with children, a node without children, an expanded node.
void TfrmGSPGL::refreshPictures()
{
    const QIcon withChildren = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon without = style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon expanded = style()->standardIcon(QStyle::SP_DirOpenIcon);
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        QTreeWidgetItem *item = *it;
        // The icon follows the children, not the stored row: a leaf shows a file, a node with
        // children shows a closed folder, or an open one when expanded.
        item->setIcon(0, item->childCount() == 0 ? without : item->isExpanded() ? expanded : withChildren);
    }
}

QString TfrmGSPGL::pathOf(const QTreeWidgetItem *item) const
{
    QStringList names;
    // Walks up to the root and prepends each name, so item B under top-level A gives {A, B}; a
    // null item gives an empty list.
    for (; item; item = item->parent())
        names.prepend(item->text(0));
    return GspDocuments::nodePath(names);
}

void TfrmGSPGL::nodeClicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    m_current = item;
    m_tree->setCurrentItem(item);
    m_name->clear();
    m_memo->clear();
    m_path->clear();
    std::optional<DocumentRow> row;
    // On a failed lookup the boxes stay empty and the buttons keep their previous state.
    if (!reportDataError(this, [&] { row = m_documents.document(pathOf(item)); }))
        return;
    m_isFolder = !row;
    // A folder can only receive new documents, while a document can only be changed or deleted.
    m_add->setEnabled(m_isFolder);
    m_change->setEnabled(!m_isFolder);
    m_delete->setEnabled(!m_isFolder);
    if (row) {
        m_name->setText(item->text(0));
        m_memo->setText(row->memo);
        m_path->setText(row->filePath);
    }
}

void TfrmGSPGL::nodeDoubleClicked(QTreeWidgetItem *item)
{
    nodeClicked(item);
    // Only a document node is opened, after the click has filled its file path into m_path.
    if (item && !m_isFolder)
        openDocument();
}

void TfrmGSPGL::openDocument()
{
    // Only the Open verdict launches the file; each refusal is reported with its own message.
    const DocumentFile file = resolveDocumentFile(m_folder, m_path->text());
    switch (file.verdict) {
    case DocumentFile::Verdict::Open:
        shellOpen(QUrl::fromLocalFile(file.file));
        break;
    case DocumentFile::Verdict::NotInFolder:
        MessageService::notice(QStringLiteral("文件不存在或不在GSP文档目录中！"), this);
        break;
    case DocumentFile::Verdict::Executable:
        MessageService::notice(QStringLiteral("不能打开可执行文件！"), this);
        break;
    case DocumentFile::Verdict::Held:
        MessageService::notice(HeldFiles::pickedFileText(file.file), this);
        break;
    }
}

void TfrmGSPGL::browse()
{
    const QString chosen = askOpenFileName(this, m_folder, QStringLiteral("所有文件 (*.*)|*"), QString());
    if (chosen.isEmpty())
        return;
    // Only the file name is kept, in both the path and the name box, and openDocument resolves it
    // against m_folder again.
    const QString name = QFileInfo(chosen).fileName();
    m_path->setText(name);
    m_name->setText(name);
}

void TfrmGSPGL::clearBoxes()
{
    m_name->clear();
    m_memo->clear();
    m_path->clear();
    // m_current and the add button are left as they are.
    m_change->setEnabled(false);
    m_delete->setEnabled(false);
}

void TfrmGSPGL::insertNode(QTreeWidgetItem *parent, QTreeWidgetItem *item)
{
    if (parent) {
        parent->addChild(item);
        // The parent is expanded so the new node is visible; the icons are refreshed because the
        // parent may just have gained its first child.
        parent->setExpanded(true);
    } else {
        m_tree->addTopLevelItem(item);
    }
    refreshPictures();
}

// The item is detached but not deleted, so the caller can reinsert or delete it.
void TfrmGSPGL::takeNode(QTreeWidgetItem *item)
{
    if (QTreeWidgetItem *parent = item->parent())
        parent->removeChild(item);
    else
        m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(item));
    refreshPictures();
}

// Stores the tree as the window shows it, with the change's own statement in one transaction.
bool TfrmGSPGL::saveTree(const std::function<void(const QString &treeText)> &store)
{
    // The text is taken after the widget has been changed, so the stored tree already contains the
    // change.
    const QString text = treeText(m_tree);
    return reportDataError(this, [&] { store(text); });
}

void TfrmGSPGL::addDocument()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty())
        return;
    // A folder receives the document inside it, a document gets a sibling, and with no current
    // node the document becomes top-level.
    QTreeWidgetItem *parent = m_isFolder ? m_current : (m_current ? m_current->parent() : nullptr);
    const QString path = pathOf(parent) + name + QLatin1Char('\\');
    auto *item = new QTreeWidgetItem(QStringList{name});
    insertNode(parent, item);
    const DocumentRow row{m_memo->text(), m_path->text()};
    // On failure the new item is removed and deleted so the widget matches the store.
    if (!saveTree([&](const QString &text) { m_documents.addDocument(text, path, row); })) {
        takeNode(item);
        delete item;
    }
}

void TfrmGSPGL::changeDocument()
{
    if (m_isFolder || !m_current)
        return;
    const QString oldPath = pathOf(m_current);
    const QString oldName = m_current->text(0);
    const QString name = m_name->text().trimmed();
    // A rename keeps the node under its parent; the name is set on the item first so the saved
    // tree text carries it, and it is restored if saving fails.
    const QString newPath = pathOf(m_current->parent()) + name + QLatin1Char('\\');
    m_current->setText(0, name);
    const DocumentRow row{m_memo->text(), m_path->text()};
    if (!saveTree([&](const QString &text) { m_documents.changeDocument(text, oldPath, newPath, row); }))
        m_current->setText(0, oldName);
}

void TfrmGSPGL::deleteDocument()
{
    // Only a document node can be deleted here; folders go through deleteNode.
    if (m_isFolder || !m_current || !askDelete())
        return;
    const QString path = pathOf(m_current);
    if (removeNode(m_current, [&](const QString &text) { m_documents.deleteDocument(text, path); }))
        clearBoxes();
}

bool TfrmGSPGL::askDelete()
{
    // Reads m_current, so callers check it for null first.
    return MessageService::box(QStringLiteral("你真的要删除[") + m_current->text(0) + QStringLiteral("]吗？"), QStringLiteral("信息"),
                               MessageButtons::OkCancel, MessageIcon::Warning, this)
        == MsgOk;
}

bool TfrmGSPGL::removeNode(QTreeWidgetItem *item, const std::function<void(const QString &treeText)> &store)
{
    QTreeWidgetItem *parent = item->parent();
    // The position is kept so that a failed save can reinsert the node exactly where it was.
    const int index = parent ? parent->indexOfChild(item) : m_tree->indexOfTopLevelItem(item);
    takeNode(item);
    if (!saveTree(store)) {
        if (parent)
            parent->insertChild(index, item);
        else
            m_tree->insertTopLevelItem(index, item);
        refreshPictures();
        return false;
    }
    // After a successful save the item is deleted and m_current cleared; m_isFolder keeps its last
    // value.
    delete item;
    m_current = nullptr;
    return true;
}

void TfrmGSPGL::addNode(bool asChild)
{
    TfrmAddNode dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.nameBox()->text().trimmed();
    if (name.isEmpty())
        return;
    // As a child the node goes under the current node, whether folder or document; otherwise it
    // becomes the current node's sibling, or top-level when nothing is current.
    QTreeWidgetItem *parent = asChild ? m_current : (m_current ? m_current->parent() : nullptr);
    auto *item = new QTreeWidgetItem(QStringList{name});
    insertNode(parent, item);
    // Only the tree text is stored and no row is stored, so the new node counts as a folder when
    // clicked.
    if (!saveTree([this](const QString &text) { m_documents.saveTree(text); })) {
        takeNode(item);
        delete item;
    }
}

void TfrmGSPGL::deleteNode()
{
    // The question is asked before the checks below, so a confirmed deletion can still be refused.
    if (!m_current || !askDelete())
        return;
    if (!m_isFolder) {
        MessageService::notice(QStringLiteral("此结点不是结点，不能被删除！"), this);
        return;
    }
    // Only an empty folder can be removed, which keeps the documents below a folder from being
    // dropped with it.
    if (m_current->childCount() > 0) {
        MessageService::notice(QStringLiteral("结点下面还有内容，不能被删除！"), this);
        return;
    }
    removeNode(m_current, [this](const QString &text) { m_documents.saveTree(text); });
}

} // namespace qwn
