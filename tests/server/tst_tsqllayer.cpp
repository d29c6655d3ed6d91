/*
 * Runs the T-SQL layer end to end against real SQLite files. Before each test function a fresh
 * account-set database is made in a temporary directory, linked to its own master database and
 * loaded with the kSchema script; SQL Server dialect text then goes through SqlEngine, and the
 * rows of its last query are flattened by text() into one string to compare. Data-driven tests
 * pair a _data method that fills QTest columns with a runner that fetches them. Other tests check
 * the statement splitter and lexer, the prefix ranges put beside LIKE, the AnswerBuffers store
 * that reuses the column buffers of sent answers, and the engine's limits on time, answer size and
 * heap.
 */
#include "server/sql/SqlEngine.h"
#include "server/sql/AnswerBuffers.h"
#include "server/sql/StatementSplitter.h"
#include "server/sql/TsqlLexer.h"
#include "server/sql/TsqlLiteralForms.h"
#include "server/sql/SqlFunctions.h"
#include "sqldata/ScriptFile.h"
#include "textorder/TextOrder.h"
#include "wire/ResultSet.h"
#include "tests/support/GuardedTest.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <thread>
#include <vector>

using namespace qwn;

// The T-SQL layer against real databases: every statement of a row runs through SqlEngine on a
// fresh account set, and the row compares what the last query returns.
class TestTsqlLayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before every test function and before every data row, so each row starts
    // from the same schema and rows, whatever the rows before it changed.
    void init();
    // Called after each test function or row; it drops the engine and the temporary directory that
    // init made.
    void cleanup();
    void keywords_data();
    void keywords();
    void splitStatements_data();
    void splitStatements();
    void statements_data();
    void statements();
    void failures_data();
    void failures();
    void failedStatementLeavesNothing();
    void errorNamesTheFailingStatement();
    void declaredTypesAndAffinity();
    void columnsOfAnswersInTurn();
    void identities();
    void masterTablesFromAnAccountSet();
    void requestIsCheckedBeforeItRuns();
    void identitiesOfTheLastInsert();
    void indexScriptsRunTwice();
    void nestedGuardsCostLinearly();
    void collationAgreesWithTheClientOrder();
    void prefixRangesOfPatterns_data();
    void prefixRangesOfPatterns();
    void serverNow();
    void schemaChangedByAnotherSession();
    void largeResultKeepsEveryValue();
    void buffersOfSentAnswersServeTheNext_data();
    void buffersOfSentAnswersServeTheNext();
    void keptBuffersStayWithinTheirRoom();
    void keptBuffersGiveWayToAnAnswer();
    void keptBufferHoldsOnlyItsLastAnswer_data();
    void keptBufferHoldsOnlyItsLastAnswer();
    void aListOpenedAgainTakesNoPagesPastItsRows();
    void bufferOfAnUnsentResultIsForgotten_data();
    void bufferOfAnUnsentResultIsForgotten();
    void rowsGoAheadOnlyAsTheAnswersFirstRows_data();
    void rowsGoAheadOnlyAsTheAnswersFirstRows();
    void answerPastTheClientsLimitStops();
    void translationCountsTowardTheTimeLimit();
    void memoryOfEndedSessionsIsGivenBack();

private:
    // Flattens a result into one comparable line. See its definition for the format.
    static QString text(const SqlResult &rows);
    // Runs a whole request on the test's engine and returns text() of the rows it answers.
    QString query(const QString &tsql);

    // Owns the temporary directory that holds master.db and SetA.db for one test; it is removed
    // when reset.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The session under test, opened on SetA.db with master.db as its master. Other sessions in
    // the tests open the same file separately.
    std::unique_ptr<SqlEngine> m_engine;
};

// An account set as the client's scripts write it, in SQL Server's dialect.
static const char *const kSchema = R"(
CREATE TABLE [dbo].[DrugInfo] (Drug_ID int IDENTITY (1, 1) NOT NULL, DrugName varchar(50) COLLATE Chinese_PRC_CI_AS,
  DrugUnit nvarchar(10), PY_Code varchar(20), lastjj money NULL, supplyer_id int, shlv decimal(18,2) default 0,
  DrugNo varchar(20), DrugSpec varchar(30), RetailMoney money, Manufacturer varchar(60),
  CONSTRAINT PK_DrugInfo PRIMARY KEY CLUSTERED (Drug_ID)) ON [PRIMARY]
GO
CREATE TABLE Stock (Stock_ID int not null primary key, Drug_ID int, Supplyer_ID int, InStocktotal float, InPrice money,
  ValidTime datetime, InStockTime smalldatetime, CabinetName varchar(20), Cabinet_ID int, IsChecked bit default 0)
CREATE TABLE Cabinet (Cabinet_ID int identity(1,1) primary key, Name varchar(20))
CREATE TABLE SaleDetail (AutoID int identity(1,1), Sale_ID varchar(30), SaleTime datetime, Drug_ID int, Stock_ID int,
  SaleAmount float, OutPrice money, Discount float)
CREATE TABLE SaleDetail2 (AutoID int identity(1,1), Sale_ID varchar(30), SaleTime datetime, Drug_ID int, Stock_ID int,
  SaleAmount float, OutPrice money, Discount float)
CREATE TABLE Customer (Customer_ID int identity(1,1), Name nvarchar(50), InsureID varchar(20), Consume money,
  CountPoint float, ConsumePoint float, Birthday varchar(20))
CREATE TABLE StockInfoTemp (Stock_ID int identity(1,1) not null, -- identity kept on truncate
  InStock_ID varchar(30), Drug_ID int)
CREATE TABLE sale_yb_head (rq varchar(20), ybzf money, sfr varchar(10))
GO
CREATE VIEW viewStock AS SELECT TOP 100 PERCENT dbo.Stock.*, dbo.DrugInfo.DrugName,
  ROUND(dbo.Stock.InPrice * (IsNull(dbo.DrugInfo.shlv, 0) + 100) * 0.01, 4) AS hshj
  FROM dbo.Stock LEFT OUTER JOIN dbo.DrugInfo ON dbo.Stock.Drug_ID = dbo.DrugInfo.Drug_ID ORDER BY DrugName
GO
insert into DrugInfo (DrugName, DrugUnit, shlv) values ('Aspirin', '盒', 13)
insert into DrugInfo (DrugName, DrugUnit, shlv) values ('甘草片', '瓶', 0)
insert into DrugInfo (DrugName, DrugUnit) values ('Bromhexine', '支')
insert into Cabinet (Name) values ('前柜')
insert into Cabinet (Name) values ('后库')
insert into Stock values (1, 1, 5, 10, 2, '2026-1-31', '2024-5-3', '前柜', 0, 1)
insert into Stock values (2, 1, 6, 5, 3, '2025-12-1', '2024-4-1', '后库', 0, 1)
insert into Stock values (3, 2, 5, 0, 1.5, '2024-6-30', '2024-5-3', '前柜', 0, 1)
insert into SaleDetail (Sale_ID, SaleTime, Drug_ID, Stock_ID, SaleAmount, OutPrice, Discount) values ('XS1', '2024-5-3 09:15:00', 1, 1, 2, 3.5, 100)
insert into SaleDetail (Sale_ID, SaleTime, Drug_ID, Stock_ID, SaleAmount, OutPrice, Discount) values ('XS2', '2024-5-3 23:59:59', 2, 3, 1, 2, 100)
insert into SaleDetail (Sale_ID, SaleTime, Drug_ID, Stock_ID, SaleAmount, OutPrice, Discount) values ('XS3', '2024-5-4 08:00', 1, 2, 4, 3.5, 90)
insert into Customer (Name, InsureID, Consume, CountPoint, ConsumePoint, Birthday) values ('张三', 'VIP01', 250, 100, 0, '1980-3-5')
insert into Customer (Name, InsureID, Consume, CountPoint, ConsumePoint, Birthday) values ('李四', 'VIP02', 90, 0, 0, '1975-12-1')
insert into sale_yb_head values ('2024-5-3', 12.5, '01')
insert into sale_yb_head values ('2024-5-4', 7, '01')
)";

// Builds the two databases each test needs. The master database comes first because the account
// set is opened with its path. After that, the dialect schema and its seed rows are loaded through
// the engine itself, so the setup already runs through the translation layer.
void TestTsqlLayer::init()
{
    // A new directory per test, so files left by one test are never opened by the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    {
        // Scoped so this session ends before the account set is opened with the same master file.
        SqlEngine master;
        // Passing true here and false where a second session opens the already-made SetA.db.
        master.openFile(m_dir->filePath(QStringLiteral("master.db")), true, QStringLiteral("master"));
        // The same guarded creation that the client's scripts send, so it is safe whether or not
        // the table already exists.
        master.run(QStringLiteral("if not exists (select * from master..sysobjects where id = object_id('Master..quorvaneDrugDB'))"
                                  " CREATE TABLE quorvaneDrugDB(ID int identity(1,1) not null,AccountName nvarchar(50),"
                                  "DatabaseName nvarchar(50),cDateTime DateTime,canUse char(1),Remark nvarchar(60))"));
    }
    // The engine that query() and every test statement use.
    m_engine = std::make_unique<SqlEngine>();
    // The fourth argument names the master database's file. This is what lets
    // Master..quorvaneDrugDB in masterTablesFromAnAccountSet resolve from the account set.
    m_engine->openFile(m_dir->filePath(QStringLiteral("SetA.db")), true, QStringLiteral("SetA"),
                       m_dir->filePath(QStringLiteral("master.db")));
    // The whole script in one request, GO lines included. The splitter turns it into separate
    // statements, so a failure here leaves init's later tests with a partial schema.
    m_engine->run(QString::fromUtf8(kSchema));
}

// Tears down in the reverse order of init.
void TestTsqlLayer::cleanup()
{
    // The engine goes first, ahead of the directory that holds its files.
    m_engine.reset();
    m_dir.reset();
}

// Values within a row are joined by '|' and rows by ';'. An invalid QVariant (SQL NULL) prints as
// NULL. Example: rows (1, 10) and (2, NULL) give "1|10;2|NULL". An empty result gives an empty
// string, which is how tests tell that a guard produced no answer.
QString TestTsqlLayer::text(const SqlResult &rows)
{
    QStringList out;
    // rowCount and columnCount come from the result as returned, so a result with columns but no
    // rows still flattens to "".
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList values;
        for (int c = 0; c < rows.columnCount(); ++c) {
            const QVariant v = rows.value(r, c);
            // An invalid variant stands for SQL NULL here; a null text value elsewhere would print
            // as an empty string instead.
            if (!v.isValid())
                values.append(QStringLiteral("NULL"));
            else if (v.typeId() == QMetaType::Double)
                values.append(QString::number(v.toDouble(), 'g', 12));
            else
                values.append(v.toString());
        }
        // A value that itself contains '|' or ';' would be indistinguishable from a separator; the
        // test data avoids such values.
        out.append(values.join(QLatin1Char('|')));
    }
    // A single row gives no ';' at all, so a one-value answer reads as just that value, e.g. "2".
    return out.join(QLatin1Char(';'));
}

QString TestTsqlLayer::query(const QString &tsql)
{
    // Only the rows of the run's result are kept. Statements before the last in the request still
    // run and change data, but their rows are not returned.
    return text(m_engine->run(tsql).rows);
}

// A token is a keyword exactly when Qt's comparison without regard to case says so, whatever
// shortcut decides the common cases.
void TestTsqlLayer::keywords_data()
{
    // The token as it appears in the statement text.
    QTest::addColumn<QString>("text");
    // The keyword it is compared with, always Latin-1.
    QTest::addColumn<QString>("word");
    // Whether Qt's case-insensitive comparison calls the two equal; qwn::isKeyword must agree in
    // every row.
    QTest::addColumn<bool>("same");
    // Keywords are written as narrow literals because isKeyword takes a QLatin1StringView.
    auto row = [](const char *name, const QString &text, const char *word, bool same) {
        QTest::newRow(name) << text << QString::fromLatin1(word) << same;
    };
    row("same letters", QStringLiteral("select"), "select", true);
    row("other case", QStringLiteral("SeLeCT"), "select", true);
    row("word in capitals", QStringLiteral("from"), "FROM", true);
    row("longer", QStringLiteral("selects"), "select", false);
    row("shorter", QStringLiteral("selec"), "select", false);
    // Same length and same letters except the first, so a shortcut that only compared lengths or
    // last letters would be caught.
    row("same length, other first letter", QStringLiteral("delete"), "select", false);
    row("same first letter, other rest", QStringLiteral("setter"), "select", false);
    // '@' sits one code below 'A', so a case test based on a code range rather than real letters
    // would wrongly treat "@elect" as matching "select".
    row("first letter next to a capital", QStringLiteral("@elect"), "select", false);
    // Two empty texts compare equal.
    row("empty", QString(), "", true);
    // U+017F folds to 's' under Unicode case folding, so Qt treats "ſelect" as equal to "select".
    // Any ASCII-only fast path must give way to the full comparison in this case.
    row("long s folds to s", QStringLiteral(u"ſelect"), "select", true);
    // The first letter is U+212A, KELVIN SIGN, which folds to 'k'.
    row("Kelvin sign folds to k", QStringLiteral(u"Kill"), "kill", true);
    // 'é' folds to itself and not to 'e', so the word differs even though its ASCII letters match.
    row("letter outside ASCII that folds elsewhere", QStringLiteral(u"énd"), "end", false);
}

// Runs both Qt's comparison and isKeyword on the same pair. A row whose expectation disagreed with
// Qt would fail on the first check, so the data cannot drift from Qt's behaviour.
void TestTsqlLayer::keywords()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(bool, same);
    // The keyword's bytes must live as long as the view built on them, so they are kept in a named
    // QByteArray.
    const QByteArray latin1 = word.toLatin1();
    const QLatin1StringView keyword(latin1.constData(), latin1.size());
    // Checks that the row's expected value really is what Qt says.
    QCOMPARE(QStringView(text).compare(keyword, Qt::CaseInsensitive) == 0, same);
    // The function under test must give the same answer.
    QCOMPARE(qwn::isKeyword(text, keyword), same);
}

