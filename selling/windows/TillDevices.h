#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QTimer;
class QWidget;

namespace qwn {

class CustomerDisplay;
struct WorkstationSettings;

// The till's devices: the cash drawer on the receipt printer's port, the customer display, and
// the voice companion with the idle timer that asks the next customer to wait.
class TillDevices : public QObject
{
public:
    // window: the parent of the idle timer.
    TillDevices(const WorkstationSettings &settings, QWidget *window);
    ~TillDevices() override;

    // The customer display, shared with the other selling windows while one holds it.
    void openDisplay();
    void display(char kind, const QString &value);
    // Whether the workstation lets the cashier open the drawer by hand.
    bool drawerByHand() const;
    void kickDrawerByHand();
    // After a checkout, where the workstation has a drawer.
    void kickDrawerAtCheckout();

    void startVoiceCompanion();
    // The idle voice's ticks from the settings.
    void readIdleTicks();
    // A line entered: the idle voice counts from now.
    void startIdleWait();
    // The cash box focused: the amount due spoken.
    void announceAmountDue(const QString &due);
    // The bill posted: the idle count starts afresh, the cash and change spoken.
    void checkoutConfirmed();
    void announceCheckout(const QString &cash, const QString &change);
    // The window closing: the display let go, the companion closed, the idle voice stopped.
    void close();

private:
    void kickDrawer();
    void idleTick();

    QString m_receiptDevice;
    QString m_cashBox;
    QString m_cashBoxHand;
    int m_comPort;
    int m_baudRate;
    std::shared_ptr<CustomerDisplay> m_display;
    std::optional<int> m_idleTicks;
    int m_idleCounter = 120;
    QTimer *m_idleTimer;
};

} // namespace qwn
