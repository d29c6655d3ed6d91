/*
 * Tests the supplier payables and member receipts data classes against a fresh account set for
 * each test: init builds an AccountSetFixture and cleanup drops it, so every slot starts from the
 * same shop. The supplier and member helpers insert rows with raw SQL and read back the newest
 * key, and entry fills a posting with a fixed date, people and a memo holding a quote. Data-driven
 * slots check how typed amounts are classified. The other slots post through SupplierPayables or
 * MemberReceipts and compare rows read back, or wrap the statements those classes build in an
 * outer select to test their filters.
 */
#include "data/DataError.h"
#include "statistics/MemberReceipts.h"
#include "statistics/SupplierPayables.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;
using namespace qwn::test;
using namespace Qt::StringLiterals;

// Supplier payables and member receipts against a small shop.
class TestFinance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void amounts_data();
    void amounts();
    void posting_data();
    void posting();
    void residueOfThePostedSupplierOnly();
    void aFailedPostingLeavesTheBalance();
    void ledgerQuery();
    void deletedSupplierRecreated();
    void receiptAmounts_data();
    void receiptAmounts();
    void receipts();

private:
    // The name goes into the SQL unescaped, so a quote in it would break the insert. The key comes
    // from max(Supplyer_ID), which is the new row's key only while nothing else inserts in
    // between. PY_Code is 'GY' plus the name, so supplier 华东 gets GY华东, which ledgerQuery searches
    // by.
    int supplier(const QString &name, double pay);
    // Like supplier, the card goes into the SQL as given, so callers double any quote themselves,
    // as receipts does for A'01. The stored name is 会员 plus the card, which searchStatement mode 2
    // looks up.
    int member(const QString &card, double receive);
    PayableEntry entry(int mode, int supplierId, double amount) const;
    void run(const QString &sql) { m_set->connection().execute(u"CommandQry"_s, sql); }
    // Each result row comes back as one string with its columns joined by '|', the form every
    // expected list in this file uses.
    QStringList rows(const QString &sql) { return queryRows(m_set->connection(), sql); }

    // Null between cleanup and the next init; each test gets its own database.
    std::unique_ptr<AccountSetFixture> m_set;
};

void TestFinance::init()
{
    m_set = std::make_unique<AccountSetFixture>();
}

void TestFinance::cleanup()
{
    m_set.reset();
}

int TestFinance::supplier(const QString &name, double pay)
{
    run(u"insert into SupplyerInfo (Name, PY_Code, Pay) values ('%1', 'GY%1', %2)"_s.arg(name).arg(pay));
    return rows(u"select max(Supplyer_ID) from SupplyerInfo"_s).constFirst().toInt();
}

int TestFinance::member(const QString &card, double receive)
{
    run(u"insert into Customer (InsureID, Name, PY_Code, Receive) values ('%1', '会员%1', 'HY%1', %2)"_s.arg(card).arg(receive));
    return rows(u"select max(Customer_ID) from Customer"_s).constFirst().toInt();
}

PayableEntry TestFinance::entry(int mode, int supplierId, double amount) const
{
    PayableEntry e;
    e.mode = mode;
    e.supplierId = supplierId;
    e.amount = amount;
    e.payDate = QDate(2026, 5, 6);
    e.payMan = u"张三"_s;
    e.opMan = u"系统管理员"_s;
    // The memo holds a single quote, so posting must store it intact; posting reads it back
    // unchanged.
    e.memo = u"五月'货款"_s;
    e.userId = AccountSetFixture::kAdminId;
    return e;
}

