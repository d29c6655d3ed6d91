#include "inventory/StockTransfer.h"

#include "common/BillNumber.h"
#include "common/ServerTime.h"
#include "common/SqlValue.h"
#include "common/TextRoutines.h"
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
const QString kBatchOrder = QStringLiteral(" order by DrugName,ValidTime,PasselNO");

QString stockWithStock()
{
    return QStringLiteral("Select * from viewStock  Where InStockTotal>0");
}

QString listConditions(const QString &invoiceCode, const QString &sendingCabinet)
{
    QString sql;
    if (!invoiceCode.isEmpty())
        sql += QStringLiteral(" and InVoiceNo<>") + sqlTextLiteral(invoiceCode);
    if (!sendingCabinet.isEmpty())
        sql += QStringLiteral(" and CabinetName=") + sqlTextLiteral(sendingCabinet);
    return sql;
}

// The optional conditions of the query tab, in their order.
QString queryConditions(const TransferQuery &query)
{
    QString sql;
    if (!query.operatorName.isEmpty())
        sql += QStringLiteral(" and Oper_Man=") + sqlTextLiteral(query.operatorName);
    if (!query.handlerName.isEmpty())
        sql += QStringLiteral(" and S_Man=") + sqlTextLiteral(query.handlerName);
    if (!query.number.isEmpty())
        sql += QStringLiteral(" and InStock_ID=") + sqlTextLiteral(query.number);
    return sql;
}

QString dateRange(const TransferQuery &query)
{
    return QStringLiteral(" where TiaoBoDate>=") + dateLiteral(query.from) + QStringLiteral(" and TiaoBoDate<=") + dateLiteral(query.to);
}

// The bills of the query: one row per number, ship date, operator and handler. The conditions
// are all on grouped columns, so they are applied before grouping, where the date index helps.
QString billTable(const TransferQuery &query)
{
    return QStringLiteral(" from(SELECT InStock_ID,TiaoBoDate,Oper_Man,S_Man,sum(TiaoBoMoney) as Money from StockTiaoBo")
           + dateRange(query) + queryConditions(query)
           + QStringLiteral(" Group by InStock_ID,TiaoBoDate,Oper_Man,S_Man) DERIVEDTBL");
}

