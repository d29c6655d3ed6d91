#pragma once

#include "data/Sql.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qwn {

class SocketConnection;

// Warehouse transfers (调拨单, "DB"): each added line is staged as one StockInfoTemp row and one
// StockTiaoBo row under the transfer number; shipping applies the staged rows to Stock. A line
// that takes a whole batch moves the batch to the receiving warehouse; a part line lowers the
// source batch and makes a new batch, keyed by its staging row, in the receiving warehouse.

// The stock list's search types, in the order F3 steps through them.
enum class TransferSearch { PinYin = 0, BarCode = 1, DrugNo = 2, DrugName = 3 };
QString transferSearchName(TransferSearch type); // "拼音编码", "条形码", "药品编号", "通用名"
// The stored number of a search type (searchF3/ChangeStack): a missing or bad value is 拼音编码.
TransferSearch transferSearchFromText(const QString &stored);
TransferSearch nextTransferSearch(TransferSearch type);

QString unsetCabinetEntry(); // "@未设仓库@": batches outside every known warehouse
// The names of the warehouses batches with stock name (trimmed, an empty name among them).
QStringList transferHoldingCabinets(SocketConnection &connection);

// The stock list's statements; invoiceCode hides its batches, sendingCabinet limits the list.
// Each lists a drug's batches first-expiring first, then by batch number.
Sql transferTopStockStatement(); // the first 100 batches with stock
Sql transferSearchStatement(TransferSearch type, const QString &text, const QString &likePrefix,
                                const QString &invoiceCode, const QString &sendingCabinet);
Sql transferAllStockStatement(const QString &invoiceCode, const QString &sendingCabinet);
// The batches of a warehouse entry; cabinetIds the known warehouses' keys, whose batches the
// entry of no warehouse leaves out.
Sql transferCabinetStatement(const QString &entry, const QList<int> &cabinetIds, const QString &invoiceCode);

// The whole part of a batch's quantity, which bounds the quantity box; 0 means no bound.
int transferQuantityLimit(double inStockTotal);

// Why a line may not be added (the checks before the database is asked), with the box to focus.
enum class TransferBox { Quantity, Receiving };
struct TransferRefusal
{
    QString text;
    QString title;
    TransferBox focus;
};
std::optional<TransferRefusal> transferLineRefusal(double quantity, double listedTotal, const QString &receivingName);

// A line to stage: the batch (its values are copied from viewStock as it lists them) and the boxes.
struct TransferLine
{
    int stockId = 0;
    double quantity = 0;
    double listedTotal = 0;  // the batch's quantity as listed: a whole batch moves when equal
    QString sendingName;
    QString receivingName;
    int receivingId = 0;     // the receiving warehouse's key, 0 when unknown
    QString userName;        // who adds the line
    QString handlerName;
};

// The transfer being built in one window: its number is reserved by the first line staged under
// it, so that two windows never stage under one number.
class StockTransfer
{
public:
    StockTransfer(SocketConnection &connection, const QString &userId);

    // The number the window shows: the reserved one once a line was staged, else one made on the
    // server's time that no line carries yet.
    QString number() const { return m_number; }
    bool reserved() const { return m_reserved; }
    // A new bill: a fresh unreserved number.
    void renew();

    // Stages the line in one transaction unless shipping the bill with it would be refused (see
    // ship()), or it moves a whole batch that holds less now than it was listed with: then the
    // text to show, and nothing is written. A part line above what the bill leaves of its batch
    // is told "<drug>-发货仓中发货数量不够,可能部分已添入调拨单中!", every other reason as shipping
    // tells it. Returns the staging row's key on success.
    struct AddResult
    {
        int stagingKey = 0;
        QString refusal; // empty when the line was staged
    };
    AddResult add(const TransferLine &line);

    // Removes one staged line (its staging row and its own transfer row) in one transaction.
    void remove(int stagingKey);

    // Ships the bill in one transaction; false when nothing is staged. A source batch that holds
    // less than the bill's part lines take of it, that is no longer in stock, or that no longer
    // lies in the warehouse a line sends it from is refused (DataError) and nothing ships; so is
    // a batch moved whole that holds no more than the part lines take of it. A whole batch moves
    // with what it holds when the bill ships, less the bill's part lines of it, and its transfer
    // row tells that quantity. A part line that empties its batch leaves it at exactly 0.
    bool ship();
    // The amount of the bill last shipped, as its transfer rows tell what moved (0 before any).
    double shippedMoney() const;

    // Drops the unshipped lines of the bill (a window closed before shipping).
    void discard();

    // The staged lines with drug and supplier data, and their amount.
    Sql stagedLinesStatement() const;
    double stagedMoney() const;

private:
    SocketConnection &m_connection;
    QString m_userId;
    QString m_number;
    bool m_reserved = false;
    QString m_shipped; // the number of the bill last shipped
};

// The query tab: shipped bills of a day range (dates only), by operator, handler and number.
struct TransferQuery
{
    QDate from;
    QDate to;
    QString operatorName;
    QString handlerName;
    QString number;
};
Sql transferBillCountStatement(const TransferQuery &query);
Sql transferBillListStatement(const TransferQuery &query);  // the first 10,000 bills
Sql transferDetailStatement(const TransferQuery &query);    // every shipped line
Sql transferBillLinesStatement(const QString &number);
Sql transferDrugLinesStatement(const QString &drugName, const QDate &from, const QDate &to);
inline constexpr int kTransferListLimit = 10000;
// "计次:(总)" + count + ",显示前10000" above the limit, else "计次:" + rows.
QString transferCountText(int total, int listed);

} // namespace qwn
