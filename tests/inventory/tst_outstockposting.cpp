/*
 * Exercises the out-stock logic without any window. OutStockLookups fills a line from a batch, and
 * OutStockLineMath::recalculate derives the line's money cells. OutStockPosting checks a bill,
 * posts it or keeps it as a draft, and loads drafts back. outStockRecordsSql lists posted lines
 * under a filter. Each test starts from the stock made in init, builds lines with line() and bills
 * with bill(), and reads the tables back through scalar and queryRows. A draft number set as
 * loadedDraft ties a later save or post to that draft.
 */
#include "data/DataError.h"
#include "inventory/OutStockLookups.h"
#include "inventory/OutStockPosting.h"
#include "inventory/OutStockRecords.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;
using namespace qwn::OutStockColumn;

// Out-stock bills and purchase returns against a small shop: a supplier owing 100 with the
// hidden-invoice code "H7", a receiving unit, a drug taxed at 17 and its batch 20 of 20 units
// bought at 2.00 from the supplier.
class TestOutStockPosting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void purchaseReturnBooksEveryTable_data();
    void purchaseReturnBooksEveryTable();
    void otherOutStockTouchesOnlyLinesAndStock();
    void checks_data();
    void checks();
    void aFailedPostingLeavesEverythingAndTheDraft();
    void draftsLiveUntilPostedOrSavedAgain();
    void aDraftLongerThanTheGridIsRefusedAndKept();
    void aLoadedDraftShowsAndPostsItsFigures_data();
    void aLoadedDraftShowsAndPostsItsFigures();
    void pickedBatchFillsTheLine();
    void recalculation_data();
    void recalculation();
    void recordFilters_data();
    void recordFilters();

private:
    // Returns a line from batch 20 with its quantity and price overwritten and then recalculated;
    // the defaults give 5 × 2.00 = 10, taxed at 17 to 11.7.
    OutStockLine line(const QString &quantity = QStringLiteral("5"), const QString &price = QStringLiteral("2.00")) const;
    // Builds a bill to the supplier for a return, or to the receiving unit otherwise, on one fixed
    // day and cabinet, with a handler and a memo.
    OutStockBill bill(const QList<OutStockLine> &lines, bool purchaseReturn = true) const;
    double scalar(const Sql &sql) { return m_set->connection().query(QStringLiteral("UserQry"), sql).value(0, 0).toDouble(); }
    void run(const Sql &sql) { m_set->connection().execute(QStringLiteral("CommandQry"), sql); }
    // The posting works as operator 741 named 管理员; these values land in Oper_ID, in OpMan and in
    // the recorder prefix of a loaded memo.
    OutStockPosting posting() { return OutStockPosting(m_set->connection(), QStringLiteral("741"), QStringLiteral("管理员")); }

    std::unique_ptr<test::AccountSetFixture> m_set;
    int m_supplier = 0;
    int m_receiver = 0;
    int m_drug = 0;
};

// Makes the shop anew for each test; each insert reads its key back with max().
void TestOutStockPosting::init()
{
    m_set = std::make_unique<test::AccountSetFixture>();
    // H7 is the supplier's invoice code, which a return's negative purchase line carries.
    run(QStringLiteral("insert into SupplyerInfo (Name, PY_Code, Pay, InvoiceNo) values ('康达医药', 'KDYY', 100, 'H7')"));
    m_supplier = int(scalar(QStringLiteral("select max(Supplyer_ID) from SupplyerInfo")));
    // The doubled quote stores a name containing an apostrophe, which drafts and the receiver
    // filter have to quote.
    run(QStringLiteral("insert into SupplyerInfo (Name, PY_Code, Pay) values ('仁和''s药店', 'RHYD', 0)"));
    m_receiver = int(scalar(QStringLiteral("select max(Supplyer_ID) from SupplyerInfo")));
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, PY_Code, DrugType, DrugKind, RetailMoney, TradePrice, "
                       "TradePrice2, ShlV, IsChecked) values ('0001', '阿莫西林', '0.25g*24', '某药厂', 'AMXL', '西药', '处方药', 5, 4, 4.5, 17, '1')"));
    m_drug = int(scalar(QStringLiteral("select max(Drug_ID) from DrugInfo")));
    // Inserts one batch of 20 units at 2, whose origin and quality show up in a filled line.
    run(QStringLiteral("insert into Stock (Stock_ID, InStock_ID, Drug_ID, Supplyer_ID, InStockTime, PasselNO, ValidTime, InStockTotal, InPrice, "
                       "CabinetName, Cabinet_ID, Quality, ProducingArea) values (20, 'CR1', %1, %2, '2026-01-05', 'P1', '2028-06-30', 20, 2, '药房', 1, "
                       "'合格', '广东')").arg(m_drug).arg(m_supplier));
    // Its purchase line is worth 20 × 2 = 40.
    run(QStringLiteral("insert into StockInfo (Stock_ID, InStock_ID, Drug_ID, Supplyer_ID, InStockTotal, InPrice, InStockMoney) "
                       "values (20, 'CR1', %1, %2, 20, 2, 40)").arg(m_drug).arg(m_supplier));
}

