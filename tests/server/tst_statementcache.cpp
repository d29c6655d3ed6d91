// The statements a session keeps translated and prepared: whatever happened between two runs of
// the same text (the schema changed, by the session or another; options were set; the session
// moved to another set; its rights changed; the cache was full), the answer is the one a session
// that keeps nothing gives. Each case runs the same steps on two copies of one account set, once
// keeping statements and once not, and compares every answer: names and types of the columns,
// values with their types, rows changed, or the error.
#include "server/sql/LiteralParameters.h"
#include "server/sql/SqlEngine.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace qwn;

// Runs every case on two sides that differ only in whether the session under test keeps
// statements, and compares their answer lists; init and cleanup rebuild both sides for each test
// function and each data row, so no case sees another's sets or cache.
class TestStatementCache : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Makes a fresh temporary folder and opens both sides in their own subfolders, so writes made
    // by one side's steps never reach the other side's files.
    void init();
    // Engines are released before the folder, so no connection is left open on a file when its
    // folder is removed.
    void cleanup();
    // Each row is a list of steps run in the same order on both sides.
    void answersAsIfNothingWereKept_data();
    void answersAsIfNothingWereKept();
    // Besides the answers, checks how many shapes, translations and prepared statements the
    // keeping side holds after a row's runs.
    void aShapeIsTranslatedOnce_data();
    void aShapeIsTranslatedOnce();
    void rightsChangeRefusesAKeptStatement();
    void fullCacheStaysWithinItsRoom();
    void literalsTakenOut_data();
    void literalsTakenOut();

private:
    // One side of a comparison: a session's engine on its copy of the set, another session's on
    // the same file, and what it answered.
    struct Side
    {
        // Holds master.db, SetA.db and SetB.db of this side; "use:" steps open sets from it.
        QString folder;
        // The session under test; only its keeping setting differs between the two sides.
        std::unique_ptr<SqlEngine> engine;
        // A second session on SetA of the same folder, left at the engine's default setting, used
        // for "other:" steps that change the set behind the session's back.
        std::unique_ptr<SqlEngine> other;
        // One entry per request answered; "use:" steps add none, so both lists stay aligned entry
        // by entry while the steps are the same.
        QStringList answers;
    };
    // Builds master and both sets from scratch, then opens the two sessions on SetA; master must
    // exist before any set is opened, since each opening names it.
    void openSide(Side &side, const QString &folder, bool keep);
    // Opens the set's file in the side's folder, with that folder's master.db as the fourth
    // argument.
    static void openSet(SqlEngine &engine, const QString &folder, const QString &set);
    // Turns one request into the text a client would see, success or failure alike.
    static QString answer(SqlEngine &engine, const QString &text);
    // Routes a step to the session, the other session or a change of set, by its prefix.
    void step(Side &side, const QString &step);

    // Owned through a pointer so init can make a new folder for each test and cleanup can remove
    // it after the engines.
    std::unique_ptr<QTemporaryDir> m_dir;
    Side m_keeping;
    Side m_plain;
};

namespace {

// The account set both sides start from, in the dialect the engine runs, with batches parted by
// GO: four drugs and one user; with identity(1,1) the drugs get Drug_ID 1 to 4 in the order they
// are inserted.
const char *const kSet = R"(
CREATE TABLE Drug (Drug_ID int identity(1,1) primary key, DrugNo varchar(20), DrugName varchar(50), Price money,
  ValidTime datetime, Kind varchar(10))
GO
CREATE INDEX ixDrugNo ON Drug (DrugNo)
GO
CREATE TABLE UserInfo (UserID varchar(20), UserName varchar(20), UserPsw varchar(200), Oper varchar(100), ShopMan varchar(4))
GO
insert into Drug (DrugNo, DrugName, Price, ValidTime, Kind) values ('A1', 'Aspirin', 2.5, '2026-1-31', '西药')
insert into Drug (DrugNo, DrugName, Price, ValidTime, Kind) values ('A2', '甘草片', 3, '2025-12-1', '中药')
insert into Drug (DrugNo, DrugName, Price, ValidTime, Kind) values ('B1', 'Bromhexine', 1.25, '2024-6-30', '西药')
insert into Drug (DrugNo, DrugName, Price, ValidTime, Kind) values ('B2', '板蓝根', 12, '2024-6-30', '中药')
insert into UserInfo values ('CASH', '收银员', 'x', 'N', '否')
)";

} // namespace

void TestStatementCache::openSet(SqlEngine &engine, const QString &folder, const QString &set)
{
    // For folder ".../keeping" and set "SetA" this opens ".../keeping/SetA.db" with
    // ".../keeping/master.db".
    engine.openFile(folder + QLatin1Char('/') + set + QStringLiteral(".db"), true, set, folder + QStringLiteral("/master.db"));
}

