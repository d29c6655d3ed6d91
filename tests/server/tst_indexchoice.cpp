#include "server/sql/LiteralParameters.h"
#include "server/sql/SchemaCache.h"
#include "server/sql/SqlFunctions.h"
#include "server/sql/TsqlTranslator.h"
#include "selling/RetailTill.h"
#include "statistics/SalesSummaryQuery.h"
#include "tests/support/GuardedTest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <memory>
#include <vector>

using namespace qwn;

// The prefix searches of the till and the lists, and the sales summary's days, read their rows
// through the index of the searched column, whatever the planner's statistics of the account set
// say: none for the table (a new or upgraded set), those of a set analyzed while small and then
// filled, statistics that call the column's values all alike, or those of a large shop. The
// till's first screen of one letter walks the drugs in name order instead, as far as the walk
// goes, and sorts only the batches of one name, in any warehouse; read from the letter's batches,
// it judges them from the pinyin index before it reads a drug's row. A statement as a session
// keeps it prepared, with its values taken out, is planned as its text is.
class TestIndexChoice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void prefixSearchesUseTheirIndex_data();
    void prefixSearchesUseTheirIndex();
    void keptStatementsPlanAsTheirText_data();
    void keptStatementsPlanAsTheirText();

private:
    // Writes what sqlite_stat1 says of the drugs and batches (nothing when empty).
    void setStatistics(const QString &rows);
    // The plan SQLite makes of the engine's translation of a statement, its steps joined by " | ";
    // kept: of the translation as a session keeps it prepared, its values taken out.
    QString plan(const QString &tsql, bool kept = false);

    QTemporaryDir m_dir;
    QString m_file;
};

void TestIndexChoice::initTestCase()
{
    m_file = m_dir.filePath(QStringLiteral("set.db"));
    QVERIFY(QFile::copy(QStringLiteral(QWN6100_TEMPLATE_FILE), m_file));
    QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner);
}

namespace {

QString monthSummary()
{
    SalesSummaryInput input;
    input.start = QDateTime(QDate(2025, 6, 1), QTime(0, 0));
    input.end = QDateTime(QDate(2025, 6, 30), QTime(0, 0));
    input.ignoreTimeOfDay = true;
    return SalesSummaryQuery::statement(input).text();
}

// What sqlite_stat1 says of the drugs and batches; empty: nothing of them, as in a new set.
struct Statistics
{
    const char *name;
    QString rows;
};
const std::vector<Statistics> &statisticsOfSets()
{
    static const std::vector<Statistics> sets = {
        {"new set", QString()},
        {"analyzed small, then filled",
         QStringLiteral("('DrugInfo','IX_DrugInfo_PY_Code','10 1'),('DrugInfo','IX_DrugInfo_DrugName','10 1'),('Stock','IX_Stock_Drug_ID','10 10'),"
                        "('Stock','IX_Stock_Drug_Batch','10 10 1 1 1')")},
        // An index that came with a newer structure has no statistics until the set is analyzed again.
        {"analyzed small before the index of a drug's batches",
         QStringLiteral("('DrugInfo','IX_DrugInfo_PY_Code','10 1'),('DrugInfo','IX_DrugInfo_DrugName','10 1'),('Stock','IX_Stock_Drug_ID','10 10')")},
        {"codes all alike", QStringLiteral("('DrugInfo','IX_DrugInfo_PY_Code','100000 100000'),('DrugInfo','IX_DrugInfo_DrugName','100000 1'),"
                                           "('Stock','IX_Stock_Drug_ID','300000 3'),('Stock','IX_Stock_Drug_Batch','300000 3 1 1 1')")},
        // 300,000 drugs of a batch each, as the shop analyzed itself.
        {"large shop", QStringLiteral("('DrugInfo','IX_DrugInfo_PY_Code','300000 18'),('DrugInfo','IX_DrugInfo_DrugName','300000 1'),"
                                      "('DrugInfo','IX_DrugInfo_DrugNo','300000 1'),('DrugInfo','IX_DrugInfo_Item_Code','300000 1'),"
                                      "('DrugInfo','IX_DrugInfo_lrrq','300000 300000'),('Stock','IX_Stock_Drug_ID','300000 1'),"
                                      "('Stock','IX_Stock_Drug_Batch','300000 1 1 1 1'),"
                                      "('Stock','IX_Stock_Drug_Cabinet_Passel','300000 1 1 1'),('Stock','IX_Stock_CabinetName','300000 300000'),"
                                      "('Stock','IX_Stock_ValidTime','300000 300000'),('Stock','IX_Stock_CheckDate','300000 300000'),"
                                      "('Stock','sqlite_autoindex_Stock_1','300000 1')")},
    };
    return sets;
}

// The till reads its kind's flag from the kinds grouped once, in a column's subquery.
QString tillColumns()
{
    return QStringLiteral("Stock_ID,Drug_ID,DrugName,DrugNo,DrugSpec,ValidTime,InStockTotal,RetailMoney,"
                          "(Select ChangeSale from (Select Name,Max(ChangeSale) as ChangeSale from DrugKind group by Name) K "
                          "where K.Name=V.DrugKind) as ChangeSale");
}

} // namespace