void TestOutStockPosting::cleanup()
{
    m_set.reset();
}

OutStockLine TestOutStockPosting::line(const QString &quantity, const QString &price) const
{
    OutStockLine l;
    // fillFromBatch brings in the batch's stock and tax rate; recalculate then derives the money
    // cells again from the new quantity and price.
    OutStockLookups(m_set->connection()).fillFromBatch(l, 20);
    l.setCell(Quantity, quantity);
    l.setCell(Price, price);
    OutStockLineMath::recalculate(l);
    return l;
}

OutStockBill TestOutStockPosting::bill(const QList<OutStockLine> &lines, bool purchaseReturn) const
{
    OutStockBill b;
    b.purchaseReturn = purchaseReturn;
    b.date = QDate(2026, 12, 13);
    b.receiver = purchaseReturn ? QStringLiteral("康达医药") : QStringLiteral("仁和's药店");
    b.receiverId = purchaseReturn ? m_supplier : m_receiver;
    b.warehouse = QStringLiteral("药房");
    b.warehouseId = 1;
    b.memo = QStringLiteral("破损退回");
    b.handler = QStringLiteral("张三");
    b.outType = purchaseReturn ? QStringLiteral("采购退货") : QStringLiteral("赠送出库");
    // The total is fixed at 5 whatever the lines hold. Tests whose lines sum to something else set
    // it themselves, and the checks read it to find an empty bill.
    b.totalQuantity = QStringLiteral("5");
    b.lines = lines;
    // Rows are numbered from 1, the number that the check messages cite as 第1行.
    for (int i = 0; i < b.lines.size(); ++i)
        b.lines[i].row = i + 1;
    return b;
}

// One return of 5 from batch 20 at 2, taxed to 11.7, is traced into each table it touches; %1 in
// an expected row is replaced by the supplier's key.
void TestOutStockPosting::purchaseReturnBooksEveryTable_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("out-stock line") << QStringLiteral("select Stock_ID, StockOutDate, StockOutAmount, StockOutPrice, StockOutType, Oper_ID, "
                                                      "Supplyer_ID from StockOutInfo where OutStock_ID like 'CT%'")
                                    << QStringList{QStringLiteral("20|2026-12-13|5|2|采购退货|741|%1")};
    QTest::newRow("batch 20 -> 15") << QStringLiteral("select InStockTotal from Stock") << QStringList{QStringLiteral("15")};
    // The original purchase line keeps 20 and 40 and records −5 as changed, while a new CT line
    // books −5 worth −10 with the supplier's invoice code.
    QTest::newRow("purchase lines") << QStringLiteral("select left(InStock_ID, 2) as Prefix, InStockTotal, InStockMoney, Change_InStocktotal, InVoiceNo, "
                                                      "Supplyer_ID from StockInfo order by InStock_ID")
                                    << QStringList{QStringLiteral("CR|20|40|-5||%1"), QStringLiteral("CT|-5|-10||H7|%1")};
    QTest::newRow("no staging left") << QStringLiteral("select count(*) from StockInfoTemp") << QStringList{QStringLiteral("0")};
    QTest::newRow("register") << QStringLiteral("select count(*) from A_Instock_ID where InStock_ID like 'CT%'") << QStringList{QStringLiteral("1")};
    // The ledger takes 11.7 off the 100 owed: 100 − 11.7 = 88.3.
    QTest::newRow("ledger") << QStringLiteral("select Supplyer_ID, Pay, NeedPay, IncPay, DecPay, Pay_Type, PayMan, OpMan, Memo from SupplyerDetail")
                            << QStringList{QStringLiteral("%1|11.7|88.3|0|11.7|采购退货|张三|管理员|破损退回")};
    QTest::newRow("payable") << QStringLiteral("select Pay from SupplyerInfo where Name='康达医药'") << QStringList{QStringLiteral("88.3")};
}

