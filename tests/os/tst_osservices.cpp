/*
 * Checks the small operating-system helpers: picking an IPv4 address from a list, reading the
 * computer's name, mapping printer port names to device paths, a per-installation single-instance
 * lock, and how shellOpenFile reports a file it could not open. For the last of these, the test
 * puts a shell script named xdg-open first on PATH and writes the script's behaviour from the data
 * row. It then watches the newest QProcess child of the application until that object is deleted.
 */
#include "os/ComputerInfo.h"
#include "os/PrintPort.h"
#include "os/ShellOpen.h"
#include "os/SingleInstance.h"
#include "tests/support/TestAppPath.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/Leeway.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace qwn;
using qwn::test::kLeewayMs;

class TestOsServices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lastIPv4_data();
    void lastIPv4();
    void computerName();
    void printPortPath_data();
    void printPortPath();
    void oneRunningCopyPerInstallation();
    void openerTellsNothingOpenedFromAViewerClosed_data();
    void openerTellsNothingOpenedFromAViewerClosed();
};

void TestOsServices::lastIPv4_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("expected");
    // The last IPv4 entry in list order wins; of two such entries the later one is returned.
    QTest::newRow("two addresses: the second") << QStringList{QStringLiteral("192.168.1.10"), QStringLiteral("10.0.0.5")}
                                               << QStringLiteral("10.0.0.5");
    QTest::newRow("IPv6 and loopback left out")
        << QStringList{QStringLiteral("192.168.1.10"), QStringLiteral("fe80::1"), QStringLiteral("127.0.0.1")}
        << QStringLiteral("192.168.1.10");
    // Loopback and IPv6 entries never count, so a list holding only those yields an empty string,
    // just as an empty list does.
    QTest::newRow("only loopback") << QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("::1")} << QString();
    QTest::newRow("none") << QStringList() << QString();
}

void TestOsServices::lastIPv4()
{
    QFETCH(QStringList, addresses);
    QFETCH(QString, expected);
    QList<QHostAddress> list;
    for (const QString &address : addresses)
        list.append(QHostAddress(address));
    QCOMPARE(qwn::lastIPv4(list), expected);
}

void TestOsServices::computerName()
{
    const QString name = qwn::getComputerNameStr();
    QVERIFY(!name.isEmpty());
    // The name is the short host name, with no domain part after a dot.
    QVERIFY(!name.contains(QLatin1Char('.')));
}

void TestOsServices::printPortPath_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("expected");
    QTest::newRow("default LPT1") << QStringLiteral("LPT1") << QStringLiteral("/dev/lp0");
    // Port names ignore case and a trailing colon, and LPTn maps to /dev/lp(n-1), so lpt2: becomes
    // /dev/lp1.
    QTest::newRow("lower case with colon") << QStringLiteral("lpt2:") << QStringLiteral("/dev/lp1");
    // A name that is already a device path comes back unchanged.
    QTest::newRow("device path") << QStringLiteral("/dev/usb/lp0") << QStringLiteral("/dev/usb/lp0");
}

void TestOsServices::printPortPath()
{
    QFETCH(QString, device);
    QFETCH(QString, expected);
    QCOMPARE(qwn::printPortPath(device), expected);
}

void TestOsServices::oneRunningCopyPerInstallation()
{
    const QString caption = QStringLiteral("岚川素QWN6100药品经营管理系统[V8.12]");
    test::TestAppPath one, other;
    // The lock is keyed by caption and installation path together, so the same caption at another
    // path takes a lock of its own.
    auto first = std::make_unique<SingleInstance>(caption, one.path());
    QVERIFY(first->tryLock());
    SingleInstance second(caption, one.path());
    QVERIFY(!second.tryLock());
    SingleInstance elsewhere(caption, other.path());
    QVERIFY(elsewhere.tryLock()); // another installation runs beside it
    // Destroying the first holder releases its lock, which the refused second instance can then
    // take on a retry.
    first.reset();
    QVERIFY(second.tryLock()); // the lock is free once the first copy has gone
}

