#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace qwn {

struct LoginState;

// The node dialog of the category tree: a name and a number, with the number's auto code shown
// beneath it. 保 存 hands the trimmed name and number to the opener's strings; 取 消 leaves them.
class Tfflset : public QDialog
{
    Q_OBJECT
public:
    Tfflset(const LoginState &login, QString &nodeName, QString &nodeId, QWidget *owner);

    // Fills the boxes with the node's name and number.
    void setNode(const QString &name, const QString &id);
    // Asks for a name only: the number and its code are hidden.
    void askNameOnly();

private:
    void showAutoCode(const QString &id);
    void save();

    const LoginState &m_login;
    QString &m_nodeName;
    QString &m_nodeId;
    QLineEdit *m_name;
    QLineEdit *m_id;
    QLabel *m_idLabel;
    QLabel *m_autoCode;
};

} // namespace qwn