void TestTsqlLayer::splitStatements_data()
{
    QTest::addColumn<QString>("text");
    // The statements expected in order, each with its blanks and separators trimmed.
    QTest::addColumn<QStringList>("statements");
    // Texts are UTF-8 so that rows could hold non-ASCII characters; the expected list is passed as
    // written.
    auto row = [](const char *name, const char *text, QStringList statements) {
        QTest::newRow(name) << QString::fromUtf8(text) << statements;
    };
    // There is no separator: a new statement starts where a statement keyword begins after a
    // complete one.
    row("statement then select without separator", "drop database x select 1", {QStringLiteral("drop database x"), QStringLiteral("select 1")});
    row("semicolons", "delete SaleTemp; delete SeasonCheck ;", {QStringLiteral("delete SaleTemp"), QStringLiteral("delete SeasonCheck")});
    // A SELECT that feeds an INSERT, or sits inside parentheses, belongs to that INSERT.
    row("insert with its select", "insert into t (a) select a from u where a in (select a from v)",
        {QStringLiteral("insert into t (a) select a from u where a in (select a from v)")});
    // Once "insert into t select 1" is complete, the next SELECT starts a statement of its own.
    row("insert select then a second select", "insert into t select 1 select 2", {QStringLiteral("insert into t select 1"), QStringLiteral("select 2")});
    row("insert values then select", "insert into t values (1) select 2", {QStringLiteral("insert into t values (1)"), QStringLiteral("select 2")});
    // UNION ALL continues the view's query instead of starting a new statement.
    row("view with its query", "create view v as select a from t union all select b from u",
        {QStringLiteral("create view v as select a from t union all select b from u")});
    // The guard and the one statement it controls stay together; the CREATE after it stands alone.
    row("guarded statement", "IF EXISTS (select * from sysobjects where id = object_id('x')) DROP TABLE x create table x (a int)",
        {QStringLiteral("IF EXISTS (select * from sysobjects where id = object_id('x')) DROP TABLE x"), QStringLiteral("create table x (a int)")});
    // SET inside UPDATE is part of it and does not start a SET statement.
    row("update set", "update t set a = 1 where b = 2 update u set c = 3",
        {QStringLiteral("update t set a = 1 where b = 2"), QStringLiteral("update u set c = 3")});
    // Likewise SET inside ALTER DATABASE. The double blank before RESTORE is trimmed away.
    row("alter database set", "ALTER DATABASE d set offline with rollback immediate  RESTORE DATABASE d FROM DISK ='x'",
        {QStringLiteral("ALTER DATABASE d set offline with rollback immediate"), QStringLiteral("RESTORE DATABASE d FROM DISK ='x'")});
    // GO alone on a line separates statements in any case and with blanks around it. Repeated GO
    // lines and the trailing newline add no empty statements.
    row("GO lines, any case, between blanks", "select 1\r\n go \r\nselect 2\nGO\nGO\n",
        {QStringLiteral("select 1"), QStringLiteral("select 2")});
    // A GO that is not alone on its line is an ordinary name.
    row("GO inside a line is a name", "select go from t", {QStringLiteral("select go from t")});
    // Text inside quotes, brackets and comments is opaque: neither ';', SELECT nor GO in it splits
    // anything.
    row("literals, brackets and comments never split", "select 'a; select b', [x;select] from t -- ; select\n/* go\n select */",
        {QStringLiteral("select 'a; select b', [x;select] from t -- ; select\n/* go\n select */")});
    // SET IDENTITY_INSERT … ON/OFF are statements of their own, on each side of the insert.
    row("identity insert around an insert", "SET IDENTITY_Insert supplyerinfo ON insert into supplyerinfo (supplyer_id) Values (3) SET IDENTITY_Insert supplyerinfo OFF",
        {QStringLiteral("SET IDENTITY_Insert supplyerinfo ON"), QStringLiteral("insert into supplyerinfo (supplyer_id) Values (3)"),
         QStringLiteral("SET IDENTITY_Insert supplyerinfo OFF")});
    // Admin commands such as USE, EXEC and BACKUP each start a statement.
    row("admin commands in a text", "Use Master exec killspid 'seta' BACKUP DATABASE seta TO DISK='b'",
        {QStringLiteral("Use Master"), QStringLiteral("exec killspid 'seta'"), QStringLiteral("BACKUP DATABASE seta TO DISK='b'")});
    // "on delete" inside a foreign key clause does not start a DELETE.
    row("foreign key action", "alter table a add constraint f foreign key (x) references b (x) on delete cascade",
        {QStringLiteral("alter table a add constraint f foreign key (x) references b (x) on delete cascade")});
    // IF inside SQLite's own IF NOT EXISTS and IF EXISTS forms is not a T-SQL guard.
    row("SQLite's own guard words", "create index if not exists ix on t (a) drop table if exists u",
        {QStringLiteral("create index if not exists ix on t (a)"), QStringLiteral("drop table if exists u")});
    // The recursive CTE with its own UNION ALL stays one statement up to its outer SELECT. The
    // next SELECT starts another.
    row("common table expression", "with recursive r(n) as (select 1 union all select n + 1 from r where n < 3) select n from r select 2",
        {QStringLiteral("with recursive r(n) as (select 1 union all select n + 1 from r where n < 3) select n from r"),
         QStringLiteral("select 2")});
    // Only blanks and separators give an empty list.
    row("only blanks", "  \n ; ", {});
    // Statements are split at ';', and each one's parentheses are counted on their own.
    row("parentheses paired within each statement", "select (1) ; select (2), ((3))  ",
        {QStringLiteral("select (1)"), QStringLiteral("select (2), ((3))")});
    // Unbalanced parentheses do not merge statements or swallow the next SELECT.
    row("unpaired parentheses", "select 1) select (2", {QStringLiteral("select 1)"), QStringLiteral("select (2")});
    // Blanks after a trailing comment are trimmed like any others.
    row("blanks at the end of a comment", "select 1 -- note  \t", {QStringLiteral("select 1 -- note")});
    // A literal left open at the end of the text is kept, with its trailing blanks trimmed.
    row("blanks at the end of an open literal", "select 'open  ", {QStringLiteral("select 'open")});
}

// Checks the split texts first. It then checks that splitRequest's tokens match, one for one, what
// the lexer gives for each statement's text alone.
void TestTsqlLayer::splitStatements()
{
    QFETCH(QString, text);
    QFETCH(QStringList, statements);
    // The text-only splitter must agree with the row's expected statements.
    QCOMPARE(qwn::splitStatements(text), statements);
    // The tokens a statement carries from the split are those its text alone gives: the
    // translator and the access checks read them instead of the text.
    for (const qwn::TsqlStatement &statement : qwn::splitRequest(text)) {
        // A fresh tokenization of the statement's own text, used as the reference.
        const QList<qwn::TsqlToken> alone = qwn::TsqlLexer::tokenize(statement.text());
        // The same number of tokens.
        QCOMPARE(statement.tokens().size(), alone.size());
        // Offsets are measured from the start of the statement's text, because token texts are
        // views into it.
        const QChar *begin = statement.text().constData();
        for (qsizetype i = 0; i < alone.size(); ++i) {
            const qwn::TsqlToken &t = statement.tokens().at(i);
            // The enum kind is cast to int so that QCOMPARE compares and prints it as a number.
            QCOMPARE(int(t.kind), int(alone.at(i).kind));
            QCOMPARE(t.text, alone.at(i).text);
            // The token's view must point at the same offset inside the statement's own text. A
            // view still aimed into the whole request would give a different offset here.
            QCOMPARE(t.text.data() - begin, alone.at(i).text.data() - begin);
            // The nesting depth and the matching-token link must be the same as when the
            // statement's text is lexed alone, so that counts taken on the whole request do not
            // leak into a statement.
            QCOMPARE(t.depth, alone.at(i).depth);
            QCOMPARE(t.match, alone.at(i).match);
        }
    }
}