void TestStatementCache::openSide(Side &side, const QString &folder, bool keep)
{
    side.folder = folder;
    QDir().mkpath(folder);
    {
        // Scoped so the master's engine is closed before the sets are made.
        SqlEngine master;
        master.openFile(folder + QStringLiteral("/master.db"), true, QStringLiteral("master"));
    }
    // Each set is written by a throwaway engine that is closed at the end of its pass, before the
    // sessions under test open it.
    for (const QString &set : {QStringLiteral("SetA"), QStringLiteral("SetB")}) {
        SqlEngine maker;
        openSet(maker, folder, set);
        // Runs the whole script as one request; both sets get the same tables and rows first.
        maker.run(QString::fromUtf8(kSet));
        // The second set holds other rows of the same tables.
        if (set == QStringLiteral("SetB"))
            maker.run(QStringLiteral("update Drug set DrugName = 'B:' + DrugName, Price = Price * 10"));
    }
    // The keeping setting is given before the set is opened, so it is in force from the session's
    // first request.
    side.engine = std::make_unique<SqlEngine>();
    side.engine->setKeepingStatements(keep);
    openSet(*side.engine, folder, QStringLiteral("SetA"));
    // Opened after the session, on the same file, so its schema changes are ones the session did
    // not make.
    side.other = std::make_unique<SqlEngine>();
    openSet(*side.other, folder, QStringLiteral("SetA"));
    // The Side members outlive a test function, so answers from an earlier row must not carry over
    // into this one.
    side.answers.clear();
}

void TestStatementCache::init()
{
    // A folder that cannot be made fails the test here, before any set is written to a wrong path.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    openSide(m_keeping, m_dir->filePath(QStringLiteral("keeping")), true);
    openSide(m_plain, m_dir->filePath(QStringLiteral("plain")), false);
}

void TestStatementCache::cleanup()
{
    // Both engines of both sides go before the folder that holds their files.
    for (Side *side : {&m_keeping, &m_plain}) {
        side->engine.reset();
        side->other.reset();
    }
    m_dir.reset();
}

// Everything a client sees of an answer, or of a failure.
QString TestStatementCache::answer(SqlEngine &engine, const QString &text)
{
    // A thrown SqlError becomes an answer too, so failures are compared like results and a run
    // goes on after one.
    try {
        const SqlEngine::Outcome outcome = engine.run(text);
        // The first line is always the count of rows changed; a write that returns no rows answers
        // with it alone, e.g. "changed 1".
        QStringList out{QStringLiteral("changed %1").arg(outcome.rowsAffected)};
        if (outcome.hasRows) {
            const SqlResult &rows = outcome.rows;
            // One line of columns, each as its name and declared type, so a cached statement that
            // still reports an old column list or type shows up.
            QStringList columns;
            for (int c = 0; c < rows.columnCount(); ++c)
                columns.append(rows.column(c).name + QLatin1Char(' ') + rows.column(c).declaredType);
            out.append(columns.join(QLatin1Char(',')));
            for (qsizetype r = 0; r < rows.rowCount(); ++r) {
                QStringList values;
                for (int c = 0; c < rows.columnCount(); ++c) {
                    const QVariant v = rows.value(r, c);
                    // Each value carries its QVariant type name before its text, so a date read as
                    // text or a number read as a string differs even where the printed text is the
                    // same; an invalid QVariant prints NULL.
                    values.append(v.isValid() ? QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString() : QStringLiteral("NULL"));
                }
                out.append(values.join(QLatin1Char('|')));
            }
        }
        // Lines joined with newlines make one string per request, so the answer lists compare with
        // a single QCOMPARE.
        return out.join(QLatin1Char('\n'));
    } catch (const SqlError &e) {
        return QStringLiteral("error: ") + e.fullText();
    }
}

// A step: a request of the session, "other: " a request of another session on the same set,
// "use: " the session opening another set.
void TestStatementCache::step(Side &side, const QString &step)
{
    // "other: " is 7 characters, so mid(7) is the request itself.
    if (step.startsWith(QStringLiteral("other: "))) {
        side.answers.append(answer(*side.other, step.mid(7)));
    } else if (step.startsWith(QStringLiteral("use: "))) {
        // "use: " is 5 characters; the session opens the named set in its own folder and nothing
        // is added to the answers.
        openSet(*side.engine, side.folder, step.mid(5));
    } else {
        // Any other step is the session's own request.
        side.answers.append(answer(*side.engine, step));
    }
}