void TestOutStockPosting::purchaseReturnBooksEveryTable()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, rows);
    OutStockPosting p = posting();
    const OutStockBill b = bill({line()});
    QVERIFY(p.checkPosting(b).ok);
    const QString number = p.post(b);
    QVERIFY(number.startsWith(QStringLiteral("CT")));
    // Exactly one ledger row refers to the bill by its number.
    QCOMPARE(scalar(QStringLiteral("select count(*) from SupplyerDetail where Pay_Items=") + Sql::text(number).text()), 1.0);
    for (QString &row : rows)
        row = row.arg(m_supplier);
    // Negative purchase lines are keyed by their own staging row, never by the returned batch.
    QCOMPARE(scalar(QStringLiteral("select count(*) from StockInfo where Stock_ID=20")), 1.0);
    QCOMPARE(test::queryRows(m_set->connection(), sql), rows);
}

void TestOutStockPosting::otherOutStockTouchesOnlyLinesAndStock()
{
    OutStockPosting p = posting();
    // Three units are given away at 2. Only StockOutInfo and the batch change (20 − 3 = 17), while
    // the purchase lines, the ledger, the register and the payable stay as init left them.
    const OutStockBill b = bill({line(QStringLiteral("3"), QStringLiteral("2"))}, false);
    QVERIFY(p.checkPosting(b).ok);
    QVERIFY(p.post(b).startsWith(QStringLiteral("QT")));
    QCOMPARE(test::queryRows(m_set->connection(), QStringLiteral("select StockOutType, Supplyer_ID from StockOutInfo")),
             QStringList{QStringLiteral("赠送出库|%1").arg(m_receiver)});
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock")), 17.0);
    // The unset Change_InStocktotal reads back as an empty string.
    QCOMPARE(test::queryRows(m_set->connection(), QStringLiteral("select count(*) from StockInfo union all select Change_InStocktotal from StockInfo "
                                                                 "union all select count(*) from SupplyerDetail union all select count(*) from A_Instock_ID "
                                                                 "union all select Pay from SupplyerInfo where Supplyer_ID=%1").arg(m_supplier)),
             (QStringList{QStringLiteral("1"), QString(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("100")}));
}

// Each row breaks one thing in a valid bill and gives both the posting check's message and the
// draft check's. An empty draft message means the draft check passes.
void TestOutStockPosting::checks_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("draftMessage");
    QTest::newRow("no receiver") << "receiver" << "请选择供应商!" << "请选择供应商!";
    // The posting and draft checks word the empty bill and the bad price differently.
    QTest::newRow("empty bill") << "total" << "请填写出库单!" << "出库单为空，不能保存!";
    QTest::newRow("quantity letter") << "quantity=5a" << "第1行，出库单中出库数量有非法字符，请查！" << "第1行，出库单中出库数量有非法字符，请查！";
    QTest::newRow("quantity 0") << "quantity=0" << "第1行，出库单中有出库数量小于等零的记录，请删除！"
                                << "第1行，出库单中有出库数量小于等零的记录，请删除！";
    QTest::newRow("price 0") << "price=0" << "第1行，不允许出库单中有出库价格小于等于零，请查！" << "第1行，不允许出库单中有出库价格小于等于零，请查！";
    QTest::newRow("price letter") << "price=x" << "第1行，出库单中<出库数量><出库单价>有非法字符，请查！"
                                  << "第1行，出库单中<出库数量><出库价格>有非法字符，请查！";
    // Exponent forms such as 1e3 count as illegal characters, just as a letter does.
    QTest::newRow("quantity in exponent form") << "quantity=1e3" << "第1行，出库单中出库数量有非法字符，请查！" << "第1行，出库单中出库数量有非法字符，请查！";
    QTest::newRow("price in exponent form") << "price=2.5E2" << "第1行，出库单中<出库数量><出库单价>有非法字符，请查！"
                                            << "第1行，出库单中<出库数量><出库价格>有非法字符，请查！";
    // The price is looked at before the amounts are read.
    QTest::newRow("price 0, amount a letter") << "price=0,amount=x" << "第1行，不允许出库单中有出库价格小于等于零，请查！"
                                              << "第1行，不允许出库单中有出库价格小于等于零，请查！";
    // Two lines on batch 20 ask for 5 + 16 = 21, more than its 20 units. Only posting checks the
    // stock, so the draft passes.
    QTest::newRow("one batch twice above its stock") << "second=16" << "第1行商品与合计数，<库存数量不够>！,最多:20" << QString();
    QTest::newRow("no handler") << "handler" << "请选择经手人" << "请选择经手人";
}

