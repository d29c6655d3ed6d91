#include "server/LogonThrottle.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;
using namespace std::chrono_literals;

class TestLogonThrottle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void waits_data();
    void waits();
    void triesUnderWay_data();
    void triesUnderWay();
    void waitedTriesOneAtATime();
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

// Attempts whose passwords are being tested take the free tries of their user and address: right
// ones give theirs back when they end, wrong ones count as failures from then on. The next attempt
// either starts at once or waits for a try.
void TestLogonThrottle::triesUnderWay_data()
{
    QTest::addColumn<QStringList>("underWay"); // "address|user", each tested at once
    QTest::addColumn<int>("endedRight");       // the first ones of them end so
    QTest::addColumn<int>("endedWrong");       // and the next ones so
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("startsAtOnce");
    const QStringList five(5, QStringLiteral("10.0.0.5|shop/741"));
    QTest::newRow("five tested together, the sixth waits") << five << 0 << 0 << "10.0.0.5|shop/741" << false;
    QTest::newRow("a right one gives its try back") << five << 1 << 0 << "10.0.0.5|shop/741" << true;
    QTest::newRow("a wrong one keeps it as a failure") << five << 0 << 1 << "10.0.0.5|shop/741" << false;
    QTest::newRow("the user's tries from another address") << five << 0 << 0 << "10.0.0.6|shop/741" << false;
    QTest::newRow("the address's tries for another user")
        << QStringList{QStringLiteral("10.0.0.5|shop/A"), QStringLiteral("10.0.0.5|shop/B"), QStringLiteral("10.0.0.5|shop/C"),
                       QStringLiteral("10.0.0.5|shop/D"), QStringLiteral("10.0.0.5|shop/E")}
        << 0 << 0
        << "10.0.0.5|shop/F" << false;
    QTest::newRow("others are not held up") << five << 0 << 0 << "10.0.0.6|shop/CASH" << true;
    QTest::newRow("in-process, by the user") << QStringList(5, QStringLiteral("|shop/741")) << 2 << 0 << "|shop/741" << true;
}

void TestLogonThrottle::triesUnderWay()
{
    QFETCH(QStringList, underWay);
    QFETCH(int, endedRight);
    QFETCH(int, endedWrong);
    QFETCH(QString, next);
    QFETCH(bool, startsAtOnce);
    LogonThrottle throttle;
    const auto attempt = [](const QString &text) {
        return LogonThrottle::Attempt{text.section(QLatin1Char('|'), 0, 0), text.section(QLatin1Char('|'), 1)};
    };
    // A client that is gone as soon as its attempt would wait: await tells whether it had to.
    const auto goneOnceWaiting = [] { return true; };
    std::vector<std::unique_ptr<LogonThrottle::Turn>> turns;
    for (const QString &a : underWay) {
        turns.push_back(std::make_unique<LogonThrottle::Turn>(throttle, attempt(a)));
        QVERIFY(turns.back()->await(goneOnceWaiting));
    }
    for (int i = 0; i < endedRight + endedWrong; ++i) {
        if (i >= endedRight)
            turns[size_t(i)]->wrong();
        turns[size_t(i)].reset();
    }
    LogonThrottle::Turn turn(throttle, attempt(next));
    QCOMPARE(turn.await(goneOnceWaiting), startsAtOnce);
    QCOMPARE(int(throttle.waitFor(attempt(next)).delay.count()), 0);
}

// Past the free tries, an attempt whose wait is over still waits while another of its address is
// being tested, however long that test takes (on a busy machine, longer than a wait): the next wait
// then follows from its failure. The second attempt here could start by `due` if it did not wait
// for the first; its client is looked at once past that moment and leaves at the next look.
void TestLogonThrottle::waitedTriesOneAtATime()
{
    LogonThrottle throttle;
    const LogonThrottle::Attempt guess{QStringLiteral("10.0.0.5"), QStringLiteral("shop/741")};
    for (int i = 0; i < LogonThrottle::kFree; ++i)
        throttle.failed(guess);
    auto first = std::make_unique<LogonThrottle::Turn>(throttle, guess);
    QVERIFY(first->await({})); // after its wait, being tested from now on
    LogonThrottle::Turn second(throttle, LogonThrottle::Attempt{guess.address, QStringLiteral("shop/CASH")});
    const LogonThrottle::Clock::time_point due = LogonThrottle::Clock::now() + LogonThrottle::kFirstWait;
    bool lookedPastDue = false;
    const auto goneOncePastDue = [&] {
        if (lookedPastDue)
            return true;
        lookedPastDue = LogonThrottle::Clock::now() >= due;
        return false;
    };
    QVERIFY2(!second.await(goneOncePastDue), "tested while the attempt before it was still being tested");
    first->wrong();
    first.reset();
    QCOMPARE(throttle.waitFor(guess).delay, 2 * LogonThrottle::kFirstWait);
}

QWN_TEST_GUILESS_MAIN(TestLogonThrottle)
#include "tst_logonthrottle.moc"
