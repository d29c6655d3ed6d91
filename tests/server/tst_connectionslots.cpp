#include "server/ConnectionSlots.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

#include <vector>

using namespace qwn;

namespace {

QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '));
}

} // namespace

class TestConnectionSlots : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fullPoolClosesAStranger_data();
    void fullPoolClosesAStranger();
    void loggedOnPlacesAreCapped_data();
    void loggedOnPlacesAreCapped();
};

// Connections arrive from addresses in order (a "*" after one: it logs on right away); with the
// pool before logon full, those whose places went to newer ones, and which limit each is told took
// its place (its address's share, or the whole pool). At the known addresses a user has logged on
// before and failed no logon since.
void TestConnectionSlots::fullPoolClosesAStranger_data()
{
    QTest::addColumn<int>("pool");
    QTest::addColumn<int>("share"); // of one address
    QTest::addColumn<QStringList>("known");
    QTest::addColumn<QStringList>("arrivals");
    QTest::addColumn<QList<int>>("closed");
    QTest::addColumn<QStringList>("limits");
    const QStringList none;
    QTest::newRow("an address's full share gives up its oldest") << 10 << 2 << none << words("a a a") << QList<int>{0} << words("share");
    QTest::newRow("a full pool, the address holding the most") << 3 << 3 << none << words("a b a c") << QList<int>{0} << words("pool");
    QTest::newRow("of addresses holding alike, the one that came first") << 3 << 3 << none << words("b a c d") << QList<int>{0}
                                                                         << words("pool");
    // Strangers of two addresses go on arriving; the till from a third keeps its place.
    QTest::newRow("a till among strangers") << 4 << 2 << none << words("a a b b till a b a b") << QList<int>{0, 2, 1, 3, 5}
                                            << words("pool pool pool pool pool");
    QTest::newRow("a logged-on connection leaves the pool") << 2 << 2 << none << words("a a* a a") << QList<int>{0} << words("share");
    // Strangers from ever new addresses, each holding as much as the till's computer, which came first.
    QTest::newRow("a known till among strangers from many addresses")
        << 3 << 3 << words("till") << words("till a b c d e") << QList<int>{1, 2, 3} << words("pool pool pool");
    QTest::newRow("a known till's own share") << 10 << 2 << words("till") << words("till till till") << QList<int>{0} << words("share");
    QTest::newRow("known addresses alone, the one holding the most") << 3 << 3 << words("k l") << words("k l l m") << QList<int>{1}
                                                                     << words("pool");
}

void TestConnectionSlots::fullPoolClosesAStranger()
{
    QFETCH(int, pool);
    QFETCH(int, share);
    QFETCH(QStringList, known);
    QFETCH(QStringList, arrivals);
    QFETCH(QList<int>, closed);
    QFETCH(QStringList, limits);
    ServerSettings settings;
    settings.sessionsBeforeLogon = pool;
    settings.sessionsBeforeLogonPerAddress = share;
    ConnectionSlots slots(settings, [&known](const QString &address) { return known.contains(address); });
    std::vector<ConnectionSlots::Ticket> tickets;
    QList<int> closedInOrder;
    for (QString address : arrivals) {
        const bool logsOn = address.endsWith(QLatin1Char('*'));
        address.remove(QLatin1Char('*'));
        QString refusal;
        tickets.push_back(slots.admit({address}, &refusal));
        QVERIFY2(tickets.back(), qPrintable(refusal));
        if (logsOn)
            QCOMPARE(slots.logOn(tickets.back(), QStringLiteral("shop/741")), std::nullopt);
        for (int i = 0; i < int(tickets.size()); ++i) {
            if (tickets[size_t(i)]->takenForAnother() && !closedInOrder.contains(i))
                closedInOrder.append(i);
        }
    }
    QCOMPARE(closedInOrder, closed);
    // The refusal's first line in the server's words, then the setting that holds the limit.
    const QMap<QString, QStringList> told{
        {QStringLiteral("share"), {QStringLiteral("这台电脑等待登录的连接过多，请稍后再试"), QStringLiteral("[Limits] SessionsBeforeLogonPerAddress of")}},
        {QStringLiteral("pool"), {QStringLiteral("服务器等待登录的连接已满，请稍后再试"), QStringLiteral("[Limits] SessionsBeforeLogon of")}}};
    for (int i = 0; i < int(tickets.size()); ++i) {
        const QString refusal = slots.takenRefusal(tickets[size_t(i)]);
        const qsizetype order = closedInOrder.indexOf(i);
        if (order < 0) {
            QCOMPARE(refusal, QString());
            continue;
        }
        const QStringList expected = told.value(limits.at(order));
        QCOMPARE(refusal.section(QLatin1Char('\n'), 0, 0), expected.at(0));
        QVERIFY2(refusal.section(QLatin1Char('\n'), 1).contains(expected.at(1)), qPrintable(refusal));
    }
    QCOMPARE(slots.live(), int(arrivals.size()) - int(closed.size()));
    for (const ConnectionSlots::Ticket &t : tickets)
        slots.release(t);
    QCOMPARE(slots.live(), 0);
}

// Logons one after another as "address|user" ("-n": the n-th connection goes; "n>user": the n-th
// logs on again as another user), with two places per user and per address: which were refused.
void TestConnectionSlots::loggedOnPlacesAreCapped_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("refusals"); // the refusal's first line, or empty, for each step
    const QString user = QStringLiteral("这个用户登录的连接过多，请稍后再试");
    const QString address = QStringLiteral("这台电脑的连接过多，请稍后再试");
    const QString in;
    QTest::newRow("per user, over addresses") << words("a|shop/741 b|SHOP/741 c|shop/741") << QStringList{in, in, user};
    QTest::newRow("per address, loopback too") << words("127.0.0.1|u 127.0.0.1|v 127.0.0.1|w b|w") << QStringList{in, in, address, in};
    QTest::newRow("a place given back") << words("a|u b|u -0 c|u") << QStringList(4, in);
    QTest::newRow("a logon again as another user moves its place") << words("a|u b|u 0>v c|u d|v") << QStringList(5, in);
}

void TestConnectionSlots::loggedOnPlacesAreCapped()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, refusals);
    ServerSettings settings;
    settings.sessionsPerUser = 2;
    settings.connectionsPerAddress = 2;
    ConnectionSlots slots(settings);
    std::vector<ConnectionSlots::Ticket> tickets;
    for (int i = 0; i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        std::optional<QString> refusal;
        if (step.startsWith(QLatin1Char('-'))) {
            slots.release(tickets.at(step.mid(1).toUInt()));
        } else if (step.contains(QLatin1Char('>'))) {
            refusal = slots.logOn(tickets.at(step.section(QLatin1Char('>'), 0, 0).toUInt()), step.section(QLatin1Char('>'), 1));
        } else {
            QString refused;
            tickets.push_back(slots.admit({step.section(QLatin1Char('|'), 0, 0)}, &refused));
            refusal = slots.logOn(tickets.back(), step.section(QLatin1Char('|'), 1));
        }
        QCOMPARE(refusal.value_or(QString()).section(QLatin1Char('\n'), 0, 0), refusals.at(i));
    }
}

QWN_TEST_GUILESS_MAIN(TestConnectionSlots)
#include "tst_connectionslots.moc"
