/*
 * Checks the picker lists that LookupLists reads over the connection of one shared account-set
 * fixture. Most rows go through a single data-driven test: it truncates one table, runs that row's
 * inserts, reads the row's list from a fresh LookupLists and compares the key|name pairs with the
 * expected ones. initTestCase makes the fixture once and cleanupTestCase drops it, so the tests
 * share the fixture's data. Each test therefore empties the tables it reads before filling them.
 * Separate tests cover the users list with its plain and trimmed names, the whole-name supplier
 * check, and the pinyin-ordered lists opened into a ClientDataSet.
 */
#include "common/LookupLists.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/GuardedTest.h"

#include <functional>
#include <memory>

#include <QTest>

using namespace qwn;

// Each picker list reads its key and name columns in the order the table holds its rows (or by the
// order its name gives), the texts as stored (a name kept with its blanks, a missing name empty).
class TestLookupLists : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The fixture is built once for the whole run, not once per test, so state left by one test
    // stays in place until refill truncates that table.
    void initTestCase() { m_set = std::make_unique<test::AccountSetFixture>(); }
    void cleanupTestCase() { m_set.reset(); }

    void readsKeysAndNamesInTheirOrder_data();
    void readsKeysAndNamesInTheirOrder();
    void usersAndTheirNames();
    void supplierExists_data();
    void supplierExists();
    void opensALookUpBoxListByPinyin_data();
    void opensALookUpBoxListByPinyin();

private:
    // Empties the table (the template's rows go, and the keys count from 1 again) and fills it.
    void refill(const QString &table, const QStringList &inserts);

    // Owned fixture. It is empty before initTestCase and after cleanupTestCase, and every test
    // function reads the connection from it between those two calls.
    std::unique_ptr<test::AccountSetFixture> m_set;
};

using ListOf = std::function<QList<LookupEntry>(const LookupLists &)>;
// Declaring the metatype lets a data row carry a callable. One test body can then read any list,
// whether the row names a member function directly or uses a lambda that passes an argument such
// as a parent code.
Q_DECLARE_METATYPE(ListOf)
using OpenList = void (LookupLists::*)(ClientDataSet &) const;
// Same for the member-pointer column, so the open test calls openSuppliersByPinyin or
// openMembersByPinyin through (lists.*open).
Q_DECLARE_METATYPE(OpenList)

namespace {

// The values go into the statement as they stand, so callers pass ready SQL literals and double a
// quote themselves, as in 'a''b'. For example, insert("PayWay", "PayName", "'现金'") gives insert
// into PayWay(PayName) values('现金').
QString insert(const char *table, const char *columns, const QString &values)
{
    return QStringLiteral("insert into %1(%2) values(%3)").arg(QLatin1String(table), QLatin1String(columns), values);
}

// One insert a name into the name column; "" inserts a row without a name.
QStringList named(const char *table, const char *column, const QStringList &names)
{
    QStringList inserts;
    // An empty name becomes the NULL literal rather than an empty string. Those NULL rows are
    // where the expected entries with nothing after the bar, such as "3|", come from.
    for (const QString &name : names)
        inserts << insert(table, column, name.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + name + QLatin1Char('\''));
    return inserts;
}

} // namespace

void TestLookupLists::refill(const QString &table, const QStringList &inserts)
{
    // Every statement goes through the fixture's connection under the same "UserQry" name.
    SocketConnection &c = m_set->connection();
    c.execute(QStringLiteral("UserQry"), QStringLiteral("TRUNCATE TABLE ") + table);
    // The inserts run in list order, so in a table with a counting key the nth insert gets key n,
    // and that key appears in the expected strings.
    for (const QString &statement : inserts)
        c.execute(QStringLiteral("UserQry"), statement);
}

