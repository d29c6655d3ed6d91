/*
 * Exercises how suppliers are added, changed, searched, listed, deleted and shown with their
 * payable, together with the SupplyerDetail ledger rows that adding and changing book. Each test
 * function builds its own AccountSetFixture, writes suppliers through SupplierSaving by way of the
 * add helper, then checks SupplyerInfo and SupplyerDetail with direct queries on the fixture's
 * connection. ListAt positions a SupplierList on one supplier, so a change can start from that
 * row's current record and stored values, as the editor does. Ledger checks compare pipe-joined
 * strings, so the column order fixed in ledger() is what the tests split and index by.
 */
#include "common/ServerTime.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "masterdata/SupplierList.h"
#include "masterdata/SupplierPayableText.h"
#include "masterdata/SupplierSaving.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

namespace {

// A supplier as the cleared editor leaves it, with a name, a contact and a payable.
SupplierRecord supplier(const QString &name, const QString &pay = QStringLiteral("0"))
{
    SupplierRecord record;
    // Blanks every text column and gives every date column one fixed day before the named fields
    // are set, so results do not depend on column defaults; columns of any other kind stay unset.
    for (const SupplierRecord::Column &column : SupplierRecord::columns()) {
        if (column.kind == SupplierRecord::Kind::Text)
            record.setText(column.name, QString());
        else if (column.kind == SupplierRecord::Kind::Date)
            record.setDate(column.name, QDate(2024, 5, 3));
    }
    // Set after the loop so these values replace the blanks it wrote for the same columns.
    record.setText("Name", name);
    record.setText("Receive", QStringLiteral("0"));
    record.setText("Pay", pay);
    record.setText("C_Man", QStringLiteral("张三"));
    return record;
}

int count(SocketConnection &c, const QString &sql)
{
    // Runs the statement on the "UserQry" channel and returns its row count; tests use it to
    // assert that exactly one row, or none, matches.
    return c.query(QStringLiteral("UserQry"), sql).rowCount();
}

// The ledger rows as "Supplyer_ID|Pay|NeedPay|IncPay|DecPay|Pay_Type|Memo|PayMan|OpMan", in order.
QStringList ledger(SocketConnection &c)
{
    // Reads through a ClientDataSet on the test's own connection, so it sees whatever the saving
    // code has written by then.
    ClientDataSet rows(&c, QStringLiteral("UserQry"));
    // Ordered by AutoIndex so that list comparisons follow that column rather than whatever order
    // the server returns.
    rows.setCommandText(QStringLiteral("select * from SupplyerDetail order by AutoIndex"));
    rows.open();
    QStringList lines;
    for (rows.first(); !rows.eof(); rows.next()) {
        QStringList cells;
        // This order fixes the layout tests split by index: 0 is Supplyer_ID, 1 Pay, 2 NeedPay, 5
        // Pay_Type and 6 Memo.
        for (const char *name : {"Supplyer_ID", "Pay", "NeedPay", "IncPay", "DecPay", "Pay_Type", "Memo", "PayMan", "OpMan"})
            cells << rows.fieldByName(QLatin1String(name)).asString();
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

qint64 add(test::AccountSetFixture &set, const SupplierRecord &record)
{
    qint64 id = 0;
    SupplierSaving saving(set.connection(), set.login());
    // Any refusal turns into 0, so callers test id > 0 for success; a DataError thrown by add is
    // not caught here and reaches the test.
    if (saving.add(record, &id) != SupplierRefusal::None)
        return 0;
    return id;
}

// The list standing on the supplier with the key, as the editor of a change is filled from it.
struct ListAt
{
    // data is declared before list, so it is built first; the initializer list relies on that,
    // because list is handed data.
    ListAt(test::AccountSetFixture &set, qint64 id) : data(&set.connection(), QStringLiteral("CommandQuery")), list(data, set.connection())
    {
        // showAll loads the rows before locate moves to the key; locating first would find nothing
        // to stand on.
        list.showAll();
        data.locate(QStringLiteral("Supplyer_ID"), id);
    }
    ClientDataSet data;
    SupplierList list;
};

} // namespace

class TestSuppliers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void addingBooksTheOpeningPayable_data();
    void addingBooksTheOpeningPayable();
    void theOpeningRowTakesTheKeyTheInsertGave();
    void everyColumnIsWrittenAndReadBack();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void changingTheName_data();
    void changingTheName();
    void changingBooksAChangedPayable_data();
    void changingBooksAChangedPayable();
    void aRowWithoutKeyIsChangedByNameAndAddress();
    void aFailingLedgerRowLeavesNothing();
    void search_data();
    void search();
    void deleting();
    void payableText();
};

// Each row pairs the text typed into the payable with the value expected in the ledger, e.g. "
// 100.00 " is trimmed and loses its trailing zeros to give "100".
void TestSuppliers::addingBooksTheOpeningPayable_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pay");
    QTest::newRow("nothing owed") << QStringLiteral("0") << QStringLiteral("0");
    QTest::newRow("an amount") << QStringLiteral("1250.5") << QStringLiteral("1250.5");
    QTest::newRow("blanks and zeros around it") << QStringLiteral(" 100.00 ") << QStringLiteral("100");
}

