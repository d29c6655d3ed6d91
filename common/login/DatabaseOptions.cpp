/*
 * Reads the options an account set keeps about itself into the login state through one reused
 * dataset. Each reader first sets its defaults and then overwrites them from the first row of one
 * settings table, so an empty table keeps the defaults. A DataError from the company query ends
 * the whole reading. A DataError in any later reader is caught inside that reader, which falls
 * back to its defaults. The level rule is checked last, after every table has been read.
 */
#include "common/login/DatabaseOptions.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "common/login/LoginState.h"

namespace qwn {

namespace {

// One settings query on a fresh dataset; nothing is written.
bool openSettings(ClientDataSet &ds, const Sql &sql)
{
    // Closing first lets the same dataset run one query after another, as every reader here does.
    ds.close();
    ds.setCommandText(sql);
    ds.open();
    // Only the current (first) row is read afterwards; an empty result returns false and the
    // caller keeps its defaults.
    return !ds.isEmpty();
}

void readCompany(ClientDataSet &ds, LoginState &s)
{
    // Each account set says for itself whether it has a company row.
    s.FUnitInfoFound = false;
    if (!openSettings(ds, "Select * from SysPara Where ParaName='UnitName'")) {
        // With no company row only the name gets the placeholder; the address, telephone and
        // gCompanyName keep whatever they held before.
        s.FCompanyName = QStringLiteral("xxx有限公司");
        return;
    }
    s.FUnitInfoFound = true;
    s.FCompanyName = ds.fieldByName(QStringLiteral("ParaContent")).asString().trimmed();
    s.gCompanyName = s.FCompanyName;
    s.FCompanyAddress = ds.fieldByName(QStringLiteral("Address")).asString().trimmed();
    s.FCompanyTel = ds.fieldByName(QStringLiteral("Tel")).asString().trimmed();
}

void readStockTake(ClientDataSet &ds, LoginState &s)
{
    s.FNoBatchStockTake = false;
    s.FStockTakeMethod = 0;
    // A missing table or field throws DataError part way through, so the catch puts both defaults
    // back, including one already overwritten.
    try {
        if (openSettings(ds, "select * from PDSet")) {
            s.FNoBatchStockTake = ds.fieldByName(QStringLiteral("NoPasselNo")).asBoolean();
            s.FStockTakeMethod = int(ds.fieldByName(QStringLiteral("blfs")).asInteger());
        }
    } catch (const DataError &) {
        s.FNoBatchStockTake = false;
        s.FStockTakeMethod = 0;
    }
}

void readSplitSales(ClientDataSet &ds, LoginState &s)
{
    s.FRecordSplitSales = true;
    try {
        if (openSettings(ds, "select * from clSaleSet"))
            s.FRecordSplitSales = ds.fieldByName(QStringLiteral("AddAll")).asBoolean();
    } catch (const DataError &) {
        s.FRecordSplitSales = true;
    }
}

void readLevelRule(ClientDataSet &ds, LoginState &s)
{
    s.gLevelRule = QStringLiteral("1211");
    try {
        if (openSettings(ds, "select * from ruleAutoid"))
            s.gLevelRule = ds.fieldByName(QStringLiteral("leverule")).asString().trimmed();
    } catch (const DataError &) {
        s.gLevelRule = QStringLiteral("1211");
    }
}

void readBillSettings(ClientDataSet &ds, LoginState &s)
{
    s.FBillAddSerial = false;
    s.gBillMaxRow = 100;
    s.FBillPrintTotals = false;
    try {
        if (openSettings(ds, "select * from NoteAddLSHset")) {
            s.FBillAddSerial = ds.fieldByName(QStringLiteral("NoteAddLSH")).asBoolean();
            // A missing BillMaxRow column alone falls back to 100 while the serial and totals
            // flags are still read.
            try {
                s.gBillMaxRow = int(ds.fieldByName(QStringLiteral("BillMaxRow")).asInteger());
            } catch (const DataError &) {
                s.gBillMaxRow = 100;
            }
            s.FBillPrintTotals = ds.fieldByName(QStringLiteral("NoteOutTj")).asBoolean();
        }
    } catch (const DataError &) {
        s.FBillAddSerial = false;
        s.gBillMaxRow = 100;
        s.FBillPrintTotals = false;
    }
    // Derived on every path, after all fallbacks: the default 100 gives 99.
    s.gBillMaxRowLess1 = s.gBillMaxRow - 1;
}

// The digits per category level: four digits, or the rule is unusable.
bool applyLevelDigits(LoginState &s)
{
    int digits[4];
    for (int i = 0; i < 4; ++i) {
        // Characters after the fourth are ignored: "1211" gives 1, 2, 1, 1, "12113" gives the
        // same, and "121" or "12a1" fails and leaves the digit fields as they were.
        if (i >= s.gLevelRule.size() || !s.gLevelRule.at(i).isDigit())
            return false;
        digits[i] = s.gLevelRule.at(i).digitValue();
    }
    s.gLevelDigits1 = digits[0];
    s.gLevelDigits2 = digits[1];
    s.gLevelDigits3 = digits[2];
    s.gLevelDigits4 = digits[3];
    return true;
}

} // namespace

bool readDatabaseOptions(SocketConnection &connection, LoginState &state)
{
    // One dataset serves every query below, each of which closes it before reopening.
    ClientDataSet ds(&connection, QStringLiteral("UserQry"));
    try {
        // Only a failure to read the company data aborts; the other readers absorb their own
        // errors.
        readCompany(ds, state);
    } catch (const DataError &) {
        return false;
    }
    readStockTake(ds, state);
    readSplitSales(ds, state);
    readLevelRule(ds, state);
    readBillSettings(ds, state);
    return applyLevelDigits(state);
}

} // namespace qwn
