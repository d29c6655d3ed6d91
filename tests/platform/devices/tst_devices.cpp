#include "platform/devices/CustomerDisplay.h"
#include "platform/devices/ReceiptDevice.h"
#include "tests/support/TestAppPath.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTest>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using namespace qwn;

class TestDevices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copyTextToPrintPort();
    void copyFailuresAreReported();
    void drawerAndLineHeightBytes();
    void displayPortNames();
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
    // A file standing in for the printer keeps what came before: the device is appended to.
    QVERIFY(qwn::copyTextToPrintPort(source, QStringLiteral("printer.out"), &error));
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), once + once);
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

void TestDevices::drawerAndLineHeightBytes()
{
    test::TestAppPath home;
    QCOMPARE(cashDrawerKick(), QByteArray("\x1b\x70\x00\x2d\xfa", 5));
    QCOMPARE(lineHeightCommand(0, 40), QByteArray());
    QCOMPARE(lineHeightCommand(1, 40), QByteArray("\x1b\x02", 2));
    QCOMPARE(lineHeightCommand(2, 40), QByteArray("\x1b\x03\x28", 3));
    QVERIFY(writeToReceiptDevice(QStringLiteral("lp.out"), cashDrawerKick()));
    QVERIFY(writeToReceiptDevice(QStringLiteral("lp.out"), lineHeightCommand(1, 0)));
    QFile out(home.path() + QStringLiteral("lp.out"));
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), cashDrawerKick() + lineHeightCommand(1, 0));
}

void TestDevices::displayPortNames()
{
    QCOMPARE(CustomerDisplay::portName(1, QString()), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(CustomerDisplay::portName(3, QString()), QStringLiteral("/dev/ttyS2"));
    QCOMPARE(CustomerDisplay::portName(1, QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
}

void TestDevices::displayFramesOnAPseudoTerminal()
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
    termios raw{};
    const QString slave = QString::fromLocal8Bit(ptsname(master));
    // The display end must not translate CR into LF.
    const int s = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    QVERIFY(s >= 0);
    tcgetattr(s, &raw);
    cfmakeraw(&raw);
    tcsetattr(s, TCSANOW, &raw);

    QByteArray received;
    QList<std::pair<qint64, int>> arrivals; // (time, bytes so far)
    QElapsedTimer clock;
    clock.start();
    QSocketNotifier notifier(master, QSocketNotifier::Read);
    connect(&notifier, &QSocketNotifier::activated, this, [&] {
        char buffer[256];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) {
            received.append(buffer, n);
            arrivals.append({clock.elapsed(), int(received.size())});
        }
    });
    {
        std::shared_ptr<CustomerDisplay> display = CustomerDisplay::acquire(1, 2400, slave);
        QVERIFY(display->isOpen());
        // A second holder shares the same display.
        QCOMPARE(CustomerDisplay::acquire(2, 9600, QString()).get(), display.get());
        display->send(CustomerDisplay::kUnitPrice, QStringLiteral("12.5"));
        display->send(CustomerDisplay::kAmountDue, QStringLiteral("25.00"));
        QVERIFY(display->busy()); // queued: the caller did not wait
        QTRY_VERIFY_WITH_TIMEOUT(!display->busy(), 3000);
    }
    const QByteArray expected = QByteArray("\x1bs1\x1bQA12.5\r\x1bs2\x1bQA25.00\r");
    QTRY_COMPARE_WITH_TIMEOUT(received, expected, 3000);
    // Each value's second frame came at least 100 ms after its first.
    auto arrivedBy = [&](int bytes) {
        for (const auto &[at, count] : arrivals)
            if (count >= bytes)
                return at;
        return qint64(-1);
    };
    QVERIFY(arrivedBy(4) - arrivedBy(3) >= 90);   // first value's two frames
    QVERIFY(arrivedBy(15) - arrivedBy(14) >= 90); // second value's two frames
    ::close(s);
    ::close(master);
}

QTEST_GUILESS_MAIN(TestDevices)
#include "tst_devices.moc"