double firstNumber(const ResultSet &rows, int column = 0)
{
    return rows.rowCount() == 0 ? 0.0 : rows.value(0, column).toDouble();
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

QString transferTopStockStatement()
{
    return QStringLiteral("Select Top 100 * from viewStock  Where InStockTotal>0") + kBatchOrder;
}

QString transferSearchStatement(TransferSearch type, const QString &text, const QString &likePrefix,
                                const QString &invoiceCode, const QString &sendingCabinet)
{
    const QString typed = text.trimmed();
    QString sql = stockWithStock();
    switch (type) {
    case TransferSearch::PinYin:
        sql += QStringLiteral(" and Upper(PY_Code) like ") + likeStartLiteral(typed.toUpper(), likePrefix.trimmed());
        break;
    case TransferSearch::BarCode:
        sql += QStringLiteral(" and Item_Code = ") + sqlTextLiteral(typed);
        break;
    case TransferSearch::DrugNo:
        sql += QStringLiteral(" and DrugNo like ") + likeStartLiteral(typed);
        break;
    case TransferSearch::DrugName:
        sql += QStringLiteral(" and DrugName like ") + likeStartLiteral(typed);
        break;
    }
    return sql + listConditions(invoiceCode, sendingCabinet) + kBatchOrder;
}

QString transferAllStockStatement(const QString &invoiceCode, const QString &sendingCabinet)
{
    return stockWithStock() + QLatin1Char(' ') + listConditions(invoiceCode, sendingCabinet) + kBatchOrder;
}

QString transferCabinetStatement(const QString &entry, const QString &cabinetIdList, const QString &invoiceCode)
{
    if (entry == unsetCabinetEntry())
        return stockWithStock() + QStringLiteral(" and Cabinet_ID not in(") + cabinetIdList + QLatin1Char(')')
               + listConditions(invoiceCode, QString()) + kBatchOrder;
    return stockWithStock() + QStringLiteral(" and CabinetName=") + sqlTextLiteral(entry) + kBatchOrder;
}

int transferQuantityLimit(double inStockTotal)
{
    return inStockTotal > 0 ? int(std::floor(inStockTotal)) : 0;
}

std::optional<TransferRefusal> transferLineRefusal(double quantity, double listedTotal, const QString &receivingName)
{
    if (!(quantity > 0))
        return TransferRefusal{QStringLiteral("请输入调拔数量!"), QString(), QStringLiteral("edtChangeStock")};
    if (quantity > listedTotal)
        return TransferRefusal{QStringLiteral("调拔数量不能超过:") + generalNumberText(listedTotal), QString(),
                               QStringLiteral("edtChangeStock")};
    if (receivingName.trimmed().isEmpty())
        return TransferRefusal{QStringLiteral("收贷仓库?"), QString(), QStringLiteral("edtInStock")};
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
    const QString numberLiteral = sqlTextLiteral(m_number);
    const QString stockId = QString::number(line.stockId);
    const QString quantity = generalNumberText(line.quantity);

    TransactionScope scope(m_connection, kProvider);
    const double current = firstNumber(m_connection.query(kProvider, QStringLiteral("Select InStocktotal from Stock where Stock_ID=") + stockId));
    const double staged = firstNumber(m_connection.query(kProvider, QStringLiteral("Select Sum(InStocktotal) as InStocktotal from StockinfoTemp where Stock_ID2=")
                                                                   + stockId + QStringLiteral(" and InStock_ID=") + numberLiteral));
    if (line.quantity + staged > current) {
        const ResultSet drug = m_connection.query(kProvider, QStringLiteral("select DrugName from viewStock where Stock_ID=") + stockId);
        const QString name = drug.rowCount() ? drug.value(0, 0).toString().trimmed() : QString();
        return {0, name + QStringLiteral("-发货仓中发货数量不够,可能部分已添入调拨单中!")};
    }
    const QString flag = line.quantity == line.listedTotal ? QStringLiteral("2") : QStringLiteral("0");
    const QString receivingId = line.receivingId.trimmed().isEmpty() ? QStringLiteral("NULL") : line.receivingId.trimmed();
    const qint64 written = m_connection.execute(
        kProvider,
        QStringLiteral("Insert into StockinfoTemp (InStock_ID,Stock_ID2,Drug_ID,Supplyer_ID,InStocktime,ManufacturerTime,PasselNO,ValidTime,"
                       "InStocktotal,InPrice,InStockMoney,InStockNO,InvoiceNo,RetailMoney,CabinetName,Quality,TradePrice,TradePrice2,Cabinet_ID,"
                       "Flag,Retail1,Retail2,Retail3,Retail4,ProducingArea,DeDuctMoney,ReturnMoney) select ")
            + numberLiteral + QStringLiteral(",Stock_ID,Drug_ID,Supplyer_ID,InStocktime,ManufacturerTime,PasselNO,ValidTime,") + quantity
            + QStringLiteral(",InPrice,InPrice*") + quantity + QStringLiteral(",InStockNo,InVoiceNO,RetailMoney,")
            + sqlTextLiteral(line.receivingName.trimmed()) + QStringLiteral(",Quality,TradePrice,TradePrice2,") + receivingId
            + QLatin1Char(',') + flag
            + QStringLiteral(",Retail1,Retail2,Retail3,Retail4,ProducingArea,DeDuctMoney,ReturnMoney from viewStock where Stock_ID=") + stockId);
    if (written != 1)
        throw DataError(QStringLiteral("此批次已不在库存中，不能调拔！"));
    const int key = int(firstNumber(m_connection.query(kProvider, QStringLiteral("select max(Stock_ID) from StockInfoTemp where InStock_ID=") + numberLiteral)));
    m_connection.execute(
        kProvider,
        QStringLiteral("Insert Into StockTiaoBo (InStock_ID,Stock_ID,DrugName,DrugSpec,Manufacturer,PasselNO,TiaoBototal,InPrice,TiaoBoMoney,"
                       "fCabinetName,sCabinetName,Oper_Man,S_Man,TempStock_ID) select ")
            + numberLiteral + QStringLiteral(",Stock_ID,DrugName,DrugSpec,Manufacturer,PasselNO,") + quantity
            + QStringLiteral(",InPrice,InPrice*") + quantity + QLatin1Char(',') + sqlTextLiteral(line.sendingName.trimmed()) + QLatin1Char(',')
            + sqlTextLiteral(line.receivingName.trimmed()) + QLatin1Char(',') + sqlTextLiteral(line.userName.trimmed()) + QLatin1Char(',')
            + sqlTextLiteral(line.handlerName.trimmed()) + QLatin1Char(',') + QString::number(key)
            + QStringLiteral(" from viewStock where Stock_ID=") + stockId);
    scope.commit();
    return {key, QString()};
}

void StockTransfer::remove(int stagingKey)
{
    const QString numberLiteral = sqlTextLiteral(m_number);
    const QString key = QString::number(stagingKey);
    TransactionScope scope(m_connection, kProvider);
    m_connection.execute(kProvider, QStringLiteral("Delete from StockTiaoBo where TempStock_ID=") + key + QStringLiteral(" and InStock_ID=") + numberLiteral);
    m_connection.execute(kProvider, QStringLiteral("Delete from StockinfoTemp Where Stock_ID=") + key + QStringLiteral(" and InStock_ID=") + numberLiteral);
    scope.commit();
}

bool StockTransfer::ship()
{
    const QString n = sqlTextLiteral(m_number);
    const ResultSet staged = m_connection.query(kProvider, QStringLiteral("select count(*) from StockInfoTemp where InStock_ID=") + n);
    if (!m_reserved || firstNumber(staged) == 0)
        return false;
    const QDateTime now = serverNow(m_connection);
    TransactionScope scope(m_connection, kProvider);
    // A whole batch moves to the receiving warehouse with its quantity.
    m_connection.execute(kProvider, QStringLiteral("UpDate Stock set Stock.CabinetName=StockInfoTemp.CabinetName,Stock.Cabinet_ID=StockInfoTemp.Cabinet_ID "
                                                   "from StockInfoTemp  Where Stock.Stock_ID=StockInfoTemp.stock_ID2 and StockInfoTemp.Flag=2"
                                                   " and StockInfoTemp.InStock_id=")
                                        + n);
    m_connection.execute(kProvider, QStringLiteral("Delete from StockInfoTemp Where InStock_id=") + n + QStringLiteral(" and Flag=2"));
    // Each source batch of part lines loses the sum of its lines; each part line becomes a batch.
    m_connection.execute(kProvider, QStringLiteral("Update Stock Set InStocktotal=InStockTotal-ST.AllInStockTotal from (Select Stock_ID2,SUM(InStockTotal) "
                                                   "as AllInStockTotal from StockInfoTemp  where InStock_id=")
                                        + n + QStringLiteral(" GROUP BY Stock_id2) as ST Where ST.Stock_id2=Stock.Stock_id"));
    const QString columns = QStringLiteral("Stock_id,inStock_ID,Drug_ID,Supplyer_ID,InStockTime,ManufacturerTime,PasselNO,ValidTime,InStockTotal,Inprice,"
                                           "InStockMoney,InStockNO,InVoiceNo,CabinetName,Quality,Cabinet_ID,ProducingArea,RetailMoney,TradePrice,"
                                           "DeDuctMoney,ReturnMoney");
    m_connection.execute(kProvider, QStringLiteral("insert into Stock (") + columns + QStringLiteral(") Select ") + columns
                                        + QStringLiteral(" from StockInfoTemp Where InStock_ID=") + n);
    m_connection.execute(kProvider, QStringLiteral("Delete from StockInfoTemp Where InStock_id=") + n);
    m_connection.execute(kProvider, QStringLiteral("Update StockTiaoBo set TiaoBoDate=") + dateLiteral(now.date()) + QStringLiteral(",TiaoBoTime=")
                                        + sqlTextLiteral(now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))) + QStringLiteral(" Where InStock_id=") + n);
    registerReservedBillNumber(m_connection, m_number);
    scope.commit();
    renew();
    return true;
}

