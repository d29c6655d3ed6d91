#include "inventory/StockTransfer.h"

#include "common/BatchWithdrawal.h"
#include "common/BillNumber.h"
#include "common/ServerTime.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "wire/ResultSet.h"

#include <cmath>

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("CommandQry");
const QString kPrefix = QStringLiteral("DB");
// A store keeper moves a drug's first-expiring batch first; batches expiring on one day follow
// their batch numbers, so the first row never depends on the order the batches were stored in.
const Sql kBatchOrder(" order by DrugName,ValidTime,PasselNO");
// The staging flag of a line that takes its whole batch; a part line has 0.
constexpr int kWholeBatch = 2;

Sql stockWithStock()
{
    return "Select * from viewStock  Where InStockTotal>0";
}

Sql listConditions(const QString &invoiceCode, const QString &sendingCabinet)
{
    Sql sql;
    if (!invoiceCode.isEmpty())
        sql += Sql(" and InVoiceNo<>") + Sql::text(invoiceCode);
    if (!sendingCabinet.isEmpty())
        sql += Sql(" and CabinetName=") + Sql::text(sendingCabinet);
    return sql;
}

// The optional conditions of the query tab, in their order.
Sql queryConditions(const TransferQuery &query)
{
    Sql sql;
    if (!query.operatorName.isEmpty())
        sql += Sql(" and Oper_Man=") + Sql::text(query.operatorName);
    if (!query.handlerName.isEmpty())
        sql += Sql(" and S_Man=") + Sql::text(query.handlerName);
    if (!query.number.isEmpty())
        sql += Sql(" and InStock_ID=") + Sql::text(query.number);
    return sql;
}

Sql dateRange(const TransferQuery &query)
{
    return Sql(" where TiaoBoDate>=") + Sql::day(query.from) + Sql(" and TiaoBoDate<=") + Sql::day(query.to);
}

// The bills of the query: one row per number, ship date, operator and handler. The conditions
// are all on grouped columns, so they are applied before grouping, where the date index helps.
Sql billTable(const TransferQuery &query)
{
    return Sql(" from(SELECT InStock_ID,TiaoBoDate,Oper_Man,S_Man,sum(TiaoBoMoney) as Money from StockTiaoBo") + dateRange(query)
           + queryConditions(query) + Sql(" Group by InStock_ID,TiaoBoDate,Oper_Man,S_Man) DERIVEDTBL");
}

double firstNumber(const ResultSet &rows, int column = 0)
{
    return rows.rowCount() == 0 ? 0.0 : rows.value(0, column).toDouble();
}

// A bill's staged lines as the batch check counts them: part lines take their quantity and a whole
// line moves its batch, each from the warehouse its transfer row sends it from; only the lines of
// one batch when batch is given. wholeLines gets the staging keys of the whole lines.
BatchWithdrawal stagedWithdrawal(SocketConnection &connection, const Sql &number, const Sql &batch = Sql(), QList<Sql> *wholeLines = nullptr)
{
    Sql sql("select T.Stock_ID, T.Stock_ID2, T.Flag, T.InStocktotal, B.fCabinetName from StockInfoTemp T left outer join StockTiaoBo B "
            "on B.TempStock_ID=T.Stock_ID and B.InStock_ID=T.InStock_ID where T.InStock_ID=");
    sql += number;
    if (!batch.isEmpty())
        sql += Sql(" and T.Stock_ID2=") + batch;
    const ResultSet lines = connection.query(kProvider, sql + Sql(" order by T.Stock_ID"));
    BatchWithdrawal withdrawal;
    for (int r = 0; r < lines.rowCount(); ++r) {
        const int stockId = lines.value(r, 1).toInt();
        if (lines.value(r, 2).toInt() != kWholeBatch) {
            withdrawal.takeFrom(stockId, lines.value(r, 3).toDouble(), lines.value(r, 4).toString());
            continue;
        }
        withdrawal.moveWhole(stockId, lines.value(r, 4).toString());
        if (wholeLines)
            *wholeLines << Sql::key(lines.value(r, 0).toInt());
    }
    return withdrawal;
}

