#pragma once

#include <QDialog>

class QLineEdit;

namespace qwn {

// The address of the application server for the next start.
class TfrmSelectIPAddress : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelectIPAddress(QWidget *parent = nullptr);

private:
    void okClicked();

    QLineEdit *m_address;
};

} // namespace qwn