void TestOutStockPosting::checks()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(QString, draftMessage);
    OutStockBill b = bill({line()});
    // Only the price change is followed by a recalculation, so its amount cells match the new
    // price; a changed quantity is checked against the old amounts.
    if (change == QLatin1String("receiver"))
        b.receiver.clear();
    else if (change == QLatin1String("total"))
        b.totalQuantity = QStringLiteral("0");
    else if (change == QLatin1String("handler"))
        b.handler = QStringLiteral("  ");
    else if (change.startsWith(QLatin1String("quantity=")))
        b.lines[0].setCell(Quantity, change.mid(9));
    else if (change == QLatin1String("price=0,amount=x")) {
        b.lines[0].setCell(Price, QStringLiteral("0"));
        b.lines[0].setCell(Amount, QStringLiteral("x"));
    } else if (change.startsWith(QLatin1String("price="))) {
        b.lines[0].setCell(Price, change.mid(6));
        OutStockLineMath::recalculate(b.lines[0]);
    } else if (change.startsWith(QLatin1String("second="))) {
        // Builds a bill of two lines from batch 20, the second with the given quantity.
        b = bill({line(), line(change.mid(7))});
    }
    OutStockPosting p = posting();
    const OutStockCheck check = p.checkPosting(b);
    QVERIFY(!check.ok);
    QCOMPARE(check.message, message);
    // checkDraft is static, so it runs without the posting's connection.
    const OutStockCheck draft = OutStockPosting::checkDraft(b);
    QCOMPARE(draft.ok, draftMessage.isEmpty());
    QCOMPARE(draft.message, draftMessage);
    // A refused bill writes nothing and leaves the batch at 20.
    QCOMPARE(scalar(QStringLiteral("select count(*) from StockOutInfo")), 0.0);
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock")), 20.0);
}

