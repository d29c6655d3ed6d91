#pragma once

#include "masterdata/CategoryNode.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace qwn {

class SocketConnection;
struct LoginState;

// The modal picker of a numbering-tree node: the chosen node's auto code (which the user may also
// type) and the node itself are returned when the picker is confirmed (pick()); any other way
// out returns nothing.
class Tfrmseletreefl : public QDialog
{
    Q_OBJECT
public:
    Tfrmseletreefl(SocketConnection &connection, const LoginState &login, QWidget *parent = nullptr);

    QTreeWidget *tree() const { return m_tree; }
    QLineEdit *autoIdBox() const { return m_autoId; }

    // Shows the picker modally; the node confirmed with its code, nothing when the picker was left
    // otherwise or the code is empty.
    std::optional<CategoryNode> pick();
    // The same for the last showing.
    std::optional<CategoryNode> picked() const;

    void loadTree();     // 读取
    void confirm();      // 确 定
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLayout *buildButtons();
    void selectNode();

    SocketConnection &m_connection;
    const LoginState &m_login;
    QTreeWidget *m_tree;
    QLineEdit *m_autoId;
    CategoryNode m_node; // the node chosen last, with the code in the box
    bool FConfirmed = false;
    bool m_loaded = false;
};

} // namespace qwn
