/*
 * Checks the user administration against a live account set. It covers how warehouse lists and
 * menu flags are packed into UserInfo text, and what adding, changing and deleting a user write to
 * UserInfo and UserOperation. It also covers which edits the check methods refuse, and how older
 * sets without optional columns and failed rights writes are handled. Each case builds a fresh
 * Users fixture, picks a row with select, edits the UserRecord that currentUser returns, and hands
 * it to a check and then to add, change or removeCurrent. Results are read back with plain SQL on
 * the same connection, so the tests see what is stored rather than what the list shows.
 */
#include "tests/support/AccountSetFixture.h"
#include "tests/app/TestUsers.h"
#include "app/DatabaseMaintenance.h"
#include "app/admin/UserAdministration.h"
#include "common/QuotedNameList.h"
#include "common/WorkstationCodes.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

namespace {

// Query name sent with every statement the tests run; the user list is opened under the same name.
const QString kQry = QStringLiteral("UserQry");

// The account set with the administrator 741 logged in, two more users (an administrator and a
// cashier, each with module rows of its own), and the users listed as the window lists them.
struct Users
{
    // Members are built first in declaration order (fixture, then list, then administration), so
    // the body can insert users through the connection before open reads them into the list.
    Users()
    {
        SocketConnection &c = set.connection();
        test::addUser(c, QStringLiteral("boss"), QStringLiteral("店长"), QStringLiteral("b1"), true, {1});
        test::addUser(c, QStringLiteral("cash"), QStringLiteral("收银员"), QStringLiteral("c1"), false, {1, 2});
        // One UserOperation row per added user, on the module that row 0 of a rights table maps
        // to: delete and print granted, one name withheld. Later tests expect exactly this content
        // back for boss and cash.
        for (const QString &id : {QStringLiteral("boss"), QStringLiteral("cash")})
            c.execute(kQry, QStringLiteral("insert into UserOperation (UserID,Menu_Item,Add_it,delete_it,config_it,print_it,exp_it,content) "
                                           "values ('%1','药品采购记录',0,1,0,1,0,'进价;')")
                                .arg(id));
        // Opening after the inserts makes the list hold all three users: 741, boss and cash.
        admin.open();
    }

    void select(const QString &id)
    {
        // Case-insensitive, so the IDs are found whatever letters are stored. A miss records a
        // test failure but only returns from select itself, so the calling test goes on with
        // whatever row is current.
        QVERIFY(list.locate(QStringLiteral("UserID"), id, ClientDataSet::LocateOption::CaseInsensitive));
    }
    // Reads the first column of the first row, so callers pass a count(*) or another single-value
    // query.
    int count(const QString &sql) { return set.connection().query(kQry, sql).value(0, 0).toInt(); }
    // Trimmed, so blanks around the stored text do not count in comparisons.
    QString text(const QString &sql) { return set.connection().query(kQry, sql).value(0, 0).toString().trimmed(); }
    QString stored(const QString &id, const QString &column)
    {
        // Column and ID are spliced into the SQL as given, so callers pass plain names without
        // quotes.
        return text(QStringLiteral("select %1 from UserInfo where UserID='%2'").arg(column, id));
    }
    // Every UserInfo column but the password as one text.
    QString snapshot()
    {
        QString all;
        // Ordered by AutoIndex, so two snapshots of unchanged tables give identical text.
        const ResultSet users = set.connection().query(kQry, UserAdministration::listStatement(true, true) + QStringLiteral(" order by AutoIndex"));
        // One line per user, its values joined by '|'.
        for (int r = 0; r < users.rowCount(); ++r)
            all += QVariant(users.row(r)).toStringList().join(QLatin1Char('|')) + QLatin1Char('\n');
        return all;
    }

