#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QTimer;
class QWidget;

namespace qwn {

class ClientDataSet;
class RetailTill;
class TillBillHost;
class TPasswordDlg;
struct WindowContext;

// The till's commands on the open bill beside its lines: holding it and taking a held bill up, its
// prescription, its herbal doses, and the cashier's handover and screen lock.
class TillBillCommands : public QObject
{
public:
    // barCode: the box the focus goes back to; tabTimer: brings the sale tab back after the lock.
    // window: the parent of every dialog and message.
    TillBillCommands(RetailTill &till, const WindowContext &context, TillBillHost &host, ClientDataSet *bill, QLineEdit *barCode,
                     QTimer *tabTimer, QWidget *window);

    // The lock tab's button.
    void buildLockPage(QWidget *page);

    void holdBill();
    void takeHeldBill();
    void registerPrescription();
    void askDoses();
    // The main window's handover, where it is allowed.
    void handOver();

    // The herbal doses of the open bill; a new bill starts with one.
    int doses() const { return m_doses; }
    void resetDoses() { m_doses = 1; }

private:
    void lockScreen();

    RetailTill &m_till;
    const WindowContext &m_context;
    TillBillHost &m_host;
    ClientDataSet *m_bill;
    QLineEdit *m_barCode;
    QTimer *m_tabTimer;
    QWidget *m_window;

    int m_doses = 1;
    // Exchanged with the held-bill list.
    QString m_heldBillUser;
    QString m_heldBillNo;
    int m_heldBillTaken = 0;
    TPasswordDlg *m_lock = nullptr;
};

} // namespace qwn