void TestStatementCache::answersAsIfNothingWereKept_data()
{
    QTest::addColumn<QStringList>("steps");
    // The same look-up is run before and after each change, so a kept statement is reused if it
    // can be.
    const QString lookUp = QStringLiteral("select * from Drug where DrugNo = 'A1'");
    // The look-up selects every column, so after the other session adds Remark its answer must
    // list the new column and, after the update, its value.
    QTest::newRow("columns added by another session")
        << QStringList{lookUp, QStringLiteral("other: alter table Drug add Remark varchar(20)"), lookUp,
                       QStringLiteral("other: update Drug set Remark = 'new'"), lookUp};
    // A date compared with a text column stays a text; with a date column it is read as a date.
    const QString byDate = QStringLiteral("select DrugNo from Drug where Kind = '2024-6-30'");
    // Kind is dropped and made again as a datetime by the other session, so the same text must now
    // read '2024-6-30' as a date against ValidTime's values.
    QTest::newRow("a column's type changed by another session")
        << QStringList{byDate, QStringLiteral("other: alter table Drug drop column Kind"),
                       QStringLiteral("other: alter table Drug add Kind datetime"),
                       QStringLiteral("other: update Drug set Kind = ValidTime"), byDate};
    // The same change made by the session itself, whose own cache must notice it too.
    QTest::newRow("a column's type changed by the session")
        << QStringList{byDate, QStringLiteral("alter table Drug drop column Kind"), QStringLiteral("alter table Drug add Kind datetime"),
                       QStringLiteral("update Drug set Kind = ValidTime"), byDate};
    // The middle look-up runs while Drug is gone and must fail as the plain side does; the last
    // reads a table of other columns under the old name.
    QTest::newRow("a table dropped and made again")
        << QStringList{lookUp, QStringLiteral("other: drop table Drug"), lookUp,
                       QStringLiteral("other: create table Drug (DrugNo varchar(20), Stock float)"),
                       QStringLiteral("other: insert into Drug values ('A1', 7)"), lookUp};
    // A temporary table takes the name, so the second run must read it (row A9) and not the set's
    // Drug.
    QTest::newRow("a temporary table of the same name")
        << QStringList{QStringLiteral("select DrugNo from Drug where DrugNo like 'A%' and Price > 0"),
                       QStringLiteral("create temp table Drug (DrugNo varchar(20), Price float)"),
                       QStringLiteral("insert into Drug values ('A9', 1)"),
                       QStringLiteral("select DrugNo from Drug where DrugNo like 'A%' and Price > 0")};
    // Each option set between runs must count for the next look-up exactly as it does on a session
    // that prepares afresh.
    QTest::newRow("options set between two runs")
        << QStringList{lookUp, QStringLiteral("set nocount on"), lookUp, QStringLiteral("set ansi_nulls on"), lookUp,
                       QStringLiteral("set dateformat dmy"), lookUp, QStringLiteral("set identity_insert Drug on"), lookUp};
    // The third request uses @no without declaring it; whatever the plain side answers, the
    // keeping side must too, and not a value left from an earlier request.
    QTest::newRow("variables of each request")
        << QStringList{QStringLiteral("declare @no varchar(20) set @no = 'A2' select DrugName from Drug where DrugNo = @no and Price > 1"),
                       QStringLiteral("declare @no varchar(20) set @no = 'B2' select DrugName from Drug where DrugNo = @no and Price > 1"),
                       QStringLiteral("select DrugName from Drug where DrugNo = @no and Price > 1")};
    // SetB's names are prefixed with B: and its prices are ten times SetA's, so a statement kept
    // from one set and run on the other would show it.
    QTest::newRow("the same text in two sets")
        << QStringList{lookUp, QStringLiteral("use: SetB"), lookUp, QStringLiteral("use: SetA"), lookUp};
    // Where a literal stands decides whether its value alone counts: a column's name, a column
    // number, the number of rows, a LIKE pattern.
    QTest::newRow("literals that name columns or count rows")
        << QStringList{QStringLiteral("select 'x', 1, DrugNo from Drug where DrugNo = 'A1'"),
                       QStringLiteral("select 'y', 2, DrugNo from Drug where DrugNo = 'A2'"),
                       QStringLiteral("select DrugNo, Price from Drug order by 1"), QStringLiteral("select DrugNo, Price from Drug order by 2"),
                       QStringLiteral("select top 1 DrugNo from Drug order by DrugNo"), QStringLiteral("select top 3 DrugNo from Drug order by DrugNo"),
                       QStringLiteral("select count(*) from Drug where DrugName like 'B%'"),
                       QStringLiteral("select count(*) from Drug where DrugName like '%a%'"),
                       QStringLiteral("select (select max(DrugNo) from Drug where Kind = '西药') from Drug where DrugNo = 'A1'"),
                       QStringLiteral("select (select max(DrugNo) from Drug where Kind = '中药') from Drug where DrugNo = 'A1'")};
    // The last update matches no row and the second delete finds C2 already gone, so both must
    // answer "changed 0" on both sides.
    QTest::newRow("values of a statement that writes")
        << QStringList{QStringLiteral("insert into Drug (DrugNo, DrugName, Price) values ('C1', 'Cough syrup', 4)"),
                       QStringLiteral("insert into Drug (DrugNo, DrugName, Price) values ('C2', '', '')"),
                       QStringLiteral("update Drug set Price = 5, DrugName = 'Syrup' where DrugNo = 'C1'"),
                       QStringLiteral("update Drug set Price = 6 where DrugNo = 'C9'"),
                       QStringLiteral("select DrugNo, DrugName, Price from Drug where DrugNo >= 'C'"),
                       QStringLiteral("delete from Drug where DrugNo = 'C2'"), QStringLiteral("delete from Drug where DrugNo = 'C2'")};
    // An index on an expression answers only the literals it was made with; the planner would read
    // through it for the one and not for the other, in another order.
    const QString byDistance = QStringLiteral("select DrugNo from Drug where abs(Drug_ID - 3) = 1");
    // abs(Drug_ID - 3) = 1 holds for Drug_ID 2 and 4 (A2 and B2); with the index and its Price
    // desc key the planner may return them in another order, which the plain side decides.
    QTest::newRow("an index on an expression")
        << QStringList{byDistance, QStringLiteral("create index ixDistance on Drug (abs(Drug_ID - 3), Price desc)"), byDistance,
                       QStringLiteral("other: drop index ixDistance"), byDistance};
    // Statements of one shape share a translation only as far as the values of their literals
    // decide nothing in it: a text compared with or written to a date or number column is
    // converted or refused, a LIKE pattern that begins with a plain prefix gives a range, TOP n
    // PERCENT counts or not, a text names a column, a guard names an object.
    QTest::newRow("dates in one shape")
        << QStringList{QStringLiteral("select DrugNo from Drug where ValidTime = '2024-6-30'"),
                       QStringLiteral("select DrugNo from Drug where ValidTime = '2026-01-31 00:00:00'"),
                       QStringLiteral("select DrugNo from Drug where ValidTime = 'not a date'"),
                       QStringLiteral("select DrugNo from Drug where ValidTime = '20251201'"),
                       QStringLiteral("select DrugNo from Drug where ValidTime = ''"),
                       QStringLiteral("select DrugNo from Drug where ValidTime between '2024-1-1' and '2025-12-31'"),
                       QStringLiteral("select DrugNo from Drug where ValidTime between 'then' and '2025-12-31'"),
                       QStringLiteral("select DrugNo from Drug where ValidTime in ('2024-6-30', '2026-1-31')"),
                       QStringLiteral("select DrugNo from Drug where ValidTime in ('2024-6-30', 'never')"),
                       QStringLiteral("select DrugNo from Drug where Kind = '2024-6-30'"),
                       QStringLiteral("select DrugNo from Drug where Kind = '西药'")};
    // Texts compared with the money column: plain numbers, a padded one, words, an empty text and
    // an exponent, next to bare numbers of the same shapes.
    QTest::newRow("numbers written as texts in one shape")
        << QStringList{QStringLiteral("select DrugNo from Drug where Price = '12'"), QStringLiteral("select DrugNo from Drug where Price = ' 2.5 '"),
                       QStringLiteral("select DrugNo from Drug where Price = 'cheap'"), QStringLiteral("select DrugNo from Drug where Price = ''"),
                       QStringLiteral("select DrugNo from Drug where Price > '1e1'"), QStringLiteral("select DrugNo from Drug where Price > 2"),
                       QStringLiteral("select DrugNo from Drug where Price > 2.5"), QStringLiteral("select DrugNo from Drug where Price > 1e1")};
    // The same insert and update shapes write texts that do and do not convert to a number or a
    // date; the final select shows what each stored or refused.
    QTest::newRow("values written to dates and numbers in one shape")
        << QStringList{QStringLiteral("insert into Drug (DrugNo, Price, ValidTime) values ('D1', '3.5', '2027-2-3')"),
                       QStringLiteral("insert into Drug (DrugNo, Price, ValidTime) values ('D2', 'cheap', '2027-2-3')"),
                       QStringLiteral("insert into Drug (DrugNo, Price, ValidTime) values ('D3', '4', 'never')"),
                       QStringLiteral("insert into Drug (DrugNo, Price, ValidTime) values ('D4', '', '')"),
                       QStringLiteral("update Drug set ValidTime = '2028-1-1', Price = '7' where DrugNo = 'D1'"),
                       QStringLiteral("update Drug set ValidTime = 'soon', Price = '7' where DrugNo = 'D1'"),
                       QStringLiteral("update Drug set ValidTime = '2028-1-2', Price = 'x' where DrugNo = 'D1'"),
                       QStringLiteral("select DrugNo, Price, ValidTime from Drug where DrugNo like 'D%' order by DrugNo")};
    // E1 is added with an apostrophe in its name so the 'IT''%' pattern has a row it may match;
    // the patterns differ in case, wildcards and whether they begin with a plain prefix.
    QTest::newRow("LIKE patterns in one shape")
        << QStringList{QStringLiteral("insert into Drug (DrugNo, DrugName) values ('E1', 'it''s')"),
                       QStringLiteral("select DrugNo from Drug where DrugName like 'AS%'"), QStringLiteral("select DrugNo from Drug where DrugName like 'as%'"),
                       QStringLiteral("select DrugNo from Drug where DrugName like 'B%'"), QStringLiteral("select DrugNo from Drug where DrugName like '%a%'"),
                       QStringLiteral("select DrugNo from Drug where DrugName like 'Aspirin'"),
                       QStringLiteral("select DrugNo from Drug where DrugName like 'B_%'"), QStringLiteral("select DrugNo from Drug where DrugName like '甘%'"),
                       QStringLiteral("select DrugNo from Drug where DrugName like 'IT''%'"), QStringLiteral("select DrugNo from Drug where DrugName like '%'"),
                       QStringLiteral("select DrugNo from Drug where Upper(DrugName) like 'BR%' and DrugNo like 'B%'"),
                       QStringLiteral("select DrugNo from Drug where Upper(DrugName) like '%R%' and DrugNo like 'B%'")};
    // TOP with and without PERCENT and parentheses; with four drugs, 50, 100, 150 and 20 percent
    // each ask for other row counts.
    QTest::newRow("TOP in one shape")
        << QStringList{QStringLiteral("select top 1 DrugNo from Drug order by DrugNo"), QStringLiteral("select top 3 DrugNo from Drug order by DrugNo"),
                       QStringLiteral("select top 50 percent DrugNo from Drug order by DrugNo"),
                       QStringLiteral("select top 100 percent DrugNo from Drug order by DrugNo"),
                       QStringLiteral("select top 150 percent DrugNo from Drug order by DrugNo"),
                       QStringLiteral("select top 20 percent DrugNo from Drug order by DrugNo"),
                       QStringLiteral("select top (2) DrugNo from Drug order by DrugNo"),
                       QStringLiteral("select top (100) percent DrugNo from Drug order by DrugNo"),
                       QStringLiteral("select top (40) percent DrugNo from Drug order by DrugNo")};
    // 'a' = DrugNo names the result column, so the literal's value changes the column line and
    // must not be shared between runs.
    QTest::newRow("names and national texts in one shape")
        << QStringList{QStringLiteral("select 'a' = DrugNo from Drug where DrugNo = N'A1'"), QStringLiteral("select 'b' = DrugNo from Drug where DrugNo = N'B1'"),
                       QStringLiteral("select 'it''s' = DrugNo from Drug where DrugNo = n'A2'"),
                       QStringLiteral("select N'药:' + DrugName from Drug where DrugNo = 'A2'"),
                       QStringLiteral("select N'名:' + DrugName from Drug where DrugNo = 'B2'"),
                       QStringLiteral("select DrugNo from Drug where DrugName = '' or DrugName = ''''")};
    // Lengths, styles and precisions in Convert and Cast change every answer; the getdate rows
    // depend on the clock but both sides run them at the same moment.
    QTest::newRow("conversions in one shape")
        << QStringList{QStringLiteral("select Convert(varchar(4), DrugName) from Drug where DrugNo = 'A1'"),
                       QStringLiteral("select Convert(varchar(2), DrugName) from Drug where DrugNo = 'B1'"),
                       QStringLiteral("select Convert(varchar(10), ValidTime, 120) from Drug where DrugNo = 'A1'"),
                       QStringLiteral("select Convert(varchar(7), ValidTime, 102) from Drug where DrugNo = 'A1'"),
                       QStringLiteral("select Convert(decimal(18,2), Price / 3) from Drug where DrugNo = 'B1'"),
                       QStringLiteral("select Convert(decimal(18,4), Price / 3) from Drug where DrugNo = 'B1'"),
                       QStringLiteral("select Cast(Price as varchar(3)) from Drug where DrugNo = 'B2'"),
                       QStringLiteral("select DateDiff(dd, ValidTime, '2026-12-31') from Drug where DrugNo = 'A1'"),
                       QStringLiteral("select DateDiff(dd, ValidTime, 'later') from Drug where DrugNo = 'A1'"),
                       QStringLiteral("select DateAdd(mm, 2, ValidTime), DateAdd(dd, -3, '2024-3-1') from Drug where DrugNo = 'A1'"),
                       QStringLiteral("select DateAdd(mm, 5, ValidTime), DateAdd(dd, 3, '2024-2-28') from Drug where DrugNo = 'A1'"),
                       QStringLiteral("select DrugNo from Drug where ValidTime < getdate() - 30"),
                       QStringLiteral("select DrugNo from Drug where ValidTime < getdate() - 3000")};
    // Each guard names an existing and a missing object or column, so the guarded select runs on
    // one and not on the other.
    QTest::newRow("guards in one shape")
        << QStringList{QStringLiteral("if exists (select * from sysobjects where id = object_id('Drug')) select count(*) from Drug"),
                       QStringLiteral("if exists (select * from sysobjects where id = object_id('Nothing')) select count(*) from Drug"),
                       QStringLiteral("if exists (select * from sysobjects where name = 'UserInfo' and xtype = 'U') select count(*) from UserInfo"),
                       QStringLiteral("if exists (select * from sysobjects where name = 'UserInfo' and xtype = 'V') select count(*) from UserInfo"),
                       QStringLiteral("if col_length('Drug', 'Price') is not null select max(Price) from Drug"),
                       QStringLiteral("if col_length('Drug', 'Cost') is not null select max(Price) from Drug"),
                       QStringLiteral("if object_id('Drug', 'U') is null select 1"), QStringLiteral("if object_id('Nothing', 'U') is null select 1")};
    // Declared types and lengths of a request's variables differ between runs of one shape: 'B2'
    // fits varchar(2), 'A2' is declared as varchar(9).
    QTest::newRow("variables of each request in one shape")
        << QStringList{QStringLiteral("declare @d datetime set @d = '2024-6-30' select DrugNo from Drug where ValidTime = @d"),
                       QStringLiteral("declare @d datetime set @d = 'never' select DrugNo from Drug where ValidTime = @d"),
                       QStringLiteral("declare @n varchar(2) set @n = 'B2' select DrugName from Drug where DrugNo = @n"),
                       QStringLiteral("declare @n varchar(9) set @n = 'A2' select DrugName from Drug where DrugNo = @n")};
    // Each failing text is run twice in a row, so the second run's error is compared with the
    // plain side's and not only the first.
    QTest::newRow("failures, again")
        << QStringList{QStringLiteral("select Nothing from Drug where DrugNo = 'A1'"), QStringLiteral("select Nothing from Drug where DrugNo = 'A1'"),
                       QStringLiteral("select * from Drug where ValidTime = 'not a date'"),
                       QStringLiteral("select * from Drug where ValidTime = 'not a date'"),
                       QStringLiteral("select DrugNo from Drug where Price / 0 > 1"), QStringLiteral("select DrugNo from Drug where Price / 0 > 1")};
}