    test::AccountSetFixture set;
    // Opened on the same connection and query name as the direct SQL; the administration reads and
    // moves this list.
    ClientDataSet list{&set.connection(), QStringLiteral("UserQry")};
    // Uses the fixture's login, whose FUserID and FSalesDivisor some tests change to steer the
    // checks and to see what change writes back.
    UserAdministration admin{list, set.connection(), set.login()};
};

// A user with every menu flag off; all other fields keep UserRecord's defaults.
UserRecord newUser(const QString &id, const QString &name)
{
    UserRecord user;
    user.userId = id;
    user.userName = name;
    // One 'N' per menu right, the full length that packMenuRights and menuFlagsOf work on.
    user.menuFlags = QString(kMenuRightCount, QLatin1Char('N'));
    return user;
}

} // namespace

class TestUserAdministration : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void quotedNames_data();
    void quotedNames();
    void menuRightsStored_data();
    void menuRightsStored();
    void addWritesTheUserWithItsRights();
    void refusedChecks_data();
    void refusedChecks();
    void changes_data();
    void changes();
    void deleteTakesTheRightsAlong();
    void divisorOfTheLogin();
    void failingRightsLeaveBothTables_data();
    void failingRightsLeaveBothTables();
    void olderSetWithoutOptionalColumns();
    void moduleRightsWithoutRowsGrantEverything();
    void systemPasswordForThePurge();
};

// Each row pairs a stored text with the names it splits into; both directions are checked.
void TestUserAdministration::quotedNames_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("names");
    // Empty text and an empty list map onto each other.
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("one") << QStringLiteral("'AB'") << QStringList{QStringLiteral("AB")};
    QTest::newRow("two") << QStringLiteral("'A','B'") << QStringList{QStringLiteral("A"), QStringLiteral("B")};
    QTest::newRow("the two entries of the query list")
        << QStringLiteral("'全部仓库','单仓库操作','药房'") << QStringList{QStringLiteral("全部仓库"), QStringLiteral("单仓库操作"), QStringLiteral("药房")};
    // Quotes, not commas, bound a name, so a comma inside one stays part of it.
    QTest::newRow("a comma inside a name") << QStringLiteral("'一,号库','二号库'") << QStringList{QStringLiteral("一,号库"), QStringLiteral("二号库")};
}

void TestUserAdministration::quotedNames()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, names);
    QCOMPARE(splitQuotedNames(stored), names);
    QCOMPARE(joinQuotedNames(names), stored);
    // Name by name: 'AB' grants neither "A" nor "B".
    QVERIFY(!splitQuotedNames(QStringLiteral("'AB'")).contains(QStringLiteral("A")));
    QVERIFY(splitQuotedNames(QStringLiteral("'A','B'")).contains(QStringLiteral("B")));
}

// Expected Oper text: the flags packed four to a hex digit, flag 1 in the highest bit of the first
// digit, 19 digits in all.
void TestUserAdministration::menuRightsStored_data()
{
    QTest::addColumn<QList<int>>("granted");
    QTest::addColumn<QString>("oper");
    QList<int> all;
    for (int k = 1; k <= kMenuRightCount; ++k)
        all << k;
    QTest::newRow("none") << QList<int>() << QString(19, QLatin1Char('0'));
    // 72 flags fill 18 digits with F; flags 73 and 74 are the top two bits of the last digit, 8+4
    // = C.
    QTest::newRow("all") << all << QString(18, QLatin1Char('F')) + QLatin1Char('C');
    // Flag 1 alone is the top bit of the first digit: 8, then 18 zeros.
    QTest::newRow("only 1") << QList<int>{1} << QLatin1Char('8') + QString(18, QLatin1Char('0'));
    // Flag 74 is zero-based bit 73: digit 73/4 = 18, bit 73%4 = 1 from the top, worth 4.
    QTest::newRow("only 74") << QList<int>{74} << QString(18, QLatin1Char('0')) + QLatin1Char('4');
}

