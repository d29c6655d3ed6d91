/*
 * Tests `ContractPosting`, which turns a `StockInBill` into a purchase contract. The store, draft
 * and re-save checks are covered, along with storing into `Stock_cght` with a number row in
 * `A_Instock_ID_ht`, drafts in `StockInfoCaoGao_cght`, the reorder plan loaded from
 * `UpperLowLevel`, and replaying and re-saving a partly received contract. `init` seeds two
 * warehouses (every bill uses the second), one supplier and two drugs, and `posting()` builds a
 * fresh `ContractPosting` for a fixed user on each call. Failures are provoked by dropping a view,
 * a table or a column; the tests then check that no staged lines, numbers or price changes are
 * left behind.
 */
#include "data/Sql.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "purchasing/ContractPosting.h"
#include "purchasing/StockInPosting.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

// The purchase contract's storing, drafts, plan and re-saving against a small shop: two
// warehouses, one supplier, two drugs.
class TestContractPosting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void storing_data();
    void storing();
    void checks_data();
    void checks();
    void twoStoringsInOneSecond();
    void aFailedStoringLeavesNothing();
    void draftsLiveUntilStoredOrSavedAgain();
    void thePlanAsLines();
    void replayingAPartlyReceivedContract();
    void aFailedResaveLeavesTheContract();

private:
    // Builds a bill for the second warehouse and the supplier with a fixed date, handler and memo,
    // numbering the given lines from 1.
    StockInBill bill(const QList<StockInLine> &lines) const;
    // Builds a line for either drug with retail 25, trade 22, member 23 and tax 13. The amount is
    // quantity × price as read by `readNumberText` (for example "10" and "2.5" give "25"); `q` and
    // `p` start at 0.
    StockInLine line(int drug, const QString &quantity, const QString &price, const QString &saleAmount = QString()) const;
    double scalar(const QString &sql);
    void run(const QString &sql);
    // The user name given here is what `oper_ID` holds and what prefixes a draft's memo as its
    // recorder.
    ContractPosting posting() { return ContractPosting(m_set->connection(), QStringLiteral("741"), QStringLiteral("管理员")); }

    std::unique_ptr<test::AccountSetFixture> m_set;
    int m_supplier = 0;
    int m_cabinet2 = 0;
    int m_drug1 = 0;
    int m_drug2 = 0;
};

void TestContractPosting::run(const QString &sql)
{
    m_set->connection().execute(QStringLiteral("CommandQry"), sql);
}

double TestContractPosting::scalar(const QString &sql)
{
    return m_set->connection().query(QStringLiteral("UserQry"), sql).value(0, 0).toDouble();
}

void TestContractPosting::init()
{
    m_set = std::make_unique<test::AccountSetFixture>();
    // Emptying `Cabinet` leaves these two warehouses as the only ones; the id of the second is
    // read back with `max()`.
    run(QStringLiteral("delete Cabinet"));
    run(QStringLiteral("insert into Cabinet (Name) values ('药房')"));
    run(QStringLiteral("insert into Cabinet (Name) values ('仓库二')"));
    m_cabinet2 = int(scalar(QStringLiteral("select max(Cabinet_ID) from Cabinet")));
    run(QStringLiteral("insert into SupplyerInfo (Name, Pay) values ('康达医药', 100)"));
    m_supplier = int(scalar(QStringLiteral("select max(Supplyer_ID) from SupplyerInfo")));
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, RetailMoney, TradePrice, TradePrice2, ShlV) "
                       "values ('0001', '阿莫西林', '0.25g*24', '某药厂', 20, 18, 19, 13)"));
    m_drug1 = int(scalar(QStringLiteral("select max(Drug_ID) from DrugInfo")));
    // Unlike the first drug, this one is inserted without `ShlV`.
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, RetailMoney, TradePrice, TradePrice2) "
                       "values ('0002', '板蓝根', '10g*20', '某药厂', 12, 11, 10)"));
    m_drug2 = int(scalar(QStringLiteral("select max(Drug_ID) from DrugInfo")));
}

void TestContractPosting::cleanup()
{
    m_set.reset();
}

