#include "common/LookupLists.h"
#include "data/SocketConnection.h"
#include "tests/support/AccountSetFixture.h"

#include <functional>

#include <QTest>

using namespace qwn;

// Each picker list reads its key and name columns in the order the table holds its rows, the
// texts as stored (a name kept with its blanks, a missing name empty).
class TestLookupLists : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsKeysAndNamesInTableOrder_data();
    void readsKeysAndNamesInTableOrder();
    void usersAndTheirNames();
};

using ListOf = std::function<QList<LookupEntry>(const LookupLists &)>;
Q_DECLARE_METATYPE(ListOf)

void TestLookupLists::readsKeysAndNamesInTableOrder_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("inserts");
    QTest::addColumn<ListOf>("list");
    QTest::addColumn<QStringList>("expected"); // key|name

    QTest::newRow("warehouses") << QStringLiteral("Cabinet")
                                << QStringList{QStringLiteral("insert into Cabinet(Name, CType) values('零售库 ', '常温')"),
                                               QStringLiteral("insert into Cabinet(Name) values('阴凉库')"),
                                               QStringLiteral("insert into Cabinet(CType) values('冷藏')")}
                                << ListOf(&LookupLists::warehouses)
                                << QStringList{QStringLiteral("1|零售库 "), QStringLiteral("2|阴凉库"), QStringLiteral("3|")};
    QTest::newRow("employees") << QStringLiteral("employee")
                               << QStringList{QStringLiteral("insert into employee(UserID, UserName) values('Z9', '王五')"),
                                              QStringLiteral("insert into employee(UserID, UserName) values('A1', '李四')")}
                               << ListOf(&LookupLists::employees)
                               << QStringList{QStringLiteral("Z9|王五"), QStringLiteral("A1|李四")};
    QTest::newRow("pay ways") << QStringLiteral("PayWay")
                              << QStringList{QStringLiteral("insert into PayWay(PayName) values('医保卡')"),
                                             QStringLiteral("insert into PayWay(PayName) values('现金')")}
                              << ListOf(&LookupLists::payWays)
                              << QStringList{QStringLiteral("1|医保卡"), QStringLiteral("2|现金")};
    QTest::newRow("units") << QStringLiteral("DrugUnit")
                           << QStringList{QStringLiteral("insert into DrugUnit(Name) values('盒')"),
                                          QStringLiteral("insert into DrugUnit(Name) values('瓶')")}
                           << ListOf(&LookupLists::units) << QStringList{QStringLiteral("1|盒"), QStringLiteral("2|瓶")};
    QTest::newRow("categories") << QStringLiteral("DrugType")
                                << QStringList{QStringLiteral("insert into DrugType(CodeID, Name) values('02', '中成药')"),
                                               QStringLiteral("insert into DrugType(CodeID, Name) values('01', '西药')")}
                                << ListOf(&LookupLists::categories)
                                << QStringList{QStringLiteral("02|中成药"), QStringLiteral("01|西药")};
    QTest::newRow("kinds") << QStringLiteral("DrugKind")
                           << QStringList{QStringLiteral("insert into DrugKind(Name) values('处方药')"),
                                          QStringLiteral("insert into DrugKind(Name) values('非处方药')")}
                           << ListOf(&LookupLists::kinds)
                           << QStringList{QStringLiteral("1|处方药"), QStringLiteral("2|非处方药")};
}

void TestLookupLists::readsKeysAndNamesInTableOrder()
{
    QFETCH(QString, table);
    QFETCH(QStringList, inserts);
    QFETCH(ListOf, list);
    QFETCH(QStringList, expected);
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    // The template's rows go, and the keys count from 1 again.
    c.execute(QStringLiteral("UserQry"), QStringLiteral("TRUNCATE TABLE ") + table);
    for (const QString &insert : inserts)
        c.execute(QStringLiteral("UserQry"), insert);
    QStringList read;
    for (const LookupEntry &entry : list(LookupLists(c)))
        read << entry.key + u'|' + entry.name;
    QCOMPARE(read, expected);
}

// The users are the system's own: the fixture's administrator and the one added after it.
void TestLookupLists::usersAndTheirNames()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    const QList<LookupEntry> before = LookupLists(c).users();
    QVERIFY(!before.isEmpty());
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into UserInfo(UserID, UserName) values('B7', ' 赵六 ')"));
    const QList<LookupEntry> users = LookupLists(c).users();
    QCOMPARE(users.size(), before.size() + 1);
    QCOMPARE(users.last().key, QStringLiteral("B7"));
    QCOMPARE(LookupLists::names(users).last(), QStringLiteral(" 赵六 "));
    QCOMPARE(LookupLists::trimmedNames(users).last(), QStringLiteral("赵六"));
    QCOMPARE(LookupLists::names(users).first(), before.first().name);
}

QTEST_GUILESS_MAIN(TestLookupLists)
#include "tst_lookuplists.moc"
