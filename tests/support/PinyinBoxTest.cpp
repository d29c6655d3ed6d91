/*
 * Runs one set of cases over every box a derived test names. initTestCase writes kShop into a
 * fresh account set, and the data function adds rows for each box. The test runs the box's
 * statement and compares the sorted names it lists.
 */
#include "tests/support/PinyinBoxTest.h"

#include "common/ResultValues.h"
#include "tests/support/RowsText.h"

#include <QTest>

namespace qwn::test {

namespace {

// Cells are trimmed when parsed, so the padded codes read as %BF, _XH and AMXL.
const char kShop[] = R"(
[DrugInfo] Drug_ID | DrugNo | PY_Code | DrugName | DrugSpec | DrugUnit | Item_Code | Manufacturer | IsChecked | DisUse | RetailMoney
1 | 0001 | %BF  | 百分 | 10片 | 盒 | 6901 | 某药厂 | 1 | 0 | 10
2 | 0002 | _XH  | 下划 | 10片 | 盒 | 6902 | 某药厂 | 1 | 0 | 10
3 | 0003 | AMXL | 阿莫 | 10片 | 盒 | 6903 | 某药厂 | 1 | 0 | 10
[Cabinet] Name
甲
[Stock] Stock_ID | Drug_ID | PasselNO | InStockTime | ValidTime | InStockTotal | InPrice | CabinetName | Cabinet_ID
1 | 1 | P1 | 2026-01-02 | 2099-12-31 | 5 | 2 | 甲 | 1
2 | 2 | P2 | 2026-01-02 | 2099-12-31 | 5 | 2 | 甲 | 1
3 | 3 | P3 | 2026-01-02 | 2099-12-31 | 5 | 2 | 甲 | 1
[Customer] PY_Code | Name | InsureID | CarID
%BF  | 百分 | V1 | C1
_XH  | 下划 | V2 | C2
AMXL | 阿莫 | V3 | C3
[SupplyerInfo] PY_Code | Name
%BF  | 百分
_XH  | 下划
AMXL | 阿莫
[sys_yb_ypml] ypdm | zwm | PYJM
Y1 | 百分 | %BF
Y2 | 下划 | _XH
Y3 | 阿莫 | AMXL
)";

} // namespace

void PinyinBoxTest::initTestCase()
{
    m_shop = std::make_unique<AccountSetFixture>();
    const RowsText rows = RowsText::parse(QString::fromUtf8(kShop));
    // A parse error ends the case before anything is written.
    QVERIFY2(rows.error.isEmpty(), qPrintable(rows.error));
    insertRows(m_shop->connection(), rows);
}

void PinyinBoxTest::cleanupTestCase()
{
    m_shop.reset();
}

void PinyinBoxTest::pinyinBoxesReadTypedCharacters_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("likePrefix");
    QTest::addColumn<QStringList>("found");
    const QString percent = QStringLiteral("百分"), underscore = QStringLiteral("下划"), letters = QStringLiteral("阿莫");
    const QList<Box> all = boxes();
    // Rows carry an index into boxes(), which the test calls again, so a derived class must return
    // the same boxes in the same order each time.
    for (int box = 0; box < all.size(); ++box) {
        const auto row = [&](const char *name, const char *typed, const char *likePrefix, const QStringList &found) {
            QTest::addRow("%s: %s", qPrintable(all.at(box).name), name)
                << box << QString::fromUtf8(typed) << QString::fromUtf8(likePrefix) << found;
        };
        row("a percent", "%", "", {percent});
        row("an underscore", "_", "", {underscore});
        if (!all.at(box).takesPrefix)
            continue;
        row("a percent after the prefix %", "%", "%", {percent});
        // Read as a pattern, %_x would also take AMXL (an M before its X); read as characters,
        // only _XH holds an underscore before X.
        row("an underscore after the prefix %", "_x", "%", {underscore});
        row("letters after the prefix %, anywhere in the code", "x", "%", {underscore, letters});
    }
}

// A "%" or "_" typed into a pinyin box is the character: a "%" listed every row. The
// workstation's LIKE prefix keeps its meaning.
void PinyinBoxTest::pinyinBoxesReadTypedCharacters()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QString, likePrefix);
    QFETCH(QStringList, found);
    const Box chosen = boxes().at(box);
    const ResultSet rows = m_shop->connection().query(QStringLiteral("CommandQry"), chosen.statement(typed, likePrefix));
    QStringList names;
    for (int row = 0; row < rows.rowCount(); ++row)
        names << resultText(rows, row, chosen.found);
    // Sorted so the query's row order doesn't matter; expected lists are written sorted, 下划
    // (U+4E0B) before 阿莫 (U+963F).
    names.sort();
    QCOMPARE(names, found);
}

} // namespace qwn::test