void TestIndexChoice::prefixSearchesUseTheirIndex_data()
{
    QTest::addColumn<QString>("statistics");
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<QStringList>("steps"); // each of them in the plan

    // A search of the index by the range, not a scan of it in some order.
    const auto range = [](const char *index) { return QStringList{QStringLiteral(" USING INDEX %1 (").arg(QLatin1String(index))}; };
    const QStringList nameWalk{QStringLiteral("SEARCH D USING INDEX IX_DrugInfo_DrugName (DrugName<?)"),
                               QStringLiteral("USE TEMP B-TREE FOR RIGHT PART OF ORDER BY")};
    // The letter's drugs from the pinyin index alone, their batches judged from the index of a
    // drug's batches alone, and the drugs of the view by their keys, never read whole.
    const QStringList letterBatches{QStringLiteral("SEARCH D USING COVERING INDEX IX_DrugInfo_PY_Code ("),
                                    QStringLiteral("SEARCH S USING COVERING INDEX IX_Stock_Drug_Batch (Drug_ID=?)"),
                                    QStringLiteral("SEARCH D USING INTEGER PRIMARY KEY (rowid=?)")};
    const struct
    {
        const char *name;
        QString tsql;
        QStringList steps;
    } searches[] = {
        {"till, one letter", QStringLiteral("Select %1 from viewStock V Where InStockTotal>0 and IsChecked='1' and Upper(PY_Code) like 'A%' "
                                            "Order by DrugName,ValidTime").arg(tillColumns()), range("IX_DrugInfo_PY_Code")},
        {"till, one letter's first screen", RetailTill::firstScreenStatement(StockLookUp::PinYin, QStringLiteral("a"), {}).text(), nameWalk},
        // The guess SQLite makes of how many batches a warehouse holds differs with its key.
        {"till, one letter's first screen in the first warehouse",
         RetailTill::firstScreenStatement(StockLookUp::PinYin, QStringLiteral("a"), {1}).text(), nameWalk},
        {"till, one letter's first screen in another warehouse",
         RetailTill::firstScreenStatement(StockLookUp::PinYin, QStringLiteral("a"), {2}).text(), nameWalk},
        {"till, one letter's first screen in two warehouses",
         RetailTill::firstScreenStatement(StockLookUp::PinYin, QStringLiteral("a"), {1, 2}).text(), nameWalk},
        {"till, one letter's first screen from its batches",
         RetailTill::firstScreenByBatchesStatement(StockLookUp::PinYin, QStringLiteral("a"), {}).text(), letterBatches},
        {"till, one letter's first screen from its batches in the first warehouse",
         RetailTill::firstScreenByBatchesStatement(StockLookUp::PinYin, QStringLiteral("a"), {1}).text(), letterBatches},
        {"till, one letter's first screen from its batches in two warehouses",
         RetailTill::firstScreenByBatchesStatement(StockLookUp::PinYin, QStringLiteral("a"), {2, 1}).text(), letterBatches},
        {"till, three letters, in a warehouse",
         QStringLiteral("Select %1 from viewStock V Where InStockTotal>0 and IsChecked='1' and Upper(PY_Code) like 'ABC%' and ( Cabinet_ID=1) "
                        "Order by DrugName,ValidTime").arg(tillColumns()), range("IX_DrugInfo_PY_Code")},
        {"till, drug name", QStringLiteral("Select %1 from viewStock V Where InStockTotal>0 and IsChecked='1' and DrugName like 'AMX%' "
                                           "Order by DrugName,ValidTime").arg(tillColumns()), range("IX_DrugInfo_DrugName")},
        {"till, Chinese drug name", RetailTill::lookUpStatement(StockLookUp::DrugName, QStringLiteral("药品123"), {1}).text(),
         range("IX_DrugInfo_DrugName")},
        {"drug dictionary, pinyin", QStringLiteral("Select * from Druginfo Where  Upper(PY_Code) like 'BC%' Order by DrugName"),
         range("IX_DrugInfo_PY_Code")},
        // A typed %, _ or [ is a character of the prefix, which keeps its range.
        {"till, a typed percent", RetailTill::lookUpStatement(StockLookUp::PinYin, QStringLiteral("b%c"), {}).text(),
         range("IX_DrugInfo_PY_Code")},
        {"till, a typed underscore and bracket by name",
         RetailTill::lookUpStatement(StockLookUp::DrugName, QStringLiteral("A_[B"), {}).text(), range("IX_DrugInfo_DrugName")},
        // Whole days: the day column, a sale time's first characters, is no index's.
        {"sales summary of a month", monthSummary(), range("IX_SaleDetail_SaleTime")},
    };
    for (const Statistics &set : statisticsOfSets()) {
        for (const auto &search : searches)
            QTest::addRow("%s: %s", set.name, search.name) << set.rows << search.tsql << search.steps;
    }
}