void TestTsqlLayer::statements_data()
{
    // A whole request, possibly several statements.
    QTest::addColumn<QString>("tsql");
    // text() of the rows of its last query.
    QTest::addColumn<QString>("expected");
    // Both strings are UTF-8 because many rows hold Chinese names.
    auto row = [](const char *name, const char *tsql, const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(tsql) << QString::fromUtf8(expected);
    };

    // TOP at every query level
    row("top n", "select top 2 DrugName from DrugInfo order by DrugName desc", "甘草片;Bromhexine");
    // TOP with parentheses: the highest Drug_ID, 3.
    row("top (n)", "select top (1) Drug_ID from DrugInfo order by Drug_ID desc", "3");
    // TOP inside a derived table limits only that table.
    row("top in a derived table", "select count(*) from (select top 2 * from DrugInfo order by Drug_ID) x", "2");
    // Stock 2 has the highest InPrice (3), and its Drug_ID is 1, which is Aspirin. The TOP inside
    // the quoted literals is left untouched.
    row("top in a subquery, words in literals untouched",
        "select DrugName, 'TOP 5', 'select top 1' from DrugInfo where Drug_ID in (select top 1 Drug_ID from Stock order by InPrice desc)",
        "Aspirin|TOP 5|select top 1");
    // DISTINCT before TOP: the distinct Drug_IDs in Stock are 1 and 2, so TOP 1 descending gives
    // 2.
    row("distinct top", "select distinct top 1 Drug_ID from Stock order by Drug_ID desc", "2");
    // TOP 100 PERCENT inside a derived table keeps every row.
    row("top 100 percent dropped",
        "Select * from (SELECT TOP 100 PERCENT Stock.Stock_ID, ROUND(Stock.InStocktotal, 4) AS InStocktotal FROM Stock) d order by Stock_ID",
        "1|10;2|5;3|0");
    // hshj = ROUND(InPrice * (shlv + 100) * 0.01, 4). For stock 1 this is 2 * 113 * 0.01 = 2.26.
    row("view made with TOP 100 PERCENT and dbo.", "select DrugName, hshj from viewStock where Stock_ID = 1", "Aspirin|2.26");
    // The top row of viewstock for drug 1 by InStockTime DESC is stock 1 (2024-5-3 against
    // 2024-4-1). Its hshj 2.26 and supplier 5 are copied into DrugInfo.
    row("repair of the last purchase price",
        "update druginfo set druginfo.lastjj=B.hshj,druginfo.supplyer_id=B.supplyer_id  from  (select top 1 * from viewstock "
        "where drug_id=1 order by instocktime DESC) B where druginfo.Drug_id=B.Drug_id  AND druginfo.Drug_id=1\n"
        "select lastjj, supplyer_id from DrugInfo where Drug_ID=1",
        "2.26|5");
    // The join on names gives 前柜 → Cabinet 1 and 后库 → Cabinet 2. Stocks 1 and 3 are in 前柜, stock 2
    // in 后库.
    row("repair of warehouse ids",
        "update stock set Cabinet_ID=B.Cabinet_ID from Cabinet as B where stock.CabinetName=B.Name\n"
        "select Stock_ID, Cabinet_ID from Stock order by Stock_ID",
        "1|1;2|2;3|1");
    // Nested RIGHT/LEFT OUTER JOINs whose ON clauses follow each other keep every UpperLowLevel
    // row. Drug 1 has supplier S1; drug 3 has none; ID 9 has no drug at all.
    row("nested joins of the purchase plan",
        "CREATE TABLE UpperLowLevel (Drug_ID int, Need float, SaleAmount float)\n"
        "CREATE TABLE SupplyerInfo (Supplyer_ID int identity(1,1), Name varchar(60))\n"
        "insert into SupplyerInfo (Name) values ('S1') update DrugInfo set supplyer_ID = 1 where Drug_ID = 1\n"
        "insert into UpperLowLevel values (1, 10, 0) insert into UpperLowLevel values (3, 5, 0) insert into UpperLowLevel values (9, 2, 0)\n"
        "select Drug_ID, Need, DrugName, name from ("
        "SELECT dbo.UpperLowLevel.Drug_ID, dbo.UpperLowLevel.Need,dbo.UpperLowLevel.SaleAmount, dbo.DrugInfo.DrugNo, "
        "dbo.DrugInfo.lastjj AS inprice, dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec, dbo.DrugInfo.DrugUnit,dbo.DrugInfo.shlv, "
        "dbo.DrugInfo.RetailMoney, dbo.DrugInfo.Manufacturer,dbo.SupplyerInfo.Name AS name FROM dbo.SupplyerInfo RIGHT OUTER "
        "JOIN dbo.DrugInfo ON dbo.SupplyerInfo.Supplyer_ID = dbo.DrugInfo.supplyer_ID RIGHT OUTER JOIN dbo.UpperLowLevel LEFT "
        "OUTER JOIN (SELECT Drug_id, MIN(inprice) AS inprice FROM stock GROUP BY drug_id) Stock ON dbo.UpperLowLevel.Drug_ID = "
        "Stock.Drug_id ON dbo.DrugInfo.Drug_ID = dbo.UpperLowLevel.Drug_ID GROUP BY dbo.UpperLowLevel.Drug_ID, "
        "dbo.UpperLowLevel.Need, dbo.UpperLowLevel.SaleAmount, dbo.DrugInfo.DrugNo, dbo.DrugInfo.lastjj, dbo.DrugInfo.supplyer_ID, "
        "dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec, dbo.DrugInfo.DrugUnit, dbo.DrugInfo.shlv, dbo.DrugInfo.RetailMoney,"
        "dbo.DrugInfo.Manufacturer, dbo.SupplyerInfo.Name) x order by Drug_ID",
        "1|10|Aspirin|S1;3|5|Bromhexine|NULL;9|2|NULL|NULL");
    // A chain of joins, each with its own ON, keeps its written order. Every sale finds its stock,
    // and every stock finds its cabinet.
    row("flat joins stay as written",
        "select SaleDetail.Sale_ID, DrugInfo.DrugName, Cabinet.Name FROM DrugInfo INNER JOIN Stock ON DrugInfo.Drug_ID = "
        "Stock.Drug_ID RIGHT OUTER JOIN SaleDetail ON Stock.Stock_ID = SaleDetail.Stock_ID LEFT OUTER JOIN Cabinet ON "
        "Stock.CabinetName = Cabinet.Name order by SaleDetail.Sale_ID",
        "XS1|Aspirin|前柜;XS2|甘草片|前柜;XS3|Aspirin|后库");
    // The qualified dbo. target on the left of SET. Stock 3 goes from 0 to 1.
    row("qualified targets with dbo.",
        "Update dbo.Stock set dbo.Stock.InStocktotal = IsNull(Stock.InStocktotal, 0) + 1 where Stock_ID = 3\n"
        "select InStocktotal from Stock where Stock_ID = 3",
        "1");

    // Missing keywords, emptying, prefixes
    row("delete without from", "delete Stock where InStocktotal<1 select count(*) from Stock", "2");
    // The table name is written in another case than when it was created, and is still found.
    row("delete all without from", "delete  StockinfoTemp\nselect count(*) from StockInfoTemp", "0");
    // Only XS1 and XS2 fall on 2024-5-3; the bound < '2024-5-4' excludes XS3 at 08:00 the next
    // day.
    row("insert without into, then select",
        "Insert SaleDetail2(Sale_ID,SaleTime,Stock_ID,SaleAmount,OutPrice,Discount) select Sale_ID,SaleTime,Stock_ID,SaleAmount,"
        "OutPrice,Discount from SaleDetail where SaleDetail.SaleTime>='2024-5-3' and SaleDetail.SaleTime<'2024-5-4'\n"
        "select Sale_ID, SaleTime from SaleDetail2 order by Sale_ID",
        "XS1|2024-05-03 09:15:00;XS2|2024-05-03 23:59:59");
    // TRUNCATE TABLE followed by a count in the same text.
    row("truncate table", "Truncate Table  SaleDetail select count(*) from SaleDetail", "0");
    // The dbo. inside the quoted literal is kept; the prefixes elsewhere are stripped.
    row("dbo and [dbo] prefixes, not in literals",
        "select 'dbo.x', [dbo].[DrugInfo].DrugName from [dbo].[DrugInfo] where dbo.DrugInfo.Drug_ID = 1", "dbo.x|Aspirin");
    // The N prefix is accepted both as a selected value and in a comparison.
    row("N'' literals", "select N'甘草片', count(*) from DrugInfo where DrugName = N'甘草片'", "甘草片|1");
    // Both inserts run, with and without INTO; only the sum, 1 + 2 = 3, comes back.
    row("several statements, last rows win",
        "create table tmp_a (x int) insert into tmp_a values (1); insert tmp_a values (2) select sum(x) from tmp_a", "3");
    // The counted cabinets are 'g1' and 'g2'. LIKE 'G%' matches them regardless of case.
    row("GO lines", "insert into Cabinet(Name) values('g1')\nGO\ninsert into Cabinet(Name) values('g2')\n go \n"
                    "select count(*) from Cabinet where Name like 'G%'", "2");

    // Functions
    row("IsNull, not in literals", "select isnull(lastjj, 7), 'isnull(' from DrugInfo where Drug_ID=1", "7|isnull(");
    // Slashes and the compact form are both read as dates. A value at midnight prints as a date
    // only.
    row("Convert(datetime, text)", "select convert(Datetime, '2024/5/3 10:20'), CONVERT(datetime, '20240503')",
        "2024-05-03 10:20:00|2024-05-03");
    // rq is a varchar. Converted, '2024-5-3' compares as a day, and only the 12.5 row matches both
    // conditions.
    row("Convert(Datetime, rq) compared with a day",
        "select sum(ybzf) as aaa from sale_yb_head where  convert(Datetime,rq)='2024-5-3' and sfr='01'", "12.5");
    // The fraction is the time of day: 09:15 is 555 of 1440 minutes, that is 0.3854167. text()
    // then rounds the value to 12 significant digits.
    row("Convert(float, datetime) is the day number", "select CONVERT(float, SaleTime) from SaleDetail where Sale_ID='XS1'",
        "45413.3854167");
    // Integer operands keep integer results. Drug 1: 1 % 3 = 1 and 1 / 2 = 0, giving "1/0". Drug
    // 3: 0 and 1.
    row("Cast and Convert to text of a remainder and a quotient",
        "select cast(Drug_ID % 3 as varchar(1)) + '/' + convert(varchar(10), Drug_ID / 2) from DrugInfo order by Drug_ID",
        "1/0;2/1;0/1");
    // ROUND(x, 0, 1) cuts the fraction instead of rounding it. XS2 at 23:59:59 would otherwise
    // round up to 2024-05-04.
    row("day truncation",
        "select Sale_ID, CONVERT(DateTime, ROUND(CONVERT(float, SaleDetail.SaleTime), 0, 1)) AS SaleTime from SaleDetail order by Sale_ID",
        "XS1|2024-05-03;XS2|2024-05-03;XS3|2024-05-04");
    // After truncation to days, XS1 (2) and XS2 (1) fall on 2024-5-3, giving a sum of 3.
    row("day truncation in a derived table, then days compared",
        "SELECT SaleTime, SUM(SaleAmount) AS SaleAmount FROM (select SaleDetail.Stock_ID, CONVERT(DateTime, ROUND(CONVERT(float,"
        " SaleDetail.SaleTime), 0, 1)) AS SaleTime, SaleDetail.SaleAmount from SaleDetail) d Where (saleTime>='2024-5-3' and "
        "saleTime<='2024-5-3') group by SaleTime",
        "2024-05-03|3");
    // Round(2.567, 2, 1) cuts to 2.56. Halves go away from zero, so -2.5 gives -3. Round(15, -1)
    // rounds to tens, giving 20.
    row("Round with a third argument cuts", "select Round(2.567, 2, 1), Round(2.565, 2), round(-2.5, 0), round(2.675, 2), round(15, -1)",
        "2.56|2.57|-3|2.68|20");
    // Products that should end in a half lie a few units of the last place below it in binary.
    row("Round takes the half of the decimal value up", "select round(1.005, 2), round(-1.005, 2), round(20 - 9.605, 2)",
        "1.01|-1.01|10.4");
    // DateDiff counts crossed boundaries, not elapsed time. 23:59 to 00:01 crosses one midnight.
    // Jan 31 to Feb 1 crosses one month start. Feb 1 to Feb 29 crosses none. Going backwards gives
    // -1.
    row("DateDiff counts boundaries",
        "select DateDiff(day, '2024-5-3 23:59', '2024-5-4 00:01'), DATEDIFF(Month, '2024-1-31', '2024-2-1'), "
        "datediff(month, '2024-2-1', '2024-2-29'), DateDiff(day, '2024-5-4', '2024-5-3')",
        "1|1|0|-1");
    // Stocks 1 to 3 carry drugs 1 and 2, all sold in May, within one month of 2024-6-15. Only drug
    // 3 is left.
    row("drugs without sales in the last month",
        "select DrugName from DrugInfo where Drug_ID not IN (SELECT Stock.Drug_ID FROM SaleDetail INNER JOIN "
        " Stock ON SaleDetail.Stock_ID = Stock.Stock_ID WHERE DATEDIFF(Month,SaleDetail.SaleTime, '2024-6-15') <= 1 AND "
        "Stock.InstockTotal >=0) order by Drug_ID",
        "Bromhexine");
    // Stock 3 expires on 2024-6-30, 29 days after 2024-6-1. The other stocks expire more than a
    // year later.
    row("near expiry", "select Stock_ID from Stock where DateDiff(day,'2024-6-1',ValidTime)<60 order by Stock_ID", "3");
    // 7/2.0 = 3.5 floors to 3. floor(-7.5) goes down to -8. Left counts characters, not bytes, for
    // the Chinese text.
    row("Left, Upper, Floor", "select Left(DrugName,2) as dw, Left(DrugUnit, 1), Upper('ab'), Floor(7/2.0), floor(-7.5) "
                              "from DrugInfo where Drug_ID = 2",
        "甘草|瓶|AB|3|-8");
    // The name passed to openFile in init.
    row("Db_Name", "Select Db_Name() as DbName", "SetA");

    // SELECT INTO and the structure tests of the upgrade and import scripts
    row("select into", "select * into tmp_drug from DrugInfo where Drug_ID<3 select count(*) from tmp_drug", "2");
    // tmp_names keeps DrugName's case-insensitive collation, so 'ASPIRIN ' matches. #names is a
    // temporary table, so the only name ending in "names" in sqlite_master is tmp_names.
    row("select into keeps the text collation, into #t a temporary table",
        "select DrugName, shlv into tmp_names from DrugInfo select DrugName, shlv * 2 into #names from DrugInfo\n"
        "select count(*) from tmp_names where DrugName = 'ASPIRIN ' union all select count(*) from #names where DrugName = 'aspirin' "
        "union all select count(*) from sqlite_master where name like '%names'",
        "1;1;1");
    // The first guard finds the user table and drops it. The second finds nothing and does
    // nothing, so running the script twice does not fail.
    row("drop of a work table when it exists",
        "select * into tmp_employee from Cabinet\n"
        "if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[tmp_employee]') and OBJECTPROPERTY(id, N'IsUserTable') = 1)\n\r"
        " drop table [dbo].[tmp_employee]\n"
        "if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[tmp_employee]') and OBJECTPROPERTY(id, N'IsUserTable') = 1)\n\r"
        " drop table [dbo].[tmp_employee]\n"
        "select count(*) from sqlite_master where name = 'tmp_employee'",
        "0");
    // OBJECTPROPERTY(…, 'IsUserTable') is false for a view, so viewStock survives with its 3 rows.
    row("IsUserTable leaves views alone",
        "if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[viewStock]') and OBJECTPROPERTY(id, N'IsUserTable') = 1)"
        " drop view viewStock select count(*) from viewStock", "3");
    // Cabinet exists, so its CREATE is skipped and its 2 rows stay. NewTable is missing, so it is
    // made and takes the 4.
    row("create only when missing",
        "if not exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[Cabinet]')) CREATE TABLE Cabinet (x int)\n"
        "if not exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[NewTable]')) CREATE TABLE NewTable (x int)\n"
        "insert into NewTable values (4) select count(*) from Cabinet union all select x from NewTable",
        "2;4");
    // After the first ALTER, COL_LENGTH is no longer NULL, so the second is skipped. 'y ' matches
    // 'Y' under the collation.
    row("column added when missing",
        "IF COL_LENGTH('DrugInfo','gspys') IS NULL ALTER TABLE DrugInfo ADD gspys varchar(10)\n"
        "IF COL_LENGTH('DrugInfo','gspys') IS NULL ALTER TABLE DrugInfo ADD gspys varchar(10)\n"
        "update DrugInfo set gspys = 'Y' where Drug_ID = 2 select count(*) from DrugInfo where gspys = 'y '",
        "1");
    // ALTER COLUMN runs without error and leaves the rows in place.
    row("alter column is accepted",
        "Alter TABLE [Customer] Alter column [Name] varchar(255) null select count(*) from Customer", "2");
    // One ALTER adds three columns. Price, written as the text '2', is stored as a number, so 2/3
    // is a real division. 'MEMO ' matches 'memo'.
    row("add several columns", "ALTER TABLE Cabinet ADD Memo varchar(20), Price money default 0, Opened datetime\n"
                               "insert into Cabinet (Name, Memo, Price, Opened) values ('x', 'MEMO ', '2', '2024-5-3')\n"
                               "select Price/3, Opened from Cabinet where Memo = 'memo'",
        "0.666666666667|2024-05-03");
    // With IDENTITY_INSERT on, 40 is stored as given. The next automatic value continues from it,
    // giving 41.
    row("explicit identity values",
        "SET IDENTITY_Insert Cabinet ON insert into Cabinet (Cabinet_ID, Name) Values (40, '新柜') SET IDENTITY_Insert Cabinet OFF\n"
        "insert into Cabinet (Name) values ('又一') select Cabinet_ID from Cabinet where Cabinet_ID > 2 order by 1",
        "40;41");

    // Values as SQL Server gives them
    row("date forms written to date columns",
        "insert into SaleDetail (Sale_ID, SaleTime) values ('A', '2004-3-5'), ('B', '2024/05/03'), ('C', '2024-05-1 8:05'), "
        "('D', '2024-5-3 00:00:00')\n"
        "update SaleDetail set SaleTime = '2004-3-5 7:00' where Sale_ID = 'XS3'\n"
        "select Sale_ID, SaleTime from SaleDetail where Sale_ID in ('A', 'B', 'C', 'D', 'XS3') order by Sale_ID",
        "A|2004-03-05;B|2024-05-03;C|2024-05-01 08:05:00;D|2024-05-03;XS3|2004-03-05 07:00:00");
    // Within this row: E (2004-3-10) matches the IN list, F (2004-3-5 10:00) is before '2004-3-6',
    // and XS3 (2024-5-4 08:00) lies between the bounds.
    row("date forms compared with date columns",
        "insert into SaleDetail (Sale_ID, SaleTime) values ('E', '2004-3-10'), ('F', '2004-3-5 10:00')\n"
        "select Sale_ID from SaleDetail where SaleTime < '2004-3-6' or SaleTime between '2024-5-4' and '2024-5-4 9:00' "
        "or SaleTime in ('2004-3-10') order by Sale_ID",
        "E;F;XS3");
    // Dates that pass through the view still compare as dates: stocks 1 and 2 expire after
    // 2025-6-1.
    row("dates read back from a view", "select Stock_ID from viewStock where ValidTime>'2025-6-1' order by Stock_ID", "1;2");
    // Birthday is a varchar, so its texts are neither rewritten nor compared as dates: '1975-12-1'
    // is less than '1980-3-6' as text.
    row("texts in text columns stay as typed",
        "select Birthday from Customer where Birthday < '1980-3-6' order by Birthday", "1975-12-1;1980-3-5");
    // An empty text becomes 0 in number columns and 1900-01-01 in date columns. A money column
    // keeps the real storage type.
    row("empty texts in number and date columns",
        "insert into Stock (Stock_ID, InStocktotal, InPrice, ValidTime) values (9, '', '', '')\n"
        "select InStocktotal, InPrice, ValidTime, typeof(InPrice) from Stock where Stock_ID = 9",
        "0|0|1900-01-01|real");
    // The quoted '2' values become numbers, so each division gives two thirds, not an integer 0.
    row("quoted numbers stay numbers",
        "insert into Stock (Stock_ID, InStocktotal, InPrice) values (9, '2', '2')\n"
        "update Customer set Consume = '2', CountPoint = '3' where InsureID = 'VIP01'\n"
        "select InStocktotal/3, InPrice/3 from Stock where Stock_ID = 9 union all "
        "select Consume/CountPoint, 0 from Customer where InsureID = 'VIP01'",
        "0.666666666667|0.666666666667;0.666666666667|0");
    // Counts in turn: trailing blanks ignored (1); two names differ from ASPIRIN (2); BROMHEXINE
    // with a blank (1); only Aspirin starts with a (1); a or b gives Aspirin and Bromhexine (2).
    row("texts compare without case and trailing blanks",
        "select count(*) from DrugInfo where DrugName = 'aspirin  ' union all "
        "select count(*) from DrugInfo where DrugName <> 'ASPIRIN' union all "
        "select count(*) from DrugInfo where DrugName in ('BROMHEXINE ', 'x') union all "
        "select count(*) from DrugInfo where DrugName like 'a%' union all "
        "select count(*) from DrugInfo where DrugName like '[ab]%'",
        "1;2;1;1;2");
    // Fifteen LIKE cases, one value each. Trailing blanks are ignored. Runs of % collapse. _ needs
    // one character. An escape at the end of a pattern matches nothing. An unclosed '[' is
    // literal. Backtracking across several % works. '' matches % but not _.
    row("like as SQL Server reads it",
        "select case when 'Abc  ' like 'a_C' then 1 else 0 end, case when 'abc' like 'a%%%%c' then 1 else 0 end, "
        "case when 'ac' like 'a_%c' then 1 else 0 end, case when 'a%c' like 'a!%c' escape '!' then 1 else 0 end, "
        "case when 'abc' like 'a!%c' escape '!' then 1 else 0 end, case when 'x' like 'x!' escape '!' then 1 else 0 end, "
        "case when 'b' like '[a-c]' then 1 else 0 end, case when 'd' like '[^a-c]' then 1 else 0 end, "
        "case when 'b' like '[^a-c]' then 1 else 0 end, case when '[x' like '[x' then 1 else 0 end, "
        "case when 'mississippi' like '%iss%ipp%' then 1 else 0 end, case when 'mississippi' like 'm%issip%x' then 1 else 0 end, "
        "case when '' like '%' then 1 else 0 end, case when '' like '_' then 1 else 0 end, "
        "case when '甘草片' like '%草_' then 1 else 0 end",
        "1|1|0|1|0|0|1|1|0|1|1|0|1|0|1");
    // Order ignores case, so 'asparagus' sorts before 'Aspirin'.
    row("text order ignores case", "insert into DrugInfo (DrugName) values ('asparagus') "
                                   "select DrugName from DrugInfo where Drug_ID <> 2 order by DrugName",
        "asparagus;Aspirin;Bromhexine");
    // + between texts concatenates; between numbers it adds; NULL stays NULL
    row("remarks appended",
        "CREATE TABLE saveStock_Rec (id int identity(1,1), remark varchar(200), total float)\n"
        "insert into saveStock_Rec (remark, total) values ('12', 1) insert into saveStock_Rec (remark, total) values (NULL, 2)\n"
        "update saveStock_Rec set remark=remark+'主仓,' update saveStock_Rec set remark = isnull(remark, '') + '后库,'\n"
        "select remark, total + 1 from saveStock_Rec order by id",
        "12主仓,后库,|2;后库,|3");
    // Results of functions and conversions are texts, so + joins them.
    row("texts of functions and conversions concatenate",
        "select 'CR' + Convert(varchar(10), Drug_ID) + Left(DrugName, 2) + ltrim(' x'), DrugName + '(' + DrugUnit + ')' "
        "from DrugInfo where Drug_ID = 2",
        "CR2甘草x|甘草片(瓶)");
    // '1' + '2' is '12', and adding '3' gives '123'. p is a number, so '5' is converted and 2 + 5
    // = 7. The kind is decided at run time, from the values.
    row("kinds known only when it runs",
        "select x + y, p + q from (select '1' + '2' as x, '3' as y, 2 as p, '5' as q) d", "123|7");
    // Adding a number to a date adds days. -2.5 days moves 09:15 back to 21:15 two days earlier.
    // DateAdd of a month from Jan 31 stops at Feb 29, since 2024 is a leap year.
    row("dates plus and minus days",
        "select SaleTime + 1, SaleTime - 2.5, DateAdd(month, 1, '2024-1-31'), DateAdd(dd, -3, SaleTime) "
        "from SaleDetail where Sale_ID = 'XS1'",
        "2024-05-04 09:15:00|2024-04-30 21:15:00|2024-02-29|2024-04-30 09:15:00");

    // Joined deletes and updates
    row("delete t from t, x",
        "delete SaleDetail from SaleDetail, Stock where SaleDetail.Stock_ID = Stock.Stock_ID and Stock.InStocktotal < 1\n"
        "select Sale_ID from SaleDetail order by Sale_ID", "XS1;XS3");
    // The target Stock appears only before FROM. XS3's stock, stock 2, is deleted.
    row("delete t from another table only",
        "delete Stock from SaleDetail as B where Stock.Stock_ID = B.Stock_ID and B.Sale_ID = 'XS3'\n"
        "select Stock_ID from Stock order by Stock_ID", "1;3");
    // 甘草片 is drug 2, held only in stock 3.
    row("delete from t from t join",
        "DELETE FROM Stock FROM Stock INNER JOIN DrugInfo ON Stock.Drug_ID = DrugInfo.Drug_ID WHERE DrugInfo.DrugName = '甘草片'\n"
        "select Stock_ID from Stock order by Stock_ID", "1;2");
    // The deleted table is named by its alias. XS3 (discount 90) points at stock 2.
    row("delete by the alias of a join",
        "delete s from Stock s join SaleDetail d on d.Stock_ID = s.Stock_ID where d.Discount < 100\n"
        "select Stock_ID from Stock order by Stock_ID", "1;3");
    // XS3's OutPrice 3.5 goes to its stock, stock 2. The others keep their prices.
    row("update by the alias of the target",
        "update s set s.InPrice = d.OutPrice from Stock s inner join SaleDetail d on d.Stock_ID = s.Stock_ID where d.Sale_ID = 'XS3'\n"
        "select Stock_ID, InPrice from Stock order by Stock_ID", "1|2;2|3.5;3|1.5");
    // Stock in the join is the update target itself. XS1 sold 2 from stock 1: 10 - 2 = 8.
    row("update of a table named again in the join",
        "update Stock set InStocktotal = InStocktotal - SaleAmount from Stock join SaleDetail "
        "on SaleDetail.Stock_ID = Stock.Stock_ID where SaleDetail.Sale_ID = 'XS1'\n"
        "select Stock_ID, InStocktotal from Stock order by Stock_ID", "1|8;2|5;3|0");

    // Select items, identities, variables, temporary tables
    row("alias = expression items",
        "select Xs_cflb=case when Drug_ID = 2 then '双轨制' else '单轨制' end, [名称] = DrugName from DrugInfo order by Drug_ID",
        "单轨制|Aspirin;双轨制|甘草片;单轨制|Bromhexine");
    // Mixing AS and = items in one list.
    row("alias = expression after an item named with AS",
        "select top 2 Drug_ID AS ID, Xs_cflb=case when Drug_ID = 2 then '双轨制' else '单轨制' end from DrugInfo order by Drug_ID",
        "1|单轨制;2|双轨制");
    // @n is declared int, so '2' is stored as 2 and @n + 1 = 3. The SELECT assignment fills @name
    // for later statements of the same request.
    row("variables of one request",
        "declare @n int, @name varchar(20)\nset @n = '2'\nselect @name = DrugName from DrugInfo where Drug_ID = @n\n"
        "select @n + 1, @name + '!'",
        "3|甘草片!");
    // The first guard finds no #pick and skips the drop. The table then gets two rows, so the
    // second guard's CREATE is skipped. 'ASPIRIN' matches one row.
    row("temporary tables",
        "if object_id('tempdb..#pick') is not null drop table #pick\n"
        "create table #pick (id int, name varchar(20)) insert into #pick select Drug_ID, DrugName from DrugInfo where Drug_ID < 3\n"
        "if object_id('tempdb..#pick') is null create table #pick (x int)\n"
        "select count(*) from #pick where name = 'ASPIRIN' union all select count(*) from #pick",
        "1;2");
    // TOP 100.0 PERCENT in a correlated subquery keeps every row it finds.
    row("all the rows of a correlated subquery",
        "select DrugName from DrugInfo where Drug_ID in "
        "(select top 100.0 percent Drug_ID from Stock where Stock.Drug_ID = DrugInfo.Drug_ID) order by Drug_ID",
        "Aspirin;甘草片");
    // 50 percent of 3 rows is 1.5, rounded up to 2 rows: 3 and 2.
    row("top n percent rounds up", "select top 50 percent Drug_ID from DrugInfo order by Drug_ID desc", "3;2");
    // TOP takes its count from a variable.
    row("top (n) of a variable",
        "declare @n int set @n = 1 select top (@n) Drug_ID from DrugInfo order by Drug_ID", "1");

    // Text, date and number functions with SQL Server's results
    row("text functions",
        "select Right('abcd', 2), Len('ab  '), CharIndex('C', 'abcabc'), CharIndex('c', 'abcabc', 4), Substring('abcdef', 0, 3), "
        "LTrim('  a'), RTrim('a  ') + '|', Replace('a-b-c', '-', ''), Len(''), Right(NULL, 2)",
        "cd|2|3|6|ab|a|a||abc|0|NULL");
    // A start of 0 acts as 1. A start past the end gives 0. An empty search text gives 0.
    row("CharIndex from either end of the text", "select CharIndex('c', 'abc', 3), CharIndex('a', 'abc', 0), CharIndex('c', 'abc', 4), CharIndex('', 'abc')",
        "3|1|0|0");
    // Number results of functions compare with quoted numbers.
    row("texts compared with numbers of functions",
        "select count(*) from DrugInfo where Convert(int, Drug_ID) = '2' and Len(DrugName) >= '3' and '3' = CharIndex('片', DrugName)", "1");
    // Convert to int cuts 2.7 to 2. decimal(10,2) rounds 2.345 to 2.35. money keeps four places
    // (3.1416). char(4) pads with blanks. varchar(3) cuts to 'abc'.
    row("conversions",
        "select Convert(int, 2.7), Cast('12' as int), Convert(decimal(10,2), 2.345), Convert(money, '3.14159'), "
        "Convert(char(4), 'ab') + '|', Convert(varchar(3), 'abcdef'), Cast(5 as varchar(10)) + 'x'",
        "2|12|2.35|3.1416|ab  ||abc|5x");
    // Styles 120, 23, 112, 102 and 111 for the same datetime.
    row("date styles",
        "select Convert(varchar(20), SaleTime, 120), Convert(varchar(10), SaleTime, 23), Convert(varchar(8), SaleTime, 112), "
        "Convert(varchar(10), SaleTime, 102), Convert(varchar(10), SaleTime, 111) from SaleDetail where Sale_ID = 'XS1'",
        "2024-05-03 09:15:00|2024-05-03|20240503|2024.05.03|2024/05/03");
    // 2024-05-03 is a Friday, so the weekday number is 6, counting Sunday as 1. It lies in week
    // 18. DateName gives the month as '05' and a Chinese weekday name.
    row("date parts and names",
        "select DatePart(year, SaleTime), DatePart(quarter, SaleTime), DatePart(week, SaleTime), DatePart(weekday, SaleTime), "
        "DatePart(hour, SaleTime), Year(SaleTime), Month(SaleTime), Day(SaleTime), DateName(month, SaleTime), "
        "DateName(weekday, SaleTime), DateName(minute, SaleTime) from SaleDetail where Sale_ID = 'XS1'",
        "2024|2|18|6|9|2024|5|3|05|星期五|15");
    // Ceiling(-2.5) is -2. Sign of 0 is 0. A NewID is 36 characters long.
    row("numbers", "select Abs(-2), Ceiling(2.1), Ceiling(-2.5), Power(2, 10), Sign(-3.5), Sign(0), Len(NewID())",
        "2|3|-2|1024|-1|0|36");
    // Cabinet exists, so it is not recreated. viewStock is not type 'U', so it is not dropped.
    // object_id('Cabinet') finds the table, so a third cabinet is added.
    row("sysobjects tested by name",
        "if not exists (select name from sysobjects where name = 'Cabinet' and xtype = 'U') create table Cabinet (x int)\n"
        "if exists (select * from sysobjects where name = 'viewStock' and type = 'U') drop view viewStock\n"
        "if object_id('Cabinet') is not null insert into Cabinet (Name) values ('c3')\n"
        "select count(*) from Cabinet union all select count(*) from viewStock",
        "3;3");
    // SET options that keep SQL Server's default results are accepted. Bracketed types, COLLATE,
    // ON [PRIMARY] and a named UNIQUE constraint are all read. The first identity is 1, and '2' /
    // 4 is 0.5.
    row("bracketed DDL as scripts write it",
        "SET ANSI_NULLS ON\nGO\nSET QUOTED_IDENTIFIER ON\nGO\nSET NOCOUNT ON\nCREATE TABLE [dbo].[Scripted] ([Stock_ID] [int] IDENTITY (1, 1) NOT NULL, [Name] [varchar] (20) COLLATE "
        "Chinese_PRC_CI_AS NULL, [Price] [money] NULL, CONSTRAINT [PK_Scripted] PRIMARY KEY CLUSTERED ([Stock_ID]) ON [PRIMARY]) "
        "ON [PRIMARY]\n"
        "ALTER TABLE [dbo].[Scripted] WITH NOCHECK ADD CONSTRAINT [IX_Scripted] UNIQUE NONCLUSTERED ([Name]) ON [PRIMARY]\n"
        "insert into Scripted (Name, Price) values ('a', '2') select Stock_ID, Price / 4 from Scripted where Name = 'A '",
        "1|0.5");

    // The Chinese collation: pinyin order of Chinese names, ASCII without case, trailing blanks ignored
    row("names in pinyin order next to ASCII names",
        "insert into DrugInfo (DrugName) values ('阿莫西林') insert into DrugInfo (DrugName) values ('板蓝根') "
        "insert into DrugInfo (DrugName) values ('aspirin ')\n"
        "select DrugName from DrugInfo order by DrugName",
        "Aspirin;aspirin ;Bromhexine;阿莫西林;板蓝根;甘草片");
    // Aspirin and ASPIRIN count as one, so 4 distinct names. Max is 甘草片 (g after b). Left(…, 3) =
    // 'ASP' matches both spellings. Grouping by the first two characters gives As, Br, 甘草 and 板蓝.
    row("grouping, minimum and expressions in the collation",
        "insert into DrugInfo (DrugName) values ('ASPIRIN') insert into DrugInfo (DrugName) values ('板蓝根')\n"
        "select count(distinct DrugName), min(DrugName), max(DrugName) from DrugInfo union all "
        "select count(*), null, null from DrugInfo where Left(DrugName, 3) = 'ASP' union all "
        "select count(*), null, null from (select DrugName from DrugInfo group by Left(DrugName, 2)) g",
        "4|Aspirin|甘草片;2|NULL|NULL;4|NULL|NULL");
    // Searches by the beginning of a code find what LIKE finds: any case, trailing blanks ignored
    const QByteArray codes = "update DrugInfo set PY_Code = 'abc' where Drug_ID = 1 update DrugInfo set PY_Code = 'ABD ' where Drug_ID = 2 "
                             "update DrugInfo set PY_Code = 'Ab' where Drug_ID = 3 insert into DrugInfo (DrugName, PY_Code) values ('p4', 'AZ') "
                             "insert into DrugInfo (DrugName, PY_Code) values ('p5', 'A[Z') insert into DrugInfo (DrugName, PY_Code) values "
                             "('p6', 'zA') insert into DrugInfo (DrugName, PY_Code) values ('p7', 'O''B b') insert into DrugInfo (DrugName, "
                             "PY_Code) values ('p8', '阿司') insert into DrugInfo (DrugName) values ('p9') insert into DrugInfo (DrugName, "
                             "PY_Code) values ('p10', 'a`c') insert into DrugInfo (DrugName, PY_Code) values ('p11', 'B%cd') "
                             "insert into DrugInfo (DrugName, PY_Code) values ('p12', '_x') insert into DrugInfo (DrugName, PY_Code) "
                             "values ('p13', 'bxcd') insert into DrugInfo (DrugName, PY_Code) values ('p14', '阿司匹') "
                             "insert into DrugInfo (DrugName, PY_Code) values ('p15', '阿丝') insert into DrugInfo (DrugName, PY_Code) "
                             "values ('p16', 'Éa') insert into DrugInfo (DrugName, PY_Code) values ('p17', 'éb') "
                             "insert into DrugInfo (DrugName, PY_Code) values ('p18', '一二')\n";
    // Each entry names a row, gives the condition appended after WHERE, and lists the expected
    // Drug_IDs. Drug 9 has a NULL PY_Code, so it appears neither under a LIKE nor under its
    // negation.
    const struct
    {
        // The row's name.
        const char *name;
        // Appended to "select Drug_ID from DrugInfo where".
        const char *condition;
        // Expected Drug_IDs joined by ';'.
        const char *drugs;
    } prefixes[] = {
        {"code prefix in upper case", "Upper(PY_Code) like 'AB%'", "1;2;3"},
        {"code prefix in lower case", "PY_Code like 'ab%'", "1;2;3"},
        {"code prefix at the end of the letters", "Upper(PY_Code) like 'Z%' or upper(PY_Code) like 'AZ%'", "4;6"},
        {"code prefix beside a bracket", "Upper(PY_Code) like 'A[[]%'", "5"},
        {"code prefix with a blank and a quote", "DrugInfo.PY_Code like 'o''b %'", "7"},
        {"code prefix of Chinese", "Upper(PY_Code) like '阿%'", "8;14;15"},
        {"code prefix of Chinese to its last character", "PY_Code like '阿司%'", "8;14"},
        // The character after 一 in the code (丁) comes before it in the order.
        {"code prefix of Chinese whose next code sorts before it", "PY_Code like '一%'", "18"},
        {"code prefix of a letter with case beyond ASCII", "PY_Code like 'é%'", "16;17"},
        {"code prefix among other conditions", "Drug_ID = 6 or (Drug_ID > 1 and PY_Code like 'A%') and Drug_ID < 5", "2;3;4;6"},
        {"code prefix and a wildcard", "Upper(PY_Code) like 'A_Z%'", "5"},
        {"code prefix with a backquote", "Upper(PY_Code) like 'A`%'", "10"},
        {"code prefix negated", "PY_Code not like 'A%'", "6;7;8;11;12;13;14;15;16;17;18"},
        {"code prefix with a percent in brackets", "Upper(PY_Code) like 'b[%]c%'", "11"},
        {"code prefix of an underscore in brackets", "PY_Code like '[_]%'", "12"},
        {"code prefix of a bracket in brackets", "PY_Code like 'a[[]%'", "5"},
        {"code prefix of a set", "Upper(PY_Code) like '[a-c]%'", "1;2;3;4;5;10;11;13"},
        {"code prefix before a set", "PY_Code like 'b[%x]c%'", "11;13"},
    };
    // Each entry becomes one row: the shared codes script, then a select with its condition. The
    // whole text is run as one request.
    for (const auto &p : prefixes)
        row(p.name, QByteArray(codes + "select Drug_ID from DrugInfo where " + p.condition + " order by Drug_ID").constData(), p.drugs);
    // 张三: 250 / 100 = 2.5, which rounds away from zero to 3. 李四 has CountPoint 0 and is skipped,
    // so the row keeps 0.
    row("points from consumption", "update Customer set ConsumePoint = Round(Consume/CountPoint,0) where CountPoint > 0 "
                                   "select ConsumePoint from Customer order by Customer_ID",
        "3;0");
}

