#include "server/OnlineUsers.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;
using namespace std::chrono_literals;

class TestOnlineUsers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void inUse();
};

// The life of one record, seen from a second connection; and the same name in another set.
void TestOnlineUsers::inUse()
{
    auto now = std::chrono::steady_clock::time_point{};
    OnlineUsers users([&] { return now; });
    const QString set = QStringLiteral("shopa");
    const QString otherSet = QStringLiteral("shopb");
    const QString who = QStringLiteral("张三");

    QVERIFY(!users.inUseElsewhere(2, set, who));
    users.add(1, set, who, QStringLiteral("PC1"), QStringLiteral("10.0.0.1"), QStringLiteral("2026-12-12 09:00:00"));
    QVERIFY(users.inUseElsewhere(2, set, who));
    QVERIFY(users.inUseElsewhere(2, set, QStringLiteral(" 张三 "))); // names compare trimmed
    QVERIFY(!users.inUseElsewhere(1, set, who));                      // a re-login on the same client
    QVERIFY(!users.inUseElsewhere(2, otherSet, who));                 // another set's user of that name

    now += 29s;
    QVERIFY(users.inUseElsewhere(2, set, who));
    now += 2s; // not renewed for 31 s: the client is gone
    QVERIFY(!users.inUseElsewhere(2, set, who));
    users.add(1, set, who, QStringLiteral("PC1"), QStringLiteral("10.0.0.1"), QStringLiteral("2026-12-12 09:00:00"));
    QVERIFY(users.inUseElsewhere(2, set, who)); // renewed
    QCOMPARE(users.records().size(), 1);

    users.add(2, otherSet, who, QStringLiteral("PC2"), QStringLiteral("10.0.0.2"), QStringLiteral("2026-12-12 09:00:00"));
    users.remove(3, set, who); // another connection cannot remove this record
    users.remove(1, otherSet, who); // nor this connection another set's
    QVERIFY(users.inUseElsewhere(3, set, who));
    users.remove(1, set, who);
    QVERIFY(!users.inUseElsewhere(3, set, who));
    QVERIFY(users.inUseElsewhere(3, otherSet, who)); // the other set's user stays on

    users.add(1, set, who, QString(), QString(), QString());
    users.connectionClosed(1); // a clean exit never calls DelUserLogin
    QVERIFY(!users.inUseElsewhere(3, set, who));
    QVERIFY(users.inUseElsewhere(3, otherSet, who));
}

QWN_TEST_GUILESS_MAIN(TestOnlineUsers)
#include "tst_onlineusers.moc"