void TestOsServices::openerTellsNothingOpenedFromAViewerClosed_data()
{
    // Exit statuses 1, 2, 3 and 5 with no viewer count as the opener's own failures and call
    // notOpened. An exit of 0, or any end after a viewer was handed the file, calls nothing.
    QTest::addColumn<int>("status"); // the fake opener's exit status; -1: no opener on the PATH, -2: ended by a signal
    QTest::addColumn<bool>("viewer"); // it runs until the user closes its viewer
    QTest::addColumn<bool>("told");   // notOpened comes
    QTest::newRow("no opener") << -1 << false << true;
    QTest::newRow("a malformed call") << 1 << false << true;
    QTest::newRow("the file missing") << 2 << false << true;
    QTest::newRow("no program for the file") << 3 << false << true;
    QTest::newRow("the file unreadable") << 5 << false << true;
    QTest::newRow("a viewer started on its own") << 0 << false << false;
    QTest::newRow("a viewer closed") << 0 << true << false;
    QTest::newRow("a viewer closed, its failure passed on") << 4 << true << false;
    QTest::newRow("a viewer closed, its own status passed on") << 143 << true << false;
    QTest::newRow("an opener ended by a signal with its viewer open") << -2 << true << false;
}

// The desktop's opener stands in as a script on the PATH: a preview is told that nothing opened
// its file when the opener is missing or ends with one of its own failures, and not when it
// handed the file to a viewer, whatever the viewer or the opener ends with when the user closes
// it; nothing is told while the viewer is open.
void TestOsServices::openerTellsNothingOpenedFromAViewerClosed()
{
    QFETCH(int, status);
    QFETCH(bool, viewer);
    QFETCH(bool, told);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("bin")));
    const QString started = dir.filePath(QStringLiteral("started"));
    const QString closed = dir.filePath(QStringLiteral("closed"));
    if (status != -1) {
        QFile script(dir.filePath(QStringLiteral("bin/xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script marks its start with a file. With a viewer, it then polls until the test
        // creates the closed file. It ends by exiting with the row's status, or for -2 by sending
        // itself SIGTERM.
        QString body = QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(started);
        if (viewer)
            body += QStringLiteral("while [ ! -e '%1' ]; do sleep 0.05; done\n").arg(closed);
        body += status == -2 ? QStringLiteral("kill -TERM $$\n") : QStringLiteral("exit %1\n").arg(status);
        script.write(body.toUtf8());
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // For -1, PATH holds only the empty bin folder, so no opener can be found; otherwise bin goes
    // first, so the script is found before any real opener.
    qputenv("PATH", QFile::encodeName(dir.filePath(QStringLiteral("bin"))) + (status == -1 ? QByteArray() : ':' + path));
    const QString receipt = dir.filePath(QStringLiteral("receipt.txt"));
    // An empty receipt, so the file handed to the opener exists.
    QFile(receipt).open(QIODevice::WriteOnly);

    int notOpened = 0;
    shellOpenFile(receipt, [&notOpened] { ++notOpened; });
    // PATH is restored right after the call, so the test counts on shellOpenFile having already
    // started the opener, or failed to find it, by then.
    qputenv("PATH", path);
    const QList<QProcess *> openers = QCoreApplication::instance()->findChildren<QProcess *>(Qt::FindDirectChildrenOnly);
    // The QPointer turns null once that process object is deleted, which the wait below relies on.
    const QPointer<QProcess> opener = openers.isEmpty() ? nullptr : openers.constLast();
    if (viewer) {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), kLeewayMs);
        // While the script waits for its viewer to close, nothing has been reported yet.
        QCOMPARE(notOpened, 0);
        QFile(closed).open(QIODevice::WriteOnly);
    }
    // The opener's deletion marks that its exit was handled, so the count checked after it is
    // final.
    QTRY_VERIFY_WITH_TIMEOUT(opener.isNull(), kLeewayMs);
    QCOMPARE(notOpened, told ? 1 : 0);
}

QWN_TEST_GUILESS_MAIN(TestOsServices)
#include "tst_osservices.moc"
