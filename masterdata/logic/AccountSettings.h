#pragma once

#include "data/Sql.h"

#include <QString>

#include <array>

namespace qwn {

class SocketConnection;
struct LoginState;

// The firm's particulars of syspara (ParaContent, dwqc, tel, post, address, swdj, yhzh) and its
// regulator code (FDAEnterprise).
struct UnitInfo
{
    std::array<QString, 7> fields;
    QString enterpriseCode = QStringLiteral("0");
};

// The account set's options of PDSet, ruleautoid, NoteAddLSHset and hyCarWay, and clSaleSet.
struct AccountOptions
{
    bool noBatchStockTake = false; // PDSet.NoPasselNo
    int stockTakeMethod = 0;       // PDSet.blfs
    bool splitSalesNotRecorded = false; // clSaleSet.AddAll 0
    bool billAddSerial = false;    // NoteAddLSHset.NoteAddLSH
    int billMaxRow = 100;
    bool billPrintTotals = false;  // NoteAddLSHset.NoteOutTj
    bool cardReader = false;       // hyCarWay.carway
    QString cardPrefix;            // hyCarWay.firststr
    int cardDelay = 0;             // hyCarWay.CarWay_Delay
    bool anyReadCard = false;      // hyCarWay.AnyReadCar
    QString levelRule = QStringLiteral("1211"); // ruleautoid.leverule: four digits 1 to 3
};

// The one-row settings tables of the account set as the parameters window reads and writes them,
// without widgets. Each table is one row: an update without a condition changes every row, and a
// missing row is inserted. Every change of a button runs in one transaction. Failures throw
// DataError.
class AccountSettings
{
public:
    explicit AccountSettings(SocketConnection &connection) : m_connection(connection) {}

    // What the window shows: fills unit and options table by table, in the order the window shows
    // them, so that a failure leaves the rest as the caller had them. An empty syspara receives its
    // 'UnitName' row, and shows empty boxes.
    void load(UnitInfo &unit, AccountOptions &options);

    // "确 定" of "单位信息": syspara and FDAEnterprise.
    void saveUnit(const UnitInfo &unit);
    // "保 存" of "系统参数": PDSet, ruleautoid, NoteAddLSHset and hyCarWay, in this order; then
    // the login state takes what applies at once.
    void saveOptions(const AccountOptions &options, LoginState &login);
    // "确 定" of "系统设置": clSaleSet.
    void saveSplitSales(bool splitSalesNotRecorded);

    // Every stock batch into the first warehouse (or "仓库" with key 1 when there is none); the
    // warehouse list stays as it is.
    void moveAllStockToFirstWarehouse();

private:
    // The statement for a one-row table: the insert when the table has no row, else the update.
    Sql insertOrUpdate(const Sql &table, const Sql &insert, const Sql &update);

    SocketConnection &m_connection;
};

} // namespace qwn