void TestSuppliers::addingBooksTheOpeningPayable()
{
    QFETCH(QString, typed);
    QFETCH(QString, pay);
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    const qint64 id = add(set, supplier(QStringLiteral("康达医药"), typed));
    QVERIFY(id > 0);
    const QString user = set.login().FUserName;
    // The opening row carries the typed amount as both Pay and NeedPay, zero IncPay and DecPay,
    // and the login's user name as both PayMan and OpMan.
    const QStringList opening = {QString::number(id), pay, pay, QStringLiteral("0"), QStringLiteral("0"),
                                 QStringLiteral("建帐"), QStringLiteral("供货商建帐"), user, user};
    QCOMPARE(ledger(c), QStringList(opening.join(QLatin1Char('|'))));
    const ResultSet row = c.query(QStringLiteral("UserQry"), QStringLiteral("select PayTime, Pay_Items from SupplyerDetail"));
    const QDateTime now = serverNow(c);
    // Only the date part of PayTime is compared with the server's own date.
    QCOMPARE(row.value(0, 0).toString(), now.date().toString(QStringLiteral("yyyy-MM-dd")));
    // "ZK", the server time to the second, the first and last character of the user ID.
    const QString number = row.value(0, 1).toString();
    QVERIFY2(number.startsWith(QStringLiteral("ZK") + now.toString(QStringLiteral("yyyyMMdd"))), qPrintable(number));
    // 18 characters: 2 for "ZK", 14 for yyyyMMddHHmmss and 2 for the user ID's first and last
    // characters.
    QCOMPARE(number.size(), 18);
    QVERIFY(number.endsWith(set.login().FUserID.left(1) + set.login().FUserID.right(1)));
    // pay is spliced in unquoted, so this is a numeric comparison, and a stored 100.00 matches
    // "100".
    QCOMPARE(count(c, QStringLiteral("select * from SupplyerInfo where Pay=") + pay), 1);
}

void TestSuppliers::theOpeningRowTakesTheKeyTheInsertGave()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    add(set, supplier(QStringLiteral("甲")));
    const qint64 top = add(set, supplier(QStringLiteral("乙")));
    // Deleting the highest key leaves the largest remaining key one below it, which is the trap
    // described next.
    c.execute(QStringLiteral("UserQry"), QStringLiteral("Delete from SupplyerInfo Where Supplyer_ID=") + QString::number(top));
    // Keys are never handed out again, so the largest key + 1 would name the deleted supplier.
    const qint64 id = add(set, supplier(QStringLiteral("丙"), QStringLiteral("7")));
    QVERIFY(id > top);
    // The join only yields 丙 if the ledger row with Pay 7 carries the key the insert handed out.
    const ResultSet row = c.query(QStringLiteral("UserQry"),
                                  QStringLiteral("select i.Name from SupplyerDetail d join SupplyerInfo i on i.Supplyer_ID=d.Supplyer_ID "
                                                 "where d.Pay=7"));
    QCOMPARE(row.rowCount(), 1);
    QCOMPARE(row.value(0, 0).toString(), QStringLiteral("丙"));
}

