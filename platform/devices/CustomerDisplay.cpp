#include "platform/devices/CustomerDisplay.h"

namespace qwn {

namespace {

std::weak_ptr<CustomerDisplay> g_display;

} // namespace

std::shared_ptr<CustomerDisplay> CustomerDisplay::acquire(int comPort, int baudRate, const QString &deviceOverride)
{
    std::shared_ptr<CustomerDisplay> display = g_display.lock();
    if (!display) {
        display.reset(new CustomerDisplay(portName(comPort, deviceOverride), baudRate));
        g_display = display;
    }
    return display;
}

std::shared_ptr<CustomerDisplay> CustomerDisplay::held()
{
    return g_display.lock();
}

QString CustomerDisplay::portName(int comPort, const QString &deviceOverride)
{
    if (!deviceOverride.trimmed().isEmpty())
        return deviceOverride.trimmed();
    return QStringLiteral("/dev/ttyS") + QString::number(qMax(1, comPort) - 1);
}

CustomerDisplay::CustomerDisplay(const QString &portName, int baudRate)
{
    m_gap.setSingleShot(true);
    connect(&m_gap, &QTimer::timeout, this, &CustomerDisplay::pump);
    m_port.setPortName(portName);
    if (m_port.open(QIODevice::WriteOnly)) {
        m_port.setBaudRate(baudRate);
        m_port.setDataBits(QSerialPort::Data8);
        m_port.setParity(QSerialPort::NoParity);
        m_port.setStopBits(QSerialPort::OneStop);
        m_port.setFlowControl(QSerialPort::NoFlowControl);
    }
}

CustomerDisplay::~CustomerDisplay()
{
    if (m_port.isOpen()) {
        m_port.flush();
        m_port.close();
    }
}

void CustomerDisplay::send(char kind, const QString &value)
{
    if (!m_port.isOpen())
        return;
    m_frames.enqueue({QByteArray("\x1bs") + kind, kFrameGapMs});
    m_frames.enqueue({QByteArray("\x1bQA") + value.toLatin1() + '\r', 0});
    if (!m_gap.isActive())
        pump();
}

void CustomerDisplay::pump()
{
    while (!m_frames.isEmpty()) {
        const Frame frame = m_frames.dequeue();
        m_port.write(frame.bytes);
        m_port.flush();
        if (frame.pauseAfterMs > 0) {
            m_gap.start(frame.pauseAfterMs);
            return;
        }
    }
}

} // namespace qwn