// One request per row. Statements before the last change the fresh data, and only the last one's
// rows are compared.
void TestTsqlLayer::statements()
{
    QFETCH(QString, tsql);
    QFETCH(QString, expected);
    QCOMPARE(query(tsql), expected);
}

void TestTsqlLayer::failures_data()
{
    // A request that must be refused.
    QTest::addColumn<QString>("tsql");
    // A piece of text the error message must contain, ignoring case.
    QTest::addColumn<QString>("message");
    QTest::newRow("division by zero") << QStringLiteral("select 1/0") << QStringLiteral("Divide by zero");
    // 李四's CountPoint is 0, so the division fails on that row.
    QTest::newRow("division by a zero column") << QStringLiteral("select Round(Consume/CountPoint,0) from Customer")
                                               << QStringLiteral("Divide by zero");
    QTest::newRow("modulo by zero") << QStringLiteral("select 7 % (2 - 2)") << QStringLiteral("Divide by zero");
    // The division by zero also fails when its result only feeds a conversion to text.
    QTest::newRow("remainder by zero converted to text")
        << QStringLiteral("select cast(Drug_ID % (Drug_ID - Drug_ID) as varchar(5)) from DrugInfo") << QStringLiteral("Divide by zero");
    // The same failure inside an UPDATE must leave every row as it was; the runner checks the sum
    // of ConsumePoint for this.
    QTest::newRow("update dividing by zero")
        << QStringLiteral("update Customer set ConsumePoint = Round(Consume/CountPoint,0)") << QStringLiteral("Divide by zero");
    // Month 13 cannot be read as a date.
    QTest::newRow("no date") << QStringLiteral("insert into Stock (Stock_ID, ValidTime) values (9, '2024-13-01')")
                             << QStringLiteral("date");
    // A text with a non-digit cannot become money.
    QTest::newRow("no number") << QStringLiteral("insert into Stock (Stock_ID, InPrice) values (9, '2元')")
                               << QStringLiteral("numeric");
    // Cabinet names cannot become dates, even when they arrive through an INSERT … SELECT.
    QTest::newRow("no date through a select")
        << QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime) select Name, Name from Cabinet") << QStringLiteral("date");
    QTest::newRow("missing table") << QStringLiteral("Truncate Table NoSuchTable") << QStringLiteral("no such table");
    // The same kind of text, used as a bound against a date column, fails as a conversion instead
    // of comparing as text.
    QTest::newRow("no date compared with a date column")
        << QStringLiteral("delete SaleDetail where SaleTime >= '2024-5-3x'") << QStringLiteral("conversion failed");
    // In a comparison the empty text is refused, unlike an empty text inserted into a date column.
    QTest::newRow("no date between dates") << QStringLiteral("select * from SaleDetail where SaleTime between '' and 'gestern'")
                                           << QStringLiteral("conversion failed");
    // A text that is not a number cannot be added to one.
    QTest::newRow("text plus number that is none") << QStringLiteral("select x + 1 from (select 'abc' as x) d")
                                                   << QStringLiteral("conversion failed");
    // A variable that was never declared.
    QTest::newRow("undeclared variable") << QStringLiteral("select @nothing") << QStringLiteral("declare");
    // A condition outside the forms of guard the layer knows is refused instead of being run.
    QTest::newRow("condition not on the list") << QStringLiteral("if 1 = 1 delete Stock") << QStringLiteral("not supported");
    // Options whose effect would change results are refused.
    QTest::newRow("option that would change results") << QStringLiteral("SET ANSI_NULLS OFF") << QStringLiteral("not supported");
    // A target type outside the known conversions.
    QTest::newRow("conversion not on the list") << QStringLiteral("select convert(image, InPrice) from Stock")
                                                << QStringLiteral("not supported");
    // SQLite's printf with %.*c repeats '%' 50001 times, which builds a pattern longer than the
    // LIKE limit.
    QTest::newRow("a LIKE pattern past its limit") << QStringLiteral("select count(*) from DrugInfo where DrugName like printf('%.*c', 50001, '%')")
                                                   << QStringLiteral("pattern too complex");
}

