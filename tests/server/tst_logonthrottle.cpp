#include "server/KnownAddresses.h"
#include "server/KnownAddressesFile.h"
#include "server/LogonThrottle.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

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
    void rightPasswordGivesNoTriesBack_data();
    void rightPasswordGivesNoTriesBack();
    void knownAddressGoesAhead_data();
    void knownAddressGoesAhead();
    void knownAddressTakesTheNextTurn();
    void knownAddressesAreBounded_data();
    void knownAddressesAreBounded();
    void knownAddressesFile();
    void whatLiesAtTheFilesName_data();
    void whatLiesAtTheFilesName();
};

namespace {

LogonThrottle::Attempt attemptOf(const QString &text)
{
    return {text.section(QLatin1Char('|'), 0, 0), text.section(QLatin1Char('|'), 1)};
}

// An attempt tested at once (a free try) and ended with that outcome.
void tested(LogonThrottle &throttle, const QString &text, LogonOutcome outcome)
{
    LogonThrottle::Turn turn(throttle, attemptOf(text));
    QVERIFY(turn.await({}));
    turn.settle(outcome);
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

// A throttle that keeps its known addresses in a data folder of its own, as a server reached over
// the network does, and the lines it logged; restart() stands for the server's restart.
class KeptThrottle
{
public:
    QString folder() const { return m_folder.path(); }
    QString file() const { return KnownAddressesFile::path(m_folder.path()); }
    void start()
    {
        m_throttle = std::make_unique<LogonThrottle>();
        m_throttle->keepKnownAddresses(m_folder.path(), [this](const QString &line) {
            const std::lock_guard lock(m_mutex);
            m_log.append(line);
        });
    }
    void restart()
    {
        m_throttle.reset(); // what was left to write is written
        start();
    }
    LogonThrottle &operator*() { return *m_throttle; }
    LogonThrottle *operator->() { return m_throttle.get(); }
    QString log()
    {
        const std::lock_guard lock(m_mutex);
        return m_log.join(QLatin1Char('\n'));
    }

private:
    QTemporaryDir m_folder;
    std::mutex m_mutex;
    QStringList m_log;
    std::unique_ptr<LogonThrottle> m_throttle; // gone first: its writer may still log
};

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
        turns[size_t(i)]->settle(i < endedRight ? LogonOutcome::LoggedOn : LogonOutcome::WrongPassword);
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
    first->settle(LogonOutcome::WrongPassword);
    first.reset();
    QCOMPARE(throttle.waitFor(guess).delay, 2 * LogonThrottle::kFirstWait);
}

// Guessers at 10.0.0.6 have used up 741's free tries; then 741 gives its right password (at a
// computer where it gave it before, when "known"): the guessers' wrong passwords still count, for
// the user and for their address, and the next guess waits as long as before.
void TestLogonThrottle::rightPasswordGivesNoTriesBack_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("guess");
    QTest::newRow("at the till's own computer") << "10.0.0.5|shop/741" << true << "10.0.0.7|shop/741";
    QTest::newRow("at another computer") << "10.0.0.8|shop/741" << false << "10.0.0.7|shop/741";
    QTest::newRow("at the guessers' own address") << "10.0.0.6|shop/741" << false << "10.0.0.6|shop/CASH";
    QTest::newRow("in-process") << "|shop/741" << false << "|shop/741";
}

void TestLogonThrottle::rightPasswordGivesNoTriesBack()
{
    QFETCH(QString, right);
    QFETCH(bool, known);
    QFETCH(QString, guess);
    LogonThrottle throttle;
    if (known)
        tested(throttle, right, LogonOutcome::LoggedOn);
    for (int i = 0; i < LogonThrottle::kFree; ++i)
        throttle.failed({QStringLiteral("10.0.0.6"), QStringLiteral("shop/741")});
    {
        LogonThrottle::Turn turn(throttle, attemptOf(right));
        QVERIFY(turn.await({})); // at once from a known computer, else after its turn
        turn.settle(LogonOutcome::LoggedOn);
    }
    QCOMPARE(throttle.waitFor(attemptOf(guess)).delay, LogonThrottle::kFirstWait);
}