void TestUserAdministration::menuRightsStored()
{
    QFETCH(QList<int>, granted);
    QFETCH(QString, oper);
    // Flag k sits at index k-1.
    QString flags(kMenuRightCount, QLatin1Char('N'));
    for (int k : granted)
        flags[k - 1] = QLatin1Char('Y');
    // Packing and unpacking must be inverse on every row.
    QCOMPARE(UserAdministration::packMenuRights(flags), oper);
    QCOMPARE(UserAdministration::menuFlagsOf(oper), flags);
    // Plain flags as some users still have them: "YNY" grants 1 and 3 and nothing beyond.
    const QString plain = UserAdministration::menuFlagsOf(QStringLiteral("YNY"));
    // A shorter plain text is padded with 'N' up to the full count.
    QCOMPARE(plain, QStringLiteral("YNY") + QString(kMenuRightCount - 3, QLatin1Char('N')));
    // Flags 1 and 3 give 8+2 = A in the first digit.
    QCOMPARE(UserAdministration::packMenuRights(plain), QLatin1Char('A') + QString(18, QLatin1Char('0')));
}

void TestUserAdministration::addWritesTheUserWithItsRights()
{
    Users u;
    // Blanks around the ID are dropped: the user is stored and read back as "new1".
    UserRecord user = newUser(QStringLiteral(" new1 "), QStringLiteral("新人"));
    user.sex = QStringLiteral("女");
    user.administrator = true;
    user.allowHang = true;
    user.allowDiscount = true;
    user.editInPrice = true;
    user.divisor = 3;
    user.menuFlags[0] = QLatin1Char('Y');
    user.queryWarehouses = {QStringLiteral("单仓库操作")};
    user.saleWarehouses = {QStringLiteral("A"), QStringLiteral("B")};
    // All rights off, then print and two withheld names on row 1 only, so exactly one of the 18
    // rows holds a right.
    ModuleRightsTable rights = UserAdministration::uniformRights(false);
    rights[1].rights[size_t(ModuleRight::Print)] = true;
    rights[1].withheld = QStringLiteral("利润;含税进价;");
    // Writes one UserInfo row and a UserOperation row for every module.
    u.admin.add(user, rights);

    QCOMPARE(u.stored(QStringLiteral("new1"), QStringLiteral("UserSex")), QStringLiteral("女"));
    // The administrator flag is stored as the text "是"; an unset flag such as Incumbency comes out
    // as "否".
    QCOMPARE(u.stored(QStringLiteral("new1"), QStringLiteral("ShopMan")), QStringLiteral("是"));
    QCOMPARE(u.stored(QStringLiteral("new1"), QStringLiteral("Incumbency")), QStringLiteral("否"));
    // Only menu flag 1 was set: 8 and 18 zeros, as in menuRightsStored.
    QCOMPARE(u.stored(QStringLiteral("new1"), QStringLiteral("Oper")), QLatin1Char('8') + QString(18, QLatin1Char('0')));
    // Warehouse lists are stored in the quoted form joinQuotedNames gives.
    QCOMPARE(u.stored(QStringLiteral("new1"), QStringLiteral("StoreHouseSale")), QStringLiteral("'单仓库操作'"));
    QCOMPARE(u.stored(QStringLiteral("new1"), QStringLiteral("StoreHouseAllowSale")), QStringLiteral("'A','B'"));
    QStringList numbers;
    for (const char *column : {"Allow_Hang", "enDisCount", "EditInPrice", "limMax", "InStock_EnChangePrice"})
        numbers << u.stored(QStringLiteral("new1"), QLatin1String(column));
    // Allow_Hang, enDisCount and EditInPrice come out as 1, limMax holds the divisor 3, and
    // InStock_EnChangePrice stays 0 because nothing set it.
    QCOMPARE(numbers.join(QLatin1Char(',')), QStringLiteral("1,1,1,3,0"));
    // The new user starts with the initial password, stored as its hash only.
    const QString hash = test::storedPassword(u.set.home().dataFolder(), u.set.databaseName(), QStringLiteral("new1"));
    QVERIFY(PasswordHash::isHash(hash));
    QVERIFY(PasswordHash::verify(newUserPassword(), hash));

    // One row per module, even where nothing is granted.
    QCOMPARE(u.count(QStringLiteral("select count(*) from UserOperation where UserID='new1'")), 18);
    QCOMPARE(u.count(QStringLiteral("select count(*) from UserOperation where UserID='new1' and Add_it+delete_it+config_it+print_it+exp_it>0")), 1);
    // Row 1 of the rights table is stored under this Menu_Item.
    QCOMPARE(u.text(QStringLiteral("select content from UserOperation where UserID='new1' and Menu_Item='药品销售查询'")),
             QStringLiteral("利润;含税进价;"));
    // The list is re-read so the new user can be located in it.
    u.admin.reload();
    u.select(QStringLiteral("new1"));
    const UserRecord back = u.admin.currentUser();
    QCOMPARE(back.saleWarehouses, user.saleWarehouses);
    QCOMPARE(back.menuFlags, user.menuFlags);
    QCOMPARE(back.divisor, 3);
    // wholesalePrice was never set and must come back off.
    QVERIFY(back.editInPrice && back.allowDiscount && back.allowHang && back.administrator && !back.wholesalePrice);
    // The rights stored under "new1" are found by the upper-case ID.
    QCOMPARE(u.admin.moduleRights(QStringLiteral("NEW1")).at(1).withheld, QStringLiteral("利润;含税进价;"));
}

