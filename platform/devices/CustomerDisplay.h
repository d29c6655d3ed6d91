#pragma once

#include <QByteArray>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QTimer>

#include <memory>

class QSocketNotifier;

namespace qwn {

// The customer price display on a serial port (8N1). One display serves every selling window:
// the first window that holds it opens it and it closes when the last one lets go. A value is
// two frames, ESC "s" + the kind and, at least 100 ms later, ESC "QA" + the value + CR; frames
// are queued, so the till never waits for the display. Errors are ignored: without a display
// the sale goes on.
//
// The port is opened through HeldFiles, as every file a user names: where the server runs inside
// the client, a device name that leads to a set's file is refused before it is opened (opening and
// closing it would give up the set's locks). The port is set up on that descriptor (raw, the baud
// rate, no modem lines or flow control) and written without blocking.
class CustomerDisplay : public QObject
{
    Q_OBJECT
public:
    // Kinds of values the display shows.
    static constexpr char kUnitPrice = '1';
    static constexpr char kAmountDue = '2';
    static constexpr char kCash = '3';
    static constexpr char kChange = '4';
    static constexpr int kFrameGapMs = 100;

    // The shared display; opened on port n ("/dev/ttyS" + (n - 1), or the device that
    // deviceOverride names) at the baud rate when no window holds it yet.
    static std::shared_ptr<CustomerDisplay> acquire(int comPort, int baudRate, const QString &deviceOverride = QString());
    static QString portName(int comPort, const QString &deviceOverride);
    // The display a window holds open, or nothing: a window that only speaks through it.
    static std::shared_ptr<CustomerDisplay> held();

    ~CustomerDisplay() override;

    bool isOpen() const { return m_port >= 0; }
    void send(char kind, const QString &value);
    // Whether frames wait to be written.
    bool busy() const { return !m_frames.isEmpty() || m_gap.isActive() || !m_unwritten.isEmpty(); }

private:
    CustomerDisplay(const QString &portName, int baudRate);
    void pump();
    // Hands the port what it takes now of the bytes not yet written.
    void write();

    struct Frame
    {
        QByteArray bytes;
        int pauseAfterMs = 0;
    };
    int m_port = -1;
    QSocketNotifier *m_writable = nullptr; // while the port takes no more
    QByteArray m_unwritten;
    QQueue<Frame> m_frames;
    QTimer m_gap;
};

} // namespace qwn