StockInLine TestContractPosting::line(int drug, const QString &quantity, const QString &price, const QString &saleAmount) const
{
    using namespace StockInColumn;
    StockInLine l;
    double q = 0, p = 0;
    readNumberText(quantity, &q);
    readNumberText(price, &p);
    l.setCell(DrugNo, drug == m_drug1 ? QStringLiteral("0001") : QStringLiteral("0002"));
    l.setCell(DrugName, drug == m_drug1 ? QStringLiteral("阿莫西林") : QStringLiteral("板蓝根"));
    l.setCell(Quantity, quantity);
    l.setCell(Price, price);
    l.setCell(Amount, generalNumberText(q * p));
    l.setCell(TaxRate, QStringLiteral("13"));
    l.setCell(Retail, QStringLiteral("25"));
    l.setCell(Trade, QStringLiteral("22"));
    l.setCell(Member, QStringLiteral("23"));
    l.setCell(Quality, QStringLiteral("合格"));
    l.setCell(Cabinet, QStringLiteral("仓库二"));
    l.setCell(DrugId, QString::number(drug));
    l.setCell(ContractColumn::SaleAmount, saleAmount);
    return l;
}

StockInBill TestContractPosting::bill(const QList<StockInLine> &lines) const
{
    StockInBill b;
    b.warehouse = QStringLiteral("仓库二");
    b.warehouseId = m_cabinet2;
    b.supplier = QStringLiteral("康达医药");
    b.supplierId = m_supplier;
    b.date = QDate(2026, 3, 5);
    b.handler = QStringLiteral("张三");
    b.memo = QStringLiteral("月初补货");
    b.totalQuantity = QStringLiteral("1");
    b.lines = lines;
    // Rows are numbered from 1, which is why the check messages name the second line as 第2行.
    for (int i = 0; i < b.lines.size(); ++i)
        b.lines[i].row = i + 1;
    return b;
}

void TestContractPosting::storing_data()
{
    QTest::addColumn<bool>("changePrices");
    QTest::addColumn<double>("retail");
    // The retail price kept is the seeded 20; a changed retail price is the line's 25.
    QTest::newRow("prices kept") << false << 20.0;
    QTest::newRow("prices changed") << true << 25.0;
}