void TestLookupLists::readsKeysAndNamesInTheirOrder_data()
{
    // The table the row empties and refills, before its list is read.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("inserts");
    // The list to read, called with a LookupLists built on the fixture's connection.
    QTest::addColumn<ListOf>("list");
    QTest::addColumn<QStringList>("expected"); // key|name

    // The first name keeps its trailing blank in the result. The third row sets only CType, so its
    // NULL Name reads back as an empty name under key 3.
    QTest::newRow("warehouses") << QStringLiteral("Cabinet")
                                << QStringList{QStringLiteral("insert into Cabinet(Name, CType) values('零售库 ', '常温')"),
                                               QStringLiteral("insert into Cabinet(Name) values('阴凉库')"),
                                               QStringLiteral("insert into Cabinet(CType) values('冷藏')")}
                                << ListOf(&LookupLists::warehouses)
                                << QStringList{QStringLiteral("1|零售库 "), QStringLiteral("2|阴凉库"), QStringLiteral("3|")};
    // Keys here are the UserID texts. Z9 comes before A1, so the list follows the table's row
    // order and is not sorted by key.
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
    QTest::newRow("units") << QStringLiteral("DrugUnit") << named("DrugUnit", "Name", {QStringLiteral("盒"), QStringLiteral("瓶")})
                           << ListOf(&LookupLists::units) << QStringList{QStringLiteral("1|盒"), QStringLiteral("2|瓶")};
    // Again 02 before 01: the categories are not sorted by CodeID.
    QTest::newRow("categories") << QStringLiteral("DrugType")
                                << QStringList{QStringLiteral("insert into DrugType(CodeID, Name) values('02', '中成药')"),
                                               QStringLiteral("insert into DrugType(CodeID, Name) values('01', '西药')")}
                                << ListOf(&LookupLists::categories)
                                << QStringList{QStringLiteral("02|中成药"), QStringLiteral("01|西药")};
    QTest::newRow("kinds") << QStringLiteral("DrugKind") << named("DrugKind", "Name", {QStringLiteral("处方药"), QStringLiteral("非处方药")})
                           << ListOf(&LookupLists::kinds)
                           << QStringList{QStringLiteral("1|处方药"), QStringLiteral("2|非处方药")};

    // The lists ordered by name: a missing name first, Latin letters before Chinese ones, which
    // follow their pinyin.
    QTest::newRow("units by name") << QStringLiteral("DrugUnit")
                                   << named("DrugUnit", "Name", {QStringLiteral("盒"), QStringLiteral("Box"), QString(), QStringLiteral("瓶")})
                                   << ListOf(&LookupLists::unitsByName)
                                   << QStringList{QStringLiteral("3|"), QStringLiteral("2|Box"), QStringLiteral("1|盒"), QStringLiteral("4|瓶")};
    // Latin Gel comes first, then the Chinese names by pinyin: 胶囊 (jiao) before 片剂 (pian),
    // although 片剂 has the lower key.
    QTest::newRow("dosage forms by name")
        << QStringLiteral("MedicamentType") << named("MedicamentType", "Name", {QStringLiteral("片剂"), QStringLiteral("胶囊"), QStringLiteral("Gel")})
        << ListOf([](const LookupLists &l) { return l.dosageFormsByName(); })
        << QStringList{QStringLiteral("3|Gel"), QStringLiteral("2|胶囊"), QStringLiteral("1|片剂")};

    // The second level under one first-level code, a text: "1" is no "01", and a quote is a value.
    QTest::newRow("subcategories") << QStringLiteral("DrugType1")
                                   << QStringList{insert("DrugType1", "CodeID, Name, parent_CodeID", QStringLiteral("'02', '抗生素', '01'")),
                                                  insert("DrugType1", "CodeID, Name, parent_CodeID", QStringLiteral("'01', '清热', '02'")),
                                                  insert("DrugType1", "CodeID, Name, parent_CodeID", QStringLiteral("'01', '解热 ', '01'")),
                                                  insert("DrugType1", "CodeID, Name, parent_CodeID", QStringLiteral("'03', '其它', '1'"))}
                                   << ListOf([](const LookupLists &l) { return l.subcategories(QStringLiteral("01")); })
                                   << QStringList{QStringLiteral("02|抗生素"), QStringLiteral("01|解热 ")};
    // In the row above, only the rows whose parent is exactly 01 come back, in insert order; the
    // parents 02 and 1 are left out. Here the doubled quote in the literal stores the parent a'b,
    // so the row matches only if subcategories hands a'b through intact.
    QTest::newRow("subcategories of a code with a quote")
        << QStringLiteral("DrugType1") << QStringList{insert("DrugType1", "CodeID, Name, parent_CodeID", QStringLiteral("'01', '甲', 'a''b'"))}
        << ListOf([](const LookupLists &l) { return l.subcategories(QStringLiteral("a'b")); }) << QStringList{QStringLiteral("01|甲")};

    // The first name keeps its blanks on both sides. The third row has no Name and reads as empty
    // under key 3.
    QTest::newRow("suppliers") << QStringLiteral("SupplyerInfo")
                               << QStringList{insert("SupplyerInfo", "PY_Code, Name", QStringLiteral("'ZZ', ' 中药公司 '")),
                                              insert("SupplyerInfo", "PY_Code, Name", QStringLiteral("'AA', '安康医药'")),
                                              insert("SupplyerInfo", "PY_Code", QStringLiteral("'BB'"))}
                               << ListOf(&LookupLists::suppliers)
                               << QStringList{QStringLiteral("1| 中药公司 "), QStringLiteral("2|安康医药"), QStringLiteral("3|")};
    // Shared by the next two rows, so both see keys 1 to 4 for the same makers. Two makers share
    // the code HR and the fourth has no PY_Code at all.
    const QStringList makers{insert("ManufactureInfo", "PY_Code, Manu_Name", QStringLiteral("'HR', '华润'")),
                             insert("ManufactureInfo", "PY_Code, Manu_Name", QStringLiteral("'BY', '白云山 '")),
                             insert("ManufactureInfo", "PY_Code, Manu_Name", QStringLiteral("'HR', '华瑞'")),
                             insert("ManufactureInfo", "Manu_Name", QStringLiteral("'无码厂'"))};
    // The plain list follows the keys 1 to 4 and ignores the pinyin codes.
    QTest::newRow("manufacturers") << QStringLiteral("ManufactureInfo") << makers << ListOf(&LookupLists::manufacturers)
                                   << QStringList{QStringLiteral("1|华润"), QStringLiteral("2|白云山 "), QStringLiteral("3|华瑞"),
                                                  QStringLiteral("4|无码厂")};
    // By pinyin code: a maker without one first, two of one code in the order they were entered.
    QTest::newRow("manufacturers by pinyin") << QStringLiteral("ManufactureInfo") << makers << ListOf(&LookupLists::manufacturersByPinyin)
                                             << QStringList{QStringLiteral("4|无码厂"), QStringLiteral("2|白云山 "), QStringLiteral("1|华润"),
                                                            QStringLiteral("3|华瑞")};
    // Key order wins over InsureID: 002 is entered first and comes first.
    QTest::newRow("members") << QStringLiteral("Customer")
                             << QStringList{insert("Customer", "PY_Code, Name, InsureID", QStringLiteral("'ZS', '张三 ', '002'")),
                                            insert("Customer", "PY_Code, Name, InsureID", QStringLiteral("'LS', '李四', '001'"))}
                             << ListOf(&LookupLists::members) << QStringList{QStringLiteral("1|张三 "), QStringLiteral("2|李四")};

    // The small name lists of the basic information.
    const QStringList two{QStringLiteral("一区 "), QStringLiteral("二区")};
    // Shared by the four small lists below. Each gets the two names plus a NULL row added by two +
    // {QString()}, which reads as "3|".
    const QStringList expected{QStringLiteral("1|一区 "), QStringLiteral("2|二区"), QStringLiteral("3|")};
    QTest::newRow("zones") << QStringLiteral("QuYu") << named("QuYu", "Name", two + QStringList{QString()}) << ListOf(&LookupLists::zones)
                           << expected;
    QTest::newRow("conclusions") << QStringLiteral("Conclusion") << named("Conclusion", "Name", two + QStringList{QString()})
                                 << ListOf(&LookupLists::conclusions) << expected;
    QTest::newRow("acceptance methods") << QStringLiteral("DoWay") << named("DoWay", "Name", two + QStringList{QString()})
                                        << ListOf(&LookupLists::acceptanceMethods) << expected;
    QTest::newRow("reasons") << QStringLiteral("OtherInfo") << named("OtherInfo", "Name", two + QStringList{QString()})
                             << ListOf(&LookupLists::reasons) << expected;
    // With no inserts, the truncated table gives an empty list, not one blank entry.
    QTest::newRow("an empty table") << QStringLiteral("QuYu") << QStringList{} << ListOf(&LookupLists::zones) << QStringList{};
}