void TestStatementCache::answersAsIfNothingWereKept()
{
    // Steps alternate between sides; each side has its own folder, so the order between them
    // changes nothing.
    QFETCH(QStringList, steps);
    for (const QString &s : steps) {
        step(m_keeping, s);
        step(m_plain, s);
    }
    // The whole lists are compared at once, so a failure prints every answer of both sides.
    QCOMPARE(m_keeping.answers, m_plain.answers);
}

// Statements of one shape take one translation, where their literals' values decide nothing in
// it but whether they have the form it reads (a date, a plain prefix), and one prepared statement
// where their values are bound to it; each answers its own.
void TestStatementCache::aShapeIsTranslatedOnce_data()
{
    // A text with one %1 that each value fills in.
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QStringList>("values");
    // How many prepared statements the keeping side must hold after all the values have run.
    QTest::addColumn<int>("statements");
    // Four look-ups, the last matching no drug, share one translation and one prepared statement
    // with the code bound each time.
    QTest::newRow("a till's look-ups") << QStringLiteral("select DrugName, Price from Drug where DrugNo = '%1'")
                                       << QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("A2"), QStringLiteral("none")} << 1;
    // Three forms that all read as dates keep one statement, the value bound.
    QTest::newRow("dates") << QStringLiteral("select DrugNo from Drug where ValidTime >= '%1'")
                           << QStringList{QStringLiteral("2024-6-30"), QStringLiteral("2026-1-31"), QStringLiteral("20250101")} << 1;
    // A LIKE pattern stays in the statement, whose plan reads it.
    QTest::newRow("prefixes") << QStringLiteral("select DrugNo from Drug where DrugName like '%1%'")
                              << QStringList{QStringLiteral("A"), QStringLiteral("BR"), QStringLiteral("b")} << 3;
    // The TOP count stays in each text, so three counts make three statements under the one
    // translation.
    QTest::newRow("rows counted") << QStringLiteral("select top %1 DrugNo from Drug order by DrugNo")
                                  << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")} << 3;
}