void TestIndexChoice::prefixSearchesUseTheirIndex()
{
    QFETCH(QString, statistics);
    QFETCH(QString, tsql);
    QFETCH(QStringList, steps);
    setStatistics(statistics);
    for (const bool kept : {false, true}) {
        const QString made = plan(tsql, kept);
        for (const QString &step : steps)
            QVERIFY2(made.contains(step), qPrintable(step + QStringLiteral(" not in: ") + made));
    }
}

void TestIndexChoice::keptStatementsPlanAsTheirText_data()
{
    QTest::addColumn<QString>("statistics");
    QTest::addColumn<QString>("tsql");
    const struct
    {
        const char *name;
        QString tsql;
    } statements[] = {
        // A key of 1 is a flag to the planner, and another key is not.
        {"till's first screen in a warehouse by its key",
         QStringLiteral("Select top 100 %1 from viewStock V Where InStockTotal>0 and IsChecked='1' and Upper(PY_Code+'') like 'A%' and "
                        "(Select count(*) from DrugInfo Where Upper(PY_Code) like 'A%')>=1000 and ( Cabinet_ID=1) "
                        "Order by DrugName,ValidTime,PY_Code,Drug_ID,Stock_ID").arg(tillColumns())},
        {"till's first screen", RetailTill::firstScreenStatement(StockLookUp::PinYin, QStringLiteral("a"), {1}).text()},
        {"till's first screen from the letter's batches",
         RetailTill::firstScreenByBatchesStatement(StockLookUp::PinYin, QStringLiteral("a"), {1}).text()},
        {"till's one letter", RetailTill::lookUpStatement(StockLookUp::PinYin, QStringLiteral("a"), {1}).text()},
        {"till's one letter in another warehouse", RetailTill::lookUpStatement(StockLookUp::PinYin, QStringLiteral("a"), {2}).text()},
        {"till's bar code", RetailTill::lookUpStatement(StockLookUp::BarCode, QStringLiteral("69000000123"), {1}).text()},
        {"till's Chinese name", RetailTill::lookUpStatement(StockLookUp::DrugName, QStringLiteral("药品123"), {1, 2}).text()},
    };
    for (const Statistics &set : statisticsOfSets()) {
        for (const auto &statement : statements)
            QTest::addRow("%s: %s", set.name, statement.name) << set.rows << statement.tsql;
    }
}

void TestIndexChoice::keptStatementsPlanAsTheirText()
{
    QFETCH(QString, statistics);
    QFETCH(QString, tsql);
    setStatistics(statistics);
    QCOMPARE(plan(tsql, true), plan(tsql, false));
}

void TestIndexChoice::setStatistics(const QString &rows)
{
    // The statistics are read when a connection opens, so they are written by one of their own.
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(m_file.toUtf8().constData(), &db), SQLITE_OK);
    QString sql = QStringLiteral("delete from sqlite_stat1 where tbl in ('DrugInfo','Stock');");
    if (!rows.isEmpty())
        sql += QStringLiteral("insert into sqlite_stat1 (tbl, idx, stat) values ") + rows;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    const QString error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(error));
}

QString TestIndexChoice::plan(const QString &tsql, bool kept)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(m_file.toUtf8().constData(), &db) != SQLITE_OK)
        return QStringLiteral("cannot open the set");
    const QString name = QStringLiteral("set");
    SqlFunctions::registerAll(db, &name);
    QStringList steps;
    {
        SchemaCache schema(db);
        TsqlTranslator translator(schema);
        QByteArray sql = translator.translate(tsql, false).sql.constLast().toUtf8();
        if (kept)
            sql = parameterizeLiterals(sql, true).value_or(ParameterizedStatement{QByteArrayLiteral("not kept"), {}}).text;
        sql.prepend("EXPLAIN QUERY PLAN ");
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            steps << QString::fromUtf8(sqlite3_errmsg(db));
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            steps << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 3)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return steps.join(QStringLiteral(" | "));
}

QWN_TEST_GUILESS_MAIN(TestIndexChoice)
#include "tst_indexchoice.moc"