void TestSuppliers::everyColumnIsWrittenAndReadBack()
{
    test::AccountSetFixture set;
    SupplierRecord record;
    // n counts every column, not only text and date ones, so each value differs from every other
    // and a swapped column would show.
    int n = 0;
    for (const SupplierRecord::Column &column : SupplierRecord::columns()) {
        ++n;
        if (column.kind == SupplierRecord::Kind::Text)
            record.setText(column.name, QStringLiteral("O'值%1").arg(n));
        else if (column.kind == SupplierRecord::Kind::Date)
            record.setDate(column.name, QDate(2020, 1, n));
    }
    // Receive and Pay are set again with numeric text, because non-numbers are refused; -2 shows
    // that a negative payable is accepted.
    record.setText("Receive", QStringLiteral("3.5"));
    record.setText("Pay", QStringLiteral("-2"));
    record.isSyqy = true;
    const qint64 id = add(set, record);
    QVERIFY(id > 0);

    ListAt at(set, id);
    // Read back through the list, the same way the editor is filled for a change.
    const SupplierRecord back = at.list.currentRecord();
    QCOMPARE(back.texts, record.texts);
    QCOMPARE(back.dates, record.dates);
    QCOMPARE(back.isSyqy, true);
    QCOMPARE(back.disUse, false);
    // The column the editor never writes keeps its default.
    QCOMPARE(at.data.fieldByName(QStringLiteral("InvoiceNo")).asString(), QStringLiteral("-1"));
}

// For both add and change, the same seven bad inputs, each with the message its refusal must give.
void TestSuppliers::refusalsWriteNothing_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("receive");
    QTest::addColumn<QString>("pay");
    QTest::addColumn<QString>("message");
    const QString empty = QStringLiteral("供应商不能为空值！");
    const QString noNumber = QStringLiteral("输入的不是一个有效数量，请重输！");
    const QString taken = QStringLiteral("此供应商已存在,请重新输入!");
    for (const bool change : {false, true}) {
        const char *mode = change ? "change: " : "add: ";
        QTest::addRow("%sblank name", mode) << change << QStringLiteral("  ") << QStringLiteral("0") << QStringLiteral("0") << empty;
        QTest::addRow("%sblank receivable", mode) << change << QStringLiteral("新") << QStringLiteral(" ") << QStringLiteral("")
                                                  << QStringLiteral("当前应收不能为空值！");
        QTest::addRow("%sblank payable", mode) << change << QStringLiteral("新") << QStringLiteral("0") << QStringLiteral(" ")
                                               << QStringLiteral("当前应付不能为空值！");
        QTest::addRow("%sreceivable no number", mode) << change << QStringLiteral("新") << QStringLiteral("1,000")
                                                      << QStringLiteral("0") << noNumber;
        QTest::addRow("%spayable no number", mode) << change << QStringLiteral("新") << QStringLiteral("0")
                                                   << QStringLiteral("12a") << noNumber;
        // "1e5" must be refused even though a floating-point parser would accept exponent form.
        QTest::addRow("%sreceivable in exponent form", mode) << change << QStringLiteral("新") << QStringLiteral("1e5")
                                                             << QStringLiteral("0") << noNumber;
        // " abc药业 " clashes with the stored "ABC药业" once blanks are trimmed and letter case is
        // ignored.
        QTest::addRow("%sanother's name in another case", mode) << change << QStringLiteral(" abc药业 ") << QStringLiteral("0")
                                                                << QStringLiteral("0") << taken;
    }
}