void TestStatementCache::aShapeIsTranslatedOnce()
{
    QFETCH(QString, shape);
    QFETCH(QStringList, values);
    QFETCH(int, statements);
    // For the first row, shape.arg("A1") gives "select DrugName, Price from Drug where DrugNo =
    // 'A1'".
    for (const QString &value : values) {
        step(m_keeping, shape.arg(value));
        step(m_plain, shape.arg(value));
    }
    QCOMPARE(m_keeping.answers, m_plain.answers);
    // Only the keeping side is inspected; the plain side keeps nothing by its setting.
    const StatementCache &kept = m_keeping.engine->keptStatements();
    QCOMPARE(kept.shapes(), 1);
    // One translation for every row, whatever the count of statements below it.
    QCOMPARE(kept.translations(), 1);
    QCOMPARE(kept.statements(), statements);
}

// The rights a statement was prepared under decide nothing later: a session that may no longer
// write users is refused the same text it ran before, as a session that keeps nothing is.
void TestStatementCache::rightsChangeRefusesAKeptStatement()
{
    // The set's tables by lower-case name, as the access passed to the engine lists them.
    static const QSet<QByteArray> setObjects = {"drug", "userinfo"};
    const QString grant = QStringLiteral("update UserInfo set UserName = 'Cashier' where UserID = 'CASH'");
    // Both sides run the same update three times: with the right, without it, and with it again.
    for (Side *side : {&m_keeping, &m_plain}) {
        ClientAccess access;
        // Only usersAndRights changes between the three runs; every other field stays as set here.
        access.scope = ClientAccess::Scope::AccountSet;
        access.setObjects = &setObjects;
        access.usersAndRights = true;
        side->engine->setClientAccess(access);
        // First run with the right, which the keeping side may keep prepared.
        step(*side, grant);
        access.usersAndRights = false;
        side->engine->setClientAccess(access);
        // The right is withdrawn, so the kept statement must be refused as the plain side refuses
        // the text.
        step(*side, grant);
        access.usersAndRights = true;
        side->engine->setClientAccess(access);
        // With the right back, the same text must run again.
        step(*side, grant);
    }
    QCOMPARE(m_keeping.answers, m_plain.answers);
    // Entry 1 is the refused second run; its text must contain the message naming the right, and
    // is printed if it does not.
    QVERIFY2(m_keeping.answers.at(1).contains(QStringLiteral("用户及权限管理")), qPrintable(m_keeping.answers.at(1)));
}

