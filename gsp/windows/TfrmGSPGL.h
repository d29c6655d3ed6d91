#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "gsp/GspDocuments.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qwn {

// The node-name dialog of the document tree (添加结点): the caller reads the name box after OK.
class TfrmAddNode : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAddNode(QWidget *owner = nullptr);
    QLineEdit *nameBox() const { return m_name; }

private:
    QLineEdit *m_name;
};

// The GSP documents (GSP管理): folders and documents in a tree stored as one text; each document
// points at a file of the GSP document folder, which the desktop opens in its own program.
class TfrmGSPGL : public TMDIChild
{
    Q_OBJECT
public:
    explicit TfrmGSPGL(const WindowContext &context, QWidget *parent = nullptr);

    QTreeWidget *tree() const { return m_tree; }
    QString documentFolder() const { return m_folder; }
    // Whether the node last clicked is a folder.
    bool currentIsFolder() const { return m_isFolder; }

    // A click (and a double click) on a node; the double click opens a document.
    void nodeClicked(QTreeWidgetItem *item);
    void nodeDoubleClicked(QTreeWidgetItem *item);
    void openDocument();
    void browse();
    void clearBoxes();
    void addDocument();
    void changeDocument();
    void deleteDocument();
    // 添加结点 (beside the current node) and 添加子结点 (under it).
    void addNode(bool asChild);
    void deleteNode();

private:
    void loadTree();
    bool saveTree(const std::function<void(const QString &treeText)> &store);
    QString pathOf(const QTreeWidgetItem *item) const;
    void insertNode(QTreeWidgetItem *parent, QTreeWidgetItem *item);
    void takeNode(QTreeWidgetItem *item);
    // Asks before the current node is deleted.
    bool askDelete();
    // Takes the node out of the tree and stores the tree; a store that fails puts the node back
    // where it stood. The node is deleted once the tree is stored without it.
    bool removeNode(QTreeWidgetItem *item, const std::function<void(const QString &treeText)> &store);
    void refreshPictures();

    WindowContext m_context;
    GspDocuments m_documents;
    QString m_folder;
    QTreeWidget *m_tree = nullptr;
    QTreeWidgetItem *m_current = nullptr;
    bool m_isFolder = false;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_memo = nullptr;
    QLineEdit *m_path = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_delete = nullptr;
};

} // namespace qwn
