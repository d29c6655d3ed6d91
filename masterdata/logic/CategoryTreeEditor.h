#pragma once

#include "data/Sql.h"

#include <QString>

#include <optional>

namespace qwn {

class SocketConnection;
struct LoginState;

// The statements behind the tree tab of the category window: reading a node, adding beside and
// below it, renaming or renumbering it, deleting a leaf. A failed statement, a level that is no
// number or a serial that would pass five digits throws DataError, and nothing is written.
class CategoryTreeEditor
{
public:
    // One row of wpflset as the side panel shows it, every value trimmed.
    struct Node
    {
        QString pid;
        QString id;
        QString name;
        QString level;
    };

    // The side panel's values: the selected node's pid (pedit), id (selfedit) and level (LeveEdit).
    struct Selection
    {
        QString pid;
        QString id;
        QString level;
    };

    // What an add command did.
    struct Addition
    {
        enum Outcome {
            Added,     // id is the new node's
            FirstNode, // the tree was empty and now holds "00001"; load it again
            Nothing,   // the tree is empty: there is nothing to add below
            TooDeep,   // 对不起,以下不能再细分了!
            Failed,    // 记录添加失败！！！ (nothing written)
        };
        Outcome outcome = Failed;
        QString id;
    };

    enum class Renumbering {
        Changed,
        NodeMissing,   // the node was deleted meanwhile: nothing happens
        NoAutoCode,    // 分类编号有误，请查看分类编号规则！
        OutsideParent, // 分类编号设置有误！ (the number does not begin with the parent's id)
        WrongLength,   // 分类编号设置有误！
        Exists,        // 此编号已存在请更改！
    };

    CategoryTreeEditor(SocketConnection &connection, const LoginState &login) : m_connection(connection), m_login(login) {}

    static constexpr int kDeepestLevel = 4;

    // 添加目录: a node beside the selected one (the first node of an empty tree).
    Addition addBesideSelected(const Selection &selected, const QString &name);
    // 添加子目录: a node below the selected one.
    Addition addBelowSelected(const Selection &selected, const QString &name);

    // The node's row; nothing when it is gone or cannot be read.
    std::optional<Node> readNode(const QString &id);
    bool isEmpty();
    // The panel's level text as a number; throws DataError when it is none (no node selected).
    static int level(const QString &levelText);

    // The first node of an empty tree: "00001" under "00000" at level 0.
    void addFirstNode(const QString &name);
    // A node after the greatest sibling under parentId at the level; returns its id.
    QString addBeside(const QString &parentId, int level, const QString &name);
    // A node after the greatest child of the node id at the level (below the deepest level);
    // returns its id.
    QString addChild(const QString &id, int level, const QString &name);

    // Renames the node oldId, and renumbers it with everything below it when newId differs, in
    // one transaction. parentId is the node's pid.
    Renumbering renumber(const QString &oldId, const QString &newId, const QString &name, const QString &parentId);

    // Deletes the node when nothing lies below it; false when something does.
    bool removeLeaf(const QString &id);

    static QString nextSerial(const QString &greatestSerial);

private:
    Renumbering checkNumber(const QString &oldId, const QString &newId, const QString &parentId);
    QString greatestId(const Sql &statement);
    QList<Sql> renumberingStatements(const QString &oldId, const QString &newId, const QString &name);

    SocketConnection &m_connection;
    const LoginState &m_login;
};

} // namespace qwn