// Past its room the cache gives up the statements used longest ago; every answer stays as it was.
void TestStatementCache::fullCacheStaysWithinItsRoom()
{
    // Forty distinct texts more than the cache may keep; the number in the select list stays in
    // each text, so every i gives its own shape, e.g. i = 7 gives "select DrugNo, 7 as n from Drug
    // where Drug_ID = 2".
    const int shapes = StatementCache::kMostStatements + 40;
    // The second round reruns texts whose statements the first round gave up, which must answer as
    // before.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < shapes; ++i) {
            // i % 5 runs 0 to 4, so Drug_ID 0 matches no drug and the others one each.
            const QString text = QStringLiteral("select DrugNo, %1 as n from Drug where Drug_ID = %2").arg(i).arg(i % 5);
            step(m_keeping, text);
            step(m_plain, text);
        }
    }
    QCOMPARE(m_keeping.answers, m_plain.answers);
    const StatementCache &kept = m_keeping.engine->keptStatements();
    // The count of statements kept is capped at exactly kMostStatements, not below it.
    QCOMPARE(kept.statements(), StatementCache::kMostStatements);
    QVERIFY(kept.bytes() <= StatementCache::kMostBytes);
    // The process-wide count includes this session's bytes, whatever other sessions hold.
    QVERIFY(StatementCache::processBytes() >= kept.bytes());
    // Closing the session gives up all it kept; kept is still valid afterwards, since its bytes
    // are read after the close.
    m_keeping.engine->close();
    QCOMPARE(kept.bytes(), 0);
}

