/*
 * Exercises the parameter-settings logic without a GUI, in two groups. The first writes an INI
 * file under a temporary application path, reads it back through ParameterSettings, and checks two
 * things: the values that would be shown and stored again, and what applying a tab copies into
 * WorkstationSettings and LoginState. The second runs AccountSettings against an account-set
 * fixture's connection and checks the rows left in the option tables after saves, failed saves,
 * loads of empty tables and a stock move. Each test builds its own TestAppPath or
 * AccountSetFixture, so no state passes between tests. Rows are compared as strings, one per row,
 * with columns joined by '|'.
 */
#include "common/IniFile.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "masterdata/ParameterSettings.h"
#include "masterdata/AccountSettings.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestFiles.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

namespace {

// Provider name passed to every raw execute call the tests use to clear, drop or seed tables.
const QString kProvider = QStringLiteral("CommandQry");

// What every writer of the window would store after creation, by key: the keys of "系统设置",
// "界面设置" and "确 定" of "打印设置" cover the whole table but the row count.
QHash<QString, QString> storedByWriters()
{
    QHash<QString, QString> stored;
    // readColours gets 2, the same value applyStoredColours is given further down.
    QList<IniValue> values = ParameterSettings::systemValues(ParameterSettings::readSystem());
    values << ParameterSettings::colourValues(ParameterSettings::readColours(2))
           << ParameterSettings::printOkValues(ParameterSettings::readPrint());
    // A key found in more than one list keeps the value from the list appended last, since insert
    // replaces an existing entry.
    for (const IniValue &v : values)
        stored.insert(v.key, v.value);
    return stored;
}

// Each returned string is one result row.
QStringList rows(SocketConnection &c, const QString &sql)
{
    return test::queryRows(c, sql);
}

} // namespace

// Each data-driven slot is paired with a _data method that fills a table; QTest then runs the slot
// once per newRow and fetches that row's columns.
class TestParameterSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keyShownAndStoredAgain_data();
    void keyShownAndStoredAgain();
    void applyingTheSystemTabRefreshesTheProgram_data();
    void applyingTheSystemTabRefreshesTheProgram();
    void applyingColoursTakesStoredOnesOnly();
    void applyingPrintStopsAtAFeedCountThatIsNoNumber();

    // The slots from here on work on database tables through AccountSettings rather than on the
    // INI file.
    void savingOptionsTwiceInsertsOnceThenUpdates();
    void aFailingTableLeavesTheOtherOptionsAsTheyWere();
    void splitSalesRowWrittenOnce();
    void unitWithAQuoteReadsBackAsTyped();
    void emptyTablesShowTheirFallbacksAndGetTheUnitRow();
    void stockMovesIntoTheFirstWarehouse_data();
    void stockMovesIntoTheFirstWarehouse();
};

