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

// The life of one record, seen from a second connection.
void TestOnlineUsers::inUse()
{
    auto now = std::chrono::steady_clock::time_point{};
    OnlineUsers users([&] { return now; });
    const QString who = QStringLiteral("张三");

    QVERIFY(!users.inUseElsewhere(2, who));
    users.add(1, who, QStringLiteral("PC1"), QStringLiteral("10.0.0.1"), QStringLiteral("2026-12-12 09:00:00"));
    QVERIFY(users.inUseElsewhere(2, who));
    QVERIFY(users.inUseElsewhere(2, QStringLiteral(" 张三 "))); // names compare trimmed
    QVERIFY(!users.inUseElsewhere(1, who));                      // a re-login on the same client

    now += 29s;
    QVERIFY(users.inUseElsewhere(2, who));
    now += 2s; // not renewed for 31 s: the client is gone
    QVERIFY(!users.inUseElsewhere(2, who));
    users.add(1, who, QStringLiteral("PC1"), QStringLiteral("10.0.0.1"), QStringLiteral("2026-12-12 09:00:00"));
    QVERIFY(users.inUseElsewhere(2, who)); // renewed
    QCOMPARE(users.records().size(), 1);

    users.remove(3, who); // another connection cannot remove this record
    QVERIFY(users.inUseElsewhere(2, who));
    users.remove(1, who);
    QVERIFY(!users.inUseElsewhere(2, who));

    users.add(1, who, QString(), QString(), QString());
    users.connectionClosed(1); // a clean exit never calls DelUserLogin
    QVERIFY(!users.inUseElsewhere(2, who));
}

QWN_TEST_GUILESS_MAIN(TestOnlineUsers)
#include "tst_onlineusers.moc"
