#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace qwn {

// The screen lock of the tills: it stays until the logged-in user's password is typed. The
// password is checked through checkCredentials(), never held by the dialog.
class TPasswordDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TPasswordDlg(QWidget *parent = nullptr);

    // Locks for the user: the prompt names the user and the typed password is emptied. Show it
    // modally afterwards.
    void lockFor(const QString &userId);

Q_SIGNALS:
    // The right password was typed and the lock closes; the till returns to its sale.
    void unlocked();

public Q_SLOTS:
    void accept() override; // 确 定 and Enter: try to unlock
    void reject() override; // 取 消 and Esc: empty the typed password, stay locked

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool tryUnlock();

    QLabel *m_label1;
    QLineEdit *m_password;
    QString m_userId;
};

} // namespace qwn