// Why the line may not be staged: what shipping the bill with it would refuse, and a whole line
// above what its batch holds now (it was listed before a sale), which would print on the bill as
// moving what is not there. A part line above what the bill leaves of its batch keeps the
// window's own words; every other reason is told as shipping tells it.
QString stagingRefusal(SocketConnection &connection, const Sql &number, const TransferLine &line, bool whole)
{
    BatchWithdrawal withdrawal = stagedWithdrawal(connection, number, Sql::key(line.stockId));
    if (whole)
        withdrawal.moveWhole(line.stockId, line.sendingName);
    else
        withdrawal.takeFrom(line.stockId, line.quantity, line.sendingName);
    const QHash<int, BatchWithdrawal::Batch> batches = withdrawal.read(connection, kProvider);
    const BatchWithdrawal::Batch batch = batches.value(line.stockId);
    if (const BatchWithdrawal::Refusal refused = withdrawal.refusal(batches)) {
        if (refused.reason == BatchWithdrawal::Reason::Short)
            return batch.drugName + QStringLiteral("-发货仓中发货数量不够,可能部分已添入调拨单中!");
        return refused.text;
    }
    if (whole && !BatchWithdrawal::atMost(line.listedTotal, batch.held))
        return BatchWithdrawal::wholeShortText(batch.drugName, batch.batchNo, withdrawal.taken(line.stockId), batch.held);
    return QString();
}

} // namespace

QString transferSearchName(TransferSearch type)
{
    switch (type) {
    case TransferSearch::PinYin:
        return QStringLiteral("拼音编码");
    case TransferSearch::BarCode:
        return QStringLiteral("条形码");
    case TransferSearch::DrugNo:
        return QStringLiteral("药品编号");
    case TransferSearch::DrugName:
        return QStringLiteral("通用名");
    }
    return QString();
}

TransferSearch transferSearchFromText(const QString &stored)
{
    bool ok = false;
    const int value = stored.trimmed().toInt(&ok);
    return ok && value >= 0 && value <= 3 ? TransferSearch(value) : TransferSearch::PinYin;
}

TransferSearch nextTransferSearch(TransferSearch type)
{
    return TransferSearch((int(type) + 1) % 4);
}

QString unsetCabinetEntry()
{
    return QStringLiteral("@未设仓库@");
}

QStringList transferHoldingCabinets(SocketConnection &connection)
{
    const ResultSet rows = connection.query(QStringLiteral("UsersQuery"), Sql("Select CabinetName from stock where instocktotal>0 group by CabinetName"));
    QStringList names;
    for (int r = 0; r < rows.rowCount(); ++r)
        names << rows.value(r, 0).toString().trimmed();
    return names;
}

Sql transferTopStockStatement()
{
    return Sql("Select Top 100 * from viewStock  Where InStockTotal>0") + kBatchOrder;
}

Sql transferSearchStatement(TransferSearch type, const QString &text, const QString &likePrefix, const QString &invoiceCode,
                            const QString &sendingCabinet)
{
    const QString typed = text.trimmed();
    Sql sql = stockWithStock();
    switch (type) {
    case TransferSearch::PinYin:
        sql += Sql(" and Upper(PY_Code) like ") + Sql::likeTypedStart(typed.toUpper(), likePrefix.trimmed());
        break;
    case TransferSearch::BarCode:
        sql += Sql(" and Item_Code = ") + Sql::text(typed);
        break;
    case TransferSearch::DrugNo:
        sql += Sql(" and DrugNo like ") + Sql::likeTypedStart(typed);
        break;
    case TransferSearch::DrugName:
        sql += Sql(" and DrugName like ") + Sql::likeTypedStart(typed);
        break;
    }
    return sql + listConditions(invoiceCode, sendingCabinet) + kBatchOrder;
}

