#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qwn {

// The credentials dialog: a user ID and password typed again before a privileged action. The
// caller sets the caption to the purpose; the dialog itself checks nothing (see confirmAdministrator).
class TfrmConfiginfo : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmConfiginfo(QWidget *parent = nullptr);

    QString userId() const;   // trimmed
    QString password() const; // trimmed

    // Turns the close button into "取 消(&C)", as some callers show it.
    void useCancelCaption();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edtUser;
    QLineEdit *m_edtPassword;
    QPushButton *m_btnOk;
    QPushButton *m_btnClose;
};

// Asks for an administrator's credentials in a TfrmConfiginfo with the caption (an empty one
// keeps the dialog's own), and checks them
// with checkCredentials(). Refuses with "此用户不存在！", with notAdministratorText or with
// "密码不正确！"; returns true only for an administrator with the right password. Closing the
// dialog refuses silently.
bool confirmAdministrator(QWidget *owner, const QString &caption, const QString &notAdministratorText,
                          bool cancelCaption = false, QString *userId = nullptr);

} // namespace qwn