void TestParameterSettings::keyShownAndStoredAgain_data()
{
    // Each row gives the INI body, the key to look up and the value the writers must produce for
    // it. The body goes under [System] unless it brings its own section.
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");

    // Expected value for the first footer when the INI leaves it empty.
    const QString footer = QStringLiteral("***********祝您健康!***********");
    QTest::newRow("warn days kept") << "WarnDate=30" << "WarnDate" << "30";
    QTest::newRow("warn days missing") << "" << "WarnDate" << "";
    QTest::newRow("yes/no ticked") << "AutoBackup=是" << "AutoBackup" << "是";
    // Any text other than the ticked value is stored as the unticked one, so '1' gives '否'.
    QTest::newRow("yes/no other text") << "ScanAddIt=1" << "ScanAddIt" << "否";
    // This row starts with its own section header, so [System] is not prepended and the flag is
    // read from [LOGON].
    QTest::newRow("logon screen in its section") << "[LOGON]\nShowLogon=1" << "ShowLogon" << "1";
    QTest::newRow("logon screen missing") << "" << "ShowLogon" << "0";
    QTest::newRow("fuzzy search") << "LikeSearchString=%" << "LikeSearchString" << "%";
    // Only '%' keeps fuzzy search; any other text stores an empty value.
    QTest::newRow("fuzzy search off") << "LikeSearchString=x" << "LikeSearchString" << "";
    QTest::newRow("voice") << "VoicePlay=True" << "VoicePlay" << "True";
    QTest::newRow("voice missing") << "" << "VoicePlay" << "False";
    QTest::newRow("port and speed stored") << "ComPort=3\nBaudRate=9600" << "BaudRate" << "9600";
    QTest::newRow("port stored") << "ComPort=3\nBaudRate=9600" << "ComPort" << "3";
    // A port that is not a number resets both fields: speed falls back to 2400 and port to 1,
    // although the BaudRate given is valid.
    QTest::newRow("port no number: speed 2400") << "ComPort=x\nBaudRate=9600" << "BaudRate" << "2400";
    QTest::newRow("port no number: COM1") << "ComPort=x" << "ComPort" << "1";
    // Port 7 lies past the list of choices, so index 0 is stored.
    QTest::newRow("port beyond the list: none chosen") << "ComPort=7\nBaudRate=19200" << "ComPort" << "0";
    // A valid port with no speed stores an empty speed, not the 2400 fallback.
    QTest::newRow("speed missing with a port") << "ComPort=2" << "BaudRate" << "";
    QTest::newRow("stock shown unless 0") << "RetailInstockTotalVisible=abc" << "RetailInstockTotalVisible" << "1";
    QTest::newRow("stock hidden") << "RetailInstockTotalVisible=0" << "RetailInstockTotalVisible" << "0";
    QTest::newRow("price shown when missing") << "" << "RetailOutPricelVisible" << "1";
    QTest::newRow("display choice") << "setGC=3" << "setGC" << "3";
    QTest::newRow("display choice no number") << "setGC=x" << "setGC" << "0";
    QTest::newRow("display choice out of range") << "setGC=9" << "setGC" << "0";
    // setGC01 is stored with the fixed value the test expects, whatever the INI holds.
    QTest::newRow("preset never read back") << "setGC01=255" << "setGC01" << "15003618";
    QTest::newRow("own colour stored") << "setGC06=255\nsetGC206=65280" << "setGC206" << "65280";
    // One own colour that is no number sends both setGC06 and setGC206 to the same fallback; the
    // row checks setGC06.
    QTest::newRow("one bad own colour whitens both") << "setGC06=255\nsetGC206=x" << "setGC06" << "16777215";
    QTest::newRow("footer colour stored") << "tab_FooterColor=255" << "tab_FooterColor" << "255";
    QTest::newRow("footer colour no number") << "tab_FooterColor=red" << "tab_FooterColor" << "15196902";
    QTest::newRow("read-only colour missing") << "" << "ReadOnlyColor" << "14803916";
    // The INI holds 1 but 2 is stored, matching the 2 passed to readColours.
    QTest::newRow("selection mode from the program") << "i_sele_type=1" << "i_sele_type" << "2";
    QTest::newRow("must print") << "mustOut=是" << "mustOut" << "是";
    QTest::newRow("row height choice") << "posRowHeight=2" << "posRowHeight" << "2";
    QTest::newRow("decimals no number") << "djjedot=x" << "djjedot" << "2";
    QTest::newRow("decimals stored") << "djjedot=3" << "djjedot" << "3";
    QTest::newRow("first footer empty") << "EndPosOut1=" << "EndPosOut1" << footer;
    // Surrounding quotes and spaces are stripped from the footer text.
    QTest::newRow("second footer trimmed") << "EndPosOut2=\"  谢谢  \"" << "EndPosOut2" << "谢谢";
    // An index that is no number makes the device fall back to LPT1, overriding the COM9 text.
    QTest::newRow("device follows a bad port choice") << "OUT_PRNT=COM9\nOUT_PRNT_Index=x" << "OUT_PRNT" << "LPT1";
    // The typed device is kept here, without its leading space.
    QTest::newRow("device of other") << "OUT_PRNT= /dev/usb/lp0\nOUT_PRNT_Index=9" << "OUT_PRNT" << "/dev/usb/lp0";
    QTest::newRow("feed lines no number") << "End_Pos_RunRow=x" << "End_Pos_RunRow" << "3";
    QTest::newRow("feed lines stored") << "End_Pos_RunRow=5" << "End_Pos_RunRow" << "5";
}

void TestParameterSettings::keyShownAndStoredAgain()
{
    QFETCH(QString, ini);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    test::TestAppPath home;
    // Rows without their own section are placed under [System], where the readers look for them.
    test::writeIni(ini.startsWith(QLatin1Char('[')) ? ini : QStringLiteral("[System]\n") + ini);
    const QHash<QString, QString> written = storedByWriters();
    // The key is checked first, so a missing key fails with its name rather than as a mismatch
    // against an empty value.
    QVERIFY2(written.contains(key), qPrintable(key));
    QCOMPARE(written.value(key), stored);
}