void TestContractPosting::storing()
{
    QFETCH(bool, changePrices);
    QFETCH(double, retail);
    StockInBill b = bill({line(m_drug1, QStringLiteral("10"), QStringLiteral("2.5"), QStringLiteral("7")), line(m_drug2, QStringLiteral("3"), QStringLiteral("0"))});
    b.lines[0].setCell(StockInColumn::ManufacturerTime, QStringLiteral("20250101"));
    QVERIFY(ContractPosting::checkStoring(b).ok);
    const QString number = posting().store(b, changePrices);
    QVERIFY(number.startsWith(QLatin1String("HT")));

    const auto lines = m_set->connection().query(QStringLiteral("UserQry"), QStringLiteral("select Drug_ID, InStockTotal, InStockMoney, saleAmount, Cabinet_ID, "
                                                                                           "CabinetName, Supplyer_ID, oper_ID, ispass, finishAmount, ManufacturerTime, ValidTime "
                                                                                           "from Stock_cght where inStock_ID=")
                                                                                + Sql::text(number).text() + QStringLiteral(" order by Stock_id"));
    QCOMPARE(lines.rowCount(), 2);
    QCOMPARE(lines.value(0, 0).toInt(), m_drug1);
    QCOMPARE(lines.value(0, 1).toDouble(), 10.0);
    // `InStockMoney` is 10 × 2.5 = 25, and the empty sales quantity of the second line is stored
    // as 0.
    QCOMPARE(lines.value(0, 2).toDouble(), 25.0);
    QCOMPARE(lines.value(0, 3).toDouble(), 7.0);
    QCOMPARE(lines.value(1, 3).toDouble(), 0.0);
    QCOMPARE(lines.value(0, 4).toInt(), m_cabinet2);
    QCOMPARE(lines.value(0, 5).toString(), QStringLiteral("仓库二"));
    QCOMPARE(lines.value(0, 6).toInt(), m_supplier);
    QCOMPARE(lines.value(0, 7).toString(), QStringLiteral("管理员"));
    // A new contract is stored unapproved and with nothing received; the missing `ValidTime` stays
    // null.
    QCOMPARE(lines.value(0, 8).toInt(), 0);
    QCOMPARE(lines.value(0, 9).toDouble(), 0.0);
    QCOMPARE(lines.value(0, 10).toDateTime().date(), QDate(2025, 1, 1));
    QVERIFY(lines.value(0, 11).isNull());
    // Storing leaves exactly one number row and an empty staging table `StockInfoTemp_cght`.
    QCOMPARE(scalar(QStringLiteral("select count(*) from A_Instock_ID_ht where InStock_ID=") + Sql::text(number).text()), 1.0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from StockInfoTemp_cght")), 0.0);
    // `RetailMoney` moves to the line's 25 only when `changePrices` is true.
    QCOMPARE(scalar(QStringLiteral("select RetailMoney from DrugInfo where Drug_ID=%1").arg(m_drug1)), retail);
    // The contract changes nothing else of the drug.
    QCOMPARE(scalar(QStringLiteral("select count(*) from DrugInfo where lastjj is not null")), 0.0);
}

void TestContractPosting::checks_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("spoil");
    QTest::addColumn<QString>("message");
    // `action` picks which check runs: `checkStoring`, `checkDraft` or `checkResaving`.
    const QString store = QStringLiteral("store"), draft = QStringLiteral("draft"), resave = QStringLiteral("resave");
    QTest::newRow("no supplier") << store << "supplier" << "请选择供应商!";
    QTest::newRow("empty contract") << store << "total" << "请填写采购合同!";
    QTest::newRow("empty draft") << draft << "total" << "采购合同为空，不能保存!";
    QTest::newRow("empty replay") << resave << "total" << "本合同未曾修改，不需保存;或请填写采购合同(无内容)!";
    QTest::newRow("quantity 0") << store << "quantity 0" << "第2行，合同单中有进货量小于等零的记录，请删除！";
    QTest::newRow("quantity text") << store << "quantity x" << "第2行，合同单中进货量有非法字符，请查！";
    QTest::newRow("draft quantity text") << draft << "quantity x" << "第2行，采购合同中进货量有非法字符，请查！";
    QTest::newRow("price abc") << store << "price abc" << "第2行，合同单中<进货单价>有非法字符，请查！";
    QTest::newRow("draft price abc") << draft << "price abc" << "第2行，采购合同中<进货单价>有非法字符，请查！";
    // A bad retail price is reported with the price message when storing, but with the
    // retail/trade/member message in a draft.
    QTest::newRow("retail abc") << store << "retail abc" << "第2行，合同单中<进货单价>有非法字符，请查！";
    QTest::newRow("draft retail abc") << draft << "retail abc" << "第2行，采购合同中<零售价><批发价><会员价>有非法字符，请查！";
    // Numbers in exponent form count as illegal characters, both as quantity and as price.
    QTest::newRow("quantity in exponent form") << store << "quantity 1e3" << "第2行，合同单中进货量有非法字符，请查！";
    QTest::newRow("draft quantity in exponent form") << draft << "quantity 2.5E2" << "第2行，采购合同中进货量有非法字符，请查！";
    QTest::newRow("price in exponent form") << store << "price 1e1" << "第2行，合同单中<进货单价>有非法字符，请查！";
    QTest::newRow("draft retail in exponent form") << draft << "retail 2.5E2" << "第2行，采购合同中<零售价><批发价><会员价>有非法字符，请查！";
    // A valid-until day that does not exist in the calendar is reported as out of range.
    QTest::newRow("date not a date") << store << "date" << "第2行，采购合同单中<生产日期><有效期>越界，请查！";
    // A handler of a single space counts as missing.
    QTest::newRow("no handler") << store << "handler" << "请选择经手人";
    QTest::newRow("resave no handler") << resave << "handler" << "请选择经手人";
}

