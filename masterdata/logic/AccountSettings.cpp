/*
 * Reads and writes the account-wide settings kept in one-row tables. load fills UnitInfo and
 * AccountOptions and sets defaults where a table is empty. Each save runs in a transaction and
 * uses insertOrUpdate, which inserts when the table has no row and otherwise updates every row.
 * saveOptions also copies the saved stock-take and bill options into LoginState, which the auto
 * stock-take window reads when posting.
 */
#include "masterdata/AccountSettings.h"

#include "common/login/LoginState.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("CommandQry");
// Positions match unit.fields: load and saveUnit pair index i of this array with index i of the
// fields.
const std::array<const char *, 7> kUnitColumns = {"ParaContent", "dwqc", "tel", "post", "address", "swdj", "yhzh"};

} // namespace

void AccountSettings::load(UnitInfo &unit, AccountOptions &o)
{
    ClientDataSet ds(&m_connection, kProvider);
    // One dataset is reused. Each call reruns it with a new statement and tells whether any row
    // came back, and the readers below read the row it stands on.
    auto open = [&ds](const Sql &sql) {
        ds.close();
        ds.setCommandText(sql);
        ds.open();
        return !ds.isEmpty();
    };
    auto text = [&ds](const char *column) { return ds.fieldByName(QString::fromLatin1(column)).asString().trimmed(); };
    auto flag = [&ds](const char *column) { return ds.fieldByName(QString::fromLatin1(column)).asBoolean(); };

    if (open("select * from syspara ")) {
        for (size_t i = 0; i < kUnitColumns.size(); ++i)
            unit.fields[i] = text(kUnitColumns[i]);
    } else {
        // With no syspara row the fields are cleared and a row is inserted, so saveUnit's update,
        // which has no where clause, has a row to change.
        unit.fields.fill(QString());
        m_connection.execute(kProvider, "Insert Into syspara (ParaName) values ('UnitName')");
    }
    // The enterprise code stays "0" when FDAEnterprise is empty.
    unit.enterpriseCode = QStringLiteral("0");
    if (open("select * from FDAEnterprise"))
        unit.enterpriseCode = text("cEnterpriseCode");

    o.noBatchStockTake = false;
    o.stockTakeMethod = 0;
    if (open("select * from PDset")) {
        o.noBatchStockTake = flag("NoPasselNo");
        // Only blfs 1 gives method 1. Any other value gives 0.
        o.stockTakeMethod = ds.fieldByName(QStringLiteral("blfs")).asInteger() == 1 ? 1 : 0;
    }
    // True only when clSaleSet has a row whose AddAll is false. saveSplitSales writes the inverse
    // back.
    o.splitSalesNotRecorded = open("select * from clSaleSet") && !flag("AddAll");

    o.billAddSerial = false;
    o.billPrintTotals = false;
    o.billMaxRow = 100;
    if (open("select * from NoteAddLSHset")) {
        o.billAddSerial = flag("NoteAddLSH");
        o.billPrintTotals = flag("NoteOutTj");
        // A BillMaxRow that cannot be read falls back to 100, the same as an empty table.
        try {
            o.billMaxRow = int(ds.fieldByName(QStringLiteral("BillMaxRow")).asInteger());
        } catch (const DataError &) {
            o.billMaxRow = 100;
        }
    }

    o.cardReader = false;
    o.anyReadCard = false;
    o.cardPrefix.clear();
    if (open("select * from hyCarWay")) {
        o.cardReader = flag("carway");
        o.cardPrefix = text("firststr");
        o.cardDelay = int(ds.fieldByName(QStringLiteral("CarWay_Delay")).asInteger());
        o.anyReadCard = flag("AnyReadCar");
    }
}

Sql AccountSettings::insertOrUpdate(const Sql &table, const Sql &insert, const Sql &update)
{
    // The whole table is fetched only to count its rows. Zero picks the insert statement.
    const bool empty = m_connection.query(kProvider, Sql("select * from ") + table).rowCount() == 0;
    return empty ? insert : update;
}

void AccountSettings::saveUnit(const UnitInfo &unit)
{
    // The unit update and the enterprise code commit together or not at all.
    TransactionScope transaction(m_connection, kProvider);
    QList<Sql> assignments;
    for (size_t i = 0; i < kUnitColumns.size(); ++i)
        assignments << Sql::name(QLatin1String(kUnitColumns[i])) + "=" + Sql::trimmedText(unit.fields[i]);
    m_connection.execute(kProvider, Sql("update syspara set ") + Sql::join(assignments, ","));
    const Sql code = Sql::trimmedText(unit.enterpriseCode);
    m_connection.execute(kProvider, insertOrUpdate("FDAEnterprise", Sql("insert into  FDAEnterprise (cEnterpriseCode) values(") + code + ")",
                                                   Sql("update  FDAEnterprise set cEnterpriseCode=") + code));
    transaction.commit();
}