void TestUserAdministration::refusedChecks_data()
{
    QTest::addColumn<QString>("action"); // add, change or delete
    QTest::addColumn<QString>("shown");  // the user in the editor before
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("showRow"); // the user the list moves to, if any

    // Focus values are stored as ints, since the data column is int.
    const int id = int(UserRefusal::Focus::UserId);
    const int name = int(UserRefusal::Focus::UserName);
    const int none = int(UserRefusal::Focus::None);
    // An ID of blanks only counts as empty.
    QTest::newRow("add: empty ID") << "add" << "cash" << "  " << "某" << false << "员工编号不能用空!" << id << "";
    // Another user's ID is a duplicate regardless of letter case.
    QTest::newRow("add: ID of another, other letters") << "add" << "cash" << "CASH" << "某" << false << "此员工编号已存在,请重新输入!" << id << "";
    QTest::newRow("add: empty name") << "add" << "cash" << "new" << " " << false << "员工姓名不能用空!" << name << "";
    QTest::newRow("change: empty ID") << "change" << "cash" << "" << "某" << false << "员工编号不能用空!" << id << "";
    QTest::newRow("change: empty name") << "change" << "cash" << "cash" << "" << false << "员工姓名不能用空!" << name << "";
    // showRow names the user whose list row the refusal points at, here the existing boss.
    QTest::newRow("change: ID of another, other letters")
        << "change" << "cash" << "BOSS" << "某" << false << "此员工编号有重复,请重新输入!" << id << "boss";
    // The logged-in user 741 may not take a new ID.
    QTest::newRow("change: own ID of the logged-in user")
        << "change" << "741" << "742" << "系统管理员" << true << "不能修改当前登录用户的用户编号!" << id << "";
    // Deletion acts on the row shown; ID and name are not used.
    QTest::newRow("delete: the logged-in user") << "delete" << "741" << "" << "" << false << "不能删除当前登录的用户!" << none << "";
}

void TestUserAdministration::refusedChecks()
{
    QFETCH(QString, action);
    QFETCH(QString, shown);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(bool, administrator);
    QFETCH(QString, message);
    QFETCH(int, focus);
    QFETCH(QString, showRow);
    Users u;
    u.select(shown);
    // Starting from the shown user's record means only ID, name and flag differ.
    UserRecord user = u.admin.currentUser();
    user.userId = id;
    user.userName = name;
    user.administrator = administrator;
    const UserRefusal refusal = action == QLatin1String("add") ? u.admin.checkAdd(user)
                                : action == QLatin1String("change") ? u.admin.checkChange(user)
                                                                    : u.admin.checkDelete();
    QCOMPARE(refusal.message, message);
    QCOMPARE(int(refusal.focus), focus);
    // A refusal that points at no row carries showRow -1.
    if (!showRow.isEmpty())
        QCOMPARE(u.list.text(refusal.showRow, u.list.fieldIndex(QStringLiteral("UserID"))), showRow);
    else
        QCOMPARE(refusal.showRow, -1);
}