void TestContractPosting::checks()
{
    QFETCH(QString, action);
    QFETCH(QString, spoil);
    QFETCH(QString, message);
    // Two good lines are built, so that whatever is spoilt on the second one is reported as row 2.
    StockInBill b = bill({line(m_drug1, QStringLiteral("1"), QStringLiteral("2")), line(m_drug2, QStringLiteral("1"), QStringLiteral("2"))});
    StockInLine &second = b.lines[1];
    if (spoil == QLatin1String("supplier"))
        b.supplier.clear();
    else if (spoil == QLatin1String("total"))
        b.totalQuantity = QStringLiteral("0");
    else if (spoil == QLatin1String("handler"))
        b.handler = QStringLiteral(" ");
    else if (spoil == QLatin1String("date"))
        second.setCell(StockInColumn::ValidTime, QStringLiteral("2026-02-30"));
    else if (spoil.startsWith(QLatin1String("quantity")))
        second.setCell(StockInColumn::Quantity, spoil.section(QLatin1Char(' '), 1));
    else if (spoil.startsWith(QLatin1String("price ")))
        second.setCell(StockInColumn::Price, spoil.section(QLatin1Char(' '), 1));
    else if (spoil.startsWith(QLatin1String("retail ")))
        second.setCell(StockInColumn::Retail, spoil.section(QLatin1Char(' '), 1));
    const StockInCheck check = action == QLatin1String("store")   ? ContractPosting::checkStoring(b)
                               : action == QLatin1String("draft") ? ContractPosting::checkDraft(b)
                                                                  : ContractPosting::checkResaving(b);
    QVERIFY(!check.ok);
    QCOMPARE(check.message, message);
}