// For each failing request, the error must name the whole request as its statement, and the counts
// and sum read before must be unchanged afterwards.
void TestTsqlLayer::failures()
{
    QFETCH(QString, tsql);
    QFETCH(QString, message);
    // The snapshot covers the tables and the column that the failing rows could touch.
    const QString before = query(QStringLiteral("select count(*) from Stock union all select count(*) from SaleDetail "
                                                "union all select sum(ConsumePoint) from Customer"));
    try {
        // Must throw SqlError; any other exception type escapes and fails the test.
        m_engine->run(tsql);
        QFAIL("the statement was accepted");
    } catch (const SqlError &e) {
        QVERIFY2(e.message().contains(message, Qt::CaseInsensitive), qPrintable(e.message()));
        // Every request here is a single statement, so the statement the error reports is the
        // whole request.
        QCOMPARE(e.statement(), tsql);
    }
    // Nothing half done stays behind.
    QCOMPARE(query(QStringLiteral("select count(*) from Stock union all select count(*) from SaleDetail "
                                  "union all select sum(ConsumePoint) from Customer")),
             before);
}

// One statement of SQL Server that becomes several of SQLite is written whole or not at all.
void TestTsqlLayer::failedStatementLeavesNothing()
{
    // Name already exists, so the second added column fails.
    QVERIFY_THROWS_EXCEPTION(SqlError, m_engine->run(QStringLiteral("ALTER TABLE Cabinet ADD Memo varchar(20), Name varchar(5)")));
    // Memo, the first column of the failed ALTER, is not there either: the whole statement was
    // undone.
    QVERIFY_THROWS_EXCEPTION(SqlError, m_engine->run(QStringLiteral("select Memo from Cabinet")));
    // The same failure inside an open transaction.
    m_engine->run(QStringLiteral("BEGIN TRAN"));
    m_engine->run(QStringLiteral("insert into Cabinet (Name) values ('kept')"));
    // Only the failed statement is undone.
    QVERIFY_THROWS_EXCEPTION(SqlError, m_engine->run(QStringLiteral("ALTER TABLE Cabinet ADD Memo varchar(20), Name varchar(5)")));
    // The transaction the client opened stays open.
    QVERIFY(m_engine->inTransaction());
    // The insert made before the failure survives the commit.
    m_engine->run(QStringLiteral("COMMIT TRAN"));
    QCOMPARE(query(QStringLiteral("select count(*) from Cabinet where Name = 'kept'")), QStringLiteral("1"));
}

// Three statements are sent. The error must point at the middle one and carry its column name.
void TestTsqlLayer::errorNamesTheFailingStatement()
{
    try {
        // The first statement inserts; the second names a missing column; the third never runs.
        m_engine->run(QStringLiteral("insert into Cabinet(Name) values('z')\nselect Nonsense from Cabinet\nselect 1"));
        QFAIL("the text was accepted");
    } catch (const SqlError &e) {
        // The statement text without the newlines around it.
        QCOMPARE(e.statement(), QStringLiteral("select Nonsense from Cabinet"));
        QVERIFY(e.message().contains(QStringLiteral("Nonsense")));
    }
    // The statements before the failing one stay, as on SQL Server; the ones after never ran.
    QCOMPARE(query(QStringLiteral("select count(*) from Cabinet where Name = 'z'")), QStringLiteral("1"));
}

// The declared types a result reports, the storage types SQLite holds, and how the collation
// treats padded text types.
void TestTsqlLayer::declaredTypesAndAffinity()
{
    // One column of each type that the client's schemas use.
    m_engine->run(QStringLiteral("CREATE TABLE Types (id int identity(1,1), m money, d decimal(18,2), n numeric(10), f float, "
                                 "b bit, s smallint, t datetime, sd smalldatetime, v varchar(max), c char(4), x ntext)"));
    // Every value is written as text, so the stored types show what the declared types turn them
    // into.
    m_engine->run(QStringLiteral("insert into Types (m, d, n, f, b, s, t, sd, v, c, x) "
                                 "values ('2', '2', '2', '2', '1', '2', '2024-5-3', '2024-5-3 8:00', 'a', 'a', 'a')"));
    const SqlResult rs = m_engine->run(QStringLiteral("select * from Types")).rows;
    QStringList types;
    // Declared types come from the result's column descriptions.
    for (int c = 0; c < rs.columnCount(); ++c)
        types.append(rs.column(c).declaredType);
    // money, decimal and numeric are reported as REAL; int and bit as INTEGER. float, smallint and
    // the date types keep their written names, varchar(max) shows as varchar, and char(4) keeps
    // its length.
    QCOMPARE(types.join(QLatin1Char(',')),
             QStringLiteral("INTEGER,REAL,REAL,REAL,float,INTEGER,smallint,datetime,smalldatetime,varchar,char(4),ntext"));
    // bit stays integer, and the money '2' divided by 3 gives a real result.
    QCOMPARE(query(QStringLiteral("select typeof(m), typeof(d), typeof(n), typeof(f), typeof(b), m/3 from Types")),
             QStringLiteral("real|real|real|real|integer|0.666666666667"));
    // char, varchar and ntext all compare without case and without trailing blanks.
    QCOMPARE(query(QStringLiteral("select count(*) from Types where c = 'A' and v = 'A   ' and x = 'A'")), QStringLiteral("1"));
}

// Answers one after another on one connection, each with its own column names and declared types,
// whatever the answers before it named.
void TestTsqlLayer::columnsOfAnswersInTurn()
{
    // Each request's expected columns, as name:declared type pairs. Expressions report an empty
    // declared type.
    const struct
    {
        // The request.
        const char *sql;
        const char *columns; // name:declared type, ...
    } answers[] = {
        {"select 1 as a, 2 as b", "a:,b:"},
        {"select 1 as c, 2 as b, 3 as d", "c:,b:,d:"},
        {"select DrugName, Drug_ID, DrugUnit from DrugInfo", "DrugName:varchar(50),Drug_ID:INTEGER,DrugUnit:nvarchar(10)"},
        {"select DrugName, 1 as Drug_ID from DrugInfo", "DrugName:varchar(50),Drug_ID:"},
        {"select 1 as DrugName", "DrugName:"},
        {"select 1 as a", "a:"},
    };
    // The answers run one after another on the same engine. Each one's names and types must be its
    // own, even where it reuses a name of the answer before.
    for (const auto &answer : answers) {
        const SqlResult rs = m_engine->run(QString::fromLatin1(answer.sql)).rows;
        QStringList columns;
        for (int c = 0; c < rs.columnCount(); ++c)
            columns.append(rs.column(c).name + QLatin1Char(':') + rs.column(c).declaredType);
        QCOMPARE(columns.join(QLatin1Char(',')), QString::fromLatin1(answer.columns));
    }
}