// Passwords tried earlier as "address|user" ("+": right, "-": wrong, "=": right in a credentials
// check of no administrator, "!": refused before its password was tested), each a free try, and "~" a
// restart of the server, which keeps its known addresses in its data folder; then, while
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
    QTest::newRow("the till's own computer, logged on there again") << steps("+10.0.0.5|shop/741 +10.0.0.5|shop/741") << guess << till << true;
    QTest::newRow("another computer") << steps("+10.0.0.5|shop/741") << guess << "10.0.0.8|shop/741" << false;
    QTest::newRow("a computer where only another user logged on") << steps("+10.0.0.5|shop/CASH") << guess << till << false;
    QTest::newRow("a wrong password there since") << steps("+10.0.0.5|shop/741 -10.0.0.5|shop/741") << guess << till << false;
    QTest::newRow("a wrong password there since, the name in another case")
        << steps("+10.0.0.5|shop/741 -10.0.0.5|SHOP/741") << guess << till << false;
    QTest::newRow("the right one again") << steps("+10.0.0.5|shop/741 -10.0.0.5|shop/741 +10.0.0.5|shop/741") << guess << till << true;
    QTest::newRow("a credentials check of no administrator there") << steps("=10.0.0.5|shop/741") << guess << till << true;
    QTest::newRow("a logon there refused before its password") << steps("+10.0.0.5|shop/741 !10.0.0.5|shop/741") << guess << till << true;
    QTest::newRow("another user's wrong password there") << steps("+10.0.0.5|shop/741 -10.0.0.5|shop/CASH") << guess << till << true;
    QTest::newRow("the computer's own wrong passwords still count")
        << steps("+10.0.0.5|shop/741 -10.0.0.5|shop/A -10.0.0.5|shop/B -10.0.0.5|shop/C -10.0.0.5|shop/D -10.0.0.5|shop/E") << guess << till << false;
    QTest::newRow("while another attempt from there is being tested") << steps("+10.0.0.5|shop/741") << "10.0.0.5" << till << false;
    QTest::newRow("in-process, no address to know") << steps("+|shop/741") << guess << "|shop/741" << false;
    QTest::newRow("the till's own computer, after a restart") << steps("+10.0.0.5|shop/741 ~") << guess << till << true;
    QTest::newRow("an IPv6 till, after a restart") << steps("+fe80::5|shop/741 ~") << guess << "fe80::5|shop/741" << true;
    QTest::newRow("a wrong password there before a restart")
        << steps("+10.0.0.5|shop/741 -10.0.0.5|shop/741 ~") << guess << till << false;
    QTest::newRow("the right one again before a restart")
        << steps("+10.0.0.5|shop/741 -10.0.0.5|shop/741 +10.0.0.5|shop/741 ~") << guess << till << true;
    QTest::newRow("a wrong password there after a restart") << steps("+10.0.0.5|shop/741 ~ -10.0.0.5|shop/741") << guess << till << false;
}

void TestLogonThrottle::knownAddressGoesAhead()
{
    QFETCH(QStringList, before);
    QFETCH(QString, underWayFrom);
    QFETCH(QString, next);
    QFETCH(bool, startsAtOnce);
    const QHash<QChar, LogonOutcome> outcomes{{QLatin1Char('+'), LogonOutcome::LoggedOn},
                                              {QLatin1Char('-'), LogonOutcome::WrongPassword},
                                              {QLatin1Char('='), LogonOutcome::NotAdministrator},
                                              {QLatin1Char('!'), LogonOutcome::ClosedSet}};
    KeptThrottle kept;
    kept.start();
    for (const QString &step : before) {
        if (step == QLatin1String("~"))
            kept.restart();
        else
            tested(*kept, step.mid(1), outcomes.value(step.front()));
    }
    QCOMPARE(kept.log(), QString());
    LogonThrottle &throttle = *kept;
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
        tested(throttle, QLatin1String(till) + QLatin1Char('|') + user, LogonOutcome::LoggedOn);
    for (int i = 0; i < LogonThrottle::kFree + 4; ++i)
        throttle.failed({QStringLiteral("10.0.0.6"), user});
    LogonThrottle::Turn guesser(throttle, {QStringLiteral("10.0.0.7"), user});
    const LogonThrottle::Clock::time_point due = LogonThrottle::Clock::now() + LogonThrottle::kLongestWait + std::chrono::seconds(1);
    for (const char *till : {"10.0.0.5", "10.0.0.8"}) {
        LogonThrottle::Turn turn(throttle, {QLatin1String(till), user});
        QVERIFY(turn.await([] { return true; }));
        turn.settle(LogonOutcome::WrongPassword);
    }
    QVERIFY2(!guesser.await(goneOnceLookedPast(due)), "tested after its own wait, as if the computers' guesses had taken no turn");
    // Wrong there, the computers are known no more.
    LogonThrottle::Turn again(throttle, {QStringLiteral("10.0.0.5"), user});
    QVERIFY(!again.await([] { return true; }));
}

