#include "platform/devices/CustomerDisplay.h"
#include "platform/devices/ReceiptDevice.h"
#include "os/HeldFiles.h"
#include "tests/support/HeldSet.h"
#include "tests/support/TestAppPath.h"
#include "tests/support/TestFiles.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/Leeway.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using namespace qwn;
using qwn::test::kLeewayMs;

class TestDevices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copyTextToPrintPort();
    void copyFailuresAreReported();
    void heldSetIsNoDevice_data();
    void heldSetIsNoDevice();
    void drawerAndLineHeightBytes_data();
    void drawerAndLineHeightBytes();
    void receiptBytesReachAPort();
    void displayPortNames();
    void displayFramesOnAPseudoTerminal_data();
    void displayFramesOnAPseudoTerminal();
};

void TestDevices::copyTextToPrintPort()
{
    test::TestAppPath home;
    const QString source = home.path() + QStringLiteral("receipt.txt");
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The receipt work file holds GB18030 text; its bytes reach the device unchanged.
    const QByteArray title("\xbb\xb6\xd3\xad\xb9\xe2\xc1\xd9"); // 欢迎光临
    file.write(title + "\n  1 x 2.50\r\n\n\xba\xcf\xbc\xc6 2.50"); // last line without line end
    file.close();

    QString error;
    QVERIFY2(qwn::copyTextToPrintPort(source, QStringLiteral("printer.out"), &error), qPrintable(error));
    QFile out(home.path() + QStringLiteral("printer.out"));
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QByteArray once = title + "\r\n  1 x 2.50\r\n\r\n\xba\xcf\xbc\xc6 2.50\r\n";
    QCOMPARE(out.readAll(), once);
    out.close();
    // A file standing in for the printer holds the last receipt, as the work file does.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("2\n");
    file.close();
    QVERIFY(qwn::copyTextToPrintPort(source, QStringLiteral("printer.out"), &error));
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), QByteArray("2\r\n"));
}

void TestDevices::copyFailuresAreReported()
{
    test::TestAppPath home;
    QString error;
    QVERIFY(!qwn::copyTextToPrintPort(home.path() + QStringLiteral("missing.txt"), QStringLiteral("printer.out"), &error));
    QVERIFY(error.contains(QStringLiteral("missing.txt")));
    QVERIFY(!QFile::exists(home.path() + QStringLiteral("printer.out")));

    QFile source(home.path() + QStringLiteral("receipt.txt"));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("line\n");
    source.close();
    QVERIFY(!qwn::copyTextToPrintPort(source.fileName(), home.path() + QStringLiteral("no/such/folder/lp"), &error));
    QVERIFY(error.contains(QStringLiteral("no/such/folder/lp")));
}

void TestDevices::heldSetIsNoDevice_data()
{
    // Where the server runs inside the client, the receipt device or the customer display a user
    // names, or the text file copied to the receipt device, may be the set's own file under some name.
    QTest::addColumn<QString>("use");   // "receipt" device, "copied" text, customer "display"
    QTest::addColumn<bool>("symbolic"); // a symbolic link to the set's file; else another name of it
    QTest::newRow("the receipt device, another name of the set's file") << "receipt" << false;
    QTest::newRow("the receipt device, a symbolic link to it") << "receipt" << true;
    QTest::newRow("the text copied, another name of it") << "copied" << false;
    QTest::newRow("the customer display, another name of it") << "display" << false;
    QTest::newRow("the customer display, a symbolic link to it") << "display" << true;
}

// The set is neither emptied nor read, it keeps its lock, and the user is told why; the display,
// whose errors are ignored, stays closed and says nothing.
void TestDevices::heldSetIsNoDevice()
{
    QFETCH(QString, use);
    QFETCH(bool, symbolic);
    const test::HeldSet set;
    test::TestAppPath home;
    const QString named = home.path() + QStringLiteral("named");
    QVERIFY(set.name(named, symbolic));
    const QString text = home.path() + QStringLiteral("receipt.txt");
    test::writeFile(text, "line\n");
    const QByteArray before = set.bytes();

    QString error;
    if (use == QLatin1String("display")) {
        std::shared_ptr<CustomerDisplay> display = CustomerDisplay::acquire(1, 2400, named);
        QVERIFY(!display->isOpen());
        display->send(CustomerDisplay::kAmountDue, QStringLiteral("25.00"));
        QVERIFY(!display->busy());
    } else if (use == QLatin1String("receipt")) {
        QVERIFY(!writeToReceiptDevice(named, cashDrawerKick(), &error));
        QCOMPARE(error, HeldFiles::pickedFileText(named));
    } else {
        QVERIFY(!qwn::copyTextToPrintPort(named, home.path() + QStringLiteral("printer.out"), &error));
        QCOMPARE(error, QStringLiteral("无法读取文件 ") + named + QStringLiteral(": ") + HeldFiles::whyText(EBUSY));
    }
    QCOMPARE(set.bytes(), before);
    QVERIFY(set.keepsOthersOff());
}

void TestDevices::drawerAndLineHeightBytes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("bytes");
    // ESC/POS: ESC 2 the default line spacing, ESC 3 n a spacing of n motion units.
    QTest::newRow("none") << 0 << 40 << QByteArray();
    QTest::newRow("default spacing") << 1 << 40 << QByteArray("\x1b\x32", 2);
    QTest::newRow("set spacing") << 2 << 40 << QByteArray("\x1b\x33\x28", 3);
    QTest::newRow("spacing of 0") << 2 << 0 << QByteArray("\x1b\x33\x00", 3);
    QTest::newRow("unknown mode") << 3 << 40 << QByteArray();
}

