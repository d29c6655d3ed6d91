#include "server/LogonThrottle.h"

#include <QTest>

using namespace qwn;
using namespace std::chrono_literals;

class TestLogonThrottle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void waits_data();
    void waits();
};

void TestLogonThrottle::waits_data()
{
    // Wrong passwords as (address, user, seconds before the attempt); then the attempt's wait.
    QTest::addColumn<QStringList>("failures");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("waitMs");

    auto times = [](int n, const QString &address, const QString &user, int secondsAgo) {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << QStringLiteral("%1|%2|%3").arg(address, user).arg(secondsAgo);
        return out;
    };
    const QString a = QStringLiteral("10.0.0.5");
    const QString b = QStringLiteral("10.0.0.6");
    const QString u = QStringLiteral("shop/741");
    const QString v = QStringLiteral("shop/CASH");
    QTest::newRow("four are free") << times(4, a, u, 1) << a << u << 0;
    QTest::newRow("the fifth makes the next wait") << times(5, a, u, 1) << a << u << 500;
    QTest::newRow("each further one waits longer") << times(7, a, u, 1) << a << u << 2000;
    QTest::newRow("up to a few seconds") << times(12, a, u, 1) << a << u << 3000;
    QTest::newRow("a minute forgets") << times(4, a, u, 61) + times(2, a, u, 1) << a << u << 0;
    QTest::newRow("counted per address over users") << times(3, a, u, 1) + times(3, a, v, 1) << a << QStringLiteral("shop/NEW") << 1000;
    QTest::newRow("counted per user over addresses") << times(3, a, u, 1) + times(3, b, u, 1) << QStringLiteral("10.0.0.7") << u << 1000;
    QTest::newRow("the longer wait applies") << times(5, a, v, 1) + times(7, b, u, 1) << a << u << 2000;
    QTest::newRow("in-process counts the user") << times(6, QString(), u, 1) << QString() << u << 1000;
    QTest::newRow("user names ignore case") << times(5, QString(), QStringLiteral("SHOP/741"), 1) << QString() << u << 500;
    QTest::newRow("loopback is no exception") << times(5, QStringLiteral("127.0.0.1"), v, 1) << QStringLiteral("127.0.0.1") << u << 500;
}

void TestLogonThrottle::waits()
{
    QFETCH(QStringList, failures);
    QFETCH(QString, address);
    QFETCH(QString, user);
    QFETCH(int, waitMs);
    LogonThrottle throttle;
    const LogonThrottle::Clock::time_point now = LogonThrottle::Clock::now() + 1h;
    for (const QString &f : failures) {
        const QStringList part = f.split(QLatin1Char('|'));
        throttle.failed({part.at(0), part.at(1)}, now - std::chrono::seconds(part.at(2).toInt()));
    }
    QCOMPARE(int(throttle.waitFor({address, user}, now).delay.count()), waitMs);
}

QTEST_GUILESS_MAIN(TestLogonThrottle)
#include "tst_logonthrottle.moc"
