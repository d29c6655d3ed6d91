/*
 * Tests the script helpers: XorCopyFile encodes and decodes files with a byte key, scriptBatches
 * splits a script on GO lines, and upgradeScript turns a schema script into re-runnable batches.
 * Each test works in its own QTemporaryDir, so files never outlive the test.
 */
#include "tests/support/TestFiles.h"
#include "sqldata/ScriptFile.h"
#include "tests/support/GuardedTest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qwn;

class TestScripts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void xorCopyRoundTrip();
    void xorCopyWithoutTruncateKeepsTheTail();
    void batches();
    void upgradeForm();
};

void TestScripts::xorCopyRoundTrip()
{
    QTemporaryDir dir;
    const QByteArray plain = QStringLiteral("IF COL_LENGTH('DrugInfo','isTj') IS NULL\nGO\n药品").toUtf8();
    test::writeFile(dir.filePath(QStringLiteral("a")), plain);
    // The last argument 1 lets XorCopyFile create the target file; the same key applied twice
    // gives back the input.
    XorCopyFile(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b")), kScriptXorKey, 1);
    QVERIFY(test::readFile(dir.filePath(QStringLiteral("b"))) != plain);
    XorCopyFile(dir.filePath(QStringLiteral("b")), dir.filePath(QStringLiteral("c")), kScriptXorKey, 1);
    QCOMPARE(test::readFile(dir.filePath(QStringLiteral("c"))), plain);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             XorCopyFile(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("d")), 1, 1));
}

void TestScripts::xorCopyWithoutTruncateKeepsTheTail()
{
    QTemporaryDir dir;
    // With 0 the target is written over in place: 0x01^0x60 and 0x02^0x60 give 'a' and 'b', so
    // "abcdef" is unchanged only if the bytes after the source length are kept.
    test::writeFile(dir.filePath(QStringLiteral("src")), QByteArray("\x01\x02", 2));
    test::writeFile(dir.filePath(QStringLiteral("dst")), QByteArray("abcdef"));
    XorCopyFile(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("dst")), 0x60, 0);
    QCOMPARE(test::readFile(dir.filePath(QStringLiteral("dst"))), QByteArray("abcdef"));
    // Mode 0 throws when the target does not exist.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             XorCopyFile(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("none")), 1, 0));
}

void TestScripts::batches()
{
    // A line splits only if, trimmed, it is GO in any case; 'GO' inside quotes and a GOT line do
    // not, and the empty batch between the two GO lines is dropped.
    const QString script = QStringLiteral("create table a(x int)\nGO\n  go  \n\ninsert into a values('GO')\nGo\nselect 'x\nGOT'");
    QCOMPARE(scriptBatches(script), (QStringList{QStringLiteral("create table a(x int)"),
                                                 QStringLiteral("insert into a values('GO')"),
                                                 QStringLiteral("select 'x\nGOT'")}));
}

void TestScripts::upgradeForm()
{
    const QString schema = QStringLiteral(
        "CREATE TABLE Stock (\n  Stock_ID int identity(1,1) NOT NULL PRIMARY KEY,\n  Drug_ID int NOT NULL,\n"
        "  Price decimal(18, 4) NOT NULL DEFAULT (0),\n  Memo varchar(50) DEFAULT ('a,b')\n)\nGO\n"
        "CREATE VIEW viewStock AS SELECT Stock_ID FROM Stock\nGO\n");
    const QString upgrade = upgradeScript({schema});
    QVERIFY(upgrade.endsWith(QStringLiteral("\nGO\n")));
    const QStringList batches = scriptBatches(upgrade);
    QCOMPARE(batches.size(), 7); // the last rebuilds the indexes
    QVERIFY(batches.at(0).startsWith(QStringLiteral("IF NOT EXISTS (select * from dbo.sysobjects where id = object_id(N'[dbo].[Stock]')")));
    // The identity key column gets no batch, and NOT NULL is dropped only when the column has no
    // default.
    QCOMPARE(batches.at(1), QStringLiteral("IF COL_LENGTH('Stock','Drug_ID') IS NULL ALTER TABLE Stock ADD Drug_ID int"));
    QCOMPARE(batches.at(2), QStringLiteral("IF COL_LENGTH('Stock','Price') IS NULL ALTER TABLE Stock ADD Price decimal(18, 4) NOT NULL DEFAULT (0)"));
    // The comma inside DEFAULT ('a,b') must not split the column list.
    QCOMPARE(batches.at(3), QStringLiteral("IF COL_LENGTH('Stock','Memo') IS NULL ALTER TABLE Stock ADD Memo varchar(50) DEFAULT ('a,b')"));
    // Views are dropped and then created again from the schema text.
    QVERIFY(batches.at(4).endsWith(QStringLiteral("DROP VIEW viewStock")));
    QCOMPARE(batches.at(5), QStringLiteral("CREATE VIEW viewStock AS SELECT Stock_ID FROM Stock"));
}

QWN_TEST_GUILESS_MAIN(TestScripts)
#include "tst_scripts.moc"
