#include "server/KnownAddresses.h"
#include "server/LogonThrottle.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

#include <functional>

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
    void knownAddressGoesAhead_data();
    void knownAddressGoesAhead();
    void knownAddressTakesTheNextTurn();
    void knownAddressesAreBounded_data();
    void knownAddressesAreBounded();
};

namespace {

LogonThrottle::Attempt attemptOf(const QString &text)
{
    return {text.section(QLatin1Char('|'), 0, 0), text.section(QLatin1Char('|'), 1)};
}

// An attempt tested at once (a free try) and ended with its password right or wrong.
void tested(LogonThrottle &throttle, const QString &text, bool right)
{
    LogonThrottle::Turn turn(throttle, attemptOf(text));
    QVERIFY(turn.await({}));
    if (right)
        turn.right();
    else
        turn.wrong();
}

// A client that stays while it is looked at before `due`, and is gone at the next look after one
// at or past it: an attempt that waits beyond `due` ends there.
std::function<bool()> goneOnceLookedPast(LogonThrottle::Clock::time_point due)
{
    return [due, lookedPast = false]() mutable {
        if (lookedPast)
            return true;
        lookedPast = LogonThrottle::Clock::now() >= due;
        return false;
    };
}

} // namespace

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
    const auto attempt = attemptOf;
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
    QVERIFY2(!second.await(goneOnceLookedPast(due)), "tested while the attempt before it was still being tested");
    first->wrong();
    first.reset();
    QCOMPARE(throttle.waitFor(guess).delay, 2 * LogonThrottle::kFirstWait);
}

// Passwords tried earlier as "address|user" ("+": right, "-": wrong), each a free try; then, while
// an attempt of the user from an address is being tested, guessers from 10.0.0.6 have used up the
// user's free tries: whether the next attempt is tested at once or waits its turn behind them.
void TestLogonThrottle::knownAddressGoesAhead_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("underWayFrom");
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("startsAtOnce");
    const QString till = QStringLiteral("10.0.0.5|shop/741");
    const QString guess = QStringLiteral("10.0.0.7");
    const auto steps = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    QTest::newRow("the till's own computer") << steps("+10.0.0.5|shop/741") << guess << till << true;
    QTest::newRow("user names ignore case") << steps("+10.0.0.5|shop/741") << guess << "10.0.0.5|SHOP/741" << true;
    QTest::newRow("another computer") << steps("+10.0.0.5|shop/741") << guess << "10.0.0.8|shop/741" << false;
    QTest::newRow("a computer where only another user logged on") << steps("+10.0.0.5|shop/CASH") << guess << till << false;
    QTest::newRow("a wrong password there since") << steps("+10.0.0.5|shop/741 -10.0.0.5|shop/741") << guess << till << false;
    QTest::newRow("the right one again") << steps("+10.0.0.5|shop/741 -10.0.0.5|shop/741 +10.0.0.5|shop/741") << guess << till << true;
    QTest::newRow("another user's wrong password there") << steps("+10.0.0.5|shop/741 -10.0.0.5|shop/CASH") << guess << till << true;
    QTest::newRow("the computer's own wrong passwords still count")
        << steps("+10.0.0.5|shop/741 -10.0.0.5|shop/A -10.0.0.5|shop/B -10.0.0.5|shop/C -10.0.0.5|shop/D -10.0.0.5|shop/E") << guess << till << false;
    QTest::newRow("while another attempt from there is being tested") << steps("+10.0.0.5|shop/741") << "10.0.0.5" << till << false;
    QTest::newRow("in-process, no address to know") << steps("+|shop/741") << guess << "|shop/741" << false;
}

void TestLogonThrottle::knownAddressGoesAhead()
{
    QFETCH(QStringList, before);
    QFETCH(QString, underWayFrom);
    QFETCH(QString, next);
    QFETCH(bool, startsAtOnce);
    LogonThrottle throttle;
    for (const QString &step : before)
        tested(throttle, step.mid(1), step.startsWith(QLatin1Char('+')));
    const QString user = next.section(QLatin1Char('|'), 1);
    LogonThrottle::Turn underWay(throttle, {underWayFrom, user});
    QVERIFY(underWay.await({}));
    for (int i = 0; i < LogonThrottle::kFree; ++i)
        throttle.failed({QStringLiteral("10.0.0.6"), user});
    // A client that is gone as soon as its attempt would wait: await tells whether it had to.
    LogonThrottle::Turn turn(throttle, attemptOf(next));
    QCOMPARE(turn.await([] { return true; }), startsAtOnce);
}