void TestFinance::amounts_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected");
    const int valid = int(SupplierPayables::Amount::Valid);
    const int negative = int(SupplierPayables::Amount::Negative);
    const int zero = int(SupplierPayables::Amount::Zero);
    const int notANumber = int(SupplierPayables::Amount::NotANumber);
    // Only mode 2, a payment, accepts a negative amount: -50 is Valid there and Negative in modes
    // 0 and 1. Padded text such as " 0.00 " is trimmed and classed Zero, not NotANumber. An empty
    // string is NotANumber in every mode.
    for (int mode = 0; mode <= 2; ++mode) {
        QTest::addRow("mode %d: 100", mode) << mode << u"100"_s << valid;
        QTest::addRow("mode %d: -50", mode) << mode << u"-50"_s << (mode == 2 ? valid : negative);
        QTest::addRow("mode %d: 0", mode) << mode << u" 0.00 "_s << zero;
        QTest::addRow("mode %d: abc", mode) << mode << u"abc"_s << notANumber;
        // The exponent form is no amount, as in the tills and bill windows.
        QTest::addRow("mode %d: 1e3", mode) << mode << u"1e3"_s << notANumber;
        QTest::addRow("mode %d: -1E3", mode) << mode << u"-1E3"_s << notANumber;
        QTest::addRow("mode %d: empty", mode) << mode << QString() << notANumber;
    }
}

void TestFinance::amounts()
{
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(int, expected);
    // No place for the parsed value is passed; only the classification is compared.
    QCOMPARE(int(SupplierPayables::checkAmount(mode, typed, nullptr)), expected);
}

// A supplier owing 200; each row: mode and amount → the ledger row and the balance.
void TestFinance::posting_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("ledger"); // Pay|NeedPay|IncPay|DecPay|Pay_Type
    QTest::addColumn<QString>("balance");
    // Worked example: 200 owed, decrease by 100 gives NeedPay 200-100=100 and DecPay 100. Increase
    // gives NeedPay 300 and IncPay 100. A payment of -50 raises the debt to 250 and is booked as
    // IncPay 50 with DecPay 0.
    QTest::newRow("decrease") << 0 << 100.0 << u"100|100|0|100|应付减少"_s << u"100"_s;
    QTest::newRow("increase") << 1 << 100.0 << u"100|300|100|0|应付增加"_s << u"300"_s;
    QTest::newRow("payment") << 2 << 100.0 << u"100|100|0|100|付款"_s << u"100"_s;
    QTest::newRow("payment taken back") << 2 << -50.0 << u"-50|250|50|0|付款"_s << u"250"_s;
}

void TestFinance::posting()
{
    QFETCH(int, mode);
    QFETCH(double, amount);
    QFETCH(QString, ledger);
    QFETCH(QString, balance);
    const int id = supplier(u"康达"_s, 200);
    SupplierPayables payables(m_set->connection());
    const QString billNo = payables.post(entry(mode, id, amount));
    QVERIFY(billNo.startsWith(u"FK"_s));
    QCOMPARE(rows(u"select Pay, NeedPay, IncPay, DecPay, Pay_Type from SupplyerDetail"_s), QStringList{ledger});
    QCOMPARE(rows(u"select PayTime, Supplyer_ID, Pay_Items, PayMan, OpMan, Memo from SupplyerDetail"_s),
             QStringList{u"2026-05-06|%1|%2|张三|系统管理员|五月'货款"_s.arg(id).arg(billNo)});
    QCOMPARE(rows(u"select Pay from SupplyerInfo where Supplyer_ID=%1"_s.arg(id)), QStringList{balance});
}

