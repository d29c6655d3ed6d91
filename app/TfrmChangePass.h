#pragma once

#include <QDialog>

class QLineEdit;

namespace qwn {

class TfrmMain;

// The password change of any user whose current password is known.
class TfrmChangePass : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmChangePass(TfrmMain &main, QWidget *parent = nullptr);

private:
    void okClicked();

    TfrmMain &m_main;
    QLineEdit *m_userId;
    QLineEdit *m_old;
    QLineEdit *m_new;
    QLineEdit *m_confirmation;
};

} // namespace qwn
