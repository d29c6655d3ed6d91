#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace qwn {

class ClientDataSet;
class DataGrid;
class RetailTill;

// 挂单提取: the user's held bills and the lines of the one shown; Enter takes it back, Delete
// deletes it. The bill taken back is the one whose lines were shown last.
class TfrmGuadan : public QDialog
{
    Q_OBJECT
public:
    TfrmGuadan(RetailTill &till, const QString &heldBillUser, QWidget *parent = nullptr);
    ~TfrmGuadan() override;

    QString FHeldBillUser;
    QString FHeldBillNo;
    int FHeldBillTaken = 0;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reloadBills();
    void showLines();
    void deleteBill();
    void take(bool always);

    RetailTill &m_till;
    ClientDataSet *m_bills;
    ClientDataSet *m_lines;
    DataGrid *m_billGrid;
    DataGrid *m_lineGrid;
};

} // namespace qwn