// A owes 100.005 and pays 100. The 0.005 left over is cleared by a second ledger row, a decrease
// with its own memo, so Pay ends at 0. B's 0.004 is left alone. Both rows share one bill number,
// and amounts are rounded to 4 places because they are stored as binary values.
void TestFinance::residueOfThePostedSupplierOnly()
{
    const int a = supplier(u"A"_s, 100.005);
    const int b = supplier(u"B"_s, 0.004);
    SupplierPayables payables(m_set->connection());
    payables.post(entry(2, a, 100));
    QCOMPARE(rows(u"select Supplyer_ID, Pay from SupplyerInfo order by Supplyer_ID"_s),
             (QStringList{u"%1|0"_s.arg(a), u"%1|0.004"_s.arg(b)}));
    QCOMPARE(rows(u"select Round(Pay,4), Round(NeedPay,4), Round(IncPay,4), Round(DecPay,4), Pay_Type, Memo from SupplyerDetail order by AutoIndex"_s),
             (QStringList{u"100|0.005|0|100|付款|五月'货款"_s, u"0.005|0|0|0.005|应付减少|尾差归零"_s}));
    QCOMPARE(rows(u"select count(distinct Pay_Items) from SupplyerDetail"_s), QStringList{u"1"_s});
}

void TestFinance::aFailedPostingLeavesTheBalance()
{
    const int a = supplier(u"A"_s, 100);
    // Without the ledger table the posting's insert fails, so post must throw DataError. The
    // balance check after it shows the supplier's Pay change is not kept either.
    run(u"drop table SupplyerDetail"_s);
    SupplierPayables payables(m_set->connection());
    QVERIFY_THROWS_EXCEPTION(DataError, payables.post(entry(2, a, 30)));
    QCOMPARE(rows(u"select Pay from SupplyerInfo"_s), QStringList{u"100"_s});
    QVERIFY_THROWS_EXCEPTION(DataError, payables.post(entry(2, 9999, 30)));
}

void TestFinance::ledgerQuery()
{
    const int a = supplier(u"康达"_s, 0);
    const int b = supplier(u"华东"_s, 0);
    // %1 and %2 are replaced with the keys of suppliers a and b. The third row carries a time of
    // day, and the TB numbers are spread over two different Pay_Type values.
    const char *rowsOfLedger[] = {"'2026-05-01', %1, 'RK1', '采购入库', '张三', 10",
                                  "'2026-05-02', %1, 'TB20260502', '应付减少', '李四', 20",
                                  "'2026-05-02 15:00:00', %2, 'TB20260503', '采购入库', '张三', 30",
                                  "'2026-05-03', %2, 'FK1', '付款', '张三', 40"};
    for (const char *values : rowsOfLedger)
        run(u"insert into SupplyerDetail (PayTime, Supplyer_ID, Pay_Items, Pay_Type, PayMan, NeedPay) values ("_s
            + QString::fromUtf8(values).replace(u"%1"_s, QString::number(a)).replace(u"%2"_s, QString::number(b)) + u")"_s);
    const auto found = [this](const PayableLedgerFilter &filter) {
        return rows(u"select Pay_Items from ("_s + SupplierPayables::ledgerStatement(filter).text() + u") L"_s);
    };
    PayableLedgerFilter filter;
    // This type matches by the TB bill number rather than by Pay_Type. TB20260502 is stored as a
    // decrease and TB20260503 as a stock-in, and both come back.
    filter.payType = u"采购退补"_s;
    QCOMPARE(found(filter), (QStringList{u"TB20260502"_s, u"TB20260503"_s}));
    // A plain type matches Pay_Type, so RK1 and the TB-numbered stock-in both come back.
    filter.payType = u"采购入库"_s;
    QCOMPARE(found(filter), (QStringList{u"RK1"_s, u"TB20260503"_s}));
    filter = PayableLedgerFilter();
    filter.byDate = true;
    filter.from = filter.to = QDate(2026, 5, 2);
    QCOMPARE(found(filter), QStringList{u"TB20260502"_s});
    filter = PayableLedgerFilter();
    // Lowercase gy still matches b's code GY华东. With the payer 张三 and 全部 meaning no type filter,
    // both of b's rows remain: a stock-in and a payment.
    filter.pinyin = u"gy华"_s;
    filter.payMan = u"张三"_s;
    filter.payType = u"全部"_s;
    QCOMPARE(found(filter), (QStringList{u"TB20260503"_s, u"FK1"_s}));
    filter = PayableLedgerFilter();
    // A supplier name with a quote must still give a statement that runs; it matches nothing.
    filter.supplier = u"康'"_s;
    QCOMPARE(found(filter), QStringList{});

    SupplierPayables payables(m_set->connection());
    const int first = rows(u"select min(AutoIndex) from SupplyerDetail"_s).constFirst().toInt();
    payables.changeMemo(first, u"已核对'无误"_s);
    QCOMPARE(rows(u"select Memo from SupplyerDetail where AutoIndex=%1"_s.arg(first)), QStringList{u"已核对'无误"_s});
}