void TestUserAdministration::changes_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("administrator");
    // Every row here must pass checkChange; the refused column is never fetched.
    QTest::addColumn<QString>("refused"); // empty: the change goes through
    QTest::newRow("name only") << "cash" << "cash" << false << "";
    QTest::newRow("new ID: the rights move along") << "cash" << "kasse" << false << "";
    // The own ID in other letters is no duplicate.
    QTest::newRow("own ID in other letters") << "cash" << "CASH" << false << "";
    QTest::newRow("the logged-in user's name and options") << "741" << "741" << true << "";
    // There are two administrators, 741 and boss, so boss may give the flag up.
    QTest::newRow("one of two administrators gives the flag up") << "boss" << "boss" << false << "";
}

void TestUserAdministration::changes()
{
    QFETCH(QString, shown);
    QFETCH(QString, id);
    QFETCH(bool, administrator);
    Users u;
    u.select(shown);
    UserRecord user = u.admin.currentUser();
    user.userId = id;
    user.userName = QStringLiteral("改名");
    user.administrator = administrator;
    // Rights are read under the shown ID and extended, so the test can see them saved under the ID
    // written.
    ModuleRightsTable rights = u.admin.moduleRights(shown);
    // 741 has no UserOperation rows, so its withheld text is empty; boss and cash have the
    // fixture's row.
    QCOMPARE(rights.at(0).withheld, shown == QLatin1String("741") ? QString() : QStringLiteral("进价;"));
    rights[0].withheld += QStringLiteral("利润;");
    // A refusal converts to true, so a false result means the change is accepted.
    QVERIFY(!u.admin.checkChange(user));
    // Hash read before the change, to prove that change leaves the password alone.
    const QString hashBefore = test::storedPassword(u.set.home().dataFolder(), u.set.databaseName(), shown);
    u.admin.change(user, rights);

    // The new name is unique, so it finds the changed row whatever its ID.
    QCOMPARE(u.text(QStringLiteral("select UserID from UserInfo where UserName='改名'")), id);
    QCOMPARE(u.stored(id, QStringLiteral("ShopMan")), administrator ? QStringLiteral("是") : QStringLiteral("否"));
    QCOMPARE(test::storedPassword(u.set.home().dataFolder(), u.set.databaseName(), id), hashBefore);
    // 18 rows under the ID as written, none under a former one.
    QCOMPARE(u.count(QStringLiteral("select count(*) from UserOperation where UserID='%1'").arg(id)), 18);
    QCOMPARE(u.text(QStringLiteral("select UserID from UserOperation where Menu_Item='综合预警' and UserID='%1'").arg(id)), id);
    // The old ID is checked for leftover rows only when it differs beyond letter case.
    if (id.compare(shown, Qt::CaseInsensitive) != 0)
        QCOMPARE(u.count(QStringLiteral("select count(*) from UserOperation where UserID='%1'").arg(shown)), 0);
    QCOMPARE(u.admin.moduleRights(id).at(0).withheld,
             shown == QLatin1String("741") ? QStringLiteral("利润;") : QStringLiteral("进价;利润;"));
    // No user was added or lost by the change.
    QCOMPARE(u.count(QStringLiteral("select count(*) from UserInfo")), 3);
}

