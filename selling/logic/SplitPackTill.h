#pragma once

#include "data/Sql.h"
#include "selling/RetailTill.h"

#include <QDateTime>
#include <QString>

namespace qwn {

class SocketConnection;

// One pool of split units (a ViewPartOutinfo row): the opened packs of a batch.
struct PoolRow
{
    int autoIndex = 0; // the pool's key, a split line's Part_ID
    int stockId = 0;
    int partId = 0;    // the split-unit kind, a split line's PartStock_ID
    QString pyCode;
    QString drugNo;
    QString partName;
    QString partSpec;
    QString passelNo;
    QString manufacturer;
    QString changeSale;
    QDateTime validTime;
    double outPrice = 0;
    double stockAmount = 0;
    double inPrince = 0;

    static PoolRow fromResult(const ResultSet &rows, int row);
};

// One batch that can be opened into split units (a ViewStockPart row).
struct SplittableBatch
{
    int stockId = 0;
    int partId = 0;
    QString pyCode;
    QString drugName;
    QString drugSpec;
    QString drugUnit;
    QString partName;
    QString partSpec;
    QString partUnit;
    double inStockTotal = 0;
    double retailMoney = 0;
    double inPrice = 0;
    double partAmount = 0;   // units per pack
    double partInPrice = 0;  // the suggested unit price
    QDateTime validTime;

    static SplittableBatch fromResult(const ResultSet &rows, int row);
};

// How a split-sale look-up matches its text.
enum class PoolLookUp { BarCode, DrugNo, PinYin, PartName };
// How the splitting tab finds batches.
enum class SplittableLookUp { PinYin, DrugNo };

// The statements of the split-pack tabs, without widgets: the split-sale look-ups and lines on the
// till's open bill, and the opening of packs into a pool. Only approved drugs are offered.
class SplitPackTill
{
public:
    explicit SplitPackTill(RetailTill &till, SocketConnection &connection);

    // Each list below puts a drug's first-expiring batch first, then the lower batch number.
    static Sql lookUpStatement(PoolLookUp kind, const QString &text);
    ResultSet lookUp(PoolLookUp kind, const QString &text);
    // The pools with units left.
    static Sql poolsStatement();
    ResultSet pools();

    // Units the open bill already takes from the pool.
    double unitsOnBill(int poolId);
    // Why a pool cannot be taken (empty: it can): expired at now, or used up by the bill.
    QString refusePool(const PoolRow &pool, const QDateTime &now);
    // The quantity box against the pool's rest; stockShown chooses the message.
    AmountCheck checkQuantity(const PoolRow &pool, const QString &quantity, bool stockShown);
    // Inserts a split line on the open bill (discount 100, the customer given); throws DataError.
    void addLine(const PoolRow &pool, const QString &quantity, const QString &price, int customerId);

    static Sql splittableStatement(SplittableLookUp kind, const QString &text);
    ResultSet splittable(SplittableLookUp kind, const QString &text);
    // Opens packs of the batch into a new pool in the named warehouse: the pool and the batch's
    // lower stock in one transaction. Throws DataError (nothing written) when a number is none.
    void split(const SplittableBatch &batch, const QString &packs, const QString &unitPrice, const QString &cabinet);

private:
    RetailTill &m_till;
    SocketConnection &m_connection;
};

} // namespace qwn