Sql transferAllStockStatement(const QString &invoiceCode, const QString &sendingCabinet)
{
    return stockWithStock() + Sql(" ") + listConditions(invoiceCode, sendingCabinet) + kBatchOrder;
}

Sql transferCabinetStatement(const QString &entry, const QList<int> &cabinetIds, const QString &invoiceCode)
{
    if (entry == unsetCabinetEntry()) {
        // Ends in a key no warehouse has, so that the list is never empty.
        QList<Sql> keys;
        for (int id : cabinetIds)
            keys << Sql::key(id);
        keys << Sql("999999");
        return stockWithStock() + Sql(" and Cabinet_ID not in(") + Sql::join(keys, ",") + Sql(")") + listConditions(invoiceCode, QString())
               + kBatchOrder;
    }
    return stockWithStock() + Sql(" and CabinetName=") + Sql::text(entry) + kBatchOrder;
}

int transferQuantityLimit(double inStockTotal)
{
    return inStockTotal > 0 ? int(std::floor(inStockTotal + BatchWithdrawal::kTolerance)) : 0;
}

std::optional<TransferRefusal> transferLineRefusal(double quantity, double listedTotal, const QString &receivingName)
{
    if (!(quantity > 0))
        return TransferRefusal{QStringLiteral("请输入调拔数量!"), QString(), TransferBox::Quantity};
    if (!BatchWithdrawal::atMost(quantity, listedTotal))
        return TransferRefusal{QStringLiteral("调拔数量不能超过:") + plainNumberText(listedTotal), QString(), TransferBox::Quantity};
    if (receivingName.trimmed().isEmpty())
        return TransferRefusal{QStringLiteral("收贷仓库?"), QString(), TransferBox::Receiving};
    return std::nullopt;
}

StockTransfer::StockTransfer(SocketConnection &connection, const QString &userId)
    : m_connection(connection), m_userId(userId.trimmed())
{
    renew();
}

void StockTransfer::renew()
{
    m_number = newBillNumber(m_connection, kPrefix, m_userId);
    m_reserved = false;
}

StockTransfer::AddResult StockTransfer::add(const TransferLine &line)
{
    if (!m_reserved) {
        m_number = reserveBillNumber(m_connection, kPrefix, m_userId);
        m_reserved = true;
    }
    const Sql number = Sql::text(m_number);
    const Sql stockId = Sql::key(line.stockId);
    const Sql quantity = Sql::number(line.quantity);
    const bool whole = line.quantity == line.listedTotal;

    TransactionScope scope(m_connection, kProvider);
    if (const QString refused = stagingRefusal(m_connection, number, line, whole); !refused.isEmpty())
        return {0, refused};
    const Sql flag = Sql::integer(whole ? kWholeBatch : 0);
    const qint64 written = m_connection.execute(
        kProvider,
        Sql("Insert into StockinfoTemp (InStock_ID,Stock_ID2,Drug_ID,Supplyer_ID,InStocktime,ManufacturerTime,PasselNO,ValidTime,"
            "InStocktotal,InPrice,InStockMoney,InStockNO,InvoiceNo,RetailMoney,CabinetName,Quality,TradePrice,TradePrice2,Cabinet_ID,"
            "Flag,Retail1,Retail2,Retail3,Retail4,ProducingArea,DeDuctMoney,ReturnMoney) select ")
            + number + Sql(",Stock_ID,Drug_ID,Supplyer_ID,InStocktime,ManufacturerTime,PasselNO,ValidTime,") + quantity
            + Sql(",InPrice,InPrice*") + quantity + Sql(",InStockNo,InVoiceNO,RetailMoney,") + Sql::text(line.receivingName.trimmed())
            + Sql(",Quality,TradePrice,TradePrice2,") + Sql::keyOrNull(line.receivingId) + Sql(",") + flag
            + Sql(",Retail1,Retail2,Retail3,Retail4,ProducingArea,DeDuctMoney,ReturnMoney from viewStock where Stock_ID=") + stockId);
    if (written != 1)
        throw DataError(QStringLiteral("此批次已不在库存中，不能调拔！"));
    const int key = int(firstNumber(m_connection.query(kProvider, Sql("select max(Stock_ID) from StockInfoTemp where InStock_ID=") + number)));
    m_connection.execute(
        kProvider,
        Sql("Insert Into StockTiaoBo (InStock_ID,Stock_ID,DrugName,DrugSpec,Manufacturer,PasselNO,TiaoBototal,InPrice,TiaoBoMoney,"
            "fCabinetName,sCabinetName,Oper_Man,S_Man,TempStock_ID) select ")
            + number + Sql(",Stock_ID,DrugName,DrugSpec,Manufacturer,PasselNO,") + quantity + Sql(",InPrice,InPrice*") + quantity + Sql(",")
            + Sql::text(line.sendingName.trimmed()) + Sql(",") + Sql::text(line.receivingName.trimmed()) + Sql(",")
            + Sql::text(line.userName.trimmed()) + Sql(",") + Sql::text(line.handlerName.trimmed()) + Sql(",") + Sql::key(key)
            + Sql(" from viewStock where Stock_ID=") + stockId);
    scope.commit();
    return {key, QString()};
}