void AccountSettings::saveOptions(const AccountOptions &o, LoginState &login)
{
    const Sql noBatch = Sql::bit(o.noBatchStockTake);
    // The method is stored as a bit that is 1 only for method 1, matching load's reading.
    const Sql method = Sql::bit(o.stockTakeMethod == 1);
    const Sql rule = Sql::text(o.levelRule);
    const Sql serial = Sql::bit(o.billAddSerial);
    const Sql rows = Sql::integer(o.billMaxRow);
    const Sql totals = Sql::bit(o.billPrintTotals);
    const Sql reader = Sql::bit(o.cardReader);
    const Sql prefix = Sql::text(o.cardPrefix);
    const Sql delay = Sql::integer(o.cardDelay);
    const Sql anyCard = Sql::bit(o.anyReadCard);
    {
        TransactionScope transaction(m_connection, kProvider);
        m_connection.execute(kProvider, insertOrUpdate("PDset", Sql("insert Into PDSet (NoPasselNo,blfs) values(") + noBatch + "," + method + ")",
                                                       Sql("update PDSet set NoPasselNo=") + noBatch + ",blfs=" + method));
        m_connection.execute(kProvider, insertOrUpdate("ruleautoid", Sql("insert Into ruleautoid (leverule) values(") + rule + ")",
                                                       Sql("update ruleautoid set leverule=") + rule));
        m_connection.execute(kProvider, insertOrUpdate("NoteAddLSHset",
                                                       Sql("insert Into NoteAddLSHset (NoteAddLSH,BillMaxRow,NoteOutTj) values(") + serial + ","
                                                           + rows + "," + totals + ")",
                                                       Sql("update NoteAddLSHset set NoteAddLSH=") + serial + ",BillMaxRow=" + rows
                                                           + ",NoteOutTj=" + totals));
        m_connection.execute(kProvider, insertOrUpdate("hyCarWay",
                                                       Sql("insert Into hyCarWay (carway,firststr,CarWay_Delay,AnyReadCar) values(") + reader
                                                           + "," + prefix + "," + delay + "," + anyCard + ")",
                                                       Sql("update hyCarWay set carway=") + reader + ",firststr=" + prefix + ",CarWay_Delay=" + delay
                                                           + ",AnyReadCar=" + anyCard));
        transaction.commit();
    }
    // LoginState changes only after the commit, so a throw from any statement leaves it as it was.
    // The bill row limit is also kept less one, e.g. 100 gives 99.
    login.gBillMaxRow = o.billMaxRow;
    login.gBillMaxRowLess1 = o.billMaxRow - 1;
    login.FNoBatchStockTake = o.noBatchStockTake;
    login.FStockTakeMethod = o.stockTakeMethod;
    login.FBillAddSerial = o.billAddSerial;
}

void AccountSettings::saveSplitSales(bool splitSalesNotRecorded)
{
    // AddAll is the inverse, so splitSalesNotRecorded true writes 0.
    const Sql addAll = Sql::bit(!splitSalesNotRecorded);
    TransactionScope transaction(m_connection, kProvider);
    m_connection.execute(kProvider, insertOrUpdate("clSaleSet", Sql("insert into clSaleSet (AddAll) values (") + addAll + ")",
                                                   Sql("update clSaleSet set AddAll=") + addAll));
    transaction.commit();
}

void AccountSettings::moveAllStockToFirstWarehouse()
{
    // These are the defaults when Cabinet is empty: name 仓库 and key 1.
    QString name = QStringLiteral("仓库");
    qint64 key = 1;
    TransactionScope transaction(m_connection, kProvider);
    const ResultSet warehouses = m_connection.query(kProvider, "select CaBinet_ID,Name from Cabinet");
    // The first row the server returns is used, since the query has no order by.
    if (warehouses.rowCount() > 0) {
        key = warehouses.value(0, 0).toLongLong();
        name = warehouses.value(0, 1).toString().trimmed();
    }
    // Every Stock row is moved, with no where clause, inside the same transaction as the lookup.
    m_connection.execute(kProvider, Sql("update Stock set CabinetName=") + Sql::text(name) + ",Cabinet_ID=" + Sql::key(key));
    transaction.commit();
}

} // namespace qwn