// Two contracts stored back to back must get distinct numbers, with one line and one number row
// each.
void TestContractPosting::twoStoringsInOneSecond()
{
    StockInBill b = bill({line(m_drug1, QStringLiteral("1"), QStringLiteral("2"))});
    const QString first = posting().store(b, false);
    const QString second = posting().store(b, false);
    QVERIFY(first != second);
    QCOMPARE(scalar(QStringLiteral("select count(*) from Stock_cght")), 2.0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from A_Instock_ID_ht")), 2.0);
}

void TestContractPosting::aFailedStoringLeavesNothing()
{
    StockInBill b = bill({line(m_drug1, QStringLiteral("1"), QStringLiteral("2"))});
    // The bill carries the draft it came from, so that a successful store would consume that
    // draft.
    const QString draft = posting().saveDraft(b);
    b.loadedDraft = draft;
    // Without the contract lines' table the storing fails at the insert-select, after the prices
    // and the staged lines.
    run(QStringLiteral("drop view viewStock_cght"));
    run(QStringLiteral("drop table Stock_cght"));
    // The store runs with price change on, yet after it fails the retail price is still 20,
    // nothing is staged or numbered, and the draft survives.
    QVERIFY_THROWS_EXCEPTION(DataError, posting().store(b, true));
    QCOMPARE(scalar(QStringLiteral("select count(*) from StockInfoTemp_cght")), 0.0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from A_Instock_ID_ht")), 0.0);
    QCOMPARE(scalar(QStringLiteral("select RetailMoney from DrugInfo where Drug_ID=%1").arg(m_drug1)), 20.0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from StockInfoCaoGao_cght where InStock_ID=") + Sql::text(draft).text()), 1.0);
}

void TestContractPosting::draftsLiveUntilStoredOrSavedAgain()
{
    StockInBill b = bill({line(m_drug1, QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("9")), line(m_drug2, QStringLiteral("1"), QStringLiteral("3"))});
    const QString first = posting().saveDraft(b);
    QCOMPARE(scalar(QStringLiteral("select count(*) from StockInfoCaoGao_cght where InStock_ID=") + Sql::text(first).text()), 2.0);

    // The second argument is a row limit: with 99 the draft loads, and with 1 its two lines give
    // `tooMany`.
    const LoadedBill loaded = posting().loadDraft(first, 99);
    QVERIFY(loaded.found);
    QCOMPARE(loaded.supplier, QStringLiteral("康达医药"));
    QCOMPARE(loaded.warehouse, QStringLiteral("仓库二"));
    // Loading prefixes the memo with its recorder, the posting user's name.
    QCOMPARE(loaded.memo, QStringLiteral("【录单人：管理员】月初补货"));
    QCOMPARE(loaded.lines.size(), 2);
    QCOMPARE(loaded.lines[0].cell(StockInColumn::Quantity), QStringLiteral("4"));
    QCOMPARE(loaded.lines[0].cell(ContractColumn::SaleAmount), QString()); // a draft keeps no sales quantity
    QCOMPARE(posting().loadDraft(first, 1).tooMany, true);
    // Loading leaves the draft; saving the loaded contract again replaces it.
    QCOMPARE(scalar(QStringLiteral("select count(*) from StockInfoCaoGao_cght where InStock_ID=") + Sql::text(first).text()), 2.0);
    StockInBill again = bill(loaded.lines);
    again.loadedDraft = first;
    again.memo = loaded.memo;
    // Saving a loaded draft again deletes the first draft under a new number, and the recorder's
    // prefix is not added a second time.
    const QString second = posting().saveDraft(again);
    QCOMPARE(scalar(QStringLiteral("select count(*) from StockInfoCaoGao_cght where InStock_ID=") + Sql::text(first).text()), 0.0);
    QCOMPARE(posting().loadDraft(second, 99).memo, QStringLiteral("【录单人：管理员】月初补货")); // its recorder once
    // Storing the contract loaded from the second draft consumes it.
    again.loadedDraft = second;
    // Storing consumes the draft it was loaded from, leaving no drafts at all.
    posting().store(again, false);
    QCOMPARE(scalar(QStringLiteral("select count(*) from StockInfoCaoGao_cght")), 0.0);
}

void TestContractPosting::thePlanAsLines()
{
    // Plan rows carry a need and a sales quantity per drug; the second drug needs 30.
    run(QStringLiteral("insert into UpperLowLevel (Drug_ID, Need, SaleAmount) values (%1, 30, 12)").arg(m_drug2));
    run(QStringLiteral("insert into UpperLowLevel (Drug_ID, Need, SaleAmount) values (%1, 5, 0)").arg(m_drug1));
    const LoadedBill plan = posting().loadPlan(99);
    QCOMPARE(plan.lines.size(), 2);
    // By drug name: 板蓝根 (ban) before 阿莫西林 (a) in the collation's order is not assumed; find it.
    const StockInLine &line = plan.lines[0].cell(StockInColumn::DrugId).toInt() == m_drug2 ? plan.lines[0] : plan.lines[1];
    // A plan line's quantity is the drug's need, with price and amount both 0.
    QCOMPARE(line.cell(StockInColumn::Quantity), QStringLiteral("30"));
    QCOMPARE(line.cell(StockInColumn::Price), QStringLiteral("0"));
    QCOMPARE(line.cell(StockInColumn::Amount), QStringLiteral("0"));
    QCOMPARE(line.cell(StockInColumn::Retail), QStringLiteral("12"));
    QCOMPARE(line.cell(ContractColumn::SaleAmount), QStringLiteral("12"));
    // Loading the plan leaves `UpperLowLevel` unchanged, and a limit of 1 with two plan rows sets
    // `tooMany`.
    QCOMPARE(posting().loadPlan(1).tooMany, true);
    QCOMPARE(scalar(QStringLiteral("select count(*) from UpperLowLevel")), 2.0);
}

void TestContractPosting::replayingAPartlyReceivedContract()
{
    // Three lines: one partly received, one fully received, one not touched.
    StockInBill b = bill({line(m_drug1, QStringLiteral("10"), QStringLiteral("2")), line(m_drug2, QStringLiteral("5"), QStringLiteral("3")),
                          line(m_drug1, QStringLiteral("4"), QStringLiteral("1"))});
    const QString number = posting().store(b, false);
    const auto keys = m_set->connection().query(QStringLiteral("UserQry"),
                                                QStringLiteral("select Stock_id from Stock_cght where inStock_ID=") + Sql::text(number).text()
                                                    + QStringLiteral(" order by Stock_id"));
    // The keys come in `Stock_id` order, which is the order the lines were given in.
    const int partly = keys.value(0, 0).toInt(), done = keys.value(1, 0).toInt(), untouched = keys.value(2, 0).toInt();
    // The lines are approved, then partly or fully received, then withdrawn again, so the contract
    // can be replayed.
    run(QStringLiteral("update Stock_cght set ispass=1, passman='李四'"));
    run(QStringLiteral("update Stock_cght set finishAmount=4 where Stock_id=%1").arg(partly));
    run(QStringLiteral("update Stock_cght set finishAmount=5, flag=1 where Stock_id=%1").arg(done));
    run(QStringLiteral("update Stock_cght set ispass=0"));

    ReplayedContract replay = posting().loadContract(number, 99);
    QCOMPARE(replay.bill.lines.size(), 3);
    // Replay shows what is still to receive: 10−4 = 6 at price 2, giving an amount of 12; the done
    // line shows 5−5 = 0.
    QCOMPARE(replay.bill.lines[0].cell(StockInColumn::Quantity), QStringLiteral("6"));
    QCOMPARE(replay.bill.lines[0].cell(StockInColumn::Amount), QStringLiteral("12"));
    QCOMPARE(replay.bill.lines[1].cell(StockInColumn::Quantity), QStringLiteral("0"));
    // `lineOfRow` maps grid row 1 back to the partly received line's `Stock_id`.
    QCOMPARE(replay.lineOfRow.value(1).stockId, partly);

    // The user types 8 for the open rest of line 1, removes the done line 2 and the untouched line
    // 3, and adds a new line.
    QList<StockInLine> lines = {replay.bill.lines[0], line(m_drug2, QStringLiteral("2"), QStringLiteral("3"))};
    lines[0].setCell(StockInColumn::Quantity, QStringLiteral("8"));
    // Row 4 lies beyond the replayed rows, so it has no entry in `lineOfRow` and is saved as a new
    // line.
    lines[1].row = 4;
    StockInBill edited = bill({});
    edited.lines = lines;
    QVERIFY(ContractPosting::checkResaving(edited).ok);
    posting().resave(number, edited, replay.lineOfRow, false);

    const QString contract = Sql::text(number).text();
    // The re-saved total is 4 received + 8 open = 12, and the money is 12 × 2 = 24.
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock_cght where Stock_id=%1").arg(partly)), 12.0);
    QCOMPARE(scalar(QStringLiteral("select finishAmount from Stock_cght where Stock_id=%1").arg(partly)), 4.0);
    QCOMPARE(scalar(QStringLiteral("select InStockMoney from Stock_cght where Stock_id=%1").arg(partly)), 24.0);
    // The done line is kept unchanged although it was left out of the edit; the untouched line is
    // deleted. That leaves three lines, all with approval cleared.
    QCOMPARE(scalar(QStringLiteral("select flag from Stock_cght where Stock_id=%1").arg(done)), 1.0);
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock_cght where Stock_id=%1").arg(done)), 5.0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from Stock_cght where Stock_id=%1").arg(untouched)), 0.0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from Stock_cght where inStock_ID=") + contract), 3.0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from Stock_cght where inStock_ID=") + contract + QStringLiteral(" and (ispass<>0 or passman<>'' or flag2<>0)")), 0.0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from A_Instock_ID_ht")), 1.0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from StockInfoTemp_cght")), 0.0);

    // Approved, the stock-in receives the open lines: the rest of line 1 and the new line.
    run(QStringLiteral("update Stock_cght set ispass=1"));
    // Once approved again, the stock-in loads only the open quantities: 8 and the new line's 2.
    const LoadedBill open = StockInPosting(m_set->connection(), QStringLiteral("741"), QStringLiteral("管理员")).loadContractLines(number, 99);
    QCOMPARE(open.lines.size(), 2);
    QCOMPARE(open.lines[0].cell(StockInColumn::Quantity), QStringLiteral("8"));
    QCOMPARE(open.lines[1].cell(StockInColumn::Quantity), QStringLiteral("2"));
}

