/*
 * Reads and writes the account-wide settings kept in single-row tables and the stock's warehouse
 * assignment, all through the CommandQry provider. load fills the unit and option structures,
 * using defaults for tables with no row. Each save wraps its statements in a TransactionScope and
 * chooses, per table, an insert when the table is empty or an update with no where clause.
 * saveOptions copies the saved values into LoginState only after its transaction commits.
 */
#include "masterdata/SettingsTables.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "common/login/LoginState.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("CommandQry");
// The syspara columns in the order of UnitInfo::fields: index i of fields maps to kUnitColumns[i]
// in both load and saveUnit.
const std::array<const char *, 7> kUnitColumns = {"ParaContent", "dwqc", "tel", "post", "address", "swdj", "yhzh"};

QString bit(bool value)
{
    // Flags are written as the digits 1 and 0.
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

void SettingsTables::load(UnitInfo &unit, AccountOptions &o)
{
    ClientDataSet ds(&m_connection, kProvider);
    // Each call closes and reopens the one data set on a new statement and is true when it
    // returned a row; the fields read afterwards are those of the row the data set opens on.
    auto open = [&ds](const QString &sql) {
        ds.close();
        ds.setCommandText(sql);
        ds.open();
        return !ds.isEmpty();
    };
    auto text = [&ds](const char *column) { return ds.fieldByName(QString::fromLatin1(column)).asString().trimmed(); };
    auto flag = [&ds](const char *column) { return ds.fieldByName(QString::fromLatin1(column)).asBoolean(); };

    if (open(QStringLiteral("select * from syspara "))) {
        for (size_t i = 0; i < kUnitColumns.size(); ++i)
            unit.fields[i] = text(kUnitColumns[i]);
    } else {
        // With no syspara row the fields are cleared and a row is inserted, so the plain update of
        // saveUnit has a row to change.
        unit.fields.fill(QString());
        m_connection.execute(kProvider, QStringLiteral("Insert Into syspara (ParaName) values ('UnitName')"));
    }
    // "0" stays when FDAEnterprise has no row.
    unit.enterpriseCode = QStringLiteral("0");
    if (open(QStringLiteral("select * from FDAEnterprise")))
        unit.enterpriseCode = text("cEnterpriseCode");

    o.noBatchStockTake = false;
    o.stockTakeMethod = 0;
    if (open(QStringLiteral("select * from PDset"))) {
        o.noBatchStockTake = flag("NoPasselNo");
        // Any blfs other than 1 counts as method 0.
        o.stockTakeMethod = ds.fieldByName(QStringLiteral("blfs")).asInteger() == 1 ? 1 : 0;
    }
    // The flag is the negation of AddAll; an empty clSaleSet gives false, as an AddAll of true
    // does.
    o.splitSalesNotRecorded = open(QStringLiteral("select * from clSaleSet")) && !flag("AddAll");

    o.billAddSerial = false;
    o.billPrintTotals = false;
    o.billMaxRow = 100;
    if (open(QStringLiteral("select * from NoteAddLSHset"))) {
        o.billAddSerial = flag("NoteAddLSH");
        o.billPrintTotals = flag("NoteOutTj");
        // A BillMaxRow that raises DataError on reading falls back to the default of 100.
        try {
            o.billMaxRow = int(ds.fieldByName(QStringLiteral("BillMaxRow")).asInteger());
        } catch (const DataError &) {
            o.billMaxRow = 100;
        }
    }

    o.cardReader = false;
    o.anyReadCard = false;
    o.cardPrefix.clear();
    // cardDelay is not reset before this block, so with no hyCarWay row it keeps the value the
    // caller passed in.
    if (open(QStringLiteral("select * from hyCarWay"))) {
        o.cardReader = flag("carway");
        o.cardPrefix = text("firststr");
        o.cardDelay = int(ds.fieldByName(QStringLiteral("CarWay_Delay")).asInteger());
        o.anyReadCard = flag("AnyReadCar");
    }
}

QString SettingsTables::insertOrUpdate(const QString &table, const QString &insert, const QString &update)
{
    // A table with no row gets the insert; one with any row gets the update, which has no where
    // clause and so changes every row.
    const bool empty = m_connection.query(kProvider, QStringLiteral("select * from ") + table).rowCount() == 0;
    return empty ? insert : update;
}

void SettingsTables::saveUnit(const UnitInfo &unit)
{
    TransactionScope transaction(m_connection, kProvider);
    QString update = QStringLiteral("update syspara set ");
    for (size_t i = 0; i < kUnitColumns.size(); ++i) {
        if (i > 0)
            update += QLatin1Char(',');
        // Each value is trimmed and made a SQL text literal before it joins the single update.
        update += QString::fromLatin1(kUnitColumns[i]) + QLatin1Char('=') + sqlTextLiteral(unit.fields[i].trimmed());
    }
    m_connection.execute(kProvider, update);
    // Unlike the other values, which sqlTextLiteral makes complete, this code goes between quotes
    // written into the two statements below.
    const QString code = quoteSqlText(unit.enterpriseCode.trimmed());
    m_connection.execute(kProvider, insertOrUpdate(QStringLiteral("FDAEnterprise"),
                                                   QStringLiteral("insert into  FDAEnterprise (cEnterpriseCode) values('") + code
                                                       + QStringLiteral("')"),
                                                   QStringLiteral("update  FDAEnterprise set cEnterpriseCode='") + code
                                                       + QLatin1Char('\'')));
    // The commit is reached only when both statements ran without throwing.
    transaction.commit();
}

void SettingsTables::saveOptions(const AccountOptions &o, LoginState &login)
{
    // Any method other than 1 is stored as 0, matching how load reads blfs.
    const QString method = o.stockTakeMethod == 1 ? QStringLiteral("1") : QStringLiteral("0");
    const QString rule = sqlTextLiteral(o.levelRule);
    // All literals are built before the transaction opens.
    const QString rows = numberLiteral(o.billMaxRow);
    const QString delay = numberLiteral(o.cardDelay);
    const QString prefix = sqlTextLiteral(o.cardPrefix);
    {
        TransactionScope transaction(m_connection, kProvider);
        m_connection.execute(kProvider, insertOrUpdate(QStringLiteral("PDset"),
                                                       QStringLiteral("insert Into PDSet (NoPasselNo,blfs) values(")
                                                           + bit(o.noBatchStockTake) + QLatin1Char(',') + method + QLatin1Char(')'),
                                                       QStringLiteral("update PDSet set NoPasselNo=") + bit(o.noBatchStockTake)
                                                           + QStringLiteral(",blfs=") + method));
        m_connection.execute(kProvider, insertOrUpdate(QStringLiteral("ruleautoid"),
                                                       QStringLiteral("insert Into ruleautoid (leverule) values(") + rule
                                                           + QLatin1Char(')'),
                                                       QStringLiteral("update ruleautoid set leverule=") + rule));
        m_connection.execute(
            kProvider, insertOrUpdate(QStringLiteral("NoteAddLSHset"),
                                      QStringLiteral("insert Into NoteAddLSHset (NoteAddLSH,BillMaxRow,NoteOutTj) values(")
                                          + bit(o.billAddSerial) + QLatin1Char(',') + rows + QLatin1Char(',')
                                          + bit(o.billPrintTotals) + QLatin1Char(')'),
                                      QStringLiteral("update NoteAddLSHset set NoteAddLSH=") + bit(o.billAddSerial)
                                          + QStringLiteral(",BillMaxRow=") + rows + QStringLiteral(",NoteOutTj=")
                                          + bit(o.billPrintTotals)));
        m_connection.execute(
            kProvider,
            insertOrUpdate(QStringLiteral("hyCarWay"),
                           QStringLiteral("insert Into hyCarWay (carway,firststr,CarWay_Delay,AnyReadCar) values(")
                               + bit(o.cardReader) + QLatin1Char(',') + prefix + QLatin1Char(',') + delay + QLatin1Char(',')
                               + bit(o.anyReadCard) + QLatin1Char(')'),
                           QStringLiteral("update hyCarWay set carway=") + bit(o.cardReader) + QStringLiteral(",firststr=")
                               + prefix + QStringLiteral(",CarWay_Delay=") + delay + QStringLiteral(",AnyReadCar=")
                               + bit(o.anyReadCard)));
        transaction.commit();
    }
    // Reached only after the commit, so when any statement throws the login keeps its earlier
    // values; with 100 rows, gBillMaxRowLess1 becomes 99.
    login.gBillMaxRow = o.billMaxRow;
    login.gBillMaxRowLess1 = o.billMaxRow - 1;
    login.FNoBatchStockTake = o.noBatchStockTake;
    login.FStockTakeMethod = o.stockTakeMethod;
    login.FBillAddSerial = o.billAddSerial;
}

void SettingsTables::saveSplitSales(bool splitSalesNotRecorded)
{
    // Stored inverted: a true flag writes AddAll=0, the reverse of how load reads it.
    const QString addAll = splitSalesNotRecorded ? QStringLiteral("0") : QStringLiteral("1");
    TransactionScope transaction(m_connection, kProvider);
    m_connection.execute(kProvider, insertOrUpdate(QStringLiteral("clSaleSet"),
                                                   QStringLiteral("insert into clSaleSet (AddAll) values (") + addAll
                                                       + QLatin1Char(')'),
                                                   QStringLiteral("update clSaleSet set AddAll=") + addAll));
    transaction.commit();
}

void SettingsTables::moveAllStockToFirstWarehouse()
{
    QString name = QStringLiteral("仓库");
    // These defaults are written when Cabinet has no row.
    QString key = QStringLiteral("1");
    TransactionScope transaction(m_connection, kProvider);
    const ResultSet warehouses = m_connection.query(kProvider, QStringLiteral("select CaBinet_ID,Name from Cabinet"));
    if (warehouses.rowCount() > 0) {
        // The first row of Cabinet supplies the id and the trimmed name; the id passes through
        // toLongLong, so the key is written as a plain number.
        key = QString::number(warehouses.value(0, 0).toLongLong());
        name = warehouses.value(0, 1).toString().trimmed();
    }
    // No where clause: every Stock row is moved to that warehouse.
    m_connection.execute(kProvider, QStringLiteral("update Stock set CabinetName=") + sqlTextLiteral(name)
                                        + QStringLiteral(",Cabinet_ID=") + key);
    transaction.commit();
}

} // namespace qwn