// The user has given its right password at two computers, and guessers elsewhere have made every
// further attempt wait the longest. A guesser has been waiting its turn when wrong passwords come
// from both computers at once: they are tested ahead of it, and each takes the next turn of the
// user's waiting attempts, so that the guesser waits one longest wait for each of them after its
// own. Its client is looked at once past the end of its own wait and the leeway of a second, and
// leaves at the next look.
void TestLogonThrottle::knownAddressTakesTheNextTurn()
{
    LogonThrottle throttle;
    const QString user = QStringLiteral("shop/741");
    for (const char *till : {"10.0.0.5", "10.0.0.8"})
        tested(throttle, QLatin1String(till) + QLatin1Char('|') + user, true);
    for (int i = 0; i < LogonThrottle::kFree + 4; ++i)
        throttle.failed({QStringLiteral("10.0.0.6"), user});
    LogonThrottle::Turn guesser(throttle, {QStringLiteral("10.0.0.7"), user});
    const LogonThrottle::Clock::time_point due = LogonThrottle::Clock::now() + LogonThrottle::kLongestWait + std::chrono::seconds(1);
    for (const char *till : {"10.0.0.5", "10.0.0.8"}) {
        LogonThrottle::Turn turn(throttle, {QLatin1String(till), user});
        QVERIFY(turn.await([] { return true; }));
        turn.wrong();
    }
    QVERIFY2(!guesser.await(goneOnceLookedPast(due)), "tested after its own wait, as if the computers' guesses had taken no turn");
    // Wrong there, the computers are known no more.
    LogonThrottle::Turn again(throttle, {QStringLiteral("10.0.0.5"), user});
    QVERIFY(!again.await([] { return true; }));
}

// What the server keeps of the addresses where users gave their right passwords, step by step as
// "user@address" (a right password), "!user@address" (a wrong one), "user@address*n" (n right
// ones, from address0 on) and "user*n@address" (n users, from user0 on): which users are known
// where after them, and at which addresses some user is ("!address": none is).
void TestLogonThrottle::knownAddressesAreBounded_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("known");
    QTest::addColumn<QStringList>("unknown");
    QTest::addColumn<QStringList>("addresses");
    const auto words = [](const char *text, int n = 0) {
        const QString t = QString::fromLatin1(text);
        return (n > 0 ? t.arg(n) : t).split(QLatin1Char(' '));
    };
    const int perUser = KnownAddresses::kPerUser;
    QTest::newRow("a wrong password forgets that user there alone")
        << words("741@a 742@a 741@b !741@a") << words("742@a 741@b") << words("741@a") << words("a b");
    QTest::newRow("the last user there forgotten, the address with it")
        << words("741@a 741@b !741@a") << words("741@b") << words("741@a") << words("!a b");
    QTest::newRow("a user keeps its most recent addresses")
        << words("741@a*%1 741@new", perUser) << words("741@a1 741@new") << words("741@a0") << words("!a0 a1 new");
    QTest::newRow("a right password again keeps an address")
        << words("741@a*%1 741@a0 741@new", perUser) << words("741@a0 741@new") << words("741@a1") << words("a0 !a1");
    QTest::newRow("one user's new addresses push out none of another's")
        << words("742@x 741@a*%1", 3 * perUser) << words("742@x") << words("741@a0") << words("x");
    QTest::newRow("all users together") << words("u*%1@x u@y", KnownAddresses::kAll) << words("u1@x u@y") << words("u0@x") << words("x y");
}

void TestLogonThrottle::knownAddressesAreBounded()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, known);
    QFETCH(QStringList, unknown);
    QFETCH(QStringList, addresses);
    KnownAddresses record;
    for (const QString &step : steps) {
        const bool wrong = step.startsWith(QLatin1Char('!'));
        const QString user = step.section(QLatin1Char('@'), 0, 0).remove(QLatin1Char('!'));
        const QString address = step.section(QLatin1Char('@'), 1);
        const QString counted = user.contains(QLatin1Char('*')) ? user : address;
        const int times = counted.contains(QLatin1Char('*')) ? counted.section(QLatin1Char('*'), 1).toInt() : 0;
        for (int i = 0; i < std::max(times, 1); ++i) {
            const auto nth = [&](const QString &name) {
                return times > 0 && name == counted ? name.section(QLatin1Char('*'), 0, 0) + QString::number(i) : name;
            };
            if (wrong)
                record.failed(nth(user), nth(address));
            else
                record.proved(nth(user), nth(address));
        }
    }
    const auto isKnown = [&record](const QString &pair) {
        return record.find(pair.section(QLatin1Char('@'), 0, 0), pair.section(QLatin1Char('@'), 1)) != nullptr;
    };
    for (const QString &pair : known)
        QVERIFY2(isKnown(pair), qPrintable(pair));
    for (const QString &pair : unknown)
        QVERIFY2(!isKnown(pair), qPrintable(pair));
    for (const QString &address : addresses) {
        const bool none = address.startsWith(QLatin1Char('!'));
        QVERIFY2(record.knowsAddress(address.mid(none ? 1 : 0)) != none, qPrintable(address));
    }
}

QWN_TEST_GUILESS_MAIN(TestLogonThrottle)
#include "tst_logonthrottle.moc"