// The bill is saved as a draft first and named as loaded, so a successful post would delete it;
// the failure has to undo every table at once.
void TestOutStockPosting::aFailedPostingLeavesEverythingAndTheDraft()
{
    OutStockPosting p = posting();
    OutStockBill b = bill({line()});
    const QString draft = p.saveDraft(b);
    b.loadedDraft = draft;
    // Without its ledger table the posting fails at its last statement, after everything else ran.
    run(QStringLiteral("drop table SupplyerDetail"));
    // The post throws DataError rather than returning a result.
    QVERIFY_THROWS_EXCEPTION(DataError, p.post(b));
    QCOMPARE(test::queryRows(m_set->connection(), QStringLiteral("select count(*) from StockOutInfo union all select InStockTotal from Stock "
                                                                 "union all select count(*) from StockInfo union all select count(*) from StockInfoTemp "
                                                                 "union all select count(*) from A_Instock_ID union all select Pay from SupplyerInfo "
                                                                 "where Supplyer_ID=%1 union all select count(*) from OutStockCaoGao")
                                                              .arg(m_supplier)),
             (QStringList{QStringLiteral("0"), QStringLiteral("20"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"),
                          QStringLiteral("100"), QStringLiteral("1")}));
    // The original purchase line's change is not left at −5.
    QVERIFY(scalar(QStringLiteral("select Change_InStocktotal from StockInfo")) == 0);
}

void TestOutStockPosting::draftsLiveUntilPostedOrSavedAgain()
{
    OutStockPosting p = posting();
    // Two lines, 5 at 2 and 2 at 2.5 with a reason on the second, are saved as two draft rows
    // under one number.
    OutStockBill b = bill({line(QStringLiteral("5")), line(QStringLiteral("2"), QStringLiteral("2.5"))}, false);
    b.lines[1].setCell(Reason, QStringLiteral("样品"));
    const QString first = p.saveDraft(b);
    QVERIFY(first.startsWith(QStringLiteral("QT")));
    QCOMPARE(test::queryRows(m_set->connection(), QStringLiteral("select OutType, SupplyerName, OutAmount, OutPrice, Actionmemo, Remark, OpMan, "
                                                                 "Stock_ID from viewOutStockCaoGao")),
             (QStringList{QStringLiteral("赠送出库|仁和's药店|5|2||破损退回|管理员|20"),
                          QStringLiteral("赠送出库|仁和's药店|2|2.5|样品|破损退回|管理员|20")}));

    // 99 is the most lines the caller can show, and loading does not remove the draft.
    const LoadedOutStock loaded = p.loadDraft(first, 99);
    QVERIFY(loaded.found && !loaded.tooMany);
    QCOMPARE(loaded.receiver, QStringLiteral("仁和's药店"));
    QCOMPARE(loaded.memo, QStringLiteral("【录单人：管理员】破损退回"));
    QCOMPARE(loaded.date, QDate(2026, 12, 13));
    QCOMPARE(loaded.lines.size(), 2);
    // The second line comes back with amount 2 × 2.5 = 5, taxed 5 × 1.17 = 5.85, along with the
    // batch's current stock and key.
    QCOMPARE(loaded.lines[1].cell(Amount), QStringLiteral("5.0000"));
    QCOMPARE(loaded.lines[1].cell(TaxAmount), QStringLiteral("5.8500"));
    QCOMPARE(loaded.lines[1].cell(StockFigure), QStringLiteral("20"));
    QCOMPARE(loaded.lines[1].cell(StockId), QStringLiteral("20"));
    // Taken up, the draft is still listed until its bill is saved again or posted.
    QCOMPARE(scalar(QStringLiteral("select count(*) from OutStockCaoGao where OutStock_ID=") + Sql::text(first).text()), 2.0);

    // Saving again with loadedDraft set gives a new number and removes the draft it came from.
    OutStockBill again = b;
    again.lines = loaded.lines;
    again.loadedDraft = first;
    const QString second = p.saveDraft(again);
    QVERIFY(second != first);
    QCOMPARE(test::queryRows(m_set->connection(), QStringLiteral("select distinct OutStock_ID from OutStockCaoGao")), QStringList{second});

    again.loadedDraft = second;
    // The total is 5 + 2 = 7; posting removes the draft and takes 7 from 20, leaving 13.
    again.totalQuantity = QStringLiteral("7");
    QVERIFY(p.checkPosting(again).ok);
    p.post(again);
    QCOMPARE(scalar(QStringLiteral("select count(*) from OutStockCaoGao")), 0.0);
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock")), 13.0);
}

void TestOutStockPosting::aDraftLongerThanTheGridIsRefusedAndKept()
{
    OutStockPosting p = posting();
    // Three lines against a limit of 2 are found but too many, so no lines are returned and all
    // three rows stay.
    const QString number = p.saveDraft(bill({line(QStringLiteral("1")), line(QStringLiteral("1")), line(QStringLiteral("1"))}));
    QVERIFY(number.startsWith(QStringLiteral("CT")));
    const LoadedOutStock loaded = p.loadDraft(number, 2);
    QVERIFY(loaded.found);
    QVERIFY(loaded.tooMany);
    QVERIFY(loaded.lines.isEmpty());
    QCOMPARE(scalar(QStringLiteral("select count(*) from OutStockCaoGao")), 3.0);
    QVERIFY(!p.loadDraft(QStringLiteral("CT-none"), 99).found);
}

// A draft taken up shows its stored figures as they were typed, and posts them: a figure in the
// exponent form (1e+06, 1E-5) is no number to the bill's checks, and a quantity cut to two places
// (0.13 for 0.125) would post another figure than the one saved.
void TestOutStockPosting::aLoadedDraftShowsAndPostsItsFigures_data()
{
    QTest::addColumn<QString>("held"); // by the batch
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::newRow("1000000 of a batch of 2000000") << "2000000" << "1000000" << "2";
    QTest::newRow("a price finer than a ten-thousandth") << "20" << "3" << "0.00001";
    QTest::newRow("a quantity of three places") << "20" << "0.125" << "2";
}

void TestOutStockPosting::aLoadedDraftShowsAndPostsItsFigures()
{
    QFETCH(QString, held);
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    // The batch is set to hold the row's stock figure.
    run(QStringLiteral("update Stock set InStockTotal=") + held);
    OutStockPosting p = posting();
    OutStockBill b = bill({line(quantity, price)}, false);
    const QString draft = p.saveDraft(b);
    const LoadedOutStock loaded = p.loadDraft(draft, 99);
    QCOMPARE(loaded.lines.size(), 1);
    const OutStockLine &shown = loaded.lines[0];
    QCOMPARE(shown.cell(Quantity) + QLatin1Char('|') + shown.cell(Price) + QLatin1Char('|') + shown.cell(StockFigure),
             quantity + QLatin1Char('|') + price + QLatin1Char('|') + held);

    b.lines = loaded.lines;
    b.loadedDraft = draft;
    // The bill's total of 5 is replaced by the line's quantity before the check.
    b.totalQuantity = quantity;
    const OutStockCheck check = p.checkPosting(b);
    QVERIFY2(check.ok, qPrintable(check.message));
    p.post(b);
    // The posted quantity and the remaining stock follow the saved figures; for example, 2000000 −
    // 1000000 leaves 1000000.
    QCOMPARE(scalar(QStringLiteral("select StockOutAmount from StockOutInfo")), quantity.toDouble());
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock")), held.toDouble() - quantity.toDouble());
}

void TestOutStockPosting::pickedBatchFillsTheLine()
{
    OutStockLine l;
    QVERIFY(OutStockLookups(m_set->connection()).fillFromBatch(l, 20));
    // These are columns 1 to 23 of a line filled from batch 20: amount 20 × 2 = 40, taxed price 2
    // × 1.17 = 2.34 and taxed amount 40 × 1.17 = 46.8. Then come the drug's prices 5, 4 and 4.5,
    // the stock of 20, the drug's key and the batch's Stock_ID.
    QCOMPARE(l.cells.mid(1, 23),
             (QStringList{QStringLiteral("0001"), QStringLiteral("阿莫西林"), QStringLiteral("0.25g*24"), QStringLiteral("某药厂"), QStringLiteral("广东"),
                          QString(), QString(), QStringLiteral("2028-06-30"), QStringLiteral("P1"), QStringLiteral("药房"), QStringLiteral("20.0000"),
                          QStringLiteral("2.00000000"), QStringLiteral("40.0000"), QStringLiteral("17"), QStringLiteral("2.3400"),
                          QStringLiteral("46.8000"), QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("4.5"), QStringLiteral("20.00"),
                          QString(), QString::number(m_drug), QStringLiteral("20")}));
    // A batch bought at price 0 leaves its four money cells "0" until a price is typed.
    run(QStringLiteral("update Stock set InPrice=0"));
    QVERIFY(OutStockLookups(m_set->connection()).fillFromBatch(l, 20));
    QCOMPARE((QStringList{l.cell(Price), l.cell(Amount), l.cell(TaxPrice), l.cell(TaxAmount)}), QStringList(4, QStringLiteral("0")));
    // An unknown batch returns false.
    QVERIFY(!OutStockLookups(m_set->connection()).fillFromBatch(l, 999));
}

void TestOutStockPosting::recalculation_data()
{
    // Every money cell starts as "old", so each row shows which cells a recalculation rewrites.
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("computed"); // 出库金额|含税单价|含税金额
    QTest::newRow("5 at 2.00, rate 17") << "5" << "2.00" << "10.0000|2.3400|11.7000";
    // A bad quantity still lets the taxed price come from the price (2.00 × 1.17 = 2.34) but
    // leaves both amounts; a bad or empty price leaves all three cells.
    QTest::newRow("letter in the quantity") << "5x" << "2.00" << "old|2.3400|old";
    QTest::newRow("letter in the price") << "5" << "2.0o" << "old|old|old";
    QTest::newRow("price emptied") << "5" << "" << "old|old|old";
    QTest::newRow("quantity in exponent form") << "1e3" << "2.00" << "old|2.3400|old";
    QTest::newRow("price in exponent form") << "5" << "2.5E2" << "old|old|old";
}

void TestOutStockPosting::recalculation()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, computed);
    OutStockLine l;
    l.setCell(TaxRate, QStringLiteral("17"));
    for (int column : {Amount, TaxPrice, TaxAmount})
        l.setCell(column, QStringLiteral("old"));
    l.setCell(Quantity, quantity);
    l.setCell(Price, price);
    OutStockLineMath::recalculate(l);
    QCOMPARE((QStringList{l.cell(Amount), l.cell(TaxPrice), l.cell(TaxAmount)}).join(QLatin1Char('|')), computed);
    // Two copies of the line have an amount total only when the amount cell was recomputed to a
    // number.
    QList<OutStockLine> lines{l, l};
    QCOMPARE(billColumnTotal(lines, Amount).has_value(), !computed.startsWith(QLatin1String("old")));
}

