#include "platform/devices/CustomerDisplay.h"

#include "os/HeldFiles.h"

#include <QSocketNotifier>

#include <cerrno>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace qwn {

namespace {

std::weak_ptr<CustomerDisplay> g_display;

// The terminal speed of a baud rate; 0 for a rate the port cannot be set to.
speed_t speedOf(int baudRate)
{
    switch (baudRate) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return 0;
    }
}

// Raw 8N1 without modem lines or flow control, at the rate where the port takes it (else at the
// port's own); false for a file that is no serial port.
bool setUp(int port, int baudRate)
{
    termios settings{};
    if (::tcgetattr(port, &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (const speed_t speed = speedOf(baudRate)) {
        ::cfsetispeed(&settings, speed);
        ::cfsetospeed(&settings, speed);
    }
    return ::tcsetattr(port, TCSANOW, &settings) == 0;
}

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
    // O_NONBLOCK: neither the open (a port waiting for its carrier) nor a write ever waits.
    const int port = HeldFiles::open(portName, O_WRONLY | O_NOCTTY | O_NONBLOCK);
    if (port < 0)
        return;
    if (!setUp(port, baudRate)) {
        ::close(port); // of a file known not to be held
        return;
    }
    m_port = port;
    m_writable = new QSocketNotifier(m_port, QSocketNotifier::Write, this);
    m_writable->setEnabled(false);
    connect(m_writable, &QSocketNotifier::activated, this, &CustomerDisplay::write);
}

CustomerDisplay::~CustomerDisplay()
{
    if (m_port < 0)
        return;
    write();
    delete m_writable;
    ::close(m_port);
}

void CustomerDisplay::send(char kind, const QString &value)
{
    if (!isOpen())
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
        m_unwritten += frame.bytes;
        write();
        if (frame.pauseAfterMs > 0) {
            m_gap.start(frame.pauseAfterMs);
            return;
        }
    }
}

void CustomerDisplay::write()
{
    while (!m_unwritten.isEmpty()) {
        const ssize_t written = ::write(m_port, m_unwritten.constData(), size_t(m_unwritten.size()));
        if (written > 0)
            m_unwritten.remove(0, written);
        else if (written == 0 || errno == EAGAIN)
            break; // the rest when the port takes more
        else if (errno != EINTR)
            m_unwritten.clear(); // a port gone: what it did not take is lost, as a display's errors are
    }
    m_writable->setEnabled(!m_unwritten.isEmpty());
}

} // namespace qwn