void TestFinance::deletedSupplierRecreated()
{
    const int gone = supplier(u"旧供应商"_s, 0);
    supplier(u"在用"_s, 0);
    // Two ledger rows, 50 then 70, for a supplier that is deleted right after, leaving rows with
    // no SupplyerInfo match.
    for (double needPay : {50.0, 70.0})
        run(u"insert into SupplyerDetail (PayTime, Supplyer_ID, Pay_Type, NeedPay) values ('2026-05-01', %1, '采购入库', %2)"_s.arg(gone).arg(needPay));
    run(u"delete SupplyerInfo where Supplyer_ID=%1"_s.arg(gone));
    // Ledger rows whose supplier is gone still appear, with an empty name.
    QCOMPARE(rows(u"select Name from ("_s + SupplierPayables::ledgerStatement(PayableLedgerFilter()).text() + u") L"_s), (QStringList{u""_s, u""_s}));
    SupplierPayables payables(m_set->connection());
    const int first = rows(u"select min(AutoIndex) from SupplyerDetail"_s).constFirst().toInt();
    // The name is trimmed, the supplier is re-created under its old key, PY_Code is derived from
    // the name (XKD), and Pay is 70: the NeedPay of the later of its ledger rows, not the sum 120.
    QVERIFY(payables.recreateSupplier(first, u" 新康达 "_s));
    QCOMPARE(rows(u"select Supplyer_ID, Name, PY_Code, Pay, Receive from SupplyerInfo where Supplyer_ID=%1"_s.arg(gone)),
             QStringList{u"%1|新康达|XKD|70|0"_s.arg(gone)});
    // The key is in use again: the re-creation fails as a whole and says so, and later suppliers
    // still get keys of their own.
    QVERIFY_THROWS_EXCEPTION(DataError, payables.recreateSupplier(first, u"新康达"_s));
    // A ledger index with no row returns false instead of throwing.
    QVERIFY(!payables.recreateSupplier(999999, u"无"_s));
    const int later = supplier(u"后来"_s, 0);
    // Re-inserting an old key must not hold back the key given to the next new supplier.
    QVERIFY(later > gone);
}

void TestFinance::receiptAmounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected");
    QTest::addColumn<double>("amount");
    const int valid = int(MemberReceipts::Amount::Valid);
    const int notPositive = int(MemberReceipts::Amount::NotPositive);
    const int notANumber = int(MemberReceipts::Amount::NotANumber);
    // The padded " 20.5 " is trimmed and read as 20.5. Zero and negative amounts are both
    // NotPositive, and the exponent form is NotANumber.
    QTest::newRow("20.5") << u" 20.5 "_s << valid << 20.5;
    QTest::newRow("1000") << u"1000"_s << valid << 1000.0;
    QTest::newRow("0") << u"0"_s << notPositive << 0.0;
    QTest::newRow("-5") << u"-5"_s << notPositive << 0.0;
    QTest::newRow("二十") << u"二十"_s << notANumber << 0.0;
    QTest::newRow("1e3") << u"1e3"_s << notANumber << 0.0;
}

void TestFinance::receiptAmounts()
{
    QFETCH(QString, typed);
    QFETCH(int, expected);
    QFETCH(double, amount);
    double read = 0;
    QCOMPARE(int(MemberReceipts::checkAmount(typed, &read)), expected);
    // The read value is only defined for a valid amount, so only then is it compared.
    if (expected == int(MemberReceipts::Amount::Valid))
        QCOMPARE(read, amount);
}