// Each entry is flattened to key|name, so a single QStringList comparison checks keys, names and
// their order together.
void TestLookupLists::readsKeysAndNamesInTheirOrder()
{
    QFETCH(QString, table);
    QFETCH(QStringList, inserts);
    QFETCH(ListOf, list);
    QFETCH(QStringList, expected);
    refill(table, inserts);
    QStringList read;
    // A new LookupLists is built per row over the same connection, so it reads the table as refill
    // just left it.
    for (const LookupEntry &entry : list(LookupLists(m_set->connection())))
        read << entry.key + u'|' + entry.name;
    QCOMPARE(read, expected);
}

// The users are the system's own: the fixture's administrator and the one added after it.
void TestLookupLists::usersAndTheirNames()
{
    SocketConnection &c = m_set->connection();
    // The fixture already holds at least one user, which the test needs as its baseline. The user
    // added below must then come last.
    const QList<LookupEntry> before = LookupLists(c).users();
    QVERIFY(!before.isEmpty());
    // The name has blanks on both sides so that names and trimmedNames give different results.
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into UserInfo(UserID, UserName) values('B7', ' 赵六 ')"));
    const QList<LookupEntry> users = LookupLists(c).users();
    QCOMPARE(users.size(), before.size() + 1);
    QCOMPARE(users.last().key, QStringLiteral("B7"));
    // names keeps the stored blanks, while trimmedNames on the next line strips them from both
    // ends.
    QCOMPARE(LookupLists::names(users).last(), QStringLiteral(" 赵六 "));
    QCOMPARE(LookupLists::trimmedNames(users).last(), QStringLiteral("赵六"));
    // names keeps the order of the list it is given, so its first entry is the first user read
    // before the insert.
    QCOMPARE(LookupLists::names(users).first(), before.first().name);
}