void StockTransfer::remove(int stagingKey)
{
    const Sql number = Sql::text(m_number);
    const Sql key = Sql::key(stagingKey);
    TransactionScope scope(m_connection, kProvider);
    m_connection.execute(kProvider, Sql("Delete from StockTiaoBo where TempStock_ID=") + key + Sql(" and InStock_ID=") + number);
    m_connection.execute(kProvider, Sql("Delete from StockinfoTemp Where Stock_ID=") + key + Sql(" and InStock_ID=") + number);
    scope.commit();
}

bool StockTransfer::ship()
{
    const Sql n = Sql::text(m_number);
    const ResultSet staged = m_connection.query(kProvider, Sql("select count(*) from StockInfoTemp where InStock_ID=") + n);
    if (!m_reserved || firstNumber(staged) == 0)
        return false;
    const QDateTime now = serverNow(m_connection);
    TransactionScope scope(m_connection, kProvider);
    // Each line was checked against its batch when it was added; a sale or another bill since may
    // have left the batch with less than the bill's part lines take of it, or moved it out of the
    // warehouse this bill sends it from. A line of a whole batch is not counted: the batch moves
    // with what it holds now, which must be more than the part lines take.
    QList<Sql> wholeLines;
    const BatchWithdrawal withdrawal = stagedWithdrawal(m_connection, n, Sql(), &wholeLines);
    withdrawal.check(m_connection, kProvider);
    // A whole batch moves to the receiving warehouse; part lines of it on the bill leave it below,
    // so that it moves with the rest.
    m_connection.execute(kProvider, Sql("UpDate Stock set Stock.CabinetName=StockInfoTemp.CabinetName,Stock.Cabinet_ID=StockInfoTemp.Cabinet_ID "
                                        "from StockInfoTemp  Where Stock.Stock_ID=StockInfoTemp.stock_ID2 and StockInfoTemp.Flag=2"
                                        " and StockInfoTemp.InStock_id=")
                                        + n);
    m_connection.execute(kProvider, Sql("Delete from StockInfoTemp Where InStock_id=") + n + Sql(" and Flag=2"));
    // Each source batch of part lines loses the sum of its lines; each part line becomes a batch.
    m_connection.execute(kProvider, Sql("Update Stock Set InStocktotal=InStockTotal-ST.AllInStockTotal from (Select Stock_ID2,SUM(InStockTotal) "
                                        "as AllInStockTotal from StockInfoTemp  where InStock_id=")
                                        + n + Sql(" GROUP BY Stock_id2) as ST Where ST.Stock_id2=Stock.Stock_id"));
    withdrawal.storeRestsAsZero(m_connection, kProvider);
    const Sql columns("Stock_id,inStock_ID,Drug_ID,Supplyer_ID,InStockTime,ManufacturerTime,PasselNO,ValidTime,InStockTotal,Inprice,"
                      "InStockMoney,InStockNO,InVoiceNo,CabinetName,Quality,Cabinet_ID,ProducingArea,RetailMoney,TradePrice,"
                      "DeDuctMoney,ReturnMoney");
    m_connection.execute(kProvider, Sql("insert into Stock (") + columns + Sql(") Select ") + columns
                                        + Sql(" from StockInfoTemp Where InStock_ID=") + n);
    m_connection.execute(kProvider, Sql("Delete from StockInfoTemp Where InStock_id=") + n);
    if (!wholeLines.isEmpty()) {
        // A whole batch's transfer row tells what moved, not what the batch held when it was staged.
        m_connection.execute(kProvider, Sql("Update StockTiaoBo set TiaoBototal=Stock.InStockTotal,TiaoBoMoney=StockTiaoBo.InPrice*Stock.InStockTotal "
                                            "from Stock where Stock.Stock_ID=StockTiaoBo.Stock_ID and StockTiaoBo.InStock_ID=")
                                            + n + Sql(" and StockTiaoBo.TempStock_ID in (") + Sql::join(wholeLines, ",") + Sql(")"));
    }
    m_connection.execute(kProvider, Sql("Update StockTiaoBo set TiaoBoDate=") + Sql::day(now.date()) + Sql(",TiaoBoTime=")
                                        + Sql::momentWithTime(now) + Sql(" Where InStock_id=") + n);
    registerReservedBillNumber(m_connection, m_number);
    scope.commit();
    m_shipped = m_number;
    renew();
    return true;
}

