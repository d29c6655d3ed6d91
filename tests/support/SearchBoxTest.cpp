/*
 * Checks, for every box a derived test names, that a typed "%" or "_" is searched as a character.
 * initTestCase writes kShop into a fresh account set, and the data functions add rows for each box
 * with the names expected. Each test runs the box's statement and compares the sorted, trimmed
 * texts that found() lists. Pinyin boxes take a code and possibly the workstation's LIKE prefix;
 * typed boxes take only the typed text.
 */
#include "tests/support/SearchBoxTest.h"

#include "common/ResultValues.h"
#include "tests/support/RowsText.h"

#include <QTest>

namespace qwn::test {

namespace {

// Each table's rows repeat the three texts %9甲, _9乙 and A9丙 in their text columns, so whichever
// column a box searches, its found column lists the same three.
const char kShop[] = R"(
[DrugInfo] Drug_ID | DrugNo | PY_Code | DrugName | PassNo | Manufacturer | DrugSpec | DrugUnit | Item_Code | IsChecked | DisUse | RetailMoney
1 | %9甲 | %BF  | %9甲 | %9甲 | %9甲 | 10片 | 盒 | 6901 | 1 | 0 | 10
2 | _9乙 | _XH  | _9乙 | _9乙 | _9乙 | 10片 | 盒 | 6902 | 1 | 0 | 10
3 | A9丙 | AMXL | A9丙 | A9丙 | A9丙 | 10片 | 盒 | 6903 | 1 | 0 | 10
[Cabinet] Name
甲
[SupplyerInfo] Supplyer_ID | PY_Code | Name | Tel
1 | %BF  | %9甲 | %9甲
2 | _XH  | _9乙 | _9乙
3 | AMXL | A9丙 | A9丙
[Customer] Customer_ID | PY_Code | Name | InsureID | CarID
1 | %BF  | %9甲 | %9甲 | %9甲
2 | _XH  | _9乙 | _9乙 | _9乙
3 | AMXL | A9丙 | A9丙 | A9丙
[sys_yb_ypml] ypdm | zwm | ypcd | PYJM
Y1 | %9甲 | %9甲 | %BF
Y2 | _9乙 | _9乙 | _XH
Y3 | A9丙 | A9丙 | AMXL
[Stock] Stock_ID | Drug_ID | Supplyer_ID | PasselNO | InStockTime | ValidTime | InStockTotal | InPrice | CabinetName | Cabinet_ID
1 | 1 | 1 | P1 | 2026-01-02 | 2099-12-31 | 5 | 2 | 甲 | 1
2 | 2 | 2 | P2 | 2026-01-02 | 2099-12-31 | 5 | 2 | 甲 | 1
3 | 3 | 3 | P3 | 2026-01-02 | 2099-12-31 | 5 | 2 | 甲 | 1
[StockInfo] Stock_ID | InStock_ID | Drug_ID | Supplyer_ID | InStockTime | InStockTotal | InPrice | InStockMoney | CabinetName
1 | CR1 | 1 | 1 | 2026-01-02 | 5 | 2 | 10 | 甲
2 | CR1 | 2 | 2 | 2026-01-02 | 5 | 2 | 10 | 甲
3 | CR1 | 3 | 3 | 2026-01-02 | 5 | 2 | 10 | 甲
[SaleDetail] Sale_ID | SaleTime | Stock_ID | Drug_ID | DrugName | SaleAmount | InPrice | OutPrice | Discount | Customer_ID
LS1 | 2026-01-02 10:00:00 | 1 | 1 | %9甲 | 1 | 2 | 10 | 100 | 1
LS1 | 2026-01-02 10:00:00 | 2 | 2 | _9乙 | 1 | 2 | 10 | 100 | 2
LS1 | 2026-01-02 10:00:00 | 3 | 3 | A9丙 | 1 | 2 | 10 | 100 | 3
[DrugRT] RTDate | SaleDate | DrugName | rtCase | RtAmount
2026-01-02 12:00:00 | 2026-01-02 | %9甲 | %9甲 | 1
2026-01-02 12:00:00 | 2026-01-02 | _9乙 | _9乙 | 1
2026-01-02 12:00:00 | 2026-01-02 | A9丙 | A9丙 | 1
[Salecf] sale_id | saletime | cf_id
LS1 | 2026-01-02 | %9甲
LS1 | 2026-01-02 | _9乙
LS1 | 2026-01-02 | A9丙
[FirstServerCompetency] ADate | Supperly | DrugKind
2026-01-02 | %9甲 | %9甲
2026-01-02 | _9乙 | _9乙
2026-01-02 | A9丙 | A9丙
[StockTiaoBo] InStock_ID | Stock_ID | DrugName | TiaoBototal | TiaoBoDate
TB1 | 1 | %9甲 | 1 | 2026-01-02
TB1 | 2 | _9乙 | 1 | 2026-01-02
TB1 | 3 | A9丙 | 1 | 2026-01-02
[StockOutInfo] OutStock_ID | Stock_ID | StockOutDate | StockOutAmount | StockOutPrice | StockOutType | Actionmemo | Supplyer_ID
QT1 | 1 | 2026-01-02 | 1 | 2 | 其它出库 | %9甲 | 1
QT1 | 2 | 2026-01-02 | 1 | 2 | 其它出库 | _9乙 | 2
QT1 | 3 | 2026-01-02 | 1 | 2 | 其它出库 | A9丙 | 3
[LoseOverBill] BillNo | Type_Flag | BillDateTime | CaBinet_ID
BS1 | 0 | 2026-01-02 | 1
[StockLoseOver] BillNo | Type_Flag | Stock_ID | Amount
BS1 | 0 | 1 | 1
BS1 | 0 | 2 | 1
BS1 | 0 | 3 | 1
[ChangePriceLog] ChangeDate | Stock_ID | PriceBefore | PriceAfter
2026-01-02 | 1 | 10 | 10
2026-01-02 | 2 | 10 | 10
2026-01-02 | 3 | 10 | 10
[saveStock_temp] Drug_ID | InStockTotal | CabinetName | Cabinet_ID | flag
1 | 5 | 甲 | 1 | 0
2 | 5 | 甲 | 1 | 0
3 | 5 | 甲 | 1 | 0
[SupplyerDetail] PayTime | Supplyer_ID | NeedPay | Pay_Type
2026-01-02 | 1 | 0 | 付款
2026-01-02 | 2 | 0 | 付款
2026-01-02 | 3 | 0 | 付款
)";

// The texts begin with %, _ and a letter, and all have 9 in second place, which the "_9" cases
// rely on.
const QString kPercent = QStringLiteral("%9甲"), kUnderscore = QStringLiteral("_9乙"), kLetters = QStringLiteral("A9丙");

} // namespace