void TestSuppliers::refusalsWriteNothing()
{
    QFETCH(bool, change);
    QFETCH(QString, name);
    QFETCH(QString, receive);
    QFETCH(QString, pay);
    QFETCH(QString, message);
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    // Two suppliers already exist: one whose name the clash cases hit, and "自己", which the change
    // cases edit.
    add(set, supplier(QStringLiteral("ABC药业"), QStringLiteral("5")));
    const qint64 own = add(set, supplier(QStringLiteral("自己"), QStringLiteral("9")));
    const QStringList ledgerBefore = ledger(c);

    SupplierRecord record = supplier(name, pay);
    record.setText("Receive", receive);
    // Built in both modes, but only change uses it, to supply the stored values of "自己".
    ListAt at(set, own);
    SupplierSaving saving(c, set.login());
    const SupplierRefusal refusal = change ? saving.change(record, at.list.currentStored()) : saving.add(record);
    QCOMPARE(SupplierSaving::message(refusal), message);
    // A refusal must leave the ledger, the supplier count and the edited supplier exactly as they
    // were.
    QCOMPARE(ledger(c), ledgerBefore);
    QCOMPARE(count(c, QStringLiteral("select * from SupplyerInfo")), 2);
    QCOMPARE(count(c, QStringLiteral("select * from SupplyerInfo where Name='自己' and Pay=9")), 1);
}

// Renaming a supplier to its own name in another case, or with trailing blanks, is no clash and is
// stored trimmed; another supplier's name in any case is refused and leaves the stored name
// unchanged.
void TestSuppliers::changingTheName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    QTest::newRow("letter case only") << QStringLiteral("Kangda药房") << QString() << QStringLiteral("Kangda药房");
    QTest::newRow("trailing blanks only") << QStringLiteral("KANGDA药房  ") << QString() << QStringLiteral("KANGDA药房");
    QTest::newRow("a new name") << QStringLiteral("新康达") << QString() << QStringLiteral("新康达");
    QTest::newRow("another's name in another case") << QStringLiteral("huamei") << QStringLiteral("此供应商已存在,请重新输入!")
                                                    << QStringLiteral("KANGDA药房");
}

void TestSuppliers::changingTheName()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    add(set, supplier(QStringLiteral("HuaMei")));
    const qint64 id = add(set, supplier(QStringLiteral("KANGDA药房")));
    ListAt at(set, id);
    SupplierRecord record = at.list.currentRecord();
    record.setText("Name", typed);
    SupplierSaving saving(c, set.login());
    // An empty QString is the expected message when the change is accepted.
    QCOMPARE(SupplierSaving::message(saving.change(record, at.list.currentStored())), message);
    const ResultSet row = c.query(QStringLiteral("UserQry"),
                                  QStringLiteral("select Name from SupplyerInfo where Supplyer_ID=") + QString::number(id));
    QCOMPARE(row.value(0, 0).toString(), stored);
}

// Each row gives the contact and payable typed and the ledger rows expected after the opening one;
// an empty list means the change booked nothing.
void TestSuppliers::changingBooksAChangedPayable_data()
{
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("rows"); // "Pay|Pay_Type|Memo" of the rows after the opening one
    QTest::newRow("only the contact") << QStringLiteral("李四") << QStringLiteral("100") << QStringList();
    // The stored payable is 100, yet "100.00" still books a row, which is stored as 100.
    QTest::newRow("the same payable with decimal zeros") << QStringLiteral("张三") << QStringLiteral("100.00")
                                                         << QStringList{QStringLiteral("100|更改帐款|供货商更改帐款")};
    QTest::newRow("a new payable") << QStringLiteral("张三") << QStringLiteral(" 250 ")
                                   << QStringList{QStringLiteral("250|更改帐款|供货商更改帐款")};
}