// Identity values after delete and truncate, for the staging table and for an ordinary one.
void TestTsqlLayer::identities()
{
    // Each run adds one row and reads the highest key.
    const QString next = QStringLiteral("insert into StockInfoTemp (InStock_ID) values ('CR1') select max(Stock_ID) from StockInfoTemp");
    QCOMPARE(query(next), QStringLiteral("1"));
    QCOMPARE(query(next), QStringLiteral("2"));
    // DELETE keeps the counter, as on SQL Server.
    m_engine->run(QStringLiteral("delete StockInfoTemp"));
    // The next key after 1 and 2 is 3.
    QCOMPARE(query(next), QStringLiteral("3"));
    // Staging keys become batch keys: they never come again, not even after emptying the table.
    m_engine->run(QStringLiteral("Truncate Table  StockinfoTemp"));
    // StockInfoTemp's counter survives TRUNCATE as well: 4.
    QCOMPARE(query(next), QStringLiteral("4"));
    // Other tables start again as SQL Server starts them.
    m_engine->run(QStringLiteral("delete Cabinet"));
    QCOMPARE(query(QStringLiteral("insert into Cabinet (Name) values ('a') select Cabinet_ID from Cabinet")), QStringLiteral("3"));
    // TRUNCATE resets Cabinet's counter, so the next key is 1.
    m_engine->run(QStringLiteral("Truncate Table Cabinet"));
    QCOMPARE(query(QStringLiteral("insert into Cabinet (Name) values ('a') select Cabinet_ID from Cabinet")), QStringLiteral("1"));
    // A value list without the identity column, as SQL Server takes it.
    QCOMPARE(query(QStringLiteral("insert into Cabinet values ('b') select max(Cabinet_ID) from Cabinet")), QStringLiteral("2"));
}

void TestTsqlLayer::masterTablesFromAnAccountSet()
{
    // [Master].. names reach the master database opened with this account set.
    m_engine->run(QStringLiteral("Insert into [Master]..quorvaneDrugDB(accountname,databasename,cDateTime,canUse,remark) "
                                 "values('帐套一','seta','2024-5-3 9:30:00','1','')"));
    // The datetime written as text comes back normalized.
    QCOMPARE(query(QStringLiteral("Select databasename, cDateTime from [Master]..quorvaneDrugDB where canUse = '1' order by Id")),
             QStringLiteral("seta|2024-05-03 09:30:00"));
    // 'SETA' matches 'seta' under the collation, so the only row goes and the count is 0.
    QCOMPARE(query(QStringLiteral("Delete from [Master]..quorvaneDrugDB where databasename='SETA' "
                                  "select count(*) from master..quorvaneDrugDB")),
             QStringLiteral("0"));
}

// A request is read whole before any statement runs; a statement that fails when it runs ends the
// request there, keeping what ran before it.
void TestTsqlLayer::requestIsCheckedBeforeItRuns()
{
    // The rows of Cabinet before the refused requests.
    const QString before = query(QStringLiteral("select count(*) from Cabinet"));
    // The typo in the second statement makes the whole request fail before the first insert runs.
    QVERIFY_THROWS_EXCEPTION(SqlError, m_engine->run(QStringLiteral("insert into Cabinet (Name) values ('x'); selec Name from Cabinet")));
    // An unsupported conversion is refused the same way, and the DELETE before it never runs.
    QVERIFY_THROWS_EXCEPTION(SqlError, m_engine->run(QStringLiteral("delete Cabinet; select convert(image, 1)")));
    // The table is unchanged.
    QCOMPARE(query(QStringLiteral("select count(*) from Cabinet")), before);
    // A table made by the request itself is known only when its statements run.
    QCOMPARE(query(QStringLiteral("create table Later (a varchar(5), d datetime) insert into Later values ('x', '2024-5-3') "
                                  "select a + '!', d from Later")),
             QStringLiteral("x!|2024-05-03"));
    // Stock_ID 1 already exists, so the second insert fails at run time.
    try {
        m_engine->run(QStringLiteral("insert into Cabinet (Name) values ('kept') insert into Stock (Stock_ID) values (1) "
                                     "insert into Cabinet (Name) values ('never')"));
        QFAIL("a duplicate key was accepted");
    } catch (const SqlError &e) {
        // The error names the failing INSERT.
        QVERIFY(e.statement().startsWith(QStringLiteral("insert into Stock")));
    }
    // The first insert stays; the third never ran.
    QCOMPARE(query(QStringLiteral("select Name from Cabinet where Name in ('kept', 'never')")), QStringLiteral("kept"));
}

// SCOPE_IDENTITY, @@IDENTITY and IDENT_CURRENT after inserts in this session and in another one.
void TestTsqlLayer::identitiesOfTheLastInsert()
{
    // Cabinet and Customer each hold two rows, so both inserts get key 3.
    const QString inserts = QStringLiteral("insert into Cabinet (Name) values ('n1') insert into Customer (Name) values ('c1') ");
    // The last insert, into Customer, gives 3 for SCOPE_IDENTITY and @@IDENTITY. IDENT_CURRENT
    // gives each table's own last key; the dbo. prefix is accepted.
    QCOMPARE(query(inserts + QStringLiteral("select SCOPE_IDENTITY(), @@IDENTITY, IDENT_CURRENT('Cabinet'), IDENT_CURRENT('dbo.Customer')")),
             QStringLiteral("3|3|3|3"));
    // 'n2' gets key 4. The variable reads it back within the same request.
    QCOMPARE(query(QStringLiteral("insert into Cabinet (Name) values ('n2') declare @id int set @id = SCOPE_IDENTITY() "
                                  "select Name from Cabinet where Cabinet_ID = @id")),
             QStringLiteral("n2"));
    // A table the database does not have gives NULL.
    QCOMPARE(query(QStringLiteral("select IDENT_CURRENT('NoIdentity')")), QStringLiteral("NULL"));
    // Another session's inserts do not change this session's SCOPE_IDENTITY.
    SqlEngine other;
    // A second session on the same file, opened without creating it.
    other.openFile(m_dir->filePath(QStringLiteral("SetA.db")), false, QStringLiteral("SetA"));
    // This insert takes key 5.
    other.run(QStringLiteral("insert into Cabinet (Name) values ('other')"));
    // This session's last insert is still 4; the table's current key is 5.
    QCOMPARE(query(QStringLiteral("select SCOPE_IDENTITY(), IDENT_CURRENT('Cabinet')")), QStringLiteral("4|5"));
}

// The template's scripts and the structure upgrade made of them: indexes in every form, twice.
void TestTsqlLayer::indexScriptsRunTwice()
{
    // Four forms of index creation: plain; bracketed with options; guarded by sysindexes; and
    // SQLite's IF NOT EXISTS.
    const QString script = QStringLiteral(
        "CREATE INDEX IX_Cabinet_Name ON Cabinet (Name)\nGO\n"
        "CREATE UNIQUE NONCLUSTERED INDEX [IX_Stock_Drug] ON [dbo].[Stock] ([Drug_ID], [Stock_ID]) WITH FILLFACTOR = 90 ON [PRIMARY]\nGO\n"
        "IF NOT EXISTS (SELECT * FROM sysindexes WHERE name = 'IX_SaleTime') CREATE INDEX IX_SaleTime ON SaleDetail (SaleTime)\nGO\n"
        "CREATE INDEX IF NOT EXISTS IX_Customer ON Customer (Name)\nGO\n");
    // The upgrade text is made from the list of scripts.
    const QString upgrade = upgradeScript({script});
    // Runs every batch twice. The second pass must succeed with the indexes already in place.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString &batch : scriptBatches(upgrade))
            m_engine->run(batch);
    }
    // [_] makes the underscore literal. Exactly the four indexes exist.
    QCOMPARE(query(QStringLiteral("select count(*) from sqlite_master where type = 'index' and name like 'IX[_]%'")), QStringLiteral("4"));
    // The unique index leaves Stock's rows and their order as before.
    QCOMPARE(query(QStringLiteral("select Stock_ID from Stock where Drug_ID = 1 order by Stock_ID")), QStringLiteral("1;2"));
}

// Guards nested two thousand deep translate in time proportional to the text.
void TestTsqlLayer::nestedGuardsCostLinearly()
{
    // 2000 guards, each true, in front of one statement.
    QString guards;
    for (int i = 0; i < 2000; ++i)
        guards += QStringLiteral("IF EXISTS (SELECT * FROM sysobjects WHERE name = 'Cabinet') ");
    // Every guard passes, so the count runs: 2.
    QCOMPARE(query(guards + QStringLiteral("select count(*) from Cabinet")), QStringLiteral("2"));
    // The innermost guard is false, so the DELETE is skipped and both rows remain.
    QCOMPARE(query(guards + QStringLiteral("IF NOT EXISTS (SELECT * FROM sysobjects WHERE name = 'Cabinet') delete Cabinet "
                                           "select count(*) from Cabinet")),
             QStringLiteral("2"));
}