void StockTransfer::discard()
{
    if (!m_reserved)
        return;
    const QString n = sqlTextLiteral(m_number);
    TransactionScope scope(m_connection, kProvider);
    m_connection.execute(kProvider, QStringLiteral("Delete from StockTiaoBo Where InStock_id=") + n + QStringLiteral(" and TiaoBoDate is null"));
    m_connection.execute(kProvider, QStringLiteral("Delete from StockInfoTemp Where InStock_id=") + n);
    scope.commit();
}

QString StockTransfer::stagedLinesStatement() const
{
    return QStringLiteral("Select * from ViewInStockTemp  Where InStock_ID=") + sqlTextLiteral(m_number) + QStringLiteral("Order by Stock_ID");
}

double StockTransfer::stagedMoney() const
{
    return firstNumber(m_connection.query(kProvider, QStringLiteral("select sum(InStockMoney) from StockInfoTemp where InStock_ID=") + sqlTextLiteral(m_number)));
}

QString transferBillCountStatement(const TransferQuery &query)
{
    return QStringLiteral("Select Count(*) as t ") + billTable(query);
}

QString transferBillListStatement(const TransferQuery &query)
{
    return QStringLiteral("select Top 10000 * ") + billTable(query) + QStringLiteral(" order by InStock_ID");
}

QString transferDetailStatement(const TransferQuery &query)
{
    return QStringLiteral("select * from StockTiaoBo ") + dateRange(query) + queryConditions(query);
}

QString transferBillLinesStatement(const QString &number)
{
    return QStringLiteral("select * from StockTiaoBo  where InStock_ID=") + sqlTextLiteral(number);
}

QString transferDrugLinesStatement(const QString &drugName, const QDate &from, const QDate &to)
{
    return QStringLiteral("select * from StockTiaoBo  where DrugName like") + likeStartLiteral(drugName)
           + QStringLiteral(" and TiaoBoDate>=") + dateLiteral(from) + QStringLiteral(" and TiaoBoDate<=") + dateLiteral(to);
}

QString transferCountText(int total, int listed)
{
    if (total > kTransferListLimit)
        return QStringLiteral("计次:(总)") + QString::number(total) + QStringLiteral(",显示前10000");
    return QStringLiteral("计次:") + QString::number(listed);
}

} // namespace qwn