// Only a whole, exact name counts. Part of a name, the name with blanks around it, a % pattern and
// a null string all give false. The name with a quote is found because it is stored as O'Neil药业.
void TestLookupLists::supplierExists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::newRow("the name") << QStringLiteral("安康医药") << true;
    QTest::newRow("a name with a quote") << QStringLiteral("O'Neil药业") << true;
    QTest::newRow("part of a name") << QStringLiteral("安康") << false;
    QTest::newRow("blanks around it") << QStringLiteral(" 安康医药 ") << false;
    QTest::newRow("a pattern") << QStringLiteral("安康%") << false;
    QTest::newRow("nothing") << QString() << false;
}

void TestLookupLists::supplierExists()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    // Every row refills the same two suppliers. The doubled quote in the second literal is SQL
    // escaping, so the table holds O'Neil药业.
    refill(QStringLiteral("SupplyerInfo"), {insert("SupplyerInfo", "PY_Code, Name", QStringLiteral("'AK', '安康医药'")),
                                            insert("SupplyerInfo", "PY_Code, Name", QStringLiteral("'ON', 'O''Neil药业'"))});
    QCOMPARE(LookupLists(m_set->connection()).supplierExists(name), exists);
}

void TestLookupLists::opensALookUpBoxListByPinyin_data()
{
    // The table differs per row, and so does the name of its key column.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("keyColumn");
    QTest::addColumn<OpenList>("open");
    QTest::newRow("suppliers") << QStringLiteral("SupplyerInfo") << QStringLiteral("Supplyer_ID") << OpenList(&LookupLists::openSuppliersByPinyin);
    QTest::newRow("members") << QStringLiteral("Customer") << QStringLiteral("Customer_ID") << OpenList(&LookupLists::openMembersByPinyin);
}

// The box lists pinyin code and name and stands for the name; the key comes along for the windows
// that keep it. An open list is read again; two of one code stay in the order they were entered.
void TestLookupLists::opensALookUpBoxListByPinyin()
{
    QFETCH(QString, table);
    QFETCH(QString, keyColumn);
    QFETCH(OpenList, open);
    // insert takes a const char*, so the ASCII table name is converted once and reused for every
    // statement.
    const QByteArray name = table.toLatin1();
    // The third row has no PY_Code, so its NULL code is what makes it come first as "3||无码".
    refill(table, {insert(name.constData(), "PY_Code, Name", QStringLiteral("'ZS', '张三'")),
                   insert(name.constData(), "PY_Code, Name", QStringLiteral("'AK', '安康 '")),
                   insert(name.constData(), "Name", QStringLiteral("'无码'"))});
    // The set the open calls fill. It is opened once with three rows and then again after two more
    // inserts.
    ClientDataSet list(&m_set->connection(), QStringLiteral("UserQry"));
    const LookupLists lists(m_set->connection());
    (lists.*open)(list);
    // Both rows are added after the first open with the same code LS. They get keys 4 and 5 and
    // must show up after the second open, 李四 before 李思.
    for (const char *values : {"'LS', '李四'", "'LS', '李思'"})
        m_set->connection().execute(QStringLiteral("UserQry"), insert(name.constData(), "PY_Code, Name", QString::fromUtf8(values)));
    (lists.*open)(list);
    QStringList rows;
    // Walks the set from its first row until eof.
    for (list.first(); !list.eof(); list.next())
        rows << list.fieldByName(keyColumn).asString() + u'|' + list.fieldByName(QStringLiteral("PY_Code")).asString() + u'|'
                    + list.fieldByName(QStringLiteral("Name")).asString();
    // The null code first, then AK, the two LS rows in key order, and ZS last. The blank after 安康
    // is kept.
    QCOMPARE(rows, (QStringList{QStringLiteral("3||无码"), QStringLiteral("2|AK|安康 "), QStringLiteral("4|LS|李四"),
                            QStringLiteral("5|LS|李思"), QStringLiteral("1|ZS|张三")}));
}

QWN_TEST_GUILESS_MAIN(TestLookupLists)
#include "tst_lookuplists.moc"