// What the server keeps of the addresses where users gave their right passwords, step by step as
// "user@address" (a right password), "!user@address" (a wrong one), "user@address*n" (n right
// ones, from address0 on), "user*n@address" (n users, from user0 on) and "~" (the record read back
// from the text its file keeps): which users are known where after them, and at which addresses
// some user is ("!address": none is).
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
    QTest::newRow("read back, a user's last proved stays")
        << words("741@10.0.0.*%1 741@10.0.0.0 ~ 741@10.0.1.1", perUser) << words("741@10.0.0.0 741@10.0.1.1") << words("741@10.0.0.1")
        << words("10.0.0.0 !10.0.0.1 10.0.1.1");
    QTest::newRow("read back, all users' last proved stays")
        << words("u*%1@10.0.0.1 u0@10.0.0.1 ~ u@10.0.0.2", KnownAddresses::kAll) << words("u0@10.0.0.1 u@10.0.0.2")
        << words("u1@10.0.0.1") << words("10.0.0.1 10.0.0.2");
}

void TestLogonThrottle::knownAddressesAreBounded()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, known);
    QFETCH(QStringList, unknown);
    QFETCH(QStringList, addresses);
    KnownAddresses record;
    for (const QString &step : steps) {
        if (step == QLatin1String("~")) {
            std::optional<KnownAddresses> read = KnownAddresses::fromText(record.toText());
            QVERIFY(read);
            record = std::move(*read);
            continue;
        }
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

// The known addresses' file is the server's alone and written when the known pairs change: a
// user's name of any text comes back as it was, a right password where the user is known already
// writes nothing, and a wrong one there forgets the pair in the file too.
void TestLogonThrottle::knownAddressesFile()
{
    KeptThrottle kept;
    kept.start();
    const QString user = QStringLiteral("shop/收银 1\t%0a\n");
    const QString till = QStringLiteral("10.0.0.5|") + user;
    const auto fileKnowsTheTill = [&kept, &user] {
        QFile file(kept.file());
        std::optional<KnownAddresses> read = file.open(QIODevice::ReadOnly) ? KnownAddresses::fromText(file.readAll()) : std::nullopt;
        return read && read->find(user, QStringLiteral("10.0.0.5")) != nullptr;
    };
    tested(*kept, till, LogonOutcome::LoggedOn);
    kept.restart();
    QVERIFY(fileKnowsTheTill());
    struct stat first;
    QCOMPARE(::lstat(QFile::encodeName(kept.file()).constData(), &first), 0);
    QVERIFY(S_ISREG(first.st_mode));
    QCOMPARE(first.st_mode & 07777, mode_t(0600));

    tested(*kept, till, LogonOutcome::LoggedOn);
    kept.restart();
    struct stat again;
    QCOMPARE(::lstat(QFile::encodeName(kept.file()).constData(), &again), 0);
    QVERIFY2(again.st_ino == first.st_ino, "written again for a logon that changed nothing known");

    tested(*kept, till, LogonOutcome::WrongPassword);
    kept.restart();
    QVERIFY(!fileKnowsTheTill());
    QVERIFY(!kept->knowsAddress(QStringLiteral("10.0.0.5")));
    QCOMPARE(kept.log(), QString());
}

// What lies at the known addresses' file's name when the server starts, though no server wrote it
// so: nothing is known from it, the log names it, and logons go on. Where the name can take a file
// (not a folder), the next change of the known addresses puts the server's own file there, in the
// place of a link or a pipe, and leaves the link's target as it was.
void TestLogonThrottle::whatLiesAtTheFilesName_data()
{
    QTest::addColumn<QString>("kind"); // a file, a sparse file of that many bytes, a link to a file, a pipe, a folder
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray first = "qwn6100 known addresses 1\n";
    const QByteArray till = first + "shop/741\t10.0.0.5\n";
    QByteArray tooMany = first;
    for (int i = 0; i <= KnownAddresses::kAll; ++i)
        tooMany += "u" + QByteArray::number(i) + "\t10.0.0.5\n";
    QTest::newRow("a file of another kind") << "file" << QByteArray("[Limits]\nStatementSeconds=2\n");
    QTest::newRow("a record of another form") << "file" << QByteArray("qwn6100 known addresses 2\nshop/741\t10.0.0.5\n");
    QTest::newRow("a line without its address") << "file" << QByteArray(first + "shop/741\n" + till.sliced(first.size()));
    QTest::newRow("a computer's name for an address") << "file" << QByteArray(first + "shop/741\ttill-pc\n" + till.sliced(first.size()));
    QTest::newRow("a user as no record writes one") << "file" << QByteArray(first + "SHOP/741\t10.0.0.5\n");
    QTest::newRow("more pairs than a record holds") << "file" << tooMany;
    QTest::newRow("a gigabyte") << "sparse" << QByteArray::number(qint64(1) << 30);
    QTest::newRow("a link to a record") << "link" << till;
    QTest::newRow("a pipe") << "pipe" << QByteArray();
    QTest::newRow("a folder") << "folder" << QByteArray();
}

void TestLogonThrottle::whatLiesAtTheFilesName()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    KeptThrottle kept;
    const QByteArray name = QFile::encodeName(kept.file());
    const QString target = QDir(kept.folder()).filePath(QStringLiteral("elsewhere"));
    QFile file(kind == QLatin1String("link") ? target : kept.file());
    if (kind == QLatin1String("file") || kind == QLatin1String("link")) {
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
    }
    if (kind == QLatin1String("sparse"))
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(bytes.toLongLong()));
    if (kind == QLatin1String("link"))
        QCOMPARE(::symlink(QFile::encodeName(target).constData(), name.constData()), 0);
    if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(kept.file()));

    kept.start();
    QVERIFY(!kept->knowsAddress(QStringLiteral("10.0.0.5")));
    QVERIFY2(kept.log().contains(QStringLiteral(".qwn6100-known-addresses")), qPrintable(kept.log()));
    tested(*kept, QStringLiteral("10.0.0.9|shop/742"), LogonOutcome::LoggedOn);
    QVERIFY(kept->knowsAddress(QStringLiteral("10.0.0.9")));
    kept.restart();
    if (kind == QLatin1String("folder")) {
        QVERIFY2(kept.log().contains(QStringLiteral("cannot be written")), qPrintable(kept.log()));
        QVERIFY(!kept->knowsAddress(QStringLiteral("10.0.0.9")));
        return;
    }
    QVERIFY2(kept->knowsAddress(QStringLiteral("10.0.0.9")), qPrintable(kept.log()));
    QVERIFY(!kept->knowsAddress(QStringLiteral("10.0.0.5")));
    struct stat seen;
    QCOMPARE(::lstat(name.constData(), &seen), 0);
    QVERIFY(S_ISREG(seen.st_mode));
    QCOMPARE(seen.st_mode & 07777, mode_t(0600));
    if (kind == QLatin1String("link")) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }
}

QWN_TEST_GUILESS_MAIN(TestLogonThrottle)
#include "tst_logonthrottle.moc"