void TestUserAdministration::deleteTakesTheRightsAlong()
{
    Users u;
    u.select(QStringLiteral("boss"));
    // boss is neither the logged-in user nor the last administrator, so deletion is allowed.
    QVERIFY(!u.admin.checkDelete());
    u.admin.removeCurrent();
    QCOMPARE(u.count(QStringLiteral("select count(*) from UserInfo where UserID='boss'")), 0);
    QCOMPARE(u.count(QStringLiteral("select count(*) from UserOperation where UserID='boss'")), 0);
    // Only boss's rows go; cash's single fixture row remains.
    QCOMPARE(u.count(QStringLiteral("select count(*) from UserOperation where UserID='cash'")), 1);

    // 741 is now the last administrator: logged in as another administrator, it still stays,
    // and so does its flag.
    u.set.login().FUserID = QStringLiteral("someone");
    // The list is re-read before 741 is located again.
    u.admin.reload();
    u.select(QStringLiteral("741"));
    // With the login no longer 741, the last-administrator rule is what refuses.
    QCOMPARE(u.admin.checkDelete().message, QStringLiteral("不能删除最后一位高级管理员!"));
    UserRecord user = u.admin.currentUser();
    user.administrator = false;
    // Clearing the flag on the last administrator is refused as well.
    QCOMPARE(u.admin.checkChange(user).message, QStringLiteral("这是最后一位高级管理员,不能取消其\"高级管理员\"权限!"));
    u.select(QStringLiteral("cash"));
    // A non-administrator may still be deleted.
    QVERIFY(!u.admin.checkDelete());
}

void TestUserAdministration::divisorOfTheLogin()
{
    Users u;
    // The login's divisor is zeroed first, so any write to it shows.
    u.set.login().FSalesDivisor = 0;
    u.select(QStringLiteral("cash"));
    UserRecord user = u.admin.currentUser();
    user.divisor = 5;
    u.admin.change(user, u.admin.moduleRights(user.userId));
    QCOMPARE(u.set.login().FSalesDivisor, 0); // another user's divisor is that user's

    u.admin.reload();
    u.select(QStringLiteral("741"));
    user = u.admin.currentUser();
    user.divisor = 4;
    u.admin.change(user, u.admin.moduleRights(user.userId));
    // Changing the logged-in user's own divisor updates the login too, and limMax in the table.
    QCOMPARE(u.set.login().FSalesDivisor, 4);
    QCOMPARE(u.stored(QStringLiteral("741"), QStringLiteral("limMax")), QStringLiteral("4"));
}

void TestUserAdministration::failingRightsLeaveBothTables_data()
{
    QTest::addColumn<bool>("adding");
    QTest::newRow("add") << true;
    QTest::newRow("change") << false;
}

void TestUserAdministration::failingRightsLeaveBothTables()
{
    QFETCH(bool, adding);
    Users u;
    // Without the rights table the user statement before it must not stay either.
    u.set.connection().execute(kQry, QStringLiteral("drop table UserOperation"));
    // Snapshot after the drop but before the attempt.
    const QString before = u.snapshot();
    u.select(QStringLiteral("cash"));
    UserRecord user = u.admin.currentUser();
    user.userId = adding ? QStringLiteral("new2") : QStringLiteral("kasse");
    user.userName = QStringLiteral("不应写入");
    // Both add and change must throw DataError when the rights write fails.
    if (adding)
        QVERIFY_THROWS_EXCEPTION(DataError, u.admin.add(user, UserAdministration::uniformRights(true)));
    else
        QVERIFY_THROWS_EXCEPTION(DataError, u.admin.change(user, UserAdministration::uniformRights(true)));
    // UserInfo must be unchanged: the user statement that ran before the failing rights write was
    // undone.
    QCOMPARE(u.snapshot(), before);
    // The table stays dropped, so a count on it throws too.
    QVERIFY_THROWS_EXCEPTION(DataError, u.count(QStringLiteral("select count(*) from UserOperation")));
}