void TestDevices::drawerAndLineHeightBytes()
{
    QFETCH(int, mode);
    QFETCH(int, value);
    QFETCH(QByteArray, bytes);
    QCOMPARE(cashDrawerKick(), QByteArray("\x1b\x70\x00\x2d\xfa", 5));
    QCOMPARE(lineHeightCommand(mode, value), bytes);
}

// A port is written as it is, without positioning in it (no warnings), every byte in order.
void TestDevices::receiptBytesReachAPort()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
    const QByteArray slave = ptsname(master);
    const int s = ::open(slave.constData(), O_RDWR | O_NOCTTY);
    QVERIFY(s >= 0);
    termios raw{};
    tcgetattr(s, &raw);
    cfmakeraw(&raw); // the port passes every byte as it is, as a printer's cable does
    tcsetattr(s, TCSANOW, &raw);

    test::TestAppPath home;
    const QString source = home.path() + QStringLiteral("output.txt");
    test::writeFile(source, "\xbb\xb6\xd3\xad\n1 x 2.50\n");
    const QString port = QString::fromLocal8Bit(slave);
    QString error;
    QVERIFY2(writeToReceiptDevice(port, cashDrawerKick(), &error), qPrintable(error));
    QVERIFY(writeToReceiptDevice(port, lineHeightCommand(2, 30), &error));
    QVERIFY(qwn::copyTextToPrintPort(source, port, &error));
    const QByteArray expected = cashDrawerKick() + QByteArray("\x1b\x33\x1e", 3) + "\xbb\xb6\xd3\xad\r\n1 x 2.50\r\n";
    QByteArray received;
    char buffer[256];
    pollfd ready{master, POLLIN, 0};
    while (received.size() < expected.size() && ::poll(&ready, 1, 2000) == 1) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        QVERIFY(n > 0);
        received.append(buffer, n);
    }
    QCOMPARE(received, expected);
    ::close(s);
    ::close(master);
}

void TestDevices::displayPortNames()
{
    QCOMPARE(CustomerDisplay::portName(1, QString()), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(CustomerDisplay::portName(3, QString()), QStringLiteral("/dev/ttyS2"));
    QCOMPARE(CustomerDisplay::portName(1, QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
}

void TestDevices::displayFramesOnAPseudoTerminal_data()
{
    QTest::addColumn<bool>("held"); // the port takes nothing (its output stopped) while the values are sent
    QTest::newRow("a port that takes the frames") << false;
    // What the port does not take at once is kept and written, in order, once it takes again.
    QTest::newRow("a port that takes nothing at first") << true;
}

void TestDevices::displayFramesOnAPseudoTerminal()
{
    QFETCH(bool, held);
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
    const QString slave = QString::fromLocal8Bit(ptsname(master));
    // Held open here, so that the port keeps the settings the display gives it.
    const int s = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    QVERIFY(s >= 0);

    const QByteArray expected = QByteArray("\x1bs1\x1bQA12.5\r\x1bs2\x1bQA25.00\r");
    QByteArray received;
    qint64 complete = -1; // when the last frame had come
    // Started before the first frame is written: a frame read late (on a busy machine) only
    // lengthens what is measured, so the pauses are proven however late the reading comes.
    QElapsedTimer clock;
    clock.start();
    QSocketNotifier notifier(master, QSocketNotifier::Read);
    connect(&notifier, &QSocketNotifier::activated, this, [&] {
        char buffer[256];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) {
            received.append(buffer, n);
            if (complete < 0 && received.size() >= expected.size())
                complete = clock.elapsed();
        }
    });
    {
        std::shared_ptr<CustomerDisplay> display = CustomerDisplay::acquire(1, 2400, slave);
        QVERIFY(display->isOpen());
        // Raw 8N1 at the rate, as the display's port must be: bytes pass as they are (no CR
        // turned into LF), no modem line or flow control holds them back.
        termios port{};
        QCOMPARE(::tcgetattr(s, &port), 0);
        QCOMPARE(::cfgetospeed(&port), speed_t(B2400));
        QCOMPARE(port.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS | CLOCAL), tcflag_t(CS8 | CLOCAL));
        QCOMPARE(port.c_oflag & OPOST, tcflag_t(0));
        QCOMPARE(port.c_iflag & (IXON | IXOFF), tcflag_t(0));
        // A second holder shares the same display.
        QCOMPARE(CustomerDisplay::acquire(2, 9600, QString()).get(), display.get());
        if (held)
            QCOMPARE(::tcflow(s, TCOOFF), 0);
        display->send(CustomerDisplay::kUnitPrice, QStringLiteral("12.5"));
        display->send(CustomerDisplay::kAmountDue, QStringLiteral("25.00"));
        QVERIFY(display->busy()); // queued: the caller did not wait
        if (held)
            QCOMPARE(::tcflow(s, TCOON), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!display->busy(), kLeewayMs);
    }
    QTRY_COMPARE_WITH_TIMEOUT(received, expected, kLeewayMs);
    // Each value's second frame waits at least 100 ms after its first, so the two values' last
    // frame cannot stand on the port sooner than twice that after the first was written.
    QVERIFY2(complete >= 2 * 90, qPrintable(QString::number(complete)));
    ::close(s);
    ::close(master);
}

QWN_TEST_GUILESS_MAIN(TestDevices)
#include "tst_devices.moc"
