#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QTimer;
class QWidget;

namespace qwn {

class TillActions;
class TillBill;
class TPasswordDlg;
struct WindowContext;

// The till's commands on the open bill beside its lines: holding it and taking a held bill up, its
// prescription, its herbal doses, and the cashier's handover and screen lock.
class TillBillCommands : public QObject
{
public:
    // barCode: the box the focus goes back to; tabTimer: brings the sale tab back after the lock.
    // window: the parent of every dialog and message.
    TillBillCommands(TillBill &bill, const WindowContext &context, TillActions &actions, QLineEdit *barCode, QTimer *tabTimer,
                     QWidget *window);

    // The lock tab's button.
    void buildLockPage(QWidget *page);

    void holdBill();
    void takeHeldBill();
    void registerPrescription();
    void askDoses();
    // The main window's handover, where it is allowed.
    void handOver();

private:
    void lockScreen();

    TillBill &m_bill;
    const WindowContext &m_context;
    TillActions &m_actions;
    QLineEdit *m_barCode;
    QTimer *m_tabTimer;
    QWidget *m_window;

    // Exchanged with the held-bill list.
    QString m_heldBillUser;
    QString m_heldBillNo;
    int m_heldBillTaken = 0;
    TPasswordDlg *m_lock = nullptr;
};

} // namespace qwn
