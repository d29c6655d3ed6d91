/*
 * Tests FirstSaleApproval and DrugPartUnits against a fresh account-set database for every test
 * function and data row. init builds the fixture, adds a shop man (10), a cashier (11) and a user
 * (12) whose ShopMan flag is blanked, and installs a credential check that reads UserInfo; cleanup
 * removes that check before the fixture goes. The tests call approve, change, remove, the history
 * and waiting statement builders, split-unit add, change, remove and search, and the dictionary
 * purge. They then read the tables back through column() and compare plain strings. In data-driven
 * cases an empty expected message means success.
 */
#include "common/CredentialCheck.h"
#include "common/ServerTime.h"
#include "data/DataError.h"
#include "masterdata/FirstSaleApproval.h"
#include "masterdata/DrugPartUnits.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/TestUsers.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

namespace {

// Provider name passed on every query and execute in this file.
const QString kProvider = QStringLiteral("UserQry");

// Collects the first column of every row as trimmed strings, so padded fields compare equal to
// plain literals; no rows gives an empty list.
QStringList column(SocketConnection &c, const Sql &sql)
{
    const ResultSet rows = c.query(kProvider, sql);
    QStringList values;
    for (int r = 0; r < rows.rowCount(); ++r)
        values << rows.value(r, 0).toString().trimmed();
    return values;
}

// Inserts a drug with spec 10g whose name doubles as its PY_Code, with the given isChecked flag
// ("0" means waiting), then reads back Drug_ID by name; the lookup takes the first row, so names
// must be unique within a test.
qint64 addDrug(SocketConnection &c, const QString &name, const QString &checked = QStringLiteral("0"),
               const QString &manufacturer = QStringLiteral("厂甲"))
{
    c.execute(kProvider, QStringLiteral("insert into DrugInfo (DrugName,DrugSpec,Manufacturer,PY_Code,isChecked) values ('%1','10g','%2','%1','%3')")
                             .arg(name, manufacturer, checked));
    return c.query(kProvider, QStringLiteral("select Drug_ID from DrugInfo where DrugName='%1'").arg(name)).value(0, 0).toLongLong();
}

// Builds the texts the approval panel would hand over: the name is padded with blanks to check
// that it is trimmed, and Quality holds a single quote to check that it is quoted correctly in the
// SQL.
ApprovalTexts panel(const QString &name)
{
    ApprovalTexts texts;
    texts.setText(QStringLiteral("DrugName"), QStringLiteral(" ") + name + QStringLiteral(" "));
    texts.setText(QStringLiteral("DrugSpec"), QStringLiteral("10g"));
    texts.setText(QStringLiteral("Manufacturer"), QStringLiteral("厂甲"));
    texts.setText(QStringLiteral("Quality"), QStringLiteral("药典'2020"));
    return texts;
}

} // namespace