void TestContractPosting::aFailedResaveLeavesTheContract()
{
    // One line of 10 at 2 is replayed, changed to 3, and joined by a new line.
    const QString number = posting().store(bill({line(m_drug1, QStringLiteral("10"), QStringLiteral("2"))}), false);
    ReplayedContract replay = posting().loadContract(number, 99);
    StockInBill edited = bill({replay.bill.lines[0], line(m_drug2, QStringLiteral("2"), QStringLiteral("3"))});
    edited.lines[0].setCell(StockInColumn::Quantity, QStringLiteral("3"));
    // The approval's column gone, the last update of the re-save fails.
    run(QStringLiteral("drop view viewStock_cght"));
    run(QStringLiteral("alter table Stock_cght drop column flag2"));
    // The re-save runs with price change on. After it fails, the single line still totals 10, the
    // staging table is empty, and the retail price is still 20.
    QVERIFY_THROWS_EXCEPTION(DataError, posting().resave(number, edited, replay.lineOfRow, true));
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock_cght")), 10.0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from Stock_cght")), 1.0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from StockInfoTemp_cght")), 0.0);
    QCOMPARE(scalar(QStringLiteral("select RetailMoney from DrugInfo where Drug_ID=%1").arg(m_drug1)), 20.0);
}

QWN_TEST_GUILESS_MAIN(TestContractPosting)
#include "tst_contractposting.moc"