void TestStatementCache::literalsTakenOut_data()
{
    // The text given to parameterizeLiterals.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("shape"); // empty: not kept
    // The literals taken out, in the order of their placeholders :l1, :l2 and so on.
    QTest::addColumn<QStringList>("values");
    // Turns UTF-8 literals into a row, so an empty values list stays an empty QStringList.
    auto row = [](const char *name, const char *sql, const char *shape, std::initializer_list<const char *> values) {
        QStringList texts;
        for (const char *v : values)
            texts.append(QString::fromUtf8(v));
        QTest::newRow(name) << QString::fromUtf8(sql) << QString::fromUtf8(shape) << texts;
    };
    // The doubled quote in 'A''1' comes out as A'1, and 12 as the second value.
    row("conditions", "select * from Drug where DrugNo = 'A''1' and Drug_ID > 12", "select * from Drug where DrugNo = :l1 and Drug_ID > :l2",
        {"A'1", "12"});
    // A select list, an ORDER BY column number and a LIMIT stay as written; only the condition's
    // text is taken out.
    row("select list, order, limit", "select 'x', 1 from t where a = 'y' order by 1 limit 5",
        "select 'x', 1 from t where a = :l1 order by 1 limit 5", {"y"});
    // The subquery in the select list stays whole, its condition included.
    row("subquery in a select list", "select (select 'x' from u where b = 'z') from t where a = 'y'",
        "select (select 'x' from u where b = 'z') from t where a = :l1", {"y"});
    // A subquery within a condition has its literal taken out.
    row("subquery in a condition", "select a from t where a in (select b from u where c = 'z')",
        "select a from t where a in (select b from u where c = :l1)", {"z"});
    // Quoted names before or after a dot stay; only 'u' and 5 are values.
    row("names", "select a from t where 't'.a = 'u' and t.'b' = 5", "select a from t where 't'.a = :l1 and t.'b' = :l2", {"u", "5"});
    // The planner weighs an equality with -1, 0 or 1 otherwise than one with another value or a
    // parameter: those stay in a condition, and only there.
    row("flags in conditions", "select a from t where b = 1 and c = -1 and d = 00 and e in (0, 2) and f = '1' and g = 10 and h = 2",
        "select a from t where b = 1 and c = -1 and d = 00 and e in (0, :l1) and f = :l2 and g = :l3 and h = :l4", {"2", "1", "10", "2"});
    // The same 0 and 1 are taken out of a VALUES list, since only conditions keep them.
    row("flags outside conditions", "insert into t (a, b) values (0, 1)", "insert into t (a, b) values (:l1, :l2)", {"0", "1"});
    // LIKE, ESCAPE and GLOB texts all stay, so nothing is taken out, yet the text is still kept as
    // a shape.
    row("pattern", "select a from t where a like 'p%' escape '!' and b glob 'x*'", "select a from t where a like 'p%' escape '!' and b glob 'x*'", {});
    // Only plain integers that fit are taken out; 12345678901234567890 is past
    // 9223372036854775807, and decimals, exponents and hex stay too.
    row("numbers of other forms", "select a from t where b = 1.5 and c = 1e3 and d = 0x10 and e = 12345678901234567890",
        "select a from t where b = 1.5 and c = 1e3 and d = 0x10 and e = 12345678901234567890", {});
    row("a join's condition", "select a from t join u on u.k = t.k and u.c = 'v' where t.d = 'w'",
        "select a from t join u on u.k = t.k and u.c = :l1 where t.d = :l2", {"v", "w"});
    row("values and assignments", "insert into t (a, b) values ('x', 2)", "insert into t (a, b) values (:l1, :l2)", {"x", "2"});
    // Arguments of a function in SET are taken out as well, numbered after the assignment before
    // them.
    row("update", "update t set a = 'x', b = replace(b, 'p', 'q') where c = 'y'", "update t set a = :l1, b = replace(b, :l2, :l3) where c = :l4",
        {"x", "p", "q", "y"});
    // The select list of an insert's query stays as in a plain select.
    row("an insert's query", "insert into t select 'x', a from u where b = 'y'", "insert into t select 'x', a from u where b = :l1", {"y"});
    // A request's @ variable stays as written, and only 'x' is taken out.
    row("variables of the request", "select a from t where b = @v and c = 'x'", "select a from t where b = @v and c = :l1", {"x"});
    // A text with SQLite's own parameters is not kept at all, nor are the three texts after it.
    row("SQLite's own parameters", "select a from t where b = ?1", "", {});
    row("two statements", "select 1; select 2", "", {});
    row("other statements", "create table t (a varchar(10) default 'x')", "", {});
    row("an open quote", "select a from t where b = 'x", "", {});
}

void TestStatementCache::literalsTakenOut()
{
    QFETCH(QString, sql);
    QFETCH(QString, shape);
    QFETCH(QStringList, values);
    // The second argument asks for literals to be taken out.
    const std::optional<ParameterizedStatement> taken = parameterizeLiterals(sql.toUtf8(), true);
    // An empty expected shape means nothing is returned for the text.
    QCOMPARE(taken.has_value(), !shape.isEmpty());
    if (!taken)
        return;
    QCOMPARE(QString::fromUtf8(taken->text), shape);
    QStringList got;
    // Each value is a text or an integer; integers print with QString::number, so 12 compares as
    // "12".
    for (const ParameterizedStatement::Value &v : taken->values)
        got.append(v.isText ? QString::fromUtf8(v.text) : QString::number(v.integer));
    QCOMPARE(got, values);
    // Without literals taken out, the shape is the text itself.
    QCOMPARE(QString::fromUtf8(parameterizeLiterals(sql.toUtf8(), false)->text), sql);
}

// Runs the test without a GUI.
QWN_TEST_GUILESS_MAIN(TestStatementCache)
#include "tst_statementcache.moc"