// The server orders texts exactly as a client dataset sorts them.
void TestTsqlLayer::collationAgreesWithTheClientOrder()
{
    // ASCII of both cases, digits, an underscore, a Latin letter with an accent, full-width
    // letters, a character beyond 16 bits and Chinese names.
    const QStringList names = {QStringLiteral("张三"), QStringLiteral("阿司匹林"), QStringLiteral("b12"), QStringLiteral("B2"),
                               QStringLiteral("_x"), QStringLiteral("Zeta"), QStringLiteral("中药"), QStringLiteral("éclair"),
                               QStringLiteral("ｆｕｌｌ"), QStringLiteral("𠀀"), QStringLiteral("板蓝根"), QStringLiteral("阿莫西林")};
    m_engine->run(QStringLiteral("create table Names (n varchar(20))"));
    // One insert per name. None contains a quote, so the text can be formatted directly into the
    // statement.
    for (const QString &n : names)
        m_engine->run(QStringLiteral("insert into Names values ('%1')").arg(n));
    // The server's order.
    const SqlResult rows = m_engine->run(QStringLiteral("select n from Names order by n")).rows;
    QStringList server;
    for (int r = 0; r < rows.rowCount(); ++r)
        server.append(rows.value(r, 0).toString());
    QStringList client = names;
    // The client's order over the same names, compared without case.
    std::sort(client.begin(), client.end(), [](const QString &a, const QString &b) {
        return TextOrder::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // The two orders must match element by element.
    QCOMPARE(server, client);
    // The two names that share their first character sit next to each other, the one with 莫 first.
    QCOMPARE(server.indexOf(QStringLiteral("阿莫西林")) + 1, server.indexOf(QStringLiteral("阿司匹林")));
}

void TestTsqlLayer::prefixRangesOfPatterns_data()
{
    QTest::addColumn<QString>("pattern");
    // Bounds in upper case for letters, each quoted with quotes doubled.
    QTest::addColumn<QString>("range"); // low and high, quoted, or empty for none
    const auto row = [](const char *name, const char *pattern, const char *range) {
        QTest::newRow(name) << QString::fromUtf8(pattern) << QString::fromUtf8(range);
    };
    // Letters become capitals, and the last one is raised by one code: AB to AC.
    row("letters", "ab%", "'AB' 'AC'");
    // z becomes Z, and the code after Z is '['.
    row("letters of both cases, the last a small z", "aBz%", "'ABZ' 'AB['");
    // The quote is doubled inside the quoted bound.
    row("a quote", "o'b%", "'O''B' 'O''C'");
    // A set of one character is that character: the form of a typed %, _ or [.
    row("a percent in brackets", "ab[%]c%", "'AB%C' 'AB%D'");
    // The code after '_' is '`'.
    row("an underscore in brackets", "[_]%", "'_' '`'");
    // The code after '[' is a backslash.
    row("a bracket in brackets", "a[[]%", "'A[' 'A\\'");
    row("a letter in brackets", "[a]b%", "'AB' 'AC'");
    // The code after '-' is '.'.
    row("a dash in brackets", "a[-]%", "'A-' 'A.'");
    // Anything else that is no one character gives no range.
    row("a set", "[a-c]%", "");
    // Neither does one after a prefix of letters.
    row("a set after letters", "ab[a-c]%", "");
    row("a set of two", "a[bc]%", "");
    row("a negation", "a[^b]%", "");
    // "[]]" is not read as a set holding ']'.
    row("an empty set", "a[]]%", "");
    row("a negated empty set", "a[^]%", "");
    // The bracket is never closed.
    row("a bracket left open", "a[%", "");
    // Without a trailing % the pattern is not a prefix.
    row("a set of one at the end without %", "a[%]", "");
    // _ stands for any one character, so the prefix ends before it.
    row("an underscore", "a_c%", "");
    row("a percent inside", "a%c%", "");
    row("a percent first", "%ab%", "");
    // A backquote in brackets gives no range.
    row("a backquote in brackets", "a[`]%", "");
    // Characters without case, as Chinese, bound their texts by the next character in the order.
    row("Chinese", "阿%", "'阿' '埃'");
    // Digits are raised by code: 3 to 4.
    row("Chinese and digits", "药品123%", "'药品123' '药品124'");
    // Letters before Chinese still become capitals.
    row("letters and Chinese", "ab药品%", "'AB药品' 'AB药聘'");
    // A single Chinese character in brackets is that character.
    row("Chinese in brackets", "[品]%", "'品' '聘'");
    // The next in the order, not in the code: the last common character of its block (U+9FA5) is
    // followed by a compatibility character (U+F92C); nothing follows the last character of all.
    row("Chinese last in its block", "药\u9FA5%", "'药\u9FA5' '药\uF92C'");
    // U+FFFF has nothing after it, so there is no upper bound.
    row("the last character of the order", "药\uFFFF%", "");
    // LIKE finds a letter with case beyond ASCII in either case, which the order keeps apart.
    row("a letter with case beyond ASCII", "café%", "");
    row("a full-width letter", "药ａ%", "");
    row("a character beyond 16 bits", "药𠀀%", "");
    // A bare % has no prefix.
    row("nothing but %", "%", "");
}

// The range the translation puts beside x LIKE 'pattern': its bounds hold every text the LIKE
// matches, and a typed %, _ or [ (in brackets) keeps it.
void TestTsqlLayer::prefixRangesOfPatterns()
{
    QFETCH(QString, pattern);
    QFETCH(QString, range);
    // Empty when the pattern gives no range.
    const std::optional<PrefixRange> made = prefixRange(pattern);
    // Low and high joined by one blank, or an empty string when there is no range.
    QCOMPARE(made ? made->low + QLatin1Char(' ') + made->high : QString(), range);
}

// GetDate must fall within a second on either side of the test's own clock readings.
void TestTsqlLayer::serverNow()
{
    // One second of slack before the query.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // Read through text(), as the client sees it.
    const QString now = query(QStringLiteral("Select GetDate() AS NowDate"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    // The usual form with a time.
    QDateTime read = QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A value at exactly midnight prints without a time, as other dates do, so the date-only form
    // is tried next.
    if (!read.isValid())
        read = QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd")); // exactly midnight
    // The printed value has no milliseconds, so the lower bound is cut to a whole second before
    // comparing.
    QVERIFY2(read >= before.addMSecs(-before.time().msec()) && read <= after, qPrintable(now));
}

// A session sees another's change of the schema in its next statement, whether that reads or
// writes: its translation follows the tables as they are now (an object guard; the identity that
// an insert without a column list leaves out).
void TestTsqlLayer::schemaChangedByAnotherSession()
{
    // Runs one statement as its own request through beginRequest and runStatement, without the
    // splitter, and flattens its rows.
    const auto lone = [this](const QString &tsql) {
        m_engine->beginRequest();
        return text(m_engine->runStatement(tsql).rows);
    };
    // The session that changes the schema.
    SqlEngine other;
    other.openFile(m_dir->filePath(QStringLiteral("SetA.db")), false, QStringLiteral("SetA"));
    // A guard on a table that does not exist yet.
    const QString guarded = QStringLiteral("if exists (select * from sysobjects where name = 'Later') select 1");
    // The guard fails, so there are no rows and the result is "".
    QCOMPARE(lone(guarded), QString());
    // The other session creates the table between two statements of this one.
    other.run(QStringLiteral("create table Later (A int, B int)"));
    // The next guard sees it.
    QCOMPARE(lone(guarded), QStringLiteral("1"));
    // An insert without a column list into the two-column table.
    lone(QStringLiteral("insert into Later values (1, 2)"));

    // The table is recreated with an identity column first.
    other.run(QStringLiteral("drop table Later create table Later (ID int identity(1,1), A int, B int)"));
    // The same insert now has to leave ID out, since the table changed.
    lone(QStringLiteral("insert into Later values (3, 4)"));
    // The identity starts at 1.
    QCOMPARE(lone(QStringLiteral("select ID, A, B from Later")), QStringLiteral("1|3|4"));
    // The table goes back to two columns.
    other.run(QStringLiteral("drop table Later create table Later (A int, B int)"));
    // The column list must follow again.
    lone(QStringLiteral("insert into Later values (5, 6)"));
    QCOMPARE(lone(QStringLiteral("select A, B from Later")), QStringLiteral("5|6"));
}

// A result grows through small buffers, a first megabyte and large blocks (a text column here
// outgrows even the large block's first room); every value must come out as it went in.
void TestTsqlLayer::largeResultKeepsEveryValue()
{
    // Enough rows that every buffer grows through several sizes.
    constexpr int kRows = 200000;
    // Padding for the long text column.
    const QByteArray padding(300, 'x');
    SqlResult rows;
    rows.addColumn(QStringLiteral("n"), QString());
    rows.addColumn(QStringLiteral("f"), QString());
    rows.addColumn(QStringLiteral("t"), QString());
    rows.addColumn(QStringLiteral("long"), QString());
    for (int r = 0; r < kRows; ++r) {
        // Values need more than 32 bits: row 1 gives 2^33 - 1 = 8589934591.
        rows.setInteger(0, (qint64(r) << 33) - r);
        // Reals that are not exact in binary, compared bit for bit below.
        rows.setFloat(1, r * 0.1);
        // Every seventh text is NULL, row 0 included.
        if (r % 7 == 0)
            rows.setNull(2);
        else
            rows.setText(2, QByteArray::number(r));
        // About 305 bytes per row, a little over 60 MB for all rows.
        rows.setText(3, QByteArray(padding + QByteArray::number(r)));
        // Ends a row. The setters above fill the current row by column index.
        rows.endRow();
    }
    QCOMPARE(rows.rowCount(), qsizetype(kRows));
    // Takes the column buffers out of the result.
    const std::vector<SqlResult::Column> columns = rows.takeColumns();
    // One type entry per row.
    QCOMPARE(columns.at(0).types.size(), qsizetype(kRows));
    // One 8-byte slot per row.
    QCOMPARE(columns.at(1).slots.size(), qsizetype(kRows) * 8);
    // The long column's bytes passed 40 MB.
    QVERIFY(columns.at(3).bytes.size() > 40 * 1024 * 1024);
    // Reads values back from the raw buffers.
    const ValueColumn n = ValueColumn::fromBuffers(columns[0].types, columns[0].slots, columns[0].bytes);
    const ValueColumn f = ValueColumn::fromBuffers(columns[1].types, columns[1].slots, columns[1].bytes);
    const ValueColumn t = ValueColumn::fromBuffers(columns[2].types, columns[2].slots, columns[2].bytes);
    const ValueColumn longText = ValueColumn::fromBuffers(columns[3].types, columns[3].slots, columns[3].bytes);
    for (int r = 0; r < kRows; ++r) {
        // Any mismatch fails with the first differing row's number.
        if (n.integer(r) != (qint64(r) << 33) - r || f.real(r) != r * 0.1
            || (r % 7 == 0 ? !t.isNull(r) : t.bytes(r) != QByteArray::number(r))
            || longText.bytes(r) != QByteArray(padding + QByteArray::number(r)))
            QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(r)));
    }
}

namespace {

// An answer of a number column and a text column, every `nullEvery`th text null.
std::vector<SqlResult::Column> numbersAndTexts(int rows, const QByteArray &padding, int nullEvery)
{
    // Column 0 holds 3r; column 1 holds the padding followed by r.
    SqlResult result;
    result.addColumn(QStringLiteral("n"), QString());
    result.addColumn(QStringLiteral("t"), QString());
    for (int r = 0; r < rows; ++r) {
        result.setInteger(0, qint64(r) * 3);
        // Row 0 is always null, and then every nullEvery-th row after it.
        if (r % nullEvery == 0)
            result.setNull(1);
        else
            result.setText(1, QByteArray(padding + QByteArray::number(r)));
        result.endRow();
    }
    // The buffers alone, ready to give back to the store.
    return result.takeColumns();
}

// Where a buffer taken back from the store still holds bytes in a whole page past its answer's
// (its size); -1 when it gave every such page back, which reads as zeros.
qsizetype heldPastAnswer(const QByteArray &buffer)
{
    // Skips at least one whole page past the bytes, then rounds to the page boundary. A size of
    // 102400 gives 110592, that is page 27.
    const qsizetype nextPage = (buffer.size() + 8192) & ~qsizetype(4095);
    // Only the first byte of each whole page inside the capacity is checked.
    for (qsizetype at = nextPage; at + 4096 <= buffer.capacity(); at += 4096) {
        // A nonzero byte means that page still holds earlier data.
        if (buffer.constData()[at] != 0)
            return at;
    }
    // Every page checked reads as zero.
    return -1;
}

// Returns each column's type, slot and byte buffers to the place at its index plus firstPlace,
// then empties the vector.
void giveBack(std::vector<SqlResult::Column> &columns, int firstPlace = 0)
{
    for (size_t c = 0; c < columns.size(); ++c) {
        // Each buffer is moved into the store, so the column no longer owns it.
        AnswerBuffers::giveBack(firstPlace + int(c), AnswerBuffers::Types, std::move(columns[c].types));
        AnswerBuffers::giveBack(firstPlace + int(c), AnswerBuffers::Slots, std::move(columns[c].slots));
        AnswerBuffers::giveBack(firstPlace + int(c), AnswerBuffers::Bytes, std::move(columns[c].bytes));
    }
    // Moved-from columns are dropped.
    columns.clear();
}

} // namespace

// The buffers of an answer, given back once it was sent, hold the next answer's columns in the
// same places: that answer reads its own values only, never bytes the earlier one left behind (it
// has shorter texts and nulls elsewhere, and fewer rows or as many, as a list opened again). A long
// list's are kept in the answers' budget, a few rows' by the thread that wrote them.
void TestTsqlLayer::buffersOfSentAnswersServeTheNext_data()
{
    // Rows of the first answer.
    QTest::addColumn<int>("firstRows");
    // Rows of the second answer, written into the first answer's buffers.
    QTest::addColumn<int>("rows");
    // Whether the first answer's buffers count in the store's held total.
    QTest::addColumn<bool>("counted");
    // The second answer has fewer rows.
    QTest::newRow("fewer rows") << 150000 << 100000 << true;
    // Both answers have the same number of rows.
    QTest::newRow("as many rows") << 150000 << 150000 << true;
    // Small buffers are kept outside the counted store, so held stays 0.
    QTest::newRow("a few rows after a few more") << 6 << 4 << false;
}

void TestTsqlLayer::buffersOfSentAnswersServeTheNext()
{
    QFETCH(int, firstRows);
    QFETCH(int, rows);
    QFETCH(bool, counted);
    // A room of 256 MB for kept buffers.
    AnswerBuffers::keep(256 << 20);
    // The store is reset even if a check fails, so later tests start with nothing kept.
    const auto stop = qScopeGuard([] {
        AnswerBuffers::keep(0);
        AnswerBuffers::release();
    });
    // Texts of 40 + digits bytes, with every fifth null.
    std::vector<SqlResult::Column> first = numbersAndTexts(firstRows, QByteArray(40, 'x'), 5);
    // The address the second answer must reuse.
    const char *firstSlots = first[0].slots.constData();
    // The first answer is given back as if it had been sent.
    giveBack(first);
    // held is the store's count of what it keeps.
    QCOMPARE(AnswerBuffers::held() > 0, counted);

    // Texts of 3 + digits bytes, with every third null, so they are shorter and nulls fall
    // elsewhere.
    const std::vector<SqlResult::Column> second = numbersAndTexts(rows, QByteArray(3, 'y'), 3);
    // Written into the memory it already had (compared as addresses: QCOMPARE compares two
    // char pointers as texts, which any two buffers beginning with a zero would pass).
    QCOMPARE(static_cast<const void *>(second[0].slots.constData()), static_cast<const void *>(firstSlots));
    QCOMPARE(second[0].types.size(), qsizetype(rows));
    const ValueColumn n = ValueColumn::fromBuffers(second[0].types, second[0].slots, second[0].bytes);
    const ValueColumn t = ValueColumn::fromBuffers(second[1].types, second[1].slots, second[1].bytes);
    qsizetype textBytes = 0;
    for (int r = 0; r < rows; ++r) {
        // A null row expects empty bytes.
        const QByteArray text = r % 3 == 0 ? QByteArray() : QByteArray("yyy") + QByteArray::number(r);
        // Values, nulls and texts must all belong to the second answer.
        if (n.integer(r) != qint64(r) * 3 || t.isNull(r) != (r % 3 == 0) || t.bytes(r) != text)
            QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(r)));
        textBytes += text.size();
    }
    // The byte buffer's size is exactly the sum of the second answer's texts. With 4 rows this is
    // 'yyy1' + 'yyy2' = 8, and nothing of the 40-byte texts remains.
    QCOMPARE(t.byteBuffer().size(), textBytes);
}

// The store keeps the larger of two buffers for one place, and no more than its room together.
void TestTsqlLayer::keptBuffersStayWithinTheirRoom()
{
    // A room of 1 MB.
    AnswerBuffers::keep(1 << 20);
    const auto stop = qScopeGuard([] {
        AnswerBuffers::keep(0);
        AnswerBuffers::release();
    });
    // Two of these together exceed the room.
    constexpr qsizetype kLarge = 600 * 1024;
    // Place 0 holds 600 KB.
    AnswerBuffers::giveBack(0, AnswerBuffers::Bytes, QByteArray(kLarge, 'a'));
    // A smaller buffer for the same place does not replace the larger one.
    AnswerBuffers::giveBack(0, AnswerBuffers::Bytes, QByteArray(kLarge / 2, 'b'));
    // A second 600 KB would make 1200 KB in all, which is over the room, so it is not kept.
    AnswerBuffers::giveBack(1, AnswerBuffers::Bytes, QByteArray(kLarge, 'c'));
    // Only place 0's buffer is held.
    QCOMPARE(AnswerBuffers::held(), qint64(kLarge));
    // Place 1 has nothing to hand out.
    QVERIFY(AnswerBuffers::take(1, AnswerBuffers::Bytes, kLarge / 2).isNull());
    // Place 0 still holds the first buffer, full of 'a'.
    QCOMPARE(AnswerBuffers::take(0, AnswerBuffers::Bytes, kLarge).at(0), 'a');
}

// Kept buffers count in the answers' budget, but an answer that fits the budget is never refused
// for them: they are given up first.
void TestTsqlLayer::keptBuffersGiveWayToAnAnswer()
{
    // An 8 MB budget for answers, shared with the kept buffers.
    constexpr qint64 kBudget = 8 << 20;
    // The budget applies to all engines.
    SqlEngine::setAnswerBudget(kBudget);
    // Kept buffers may fill the whole budget.
    AnswerBuffers::keep(kBudget);
    // The answer is released first, then the budget and the store are reset.
    const auto stop = qScopeGuard([this] {
        m_engine->releaseAnswer();
        SqlEngine::setAnswerBudget(0);
        AnswerBuffers::keep(0);
        AnswerBuffers::release();
    });
    // About 5 MB of buffers.
    std::vector<SqlResult::Column> kept = numbersAndTexts(60000, QByteArray(60, 'x'), 1000);
    // Places 10 and 11, which the two-column answer below never uses.
    giveBack(kept, 10); // places the answer below does not have
    // More than 4 MB is kept before the answer.
    QVERIFY(AnswerBuffers::held() > 4 << 20);
    // About 5 MB: 50,000 rows of two values and 90 bytes of text.
    const QString rows = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 50000) "
                                        "select i, printf('%.*c', 90, 'z') as t from n");
    // The whole answer arrives without being refused.
    QCOMPARE(m_engine->run(rows).rows.rowCount(), qsizetype(50000));
    // All kept buffers were given up to make room for it.
    QCOMPARE(AnswerBuffers::held(), qint64(0));
}

// A buffer that held a long answer and comes back with a short one keeps only the short one's
// memory: what the store counts against its share is what it holds, so the pages past the short
// answer are given back (they read as zeros when the buffer is taken again). Its memory may have
// held a longer answer before it was first given back, or it may have been taken from the store
// for each answer in turn.
void TestTsqlLayer::keptBufferHoldsOnlyItsLastAnswer_data()
{
    // Bytes written into the room before the first answer.
    QTest::addColumn<qsizetype>("leftBehind"); // bytes its memory held before its first answer
    // Answer lengths in turn, each given back to place 0.
    QTest::addColumn<QList<qsizetype>>("answers");
    // 8 MB.
    constexpr qsizetype kLong = 8 << 20;
    // 100 KB.
    constexpr qsizetype kShort = 100 * 1024;
    // The memory once held 8 MB of 'x', and the first answer is only 100 KB.
    QTest::newRow("memory of a longer answer") << kLong << QList<qsizetype>{kShort};
    // An 8 MB answer, then a 100 KB one in the buffer taken back.
    QTest::newRow("a list opened again, shorter") << qsizetype(0) << QList<qsizetype>{kLong, kShort};
    // Three answers, each shorter than the one before.
    QTest::newRow("shorter each time") << qsizetype(0) << QList<qsizetype>{kLong, 4 * kShort, kShort};
}