void TestOutStockPosting::recordFilters_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("rows");
    // With no filter, both posted bills are listed.
    QTest::newRow("nothing") << "" << "" << 2;
    QTest::newRow("pinyin as typed") << "pinyin" << "AMX" << 2;
    QTest::newRow("name") << "name" << "阿莫" << 2;
    QTest::newRow("type") << "type" << "西药" << 2;
    QTest::newRow("type other") << "type" << "中药" << 0;
    QTest::newRow("kind") << "kind" << "处方药" << 2;
    QTest::newRow("out type") << "outType" << "赠送出库" << 1;
    QTest::newRow("receiver with a quote") << "receiver" << "仁和's" << 1;
    // oldSupplier matches the batch's supplier on both bills, even the gift to the receiving unit.
    QTest::newRow("old supplier") << "oldSupplier" << "康达" << 2;
    QTest::newRow("reason") << "reason" << "样" << 1;
    QTest::newRow("hidden invoice code of the batch") << "invoice" << "H9" << 0;
    QTest::newRow("another invoice code") << "invoice" << "H7" << 2;
}

void TestOutStockPosting::recordFilters()
{
    QFETCH(QString, box);
    QFETCH(QString, value);
    QFETCH(int, rows);
    // The batch gets invoice code H9. The H9 row finds nothing, so the invoice filter does not
    // match the batch's code, while H7 finds both bills.
    run(QStringLiteral("update Stock set InVoiceNo='H9'"));
    OutStockPosting p = posting();
    // Posts one return and one gift with reason 样品, one unit each from batch 20. The drug and
    // supplier filters therefore find both, and the kind, receiver and reason filters find one.
    p.post(bill({line(QStringLiteral("1"))}));
    OutStockBill gift = bill({line(QStringLiteral("1"))}, false);
    gift.lines[0].setCell(Reason, QStringLiteral("样品"));
    p.post(gift);
    OutStockRecordFilter filter;
    filter.start = QDate(2026, 12, 12);
    filter.end = QDate(2026, 12, 13);
    // Maps each row's box name to the filter field it fills; an empty name leaves every field
    // empty.
    const std::map<QString, QString *> boxes = {{QStringLiteral("pinyin"), &filter.pinyin},     {QStringLiteral("name"), &filter.drugName},
                                                {QStringLiteral("type"), &filter.drugType},     {QStringLiteral("kind"), &filter.drugKind},
                                                {QStringLiteral("outType"), &filter.outType},   {QStringLiteral("receiver"), &filter.receiver},
                                                {QStringLiteral("oldSupplier"), &filter.oldSupplier}, {QStringLiteral("reason"), &filter.reason},
                                                {QStringLiteral("invoice"), &filter.invoiceNo}};
    if (!box.isEmpty())
        *boxes.at(box) = value;
    // Counts the rows that the records query returns for the filter as it stands.
    const auto listed = [&] { return int(m_set->connection().query(QStringLiteral("UserQry"), outStockRecordsSql(filter)).rowCount()); };
    QCOMPARE(listed(), rows);
    // The bills' day as the first and the last day takes them; the day before alone does not.
    filter.start = QDate(2026, 12, 13);
    QCOMPARE(listed(), rows);
    // One day before the bills, as both the first and the last day, lists nothing.
    filter.start = filter.end = QDate(2026, 12, 12);
    QCOMPARE(listed(), 0);
}

QWN_TEST_GUILESS_MAIN(TestOutStockPosting)
#include "tst_outstockposting.moc"