void TestParameterSettings::applyingTheSystemTabRefreshesTheProgram_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<int>("background");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("baud");
    QTest::newRow("numbers") << "BackGroundColor=255\nComPort=2\nBaudRate=9600" << 255 << 2 << 9600;
    // With no numbers, the background takes the value listed, the port goes to 1 and the speed to
    // 2400.
    QTest::newRow("no numbers") << "BackGroundColor=blue\nComPort=2\nBaudRate=fast" << 138548086 << 1 << 2400;
}

void TestParameterSettings::applyingTheSystemTabRefreshesTheProgram()
{
    QFETCH(QString, ini);
    QFETCH(int, background);
    QFETCH(int, port);
    QFETCH(int, baud);
    test::TestAppPath home;
    test::writeIni(QStringLiteral("[System]\nServerIPAdress=10.0.0.2\nWarnDate=45\nBackupPath=daily\nCutter=1\n") + ini);
    WorkstationSettings settings;
    // The port is preset to 4 to show that applySystem overwrites it rather than leaving the old
    // value.
    settings.gComPort = 4;
    LoginState login;
    // Set true first; it must come back false after applySystem.
    login.FRecordSplitSales = true;
    ParameterSettings::applySystem(settings, login, true);
    QCOMPARE(settings.gServerAddress, QStringLiteral("10.0.0.2"));
    QCOMPARE(settings.gWarnDays, QStringLiteral("45"));
    QCOMPARE(settings.FBackupPath, QStringLiteral("daily"));
    QCOMPARE(settings.FCutter, QStringLiteral("1"));
    QCOMPARE(settings.FBackgroundColor, background);
    QCOMPARE(settings.gComPort, port);
    QCOMPARE(settings.gBaudRate, baud);
    QVERIFY(!login.FRecordSplitSales);
}

void TestParameterSettings::applyingColoursTakesStoredOnesOnly()
{
    test::TestAppPath home;
    test::writeIni(QStringLiteral("[system]\ntab_FooterColor=255\ntab_RowDoubleColor=x\n"));
    WorkstationSettings settings;
    ParameterSettings::applyStoredColours(settings, 2);
    // The footer does not take the 255 from the file; it equals the fallback seen in the
    // keyShownAndStoredAgain rows.
    QCOMPARE(settings.gGridFooterColor, 15196902);
    QCOMPARE(settings.gGridAltRowColor, 15003618);
    QCOMPARE(settings.gReadOnlyColor, 15003618);
    // The selection type is the 2 passed to applyStoredColours.
    QCOMPARE(settings.gSelectType, 2);
}

void TestParameterSettings::applyingPrintStopsAtAFeedCountThatIsNoNumber()
{
    test::TestAppPath home;
    PrintOptions shown = ParameterSettings::readPrint();
    // A feed count that is not a number makes applyPrint fail, and the error text must name the
    // bad value.
    shown.feedLines = QStringLiteral("五");
    // A blank device is used in the second half to show that the device in use is kept.
    shown.device = QStringLiteral("  ");
    shown.memberPoints = true;
    QVERIFY(ParameterSettings::write(ParameterSettings::printApplyValues(shown)));
    WorkstationSettings settings;
    QString error;
    // On failure nothing is applied: member info stays off and gNoteOutMaxRow keeps its earlier 7
    // rather than the 30 passed in.
    QVERIFY(!ParameterSettings::applyPrint(settings, shown, 30, &error));
    QVERIFY(error.contains(QStringLiteral("五")));
    QVERIFY(!settings.gPrintMemberInfo);
    QCOMPARE(settings.gNoteOutMaxRow, 7);
    // Stored all the same, as the writes come first.
    QCOMPARE(readIniItem(QStringLiteral("System"), QStringLiteral("End_Pos_RunRow")), QStringLiteral("五"));

    // Second pass with a valid count: every field is now applied, including the 30 rows and member
    // points.
    shown.feedLines = QStringLiteral("6");
    QVERIFY(ParameterSettings::write(ParameterSettings::printApplyValues(shown)));
    QVERIFY(ParameterSettings::applyPrint(settings, shown, 30, &error));
    QCOMPARE(settings.gReceiptFeedLines, 6);
    QCOMPARE(settings.gReceiptDevice, QStringLiteral("LPT1")); // an empty device keeps the one in use
    QCOMPARE(settings.FReceiptFooter1, ParameterSettings::kFirstFooterDefault);
    QVERIFY(settings.gPrintMemberInfo);
    QCOMPARE(settings.gNoteOutMaxRow, 30);
}

