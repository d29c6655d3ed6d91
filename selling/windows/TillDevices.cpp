/*
 * Drives the till's devices from workstation settings read once at construction, and from till
 * settings read at each use. The drawer is kicked through the receipt device, and the customer
 * display is shared. Voice messages go to the companion program, while a one-second timer counts
 * idle ticks for the wait message.
 */
#include "selling/TillDevices.h"

#include "common/WorkstationSettings.h"
#include "common/widgets/FormKit.h"
#include "os/AppPath.h"
#include "platform/devices/CustomerDisplay.h"
#include "platform/devices/ReceiptDevice.h"
#include "platform/devices/VoiceCompanion.h"
#include "selling/TillWidgets.h"

#include <QThread>
#include <QTimer>

namespace qwn {

namespace {

bool voiceOn()
{
    // Only the exact word True turns the voice on; the setting is read again at every call, so a
    // change takes effect without a restart.
    return tillSetting("System", "VoicePlay") == QLatin1String("True");
}

} // namespace

TillDevices::TillDevices(const WorkstationSettings &settings, QWidget *window)
    : m_receiptDevice(settings.gReceiptDevice),
      m_cashBox(settings.FCashBox.trimmed()),
      m_cashBoxHand(settings.FCashBoxHand.trimmed()),
      m_comPort(settings.gComPort),
      m_baudRate(settings.gBaudRate),
      m_idleTimer(named<QTimer>("PleaseWaitTimer", window))
{
    m_idleTimer->setInterval(1000);
    connect(m_idleTimer, &QTimer::timeout, this, &TillDevices::idleTick);
}

TillDevices::~TillDevices() = default;

void TillDevices::openDisplay()
{
    m_display = CustomerDisplay::acquire(m_comPort, m_baudRate, tillSetting("System", "ComPortDevice"));
}

void TillDevices::display(char kind, const QString &value)
{
    // Does nothing until openDisplay has acquired a display.
    if (m_display)
        m_display->send(kind, value);
}

bool TillDevices::drawerByHand() const
{
    return m_cashBoxHand == QLatin1String("1");
}

void TillDevices::kickDrawer()
{
    writeToReceiptDevice(m_receiptDevice, cashDrawerKick());
}

void TillDevices::kickDrawerByHand()
{
    if (drawerByHand())
        kickDrawer();
}

void TillDevices::kickDrawerAtCheckout()
{
    if (m_cashBox == QLatin1String("1")) {
        kickDrawer();
        // The calling thread sleeps 100 ms after the kick.
        QThread::msleep(100);
    }
}

void TillDevices::startVoiceCompanion()
{
    if (!findVoiceWindow())
        qwn::startVoiceCompanion(appPath() + kVoiceCompanionProgram);
}

void TillDevices::readIdleTicks()
{
    // An unreadable value leaves no tick count, and the idle voice then stays silent.
    m_idleTicks = wholeNumber(tillSetting("System", "WaitTime"));
}

void TillDevices::startIdleWait()
{
    m_idleTimer->start();
}

void TillDevices::idleTick()
{
    if (!voiceOn() || !m_idleTicks)
        return;
    // Worked through with 30 ticks: the counter starts at 120, so the first tick already exceeds
    // the count and speaks. After the reset, the message repeats every 31 seconds while voice
    // stays on.
    if (++m_idleCounter > *m_idleTicks) {
        m_idleCounter = 0;
        sendVoiceMessage(VoiceMessage::PleaseWait);
    }
}

void TillDevices::announceAmountDue(const QString &due)
{
    m_idleTimer->stop();
    if (voiceOn()) {
        // The amount goes into the MoneyPlay setting before the message is sent.
        storeTillSetting("system", "MoneyPlay", due);
        sendVoiceMessage(VoiceMessage::AmountDue);
    }
}

void TillDevices::checkoutConfirmed()
{
    m_idleTimer->stop();
    // Setting the counter to the tick count makes the first tick after the next startIdleWait
    // speak at once.
    m_idleCounter = m_idleTicks.value_or(0);
}

void TillDevices::announceCheckout(const QString &cash, const QString &change)
{
    if (!voiceOn())
        return;
    storeTillSetting("system", "CashMoneyPlay", cash);
    storeTillSetting("system", "ReturnMoneyPlay", change);
    sendVoiceMessage(VoiceMessage::CheckedOut);
}

void TillDevices::close()
{
    m_display.reset();
    closeVoiceCompanion();
    m_idleTimer->stop();
}

} // namespace qwn