void TestSuppliers::changingBooksAChangedPayable()
{
    QFETCH(QString, contact);
    QFETCH(QString, typed);
    QFETCH(QStringList, rows);
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    const qint64 id = add(set, supplier(QStringLiteral("康达"), QStringLiteral("100")));
    ListAt at(set, id);
    SupplierRecord record = at.list.currentRecord();
    record.setText("C_Man", contact);
    record.setText("Pay", typed);
    SupplierSaving saving(c, set.login());
    QCOMPARE(saving.change(record, at.list.currentStored()), SupplierRefusal::None);

    QStringList after;
    // mid(1) skips the opening row that add booked.
    for (const QString &line : ledger(c).mid(1)) {
        const QStringList cells = line.split(QLatin1Char('|'));
        QCOMPARE(cells.at(0), QString::number(id));
        QCOMPARE(cells.at(2), cells.at(1)); // NeedPay is the new payable itself
        after << QStringList{cells.at(1), cells.at(5), cells.at(6)}.join(QLatin1Char('|'));
    }
    QCOMPARE(after, rows);
    // The payable is trimmed here because the stored value has no blanks and is compared as a
    // number.
    QCOMPARE(count(c, QStringLiteral("select * from SupplyerInfo where C_Man=") + QStringLiteral("'") + contact
                          + QStringLiteral("' and Pay=") + typed.trimmed()),
             1);
}

// With two rows of one name and no key, the change must touch only the row whose name and address
// match the stored values.
void TestSuppliers::aRowWithoutKeyIsChangedByNameAndAddress()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    SupplierRecord first = supplier(QStringLiteral("同名"));
    first.setText("Address", QStringLiteral("东街"));
    SupplierRecord second = first;
    second.setText("Address", QStringLiteral("西街"));
    add(set, first);
    // Two rows of one name, as rows written before the name was kept unique may be.
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into SupplyerInfo (Name, Address, Pay) values ('同名', '西街', 0)"));
    const int ledgerRows = ledger(c).size();

    // No key, so the stored name and address pick the row; "西街" selects the row inserted above and
    // leaves the "东街" one alone.
    StoredSupplier stored{std::nullopt, QStringLiteral("同名"), QStringLiteral("西街"), QStringLiteral("0")};
    SupplierRecord record = second;
    record.setText("Pay", QStringLiteral("30"));
    SupplierSaving saving(c, set.login());
    QCOMPARE(saving.change(record, stored), SupplierRefusal::None);
    QCOMPARE(count(c, QStringLiteral("select * from SupplyerInfo where Address='西街' and Pay=30")), 1);
    QCOMPARE(count(c, QStringLiteral("select * from SupplyerInfo where Address='东街' and Pay=0")), 1);
    // Without a key there is no supplier to book the row for.
    QCOMPARE(ledger(c).size(), ledgerRows);
}

// Dropping SupplyerDetail makes every ledger write fail, which checks that the supplier write and
// its ledger row succeed or fail together.
void TestSuppliers::aFailingLedgerRowLeavesNothing()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    const qint64 id = add(set, supplier(QStringLiteral("旧"), QStringLiteral("10")));
    ListAt at(set, id);
    c.execute(QStringLiteral("UserQry"), QStringLiteral("drop table SupplyerDetail"));
    SupplierSaving saving(c, set.login());

    QVERIFY_THROWS_EXCEPTION(DataError, saving.add(supplier(QStringLiteral("新"), QStringLiteral("0"))));
    // The add threw while booking the opening row, and no "新" row may remain.
    QCOMPARE(count(c, QStringLiteral("select * from SupplyerInfo where Name='新'")), 0);

    SupplierRecord changed = at.list.currentRecord();
    changed.setText("Pay", QStringLiteral("20"));
    changed.setText("C_Man", QStringLiteral("改"));
    QVERIFY_THROWS_EXCEPTION(DataError, saving.change(changed, at.list.currentStored()));
    // The changed payable and contact must not have reached the stored row either.
    QCOMPARE(count(c, QStringLiteral("select * from SupplyerInfo where Name='旧' and Pay=10 and C_Man='张三'")), 1);
}

// typed is matched against the start of PY_Code, trimmed and in any case; likePrefix goes in front
// of it, so " % " lets the text match anywhere in the code.
void TestSuppliers::search_data()
{
    QTest::addColumn<QString>("likePrefix");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("names");
    const QStringList none;
    QTest::newRow("prefix, any case, blanks") << QString() << QStringLiteral(" kd ") << QStringList{QStringLiteral("康达"), QStringLiteral("康德")};
    QTest::newRow("nothing matches") << QString() << QStringLiteral("zz") << none;
    // The quote is matched as text; it finds nothing rather than breaking the statement.
    QTest::newRow("a quote is text") << QString() << QStringLiteral("k'") << none;
    // "D" is not at the start of "KD", so the match comes from the "%" placed before it.
    QTest::newRow("the like prefix finds inside") << QStringLiteral(" % ") << QStringLiteral("D") << QStringList{QStringLiteral("康达"), QStringLiteral("康德")};
}