void TestParameterSettings::savingOptionsTwiceInsertsOnceThenUpdates()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    // The tables are emptied so the first save must insert and the second must update that same
    // single row.
    for (const char *table : {"PDSet", "ruleautoid", "NoteAddLSHset", "hyCarWay"})
        c.execute(kProvider, QStringLiteral("delete from ") + QString::fromLatin1(table));
    AccountSettings tables(c);
    AccountOptions o;
    o.noBatchStockTake = true;
    o.stockTakeMethod = 1;
    o.levelRule = QStringLiteral("2312");
    o.billMaxRow = 40;
    o.cardReader = true;
    o.cardPrefix = QStringLiteral(";'%");
    o.cardDelay = 5;
    tables.saveOptions(o, set.login());
    o.billMaxRow = 60;
    o.stockTakeMethod = 0;
    // After both saves each table holds one row carrying the second save's bill rows and method.
    tables.saveOptions(o, set.login());
    QCOMPARE(rows(c, QStringLiteral("select NoPasselNo, blfs from PDSet")), QStringList{QStringLiteral("1|0")});
    QCOMPARE(rows(c, QStringLiteral("select leverule from ruleautoid")), QStringList{QStringLiteral("2312")});
    // NoteAddLSH and NoteOutTj read 0 because those options are never set on o.
    QCOMPARE(rows(c, QStringLiteral("select NoteAddLSH, BillMaxRow, NoteOutTj from NoteAddLSHset")),
             QStringList{QStringLiteral("0|60|0")});
    // AnyReadCar reads 0 because anyReadCard is not set.
    QCOMPARE(rows(c, QStringLiteral("select carway, firststr, CarWay_Delay, AnyReadCar from hyCarWay")),
             QStringList{QStringLiteral("1|;'%|5|0")});
    // saveOptions also updates the login state: 60 bill rows give the Less1 value 59.
    QCOMPARE(set.login().gBillMaxRow, 60);
    QCOMPARE(set.login().gBillMaxRowLess1, 59);
    QVERIFY(set.login().FNoBatchStockTake);
    QCOMPARE(set.login().FStockTakeMethod, 0);
}

void TestParameterSettings::aFailingTableLeavesTheOtherOptionsAsTheyWere()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    // Snapshot of the three tables that a failed save must leave unchanged.
    const QStringList before = rows(c, QStringLiteral("select * from PDSet")) + rows(c, QStringLiteral("select * from ruleautoid"))
                               + rows(c, QStringLiteral("select * from NoteAddLSHset"));
    // Dropping hyCarWay makes its write fail, so saveOptions throws DataError.
    c.execute(kProvider, QStringLiteral("drop table hyCarWay"));
    AccountOptions o;
    o.noBatchStockTake = true;
    o.levelRule = QStringLiteral("3333");
    o.billMaxRow = 7;
    // A copy of the fixture's login, so after the throw it can be compared with the original and
    // shown not to hold the 7.
    LoginState login = set.login();
    QVERIFY_THROWS_EXCEPTION(DataError, AccountSettings(c).saveOptions(o, login));
    // All three earlier tables must match the snapshot even though their writes come before the
    // failing table.
    QCOMPARE(rows(c, QStringLiteral("select * from PDSet")) + rows(c, QStringLiteral("select * from ruleautoid"))
                 + rows(c, QStringLiteral("select * from NoteAddLSHset")),
             before);
    QCOMPARE(login.gBillMaxRow, set.login().gBillMaxRow);
}

void TestParameterSettings::splitSalesRowWrittenOnce()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    // Emptied so the first save has to insert the row.
    c.execute(kProvider, QStringLiteral("delete from clSaleSet"));
    AccountSettings tables(c);
    // AddAll stores the inverse of the flag: true gives 0 and false gives 1, and the second call
    // updates the row instead of adding one.
    tables.saveSplitSales(true);
    QCOMPARE(rows(c, QStringLiteral("select AddAll from clSaleSet")), QStringList{QStringLiteral("0")});
    tables.saveSplitSales(false);
    QCOMPARE(rows(c, QStringLiteral("select AddAll from clSaleSet")), QStringList{QStringLiteral("1")});
}