void TestFinance::receipts()
{
    // The quote is doubled because member() puts the card into SQL as is; the stored card is A'01.
    const int a = member(u"A'01"_s.replace(u"'"_s, u"''"_s), 120.50);
    const int b = member(u"B02"_s, 30);
    MemberReceipts receipts(m_set->connection());
    const double amount = 20.5;
    receipts.receive(a, u"A'01"_s, amount, u"王'五"_s);
    // 120.50 - 20.5 = 100.
    QCOMPARE(rows(u"select Receive from Customer where Customer_ID=%1"_s.arg(a)), QStringList{u"100"_s});
    // A sale on account booked elsewhere after the list was read stays owed.
    run(u"update Customer set Receive=Receive+10 where Customer_ID=%1"_s.arg(b));
    receipts.receive(b, u"B02"_s, 5, u"王'五"_s);
    // 30 + 10 - 5 = 35, so receive subtracts from the stored balance rather than writing a value
    // worked out from the balance read earlier.
    QCOMPARE(rows(u"select Receive from Customer where Customer_ID=%1"_s.arg(b)), QStringList{u"35"_s});

    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    // The receipt row keeps the card and the operator name with their quotes intact.
    QCOMPARE(rows(u"select InsureID, Customer_ID, ReceiveMoney, UserName from ("_s + MemberReceipts::receiptsOfMemberSql(a).text() + u") R"_s),
             QStringList{u"A'01|%1|20.5|王'五"_s.arg(a)});
    // Both receipts are dated today, so today's range counts 2 and a range starting tomorrow
    // counts 0.
    QCOMPARE(rows(u"select count(*) from ("_s + MemberReceipts::receiptsSql(QDate::currentDate(), QDate::currentDate()).text() + u") R"_s),
             QStringList{u"2"_s});
    QCOMPARE(rows(u"select count(*) from ("_s + MemberReceipts::receiptsSql(QDate::currentDate().addDays(1), QDate::currentDate().addDays(2)).text()
                  + u") R"_s),
             QStringList{u"0"_s});
    QCOMPARE(rows(u"select ReceiveDate from CustomerReceiveRec where Customer_ID=%1"_s.arg(b)), QStringList{today});
    // Mode 0 searches the pinyin code (lowercase hya matches HYA'01), mode 1 the card with a
    // quote, and mode 2 the member name.
    QCOMPARE(rows(u"select InsureID from ("_s + MemberReceipts::searchStatement(0, u"hya"_s, QString()).text() + u") M"_s), QStringList{u"A'01"_s});
    QCOMPARE(rows(u"select InsureID from ("_s + MemberReceipts::searchStatement(1, u"A'"_s, QString()).text() + u") M"_s), QStringList{u"A'01"_s});
    QCOMPARE(rows(u"select InsureID from ("_s + MemberReceipts::searchStatement(2, u"会员B"_s, QString()).text() + u") M"_s), QStringList{u"B02"_s});

    // A debt of 30.30 paid as 10.10 and 20.20 is paid off: subtracted as binary values, it left
    // 20.200000000000003 and then 3.55E-15 owed.
    const int c = member(u"C03"_s, 30.3);
    receipts.receive(c, u"C03"_s, 10.1, u"王'五"_s);
    QCOMPARE(rows(u"select Receive from Customer where Customer_ID=%1"_s.arg(c)), QStringList{u"20.2"_s});
    receipts.receive(c, u"C03"_s, 20.2, u"王'五"_s);
    QCOMPARE(rows(u"select Receive from Customer where Customer_ID=%1"_s.arg(c)), QStringList{u"0"_s});
}

QWN_TEST_GUILESS_MAIN(TestFinance)
#include "tst_finance.moc"