void TestSuppliers::search()
{
    QFETCH(QString, likePrefix);
    QFETCH(QString, typed);
    QFETCH(QStringList, names);
    test::AccountSetFixture set;
    for (const auto &[name, code] : {std::pair{QStringLiteral("康德"), QStringLiteral("KD")}, std::pair{QStringLiteral("康达"), QStringLiteral("KD")},
                                     std::pair{QStringLiteral("华美"), QStringLiteral("HM")}}) {
        SupplierRecord record = supplier(name);
        record.setText("PY_Code", code);
        add(set, record);
    }
    ClientDataSet data(&set.connection(), QStringLiteral("CommandQuery"));
    SupplierList list(data, set.connection());
    // Blank search text returns false and never opens the data set.
    QVERIFY(!list.search(likePrefix, QStringLiteral("  ")));
    QVERIFY(!data.active());
    QVERIFY(list.search(likePrefix, typed));
    QStringList shown;
    for (data.first(); !data.eof(); data.next())
        shown << data.fieldByName(QStringLiteral("Name")).asString();
    QCOMPARE(shown, names); // in the Chinese order of the names: 康达 (da) before 康德 (de)
    // hasRows follows what the search found.
    QCOMPARE(list.hasRows(), !names.isEmpty());
}

// A supplier that Stock refers to must be refused and kept; one with only ledger rows is removed
// from the list and the table.
void TestSuppliers::deleting()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    const qint64 stocked = add(set, supplier(QStringLiteral("有货"), QStringLiteral("5")));
    const qint64 ledgerOnly = add(set, supplier(QStringLiteral("无货"), QStringLiteral("6")));
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into Stock (Stock_ID, Supplyer_ID) values (1, ") + QString::number(stocked)
                                             + QLatin1Char(')'));
    ClientDataSet data(&c, QStringLiteral("CommandQuery"));
    SupplierList list(data, c);
    list.showAll();

    data.locate(QStringLiteral("Supplyer_ID"), stocked);
    QCOMPARE(list.removeCurrent(), SupplierList::Removal::InStock);
    // The refused supplier stays in the open data set.
    QCOMPARE(data.recordCount(), 2);

    data.locate(QStringLiteral("Supplyer_ID"), ledgerOnly);
    QCOMPARE(list.removeCurrent(), SupplierList::Removal::Removed);
    QCOMPARE(data.recordCount(), 1);
    // After the removal the data set stands on the only supplier left.
    QCOMPARE(data.fieldByName(QStringLiteral("Name")).asString(), QStringLiteral("有货"));
    // Both opening rows remain, so removing a supplier leaves its ledger rows in place.
    QCOMPARE(ledger(c).size(), 2);
}

void TestSuppliers::payableText()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    add(set, supplier(QStringLiteral("康达"), QStringLiteral("1250.50")));
    // The name is trimmed before lookup, and the stored 1250.50 is shown as 1250.5.
    QCOMPARE(supplierPayableText(c, QStringLiteral(" 康达 ")), QStringLiteral("应付款:1250.5"));
    // Only an exact name matches; a bare prefix gives the label with no amount.
    QCOMPARE(supplierPayableText(c, QStringLiteral("康")), QStringLiteral("应付款:"));
    // The quotes are taken as part of the name, so nothing matches and only the label comes back.
    QCOMPARE(supplierPayableText(c, QStringLiteral("x' or '1'='1")), QStringLiteral("应付款:"));
}

// Runs the test class without a GUI application.
QWN_TEST_GUILESS_MAIN(TestSuppliers)
#include "tst_suppliers.moc"
