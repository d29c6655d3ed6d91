#include "os/ComputerInfo.h"
#include "os/PrintPort.h"
#include "os/SingleInstance.h"
#include "tests/support/TestAppPath.h"

#include <QTest>

using namespace qwn;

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
};

void TestOsServices::lastIPv4_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two addresses: the second") << QStringList{QStringLiteral("192.168.1.10"), QStringLiteral("10.0.0.5")}
                                               << QStringLiteral("10.0.0.5");
    QTest::newRow("IPv6 and loopback left out")
        << QStringList{QStringLiteral("192.168.1.10"), QStringLiteral("fe80::1"), QStringLiteral("127.0.0.1")}
        << QStringLiteral("192.168.1.10");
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
    QVERIFY(!name.contains(QLatin1Char('.')));
}

void TestOsServices::printPortPath_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("expected");
    QTest::newRow("default LPT1") << QStringLiteral("LPT1") << QStringLiteral("/dev/lp0");
    QTest::newRow("lower case with colon") << QStringLiteral("lpt2:") << QStringLiteral("/dev/lp1");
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
    auto first = std::make_unique<SingleInstance>(caption, one.path());
    QVERIFY(first->tryLock());
    SingleInstance second(caption, one.path());
    QVERIFY(!second.tryLock());
    SingleInstance elsewhere(caption, other.path());
    QVERIFY(elsewhere.tryLock()); // another installation runs beside it
    first.reset();
    QVERIFY(second.tryLock()); // the lock is free once the first copy has gone
}

QTEST_GUILESS_MAIN(TestOsServices)
#include "tst_osservices.moc"