class TestFirstSaleApproval : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // A new fixture per test row, so no drug, user or record carries over between cases.
        m_set = std::make_unique<test::AccountSetFixture>();
        SocketConnection &c = m_set->connection();
        // Arguments are ID, name, password and the shop-man flag; only user 10 is a shop man.
        test::addUser(c, QStringLiteral("10"), QStringLiteral("店长"), QStringLiteral("pw"), true, {});
        test::addUser(c, QStringLiteral("11"), QStringLiteral("收银员"), QStringLiteral("pw"), false, {});
        test::addUser(c, QStringLiteral("12"), QStringLiteral("空标志"), QStringLiteral("pw"), false, {});
        // Blanking the flag lets the "empty flag" row check that an empty ShopMan value counts as
        // not a shop man.
        c.execute(kProvider, QStringLiteral("update UserInfo set ShopMan='' where UserID='12'"));
        // The check queries through this connection, which is why cleanup clears it before
        // resetting the fixture.
        setCredentialCheck(userInfoCredentialCheck(c));
    }
    void cleanup()
    {
        setCredentialCheck({});
        m_set.reset();
    }

    void approvalChecksTheApprover_data()
    {
        QTest::addColumn<QString>("approver");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // empty: approved

        // The rows fix the order of the checks: a missing approver comes first and an unknown ID
        // next. A wrong password is reported even for the cashier, so the password is checked
        // before the shop-man flag. The last row shows that the password is trimmed before
        // comparison.
        QTest::newRow("none") << QString() << QStringLiteral("pw") << QStringLiteral("审批人不能为空");
        QTest::newRow("unknown") << QStringLiteral("99") << QStringLiteral("pw") << QStringLiteral("此用户不存在！");
        QTest::newRow("cashier") << QStringLiteral("11") << QStringLiteral("pw") << QStringLiteral("此用户不是店主不能审批！");
        QTest::newRow("empty flag") << QStringLiteral("12") << QStringLiteral("pw") << QStringLiteral("此用户不是店主不能审批！");
        QTest::newRow("cashier, wrong password") << QStringLiteral("11") << QStringLiteral("px") << QStringLiteral("密码不正确！");
        QTest::newRow("shop man, wrong password") << QStringLiteral("10") << QStringLiteral("px") << QStringLiteral("密码不正确！");
        QTest::newRow("shop man, blanks around") << QStringLiteral("10") << QStringLiteral(" pw ") << QString();
    }
    void approvalChecksTheApprover()
    {
        QFETCH(QString, approver);
        QFETCH(QString, password);
        QFETCH(QString, message);
        SocketConnection &c = m_set->connection();
        const qint64 id = addDrug(c, QStringLiteral("阿莫西林"));
        FirstSaleApproval approval(c);
        // Arguments are drug ID, panel texts, approver ID, operator name and password; the refusal
        // maps to its text through the static message().
        const ApprovalRefusal refusal = approval.approve(id, panel(QStringLiteral("阿莫西林")), approver, QStringLiteral("店长"), password);
        QCOMPARE(FirstSaleApproval::message(refusal), message);
        const bool approved = message.isEmpty();
        // A refusal leaves isChecked at '0' and DrugCheck empty. An approval sets the flag to '1'
        // and writes one record with the trimmed name, the quoted quality kept intact, the
        // operator and the server's date in ISO form.
        QCOMPARE(column(c, QStringLiteral("select isChecked from DrugInfo")), QStringList{approved ? QStringLiteral("1") : QStringLiteral("0")});
        QCOMPARE(column(c, QStringLiteral("select DrugName||'|'||Quality||'|'||Oper_ID||'|'||CheckTime from DrugCheck")),
                 approved ? QStringList{QStringLiteral("阿莫西林|药典'2020|店长|") + serverNow(c).date().toString(Qt::ISODate)}
                          : QStringList());
    }

    // The drug named by the caller is the one approved, whatever texts the panel carries; none, nothing.
    void approvalWritesTheGivenDrugOrNothing()
    {
        SocketConnection &c = m_set->connection();
        const qint64 a = addDrug(c, QStringLiteral("甲药"));
        addDrug(c, QStringLiteral("乙药"));
        FirstSaleApproval approval(c);
        // No drug ID is refused as NoDrug before anything is written.
        QCOMPARE(approval.approve(std::nullopt, panel(QStringLiteral("乙药")), QStringLiteral("10"), QStringLiteral("店长"), QStringLiteral("pw")),
                 ApprovalRefusal::NoDrug);
        QCOMPARE(column(c, QStringLiteral("select count(*) from DrugCheck")), QStringList{QStringLiteral("0")});
        // The flag follows the given ID (甲药), while the record copies the panel's name (乙药), as
        // the next two checks show.
        QCOMPARE(approval.approve(a, panel(QStringLiteral("乙药")), QStringLiteral("10"), QStringLiteral("店长"), QStringLiteral("pw")),
                 ApprovalRefusal::None);
        QCOMPARE(column(c, QStringLiteral("select DrugName from DrugInfo where isChecked='1'")), QStringList{QStringLiteral("甲药")});
        QCOMPARE(column(c, QStringLiteral("select DrugName from DrugCheck")), QStringList{QStringLiteral("乙药")});
    }

    void aFailedApprovalLeavesNoRecord()
    {
        SocketConnection &c = m_set->connection();
        const qint64 id = addDrug(c, QStringLiteral("甲药"));
        // With the view and DrugInfo dropped, marking the drug fails with DataError, and the empty
        // DrugCheck afterwards shows that no approval record outlives that failure.
        c.execute(kProvider, QStringLiteral("drop view ViewDrugPart"));
        c.execute(kProvider, QStringLiteral("drop table DrugInfo"));
        FirstSaleApproval approval(c);
        QVERIFY_THROWS_EXCEPTION(DataError, approval.approve(id, panel(QStringLiteral("甲药")), QStringLiteral("10"), QStringLiteral("店长"), QStringLiteral("pw")));
        QCOMPARE(column(c, QStringLiteral("select count(*) from DrugCheck")), QStringList{QStringLiteral("0")});
    }

    void changeMovesTheDateAndKeepsTheApprover()
    {
        SocketConnection &c = m_set->connection();
        const qint64 id = addDrug(c, QStringLiteral("甲药"));
        FirstSaleApproval approval(c);
        QCOMPARE(approval.approve(id, panel(QStringLiteral("甲药")), QStringLiteral("10"), QStringLiteral("店长"), QStringLiteral("pw")), ApprovalRefusal::None);
        // Backdating the record makes it visible that change() resets CheckTime to today.
        c.execute(kProvider, QStringLiteral("update DrugCheck set CheckTime='2020-01-02'"));
        // AutoIndex is the record key that change() and remove() take.
        const qint64 key = column(c, QStringLiteral("select AutoIndex from DrugCheck")).value(0).toLongLong();
        ApprovalTexts texts = panel(QStringLiteral("甲药"));
        texts.setText(QStringLiteral("Package"), QStringLiteral(" 铝塑 "));
        // change() stores the trimmed Package and today's date but leaves Oper_ID as it was.
        approval.change(key, texts);
        const QString today = serverNow(c).date().toString(Qt::ISODate);
        QCOMPARE(column(c, QStringLiteral("select CheckTime||'|'||Oper_ID||'|'||Package from DrugCheck")),
                 QStringList{today + QStringLiteral("|店长|铝塑")});
        // A today-to-today history filtered by approver finds the changed record, which confirms
        // that its date moved into the range.
        QCOMPARE(column(c, FirstSaleApproval::historyStatement(serverNow(c).date(), serverNow(c).date(), QStringLiteral("店长"), QString())).size(), 1);

        // Removing the record leaves the drug approved: isChecked stays '1'.
        approval.remove(key);
        QCOMPARE(column(c, QStringLiteral("select count(*) from DrugCheck")), QStringList{QStringLiteral("0")});
        QCOMPARE(column(c, QStringLiteral("select isChecked from DrugInfo")), QStringList{QStringLiteral("1")});
    }

    void historyTakesBothDaysAndItsFilters_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("approver");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("names");

        const QStringList all{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")};
        // Both ends are inclusive: 3-5 to 3-9 takes the two entries on the ninth, and 3-1 alone
        // takes 甲. A reversed range yields nothing. An empty approver or type means no filter, and
        // the quote in 王'五 must be escaped in the statement.
        QTest::newRow("all") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << QString() << QString() << all;
        QTest::newRow("last day") << QDate(2024, 3, 5) << QDate(2024, 3, 9) << QString() << QString()
                                  << QStringList{QStringLiteral("乙"), QStringLiteral("丙")};
        QTest::newRow("first day alone") << QDate(2024, 3, 1) << QDate(2024, 3, 1) << QString() << QString() << QStringList{QStringLiteral("甲")};
        QTest::newRow("the days between") << QDate(2024, 3, 2) << QDate(2024, 3, 8) << QString() << QString() << QStringList();
        QTest::newRow("start after end") << QDate(2024, 3, 9) << QDate(2024, 3, 1) << QString() << QString() << QStringList();
        QTest::newRow("approver") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << QStringLiteral("王'五") << QString()
                                  << QStringList{QStringLiteral("乙")};
        QTest::newRow("type") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << QString() << QStringLiteral("中成药")
                              << QStringList{QStringLiteral("丙")};
    }
    void historyTakesBothDaysAndItsFilters()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, approver);
        QFETCH(QString, type);
        QFETCH(QStringList, names);
        SocketConnection &c = m_set->connection();
        // 甲 on March 1, 乙 and 丙 on March 9; QCOMPARE is order-sensitive, so the statement must
        // return rows in this sequence.
        c.execute(kProvider, QStringLiteral("insert into DrugCheck (CheckTime,DrugName,Oper_ID,DrugType) values ('2024-03-01','甲','店长','西药')"));
        c.execute(kProvider, QStringLiteral("insert into DrugCheck (CheckTime,DrugName,Oper_ID,DrugType) values ('2024-03-09','乙','王''五','西药')"));
        c.execute(kProvider, QStringLiteral("insert into DrugCheck (CheckTime,DrugName,Oper_ID,DrugType) values ('2024-03-09','丙','店长','中成药')"));
        const ResultSet rows = c.query(kProvider, FirstSaleApproval::historyStatement(from, to, approver, type));
        QStringList got;
        for (int r = 0; r < rows.rowCount(); ++r)
            got << rows.value(r, rows.columnIndex(QStringLiteral("DrugName"))).toString();
        QCOMPARE(got, names);
    }

    void waitingSearchAndIgnoreAll()
    {
        SocketConnection &c = m_set->connection();
        // Three drugs are waiting and c is already approved.
        c.execute(kProvider, QStringLiteral("insert into DrugInfo (DrugName,PY_Code,isChecked) values ('a','AMXL','0'),('b','amz','0'),('c','AMY','1'),('d','BM','0')"));
        // The search text is trimmed and matched as a case-insensitive PY_Code prefix: AMXL and
        // amz match, AMY is approved and BM does not start with am. Wrapping the statement in a
        // subquery lets column() read PY_Code whatever the statement's column order.
        QCOMPARE(column(c, QStringLiteral("select PY_Code from (") + FirstSaleApproval::waitingStatement(QStringLiteral(" am ")) + ")"),
                 (QStringList{QStringLiteral("AMXL"), QStringLiteral("amz")}));
        // Without a search text, every waiting drug is listed.
        QCOMPARE(c.query(kProvider, FirstSaleApproval::waitingStatement()).rowCount(), 3);
        // All flags are set without writing any DrugCheck rows.
        FirstSaleApproval(c).approveAllWithoutRecords();
        QCOMPARE(c.query(kProvider, FirstSaleApproval::waitingStatement()).rowCount(), 0);
        QCOMPARE(column(c, QStringLiteral("select count(*) from DrugCheck")), QStringList{QStringLiteral("0")});
    }

    void splitUnitAmounts_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("taken");
        // An amount is accepted only as a plain positive decimal after trimming. Zero, negatives,
        // text, exponent form and empty input are all refused.
        QTest::newRow("zero") << QStringLiteral("0") << false;
        QTest::newRow("negative") << QStringLiteral("-1") << false;
        QTest::newRow("text") << QStringLiteral("abc") << false;
        QTest::newRow("exponent form") << QStringLiteral("1.2e1") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("twelve") << QStringLiteral(" 12 ") << true;
    }
    void splitUnitAmounts()
    {
        QFETCH(QString, amount);
        QFETCH(bool, taken);
        SocketConnection &c = m_set->connection();
        // The drug is created approved, since split units are added to approved drugs.
        const qint64 drug = addDrug(c, QStringLiteral("甲药"), QStringLiteral("1"));
        DrugPartUnits units(c);
        // The fourth text is the amount; the view reports it as a real, for example 10 becomes
        // 10.0.
        QCOMPARE(units.add(drug, {QStringLiteral("甲药片"), QStringLiteral("1片"), QStringLiteral("片"), QStringLiteral("10")}), DrugPartRefusal::None);
        const qint64 part = column(c, QStringLiteral("select Part_ID from DrugPart")).value(0).toLongLong();

        // add and change get the same amount: on refusal neither writes and the original unit
        // stays; on acceptance the changed unit and the new one both read 12.0.
        const DrugPartRefusal added = units.add(drug, {QStringLiteral("乙"), QString(), QStringLiteral("片"), amount});
        const DrugPartRefusal changed = units.change(part, {QStringLiteral("甲药粒"), QString(), QStringLiteral("粒"), amount});
        QCOMPARE(added == DrugPartRefusal::None, taken);
        QCOMPARE(changed == DrugPartRefusal::None, taken);
        if (!taken)
            QCOMPARE(DrugPartUnits::message(changed), QStringLiteral("必须输入大于零的数字！"));
        // Ordering by Part_ID puts the changed existing unit before the newly added one.
        QCOMPARE(column(c, QStringLiteral("select PartName||'|'||PartAmount from ViewDrugPart order by Part_ID")),
                 taken ? (QStringList{QStringLiteral("甲药粒|12.0"), QStringLiteral("乙|12.0")}) : QStringList{QStringLiteral("甲药片|10.0")});
        // No drug is refused as NoDrug.
        QCOMPARE(units.add(std::nullopt, {QStringLiteral("丙"), QString(), QStringLiteral("片"), QStringLiteral("5")}), DrugPartRefusal::NoDrug);
    }

    void aSplitUnitWithStockStays()
    {
        SocketConnection &c = m_set->connection();
        const qint64 drug = addDrug(c, QStringLiteral("甲药"), QStringLiteral("1"));
        DrugPartUnits units(c);
        units.add(drug, {QStringLiteral("片"), QString(), QStringLiteral("片"), QStringLiteral("10")});
        units.add(drug, {QStringLiteral("粒"), QString(), QStringLiteral("粒"), QStringLiteral("20")});
        const QStringList parts = column(c, QStringLiteral("select Part_ID from DrugPart order by Part_ID"));
        // A stock row now refers to the first unit only.
        c.execute(kProvider, QStringLiteral("insert into PartStockInfo (Stock_ID,Part_ID,DrugAmount) values (1,%1,3)").arg(parts.at(0)));
        // A unit with stock is refused as UnitInStock and kept, while the unit without stock is
        // deleted.
        QCOMPARE(units.remove(parts.at(0).toLongLong()), DrugPartRefusal::UnitInStock);
        QCOMPARE(units.remove(parts.at(1).toLongLong()), DrugPartRefusal::None);
        QCOMPARE(column(c, QStringLiteral("select PartName from DrugPart")), QStringList{QStringLiteral("片")});
    }

    void splitSearchesOfferApprovedDrugsOnly_data()
    {
        QTest::addColumn<int>("search");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        // Pinyin matches a prefix case-insensitively (jy finds JY), number matches only exactly,
        // the bar code's quote must be escaped, and a waiting drug is never offered.
        QTest::newRow("pinyin prefix") << int(DrugPartUnits::Search::Pinyin) << QStringLiteral("jy") << QStringList{QStringLiteral("甲药")};
        QTest::newRow("number exact") << int(DrugPartUnits::Search::Number) << QStringLiteral("N1") << QStringList{QStringLiteral("甲药")};
        QTest::newRow("number prefix") << int(DrugPartUnits::Search::Number) << QStringLiteral("N") << QStringList();
        QTest::newRow("bar code") << int(DrugPartUnits::Search::BarCode) << QStringLiteral("69'1") << QStringList{QStringLiteral("甲药")};
        QTest::newRow("name prefix") << int(DrugPartUnits::Search::Name) << QStringLiteral("甲") << QStringList{QStringLiteral("甲药")};
        QTest::newRow("waiting drug") << int(DrugPartUnits::Search::Name) << QStringLiteral("乙") << QStringList();
    }
    void splitSearchesOfferApprovedDrugsOnly()
    {
        QFETCH(int, search);
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        SocketConnection &c = m_set->connection();
        // 甲药 is approved and 乙药 is waiting; the doubled quote stores the bar code 69'1.
        c.execute(kProvider, QStringLiteral("insert into DrugInfo (DrugName,PY_Code,DrugNo,Item_Code,isChecked) values ('甲药','JY','N1','69''1','1'),('乙药','YY','N2','692','0')"));
        const ResultSet rows = c.query(kProvider, DrugPartUnits::searchStatement(DrugPartUnits::Search(search), typed));
        QStringList got;
        for (int r = 0; r < rows.rowCount(); ++r)
            got << rows.value(r, rows.columnIndex(QStringLiteral("DrugName"))).toString();
        QCOMPARE(got, names);
    }

    // One drug of each kind that something still names, and one that nothing names: only that goes.
    void purgeKeepsEveryDrugStillNamed()
    {
        SocketConnection &c = m_set->connection();
        // Each kept drug is named by one table: StockInfo, Stock, DrugPart, SaleDetail or
        // DrugCheck.
        const QStringList kept{QStringLiteral("入库"), QStringLiteral("批次"), QStringLiteral("拆零"), QStringLiteral("销售"), QStringLiteral("审批")};
        QHash<QString, qint64> ids;
        for (const QString &name : kept + QStringList{QStringLiteral("无用")})
            ids.insert(name, addDrug(c, name, QStringLiteral("1")));
        // A DrugCheck record also names 别厂, but with manufacturer 厂甲, while the drug's
        // manufacturer is 厂乙; because 别厂 is still purged, a record keeps a drug only when name,
        // spec and manufacturer all match.
        addDrug(c, QStringLiteral("别厂"), QStringLiteral("1"), QStringLiteral("厂乙"));
        c.execute(kProvider, QStringLiteral("insert into StockInfo (Stock_ID,Drug_ID) values (1,%1)").arg(ids.value(QStringLiteral("入库"))));
        c.execute(kProvider, QStringLiteral("insert into Stock (Stock_ID,Drug_ID) values (2,%1)").arg(ids.value(QStringLiteral("批次"))));
        c.execute(kProvider, QStringLiteral("insert into DrugPart (Drug_ID,PartName) values (%1,'片')").arg(ids.value(QStringLiteral("拆零"))));
        c.execute(kProvider, QStringLiteral("insert into SaleDetail (Drug_ID) values (%1)").arg(ids.value(QStringLiteral("销售"))));
        c.execute(kProvider, QStringLiteral("insert into DrugCheck (DrugName,DrugSpec,Manufacturer) values ('审批','10g','厂甲'),('别厂','10g','厂甲')"));
        c.execute(kProvider, dictionaryPurgeStatement());
        QStringList left = column(c, QStringLiteral("select DrugName from DrugInfo"));
        // Both lists are sorted, so the row order of DrugInfo is not part of the check.
        left.sort();
        QStringList expected = kept;
        expected.sort();
        QCOMPARE(left, expected);
    }

private:
    // Created in init and reset in cleanup.
    std::unique_ptr<test::AccountSetFixture> m_set;
};

QWN_TEST_GUILESS_MAIN(TestFirstSaleApproval)
#include "tst_firstsaleapproval.moc"
