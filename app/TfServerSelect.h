#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace qwn {

// The choice at start-up of where the application server is: this computer or a server. Every
// change is stored in Ziva.Ini at once; any way out but 确 定 ends the program.
class TfServerSelect : public QDialog
{
    Q_OBJECT
public:
    explicit TfServerSelect(QWidget *parent = nullptr);

    bool proceed() const { return m_proceed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void okClicked();

    QButtonGroup *m_choice;
    QLineEdit *m_server;
    QCheckBox *m_dontShow;
    bool m_proceed = false;
};

} // namespace qwn