void SearchBoxTest::initTestCase()
{
    m_shop = std::make_unique<AccountSetFixture>();
    const RowsText rows = RowsText::parse(QString::fromUtf8(kShop));
    QVERIFY2(rows.error.isEmpty(), qPrintable(rows.error));
    insertRows(m_shop->connection(), rows);
}

void SearchBoxTest::cleanupTestCase()
{
    m_shop.reset();
}

QStringList SearchBoxTest::found(const Sql &statement, const char *column) const
{
    const ResultSet rows = m_shop->connection().query(QStringLiteral("CommandQry"), statement);
    QStringList texts;
    for (int row = 0; row < rows.rowCount(); ++row)
        texts << resultText(rows, row, column).trimmed();
    // Sorted by code unit, so expected lists put A9丙 before _9乙: 'A' is 0x41 and '_' is 0x5F.
    texts.sort();
    return texts;
}

void SearchBoxTest::pinyinBoxesReadTypedCharacters_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("likePrefix");
    QTest::addColumn<QStringList>("found");
    // Rows carry an index into pinyinBoxes(), which the test calls again, so it must return the
    // same boxes in the same order each time.
    const QList<PinyinBox> all = pinyinBoxes();
    for (int box = 0; box < all.size(); ++box) {
        const auto row = [&](const char *name, const char *typed, const char *likePrefix, const QStringList &found) {
            QTest::addRow("%s: %s", qPrintable(all.at(box).name), name)
                << box << QString::fromUtf8(typed) << QString::fromUtf8(likePrefix) << found;
        };
        // As a pattern, "%" alone would list all three rows.
        row("a percent", "%", "", {kPercent});
        row("an underscore", "_", "", {kUnderscore});
        // Boxes without the prefix get only the two bare cases.
        if (!all.at(box).takesPrefix)
            continue;
        row("a percent after the prefix %", "%", "%", {kPercent});
        // As a pattern, %_x would also take AMXL, whose X follows M; read as characters, only _XH
        // has "_" before X.
        row("an underscore after the prefix %", "_x", "%", {kUnderscore});
        // Codes _XH and AMXL hold an X, and %BF doesn't.
        row("letters after the prefix %, anywhere in the code", "x", "%", {kLetters, kUnderscore});
    }
}

// A "%" or "_" typed into a pinyin box is the character: a "%" listed every row. The
// workstation's LIKE prefix keeps its meaning.
void SearchBoxTest::pinyinBoxesReadTypedCharacters()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QString, likePrefix);
    QFETCH(QStringList, found);
    const PinyinBox chosen = pinyinBoxes().at(box);
    // this-> reaches the member found(), which the QFETCH variable found hides in this scope.
    QCOMPARE(this->found(chosen.statement(typed, likePrefix), chosen.found), found);
}

void SearchBoxTest::typedBoxesReadTypedCharacters_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    const QList<TypedBox> all = typedBoxes();
    for (int box = 0; box < all.size(); ++box) {
        const auto row = [&](const char *name, const char *typed, const QStringList &found) {
            QTest::addRow("%s: %s", qPrintable(all.at(box).name), name) << box << QString::fromUtf8(typed) << found;
        };
        row("a percent", "%", {kPercent});
        row("an underscore", "_", {kUnderscore});
        // As a pattern, "_9" is any character followed by 9 and would list all three texts.
        row("an underscore and a digit", "_9", {kUnderscore});
    }
}

// A "%" or "_" typed into a box of numbers, names, cards or remarks is the character: a "%" listed
// every row and "_9" every text with a 9 in the second place.
void SearchBoxTest::typedBoxesReadTypedCharacters()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    const TypedBox chosen = typedBoxes().at(box);
    // this-> is needed here for the same reason, since the fetched found hides the member.
    QCOMPARE(this->found(chosen.statement(typed), chosen.found), found);
}

} // namespace qwn::test