void TestTsqlLayer::keptBufferHoldsOnlyItsLastAnswer()
{
    QFETCH(qsizetype, leftBehind);
    QFETCH(QList<qsizetype>, answers);
    // A room large enough for every answer here.
    AnswerBuffers::keep(256 << 20);
    const auto stop = qScopeGuard([] {
        AnswerBuffers::keep(0);
        AnswerBuffers::release();
    });
    // One buffer with an 8 MB room, which the first answer uses directly.
    QByteArray buffer;
    buffer.reserve(8 << 20);
    // Fills part of the room beyond the size, which is still 0, to stand for an earlier answer's
    // bytes.
    std::memset(buffer.data(), 'x', size_t(leftBehind));
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const qsizetype length = answers.at(i);
        // Later answers take the buffer back from the store.
        if (i > 0)
            buffer = AnswerBuffers::take(0, AnswerBuffers::Bytes, length);
        // The store must hand it out.
        QVERIFY(!buffer.isNull());
        // The buffer is sized to this answer.
        buffer.resize(length);
        // The answer's bytes are all 'x'.
        std::memset(buffer.data(), 'x', size_t(length));
        // Given back holding just this answer.
        AnswerBuffers::giveBack(0, AnswerBuffers::Bytes, std::move(buffer));
        // held counts the answer's length, not the room. After 8 MB and then 100 KB, held is
        // 102400.
        QCOMPARE(AnswerBuffers::held(), qint64(length));
    }
    const qsizetype last = answers.last();
    // Taken once more at the last length.
    const QByteArray again = AnswerBuffers::take(0, AnswerBuffers::Bytes, last);
    QCOMPARE(again.size(), last);
    // The answer's own bytes are still there.
    QCOMPARE(again.constData()[last - 1], 'x');
    // No page past the answer keeps data.
    QCOMPARE(heldPastAnswer(again), qsizetype(-1));
}

namespace {

// The pages of a buffer's room past its bytes that the process holds.
int pagesHeldPast(const QByteArray &buffer)
{
    // Pages are assumed to be 4 KB.
    constexpr quintptr kPage = 4096;
    const quintptr at = reinterpret_cast<quintptr>(buffer.constData());
    // The first page boundary at or after the end of the bytes.
    const quintptr begin = (at + quintptr(buffer.size()) + kPage - 1) & ~(kPage - 1);
    // The last page boundary within the room, so only whole pages are counted.
    const quintptr end = (at + quintptr(buffer.capacity())) & ~(kPage - 1);
    // No whole page lies past the bytes.
    if (end <= begin)
        return 0;
    // mincore fills one byte per page.
    std::vector<unsigned char> held((end - begin) / kPage);
    // On failure it gives -1, which no expected count matches.
    if (mincore(reinterpret_cast<void *>(begin), end - begin, held.data()) != 0)
        return -1;
    // Bit 0 set means the page is resident.
    return int(std::count_if(held.begin(), held.end(), [](unsigned char page) { return page & 1; }));
}

// Whether this kernel takes a range's pages in one call (Linux 5.14 on); older ones fault them in
// as they are written.
bool kernelTakesPagesAhead()
{
#if !defined(MADV_POPULATE_WRITE)
    // Headers without the flag: treated as not supported.
    return false;
#else
    // One anonymous page to probe with.
    void *page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Without a page the probe cannot run, so it answers no.
    if (page == MAP_FAILED)
        return false;
    // madvise fails on kernels that do not know MADV_POPULATE_WRITE.
    const bool took = madvise(page, 4096, MADV_POPULATE_WRITE) == 0;
    // The probe page is returned.
    munmap(page, 4096);
    return took;
#endif
}

} // namespace

// A fresh buffer takes its pages a step of rows ahead, in one call; a list opened again writes into
// the buffers of its earlier answer and takes no page past that answer's rows, which the answers'
// budget would not count.
void TestTsqlLayer::aListOpenedAgainTakesNoPagesPastItsRows()
{
    // A room that keeps the 150000-row buffers.
    AnswerBuffers::keep(256 << 20);
    const auto stop = qScopeGuard([] {
        AnswerBuffers::keep(0);
        AnswerBuffers::release();
    });
    constexpr int kRows = 150000; // the slots of its first column outgrow their first megabyte
    // The first answer is written into fresh buffers.
    std::vector<SqlResult::Column> first = numbersAndTexts(kRows, QByteArray(40, 'x'), 5);
    // The check only applies where the kernel takes pages ahead.
    if (kernelTakesPagesAhead())
        QVERIFY(pagesHeldPast(first[0].slots) > 0);
    // The address the second answer must reuse.
    const char *firstSlots = first[0].slots.constData();
    giveBack(first);
    // The same answer again, as a list opened a second time.
    const std::vector<SqlResult::Column> again = numbersAndTexts(kRows, QByteArray(40, 'x'), 5);
    // The same memory is reused.
    QCOMPARE(static_cast<const void *>(again[0].slots.constData()), static_cast<const void *>(firstSlots));
    // No resident page past its rows.
    QCOMPARE(pagesHeldPast(again[0].slots), 0);
}

// A result that took a kept buffer and goes unsent (its statement failed, or the rows of a later
// statement of the request took its place) forgets it: the block, handed out again at the same
// place and written further, comes back as a buffer never kept, and every page past its answer
// goes.
void TestTsqlLayer::bufferOfAnUnsentResultIsForgotten_data()
{
    // true: the result is replaced by an empty one. false: it simply goes out of scope.
    QTest::addColumn<bool>("replaced");
    QTest::newRow("its statement failed") << false;
    QTest::newRow("a later statement's rows") << true;
}

void TestTsqlLayer::bufferOfAnUnsentResultIsForgotten()
{
    QFETCH(bool, replaced);
    // A room that keeps the 200 KB buffer.
    AnswerBuffers::keep(256 << 20);
    const auto stop = qScopeGuard([] {
        AnswerBuffers::keep(0);
        AnswerBuffers::release();
    });
    QByteArray kept;
    // The room is 1 MB, but the bytes are only 200 KB.
    kept.reserve(1 << 20);
    kept.resize(200 * 1024);
    // Bytes that must not come back later.
    std::memset(kept.data(), 'x', size_t(kept.size()));
    // The address the unsent result is expected to take.
    const char *keptAt = kept.constData();
    // The store now keeps it at place 0.
    AnswerBuffers::giveBack(0, AnswerBuffers::Bytes, std::move(kept));
    QByteArray samePlace; // the block as the allocator may hand it out again
    {
        // A result that is never sent.
        SqlResult unsent;
        unsent.addColumn(QStringLiteral("t"), QString());
        // A 300 KB text fits the kept buffer's room, so the result takes it.
        unsent.setText(0, QByteArray(300 * 1024, 'y'));
        unsent.endRow();
        // An implicitly shared copy of the same block, which outlives the result.
        samePlace = unsent.column(0).bytes;
        // It is the kept block.
        QCOMPARE(static_cast<const void *>(samePlace.constData()), static_cast<const void *>(keptAt));
        // The result is replaced by an empty one, as when a later statement's rows take its place.
        if (replaced)
            unsent = SqlResult();
    }
    // Written further than the kept size, up to 900 KB of the 1 MB room.
    samePlace.resize(900 * 1024);
    std::memset(samePlace.data(), 'z', size_t(samePlace.size()));
    constexpr qsizetype kAnswer = 80 * 1024;
    // Then cut down to an 80 KB answer.
    samePlace.resize(kAnswer);
    // Given back as a buffer the store did not keep.
    AnswerBuffers::giveBack(0, AnswerBuffers::Bytes, std::move(samePlace));
    // Only the 80 KB answer counts.
    QCOMPARE(AnswerBuffers::held(), qint64(kAnswer));
    const QByteArray again = AnswerBuffers::take(0, AnswerBuffers::Bytes, kAnswer);
    // The answer's size comes back.
    QCOMPARE(again.size(), kAnswer);
    // Every page past the answer, the 'z' bytes included, was given back.
    QCOMPARE(heldPastAnswer(again), qsizetype(-1));
}

// A statement of a megabyte takes our translation longer than a limit of a millisecond: it stops
// there, before SQLite reads it (which would refuse its depth).
void TestTsqlLayer::translationCountsTowardTheTimeLimit()
{
    // A 1 ms limit on statement time.
    m_engine->setLimits({std::chrono::milliseconds(1), {}});
    // One condition, then more of the same.
    QString chain = QStringLiteral("select count(*) from Stock where Stock_ID=1");
    // Each added term is 14 characters, so about 71000 terms make a million characters.
    while (chain.size() < 1000 * 1000)
        chain += QStringLiteral(" or Stock_ID=1");
    try {
        // Must stop during translation.
        m_engine->run(chain);
        QFAIL("the statement ran");
    } catch (const SqlError &e) {
        // The message starts with the server's fixed time-limit line and a newline; only its first
        // 300 characters are shown on failure.
        QVERIFY2(e.message().startsWith(QStringLiteral("语句运行超过服务器的时间限制，已停止\n")), qPrintable(e.message().left(300)));
    }
    // Limits are cleared.
    m_engine->setLimits({});
    // A short OR chain runs afterwards and gives 1.
    QCOMPARE(m_engine->run(QStringLiteral("select 1 where 1=2 or 2=2")).rows.value(0, 0).toInt(), 1);
}

// The answer's size counts every value and every text byte as the rows are stepped: a statement
// whose answer would pass what the client accepts stops with a message instead of a cut answer.
void TestTsqlLayer::answerPastTheClientsLimitStops()
{
    // No time limit (0), and answers limited to 100000 bytes by the third field.
    m_engine->setLimits({std::chrono::milliseconds(0), {}, 100000});
    // n rows, each an integer and a text.
    const QString rows = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                        "select i, '%2' as t from n");
    // 90 characters per text.
    const QString padding(90, QLatin1Char('x'));
    // 900 * (18 + 90) = 97200 bytes, which is under the limit.
    QCOMPARE(m_engine->run(rows.arg(900).arg(padding)).rows.rowCount(), qsizetype(900)); // 900 * (2 * 9 + 90) bytes
    try {
        // 1000 * 108 = 108000 bytes, which is over it.
        m_engine->run(rows.arg(1000).arg(padding));
        QFAIL("an answer past the limit came back");
    } catch (const SqlError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("exceeds")), qPrintable(e.message()));
    }
    // Numbers alone count as well.
    try {
        // Empty texts: 6000 * 18 = 108000 bytes, again over the limit.
        m_engine->run(rows.arg(6000).arg(QString()));
        QFAIL("an answer of numbers past the limit came back");
    } catch (const SqlError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("exceeds")), qPrintable(e.message()));
    }
}

// SQLite's memory is counted against the server's limit by each session's thread in slices: a
// thread that ends (a session that closed) gives its slice back, or sessions coming and going
// would use up the limit with memory nobody holds. The limit itself still stops a statement.
void TestTsqlLayer::memoryOfEndedSessionsIsGivenBack()
{
    // A 64 MB limit for SQLite's heap across all sessions.
    SqlEngine::setHeapLimit(64 << 20);
    // The limit is lifted even if a check fails.
    const auto unlimited = qScopeGuard([] { SqlEngine::setHeapLimit(0); });
    const QString path = m_dir->filePath(QStringLiteral("SetA.db"));
    // 25 rounds of 16 sessions, 400 threads in all.
    for (int round = 0; round < 25; ++round) {
        std::vector<std::thread> sessions;
        for (int i = 0; i < 16; ++i) {
            // Each thread opens its own engine on the shared file.
            sessions.emplace_back([&path] {
                SqlEngine session;
                session.openFile(path, false, QStringLiteral("SetA"));
                // A cross join of DrugInfo with itself, sorted, so each session uses some memory.
                session.run(QStringLiteral("select count(*) from DrugInfo a, DrugInfo b order by 1"));
            });
        }
        // Every session ends before the next round starts.
        for (std::thread &session : sessions)
            session.join();
    }
    // About 40 MB in a temporary b-tree of distinct texts, inside the limit.
    const QString distinct = QStringLiteral("with recursive r(x) as (select 1 union all select x + 1 from r where x < %1) "
                                            "select count(distinct printf('%d%.*c', x, 1000, 'y')) from r");
    // 10000 values of about 1 KB each fit within the limit after all the ended sessions.
    QCOMPARE(query(distinct.arg(10000)), QStringLiteral("10000"));
    try {
        // 30000 values need more than the limit allows.
        m_engine->run(distinct.arg(30000));
        QFAIL("a statement past the memory limit came back");
    } catch (const SqlError &e) {
        // SQLite's out of memory message.
        QVERIFY2(e.message().contains(QStringLiteral("out of memory")), qPrintable(e.message()));
    }
    // The memory of the failed statement is given back too, so the smaller one runs again.
    QCOMPARE(query(distinct.arg(10000)), QStringLiteral("10000"));
}

QWN_TEST_GUILESS_MAIN(TestTsqlLayer)
// Rows go ahead of an answer only where they begin it: a statement whose rows are read for
// something else (a variable, another statement after it in the same text) sends none.
void TestTsqlLayer::rowsGoAheadOnlyAsTheAnswersFirstRows_data()
{
    // A single statement, run on its own.
    QTest::addColumn<QString>("tsql");
    // The first value the callback sees, or 0 when it is never called.
    QTest::addColumn<int>("firstValueAhead"); // 0: no rows go ahead
    // 5 rows in descending order, so the first value is 5.
    QTest::newRow("a long answer") << QStringLiteral("select x from ahead order by x desc") << 5;
    // Exactly 2 rows, as many as go ahead. None go ahead.
    QTest::newRow("as many rows as go ahead") << QStringLiteral("select x from ahead where x <= 2") << 0;
    // The rows fill a variable, so none are sent.
    QTest::newRow("rows read into a variable") << QStringLiteral("select @last = x from ahead") << 0;
    // A later statement's rows would be the answer instead.
    QTest::newRow("another statement after it") << QStringLiteral("select x from ahead; select 1") << 0;
}

void TestTsqlLayer::rowsGoAheadOnlyAsTheAnswersFirstRows()
{
    QFETCH(QString, tsql);
    QFETCH(int, firstValueAhead);
    // Five rows, and the variable the assignment case needs.
    m_engine->run(QStringLiteral("create table ahead(x int) insert into ahead values (1), (2), (3), (4), (5) declare @last int"));
    QList<qint64> ahead;
    // 2 rows go ahead. The callback records the first value and the number of rows it saw.
    m_engine->setRowsAhead(2, [&](const SqlResult &rows) { ahead << rows.value(0, 0).toLongLong() << rows.rowCount(); });
    // Turned off afterwards.
    const auto off = qScopeGuard([this] { m_engine->setRowsAhead(0, {}); });
    // Runs as one statement, so the ";" case goes through runStatement as it stands.
    m_engine->runStatement(tsql);
    if (firstValueAhead == 0)
        QCOMPARE(ahead, QList<qint64>());
    else
        QCOMPARE(ahead, (QList<qint64>{firstValueAhead, 3})); // shown once it has one more than goes ahead
}

#include "tst_tsqllayer.moc"