double StockTransfer::shippedMoney() const
{
    if (m_shipped.isEmpty())
        return 0;
    return firstNumber(m_connection.query(kProvider, Sql("select sum(TiaoBoMoney) from StockTiaoBo where InStock_ID=") + Sql::text(m_shipped)));
}

void StockTransfer::discard()
{
    if (!m_reserved)
        return;
    const Sql n = Sql::text(m_number);
    TransactionScope scope(m_connection, kProvider);
    m_connection.execute(kProvider, Sql("Delete from StockTiaoBo Where InStock_id=") + n + Sql(" and TiaoBoDate is null"));
    m_connection.execute(kProvider, Sql("Delete from StockInfoTemp Where InStock_id=") + n);
    scope.commit();
}

Sql StockTransfer::stagedLinesStatement() const
{
    return Sql("Select * from ViewInStockTemp  Where InStock_ID=") + Sql::text(m_number) + Sql("Order by Stock_ID");
}

double StockTransfer::stagedMoney() const
{
    return firstNumber(m_connection.query(kProvider, Sql("select sum(InStockMoney) from StockInfoTemp where InStock_ID=") + Sql::text(m_number)));
}

Sql transferBillCountStatement(const TransferQuery &query)
{
    return Sql("Select Count(*) as t ") + billTable(query);
}

Sql transferBillListStatement(const TransferQuery &query)
{
    return Sql("select Top 10000 * ") + billTable(query) + Sql(" order by InStock_ID");
}

Sql transferDetailStatement(const TransferQuery &query)
{
    return Sql("select * from StockTiaoBo ") + dateRange(query) + queryConditions(query);
}

Sql transferBillLinesStatement(const QString &number)
{
    return Sql("select * from StockTiaoBo  where InStock_ID=") + Sql::text(number);
}

Sql transferDrugLinesStatement(const QString &drugName, const QDate &from, const QDate &to)
{
    return Sql("select * from StockTiaoBo  where DrugName like") + Sql::likeTypedStart(drugName) + Sql(" and TiaoBoDate>=") + Sql::day(from)
           + Sql(" and TiaoBoDate<=") + Sql::day(to);
}

QString transferCountText(int total, int listed)
{
    if (total > kTransferListLimit)
        return QStringLiteral("计次:(总)") + QString::number(total) + QStringLiteral(",显示前10000");
    return QStringLiteral("计次:") + QString::number(listed);
}

} // namespace qwn