void TestUserAdministration::olderSetWithoutOptionalColumns()
{
    Users u;
    SocketConnection &c = u.set.connection();
    c.execute(kQry, QStringLiteral("ALTER TABLE UserInfo DROP COLUMN limMax"));
    c.execute(kQry, QStringLiteral("ALTER TABLE UserInfo DROP COLUMN EditInPrice"));
    // Opened again, so the administration sees that the columns are gone.
    u.admin.open();
    QVERIFY(!u.admin.hasDivisor());
    QVERIFY(!u.admin.hasEditInPrice());
    // The list still holds all three users.
    QCOMPARE(u.list.recordCount(), 3);

    UserRecord user = newUser(QStringLiteral("old1"), QStringLiteral("老帐套"));
    user.divisor = 6;
    user.editInPrice = true;
    // Values for missing columns cause no refusal.
    QVERIFY(!u.admin.checkAdd(user));
    u.admin.add(user, UserAdministration::uniformRights(true));
    u.admin.reload();
    u.select(QStringLiteral("old1"));
    user = u.admin.currentUser();
    // Missing columns read back as 0 and off, not as the values written.
    QCOMPARE(user.divisor, 0);
    QVERIFY(!user.editInPrice);
    user.userName = QStringLiteral("老帐套改");
    QVERIFY(!u.admin.checkChange(user));
    // change also works without those columns.
    u.admin.change(user, u.admin.moduleRights(user.userId));
    QCOMPARE(u.stored(QStringLiteral("old1"), QStringLiteral("UserName")), QStringLiteral("老帐套改"));
}

void TestUserAdministration::moduleRightsWithoutRowsGrantEverything()
{
    Users u;
    const ModuleRightsTable none = u.admin.moduleRights(QStringLiteral("741"));
    // 741 has no rows, yet a full table comes back, every right on and nothing withheld.
    QCOMPARE(none.size(), 18);
    for (const ModuleRightsRow &row : none) {
        QVERIFY(std::all_of(row.rights.begin(), row.rights.end(), [](bool on) { return on; }));
        QVERIFY(row.withheld.isEmpty());
    }
    const ModuleRightsTable cash = u.admin.moduleRights(QStringLiteral("cash"));
    // cash's one row as inserted: 0,1,0,1,0 gives delete and print only.
    QCOMPARE(cash.at(0).rights, (std::array<bool, 5>{false, true, false, true, false}));
    QCOMPARE(cash.at(0).withheld, QStringLiteral("进价;"));
    // cash has no row for module 1, so its rights default to on.
    QVERIFY(cash.at(1).rights[0]);
}

void TestUserAdministration::systemPasswordForThePurge()
{
    Users u;
    // The maintenance side checks the purge password on its own, against what setSystemPassword
    // stored.
    DatabaseMaintenance maintenance(u.set.connection(), QStringLiteral("系统管理员"));
    // A password of blanks only is refused and nothing is stored.
    QVERIFY(!u.admin.setSystemPassword(QStringLiteral("   ")));
    QCOMPARE(u.count(QStringLiteral("select count(*) from SysPass")), 0);
    for (const QString &password : {QStringLiteral(" Sys1 "), QStringLiteral("Sys2")}) {
        // Set twice: each call leaves exactly one SysPass row.
        QVERIFY(u.admin.setSystemPassword(password));
        QCOMPARE(u.count(QStringLiteral("select count(*) from SysPass")), 1);
        QVERIFY(maintenance.systemPasswordSet()); // stored as a hash: the server checks it
        // A wrong password is refused before confirmation is asked.
        QCOMPARE(maintenance.purge(QStringLiteral("wrong"), [] { return false; }), DatabaseMaintenance::PurgeOutcome::WrongPassword);
        // The stored password is the trimmed one. The confirm callback returns false, so the
        // outcome is NotConfirmed.
        QCOMPARE(maintenance.purge(password.trimmed(), [] { return false; }), DatabaseMaintenance::PurgeOutcome::NotConfirmed);
    }
}

// Runs the tests without a GUI application.
QWN_TEST_GUILESS_MAIN(TestUserAdministration)
#include "tst_useradministration.moc"