void TestParameterSettings::unitWithAQuoteReadsBackAsTyped()
{
    test::AccountSetFixture set;
    AccountSettings tables(set.connection());
    UnitInfo shown;
    AccountOptions options;
    tables.load(shown, options); // as the window is shown: the row the update changes
    UnitInfo typed;
    // Quotes in several fields check that the values reach the table and read back unchanged.
    typed.fields = {QStringLiteral("老王's药房"), QStringLiteral("杭州老王's大药房有限公司"), QStringLiteral("0571-1"),
                    QStringLiteral("310000"), QStringLiteral("东街'1号"), QStringLiteral("33010"), QStringLiteral("6222")};
    // Leading and trailing spaces of the code are dropped, as 'ZJ'01' comes back.
    typed.enterpriseCode = QStringLiteral(" ZJ'01 ");
    tables.saveUnit(typed);
    tables.saveUnit(typed); // the code's row is updated, not added again
    tables.load(shown, options);
    QCOMPARE(shown.fields, typed.fields);
    QCOMPARE(shown.enterpriseCode, QStringLiteral("ZJ'01"));
    // Saving twice with the same code leaves a single FDAEnterprise row.
    QCOMPARE(rows(set.connection(), QStringLiteral("select count(*) from FDAEnterprise")), QStringList{QStringLiteral("1")});
}

void TestParameterSettings::emptyTablesShowTheirFallbacksAndGetTheUnitRow()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    for (const char *table : {"syspara", "FDAEnterprise", "PDSet", "clSaleSet", "NoteAddLSHset", "hyCarWay"})
        c.execute(kProvider, QStringLiteral("delete from ") + QString::fromLatin1(table));
    UnitInfo unit;
    // Old text in every field and every flag set true, so the test sees load overwrite each of
    // them.
    unit.fields.fill(QStringLiteral("旧"));
    AccountOptions o;
    o.noBatchStockTake = o.splitSalesNotRecorded = o.cardReader = o.anyReadCard = true;
    o.billMaxRow = 5;
    o.cardPrefix = QStringLiteral("%");
    AccountSettings(c).load(unit, o);
    // Empty tables give seven empty fields, code '0', false flags, 100 bill rows and an empty
    // prefix.
    QCOMPARE(unit.fields, (std::array<QString, 7>{}));
    QCOMPARE(unit.enterpriseCode, QStringLiteral("0"));
    QVERIFY(!o.noBatchStockTake && !o.splitSalesNotRecorded && !o.cardReader && !o.anyReadCard);
    QCOMPARE(o.billMaxRow, 100);
    QVERIFY(o.cardPrefix.isEmpty());
    // Loading also inserts a syspara row named UnitName when the table has none.
    QCOMPARE(rows(c, QStringLiteral("select ParaName from syspara")), QStringList{QStringLiteral("UnitName")});
}

void TestParameterSettings::stockMovesIntoTheFirstWarehouse_data()
{
    QTest::addColumn<bool>("warehouses");
    QTest::addColumn<QString>("moved");
    // Expected CabinetName|Cabinet_ID for both stock rows; the trailing space in the name is
    // removed before comparing.
    QTest::newRow("first warehouse") << true << "北库 |1";
    // With no warehouse rows, the stock gets the name '仓库' and id 1.
    QTest::newRow("no warehouse") << false << "仓库|1";
}

void TestParameterSettings::stockMovesIntoTheFirstWarehouse()
{
    QFETCH(bool, warehouses);
    QFETCH(QString, moved);
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    if (warehouses) {
        // '北库 ' is inserted first, so it is the first warehouse and the one the stock should move
        // into.
        c.execute(kProvider, QStringLiteral("insert into Cabinet (Name) values ('北库 ')"));
        c.execute(kProvider, QStringLiteral("insert into Cabinet (Name) values ('南库')"));
    }
    // Both stock rows start in '南库' with Cabinet_ID 2, so the move visibly changes them.
    for (int stock : {11, 12})
        c.execute(kProvider, QStringLiteral("insert into Stock (Stock_ID, Cabinet_ID, CabinetName) values (%1, 2, '南库')").arg(stock));
    // Cabinet snapshot taken before the move: the move must not add, rename or remove any
    // warehouse, even when there are none.
    const QStringList cabinets = rows(c, QStringLiteral("select * from Cabinet"));
    AccountSettings(c).moveAllStockToFirstWarehouse();
    moved.replace(QStringLiteral("北库 "), QStringLiteral("北库")); // the name is trimmed
    QCOMPARE(rows(c, QStringLiteral("select CabinetName, Cabinet_ID from Stock")), (QStringList{moved, moved}));
    QCOMPARE(rows(c, QStringLiteral("select * from Cabinet")), cabinets);
}

QWN_TEST_GUILESS_MAIN(TestParameterSettings)
#include "tst_parametersettings.moc"
