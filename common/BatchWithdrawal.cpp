#include "common/BatchWithdrawal.h"

#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"
#include "wire/ResultSet.h"

namespace qwn {

namespace {

// Quantities are typed with at most four decimals; lines such as 0.1 + 0.2 add up a hair above
// the 0.3 a batch holds, which is no shortage.
constexpr double kTolerance = 1e-6;

} // namespace

void BatchWithdrawal::take(int stockId, double quantity)
{
    if (!m_batches.contains(stockId))
        m_batches << stockId;
    m_taken[stockId] += quantity;
}

void BatchWithdrawal::moveWhole(int stockId)
{
    if (!m_batches.contains(stockId))
        m_batches << stockId;
}

QHash<int, BatchWithdrawal::Batch> BatchWithdrawal::read(SocketConnection &connection, const QString &provider) const
{
    QHash<int, Batch> batches;
    if (m_batches.isEmpty())
        return batches;
    QList<Sql> keys;
    for (int stockId : m_batches)
        keys << Sql::key(stockId);
    const ResultSet rows = connection.query(
        provider, Sql("select Stock.Stock_ID, Stock.InStockTotal, DrugInfo.DrugName, Stock.PasselNO from Stock left outer join DrugInfo on "
                      "Stock.Drug_ID=DrugInfo.Drug_ID where Stock.Stock_ID in (")
                      + Sql::join(keys, ",") + ")");
    for (int r = 0; r < rows.rowCount(); ++r)
        batches.insert(rows.value(r, 0).toInt(),
                       {rows.value(r, 1).toDouble(), rows.value(r, 2).toString().trimmed(), rows.value(r, 3).toString().trimmed()});
    return batches;
}

bool BatchWithdrawal::fits(int stockId, double held) const
{
    const auto taken = m_taken.constFind(stockId);
    return taken == m_taken.constEnd() || atMost(*taken, held);
}

bool BatchWithdrawal::atMost(double quantity, double limit)
{
    return quantity <= limit + kTolerance;
}

void BatchWithdrawal::check(SocketConnection &connection, const QString &provider) const
{
    const QHash<int, Batch> batches = read(connection, provider);
    for (int stockId : m_batches) {
        const auto batch = batches.constFind(stockId);
        if (batch == batches.constEnd())
            throw DataError(goneText(stockId));
        if (!fits(stockId, batch->held))
            throw DataError(shortText(batch->drugName, batch->batchNo, m_taken.value(stockId), batch->held));
    }
}

QString BatchWithdrawal::shortText(const QString &drugName, const QString &batchNo, double taken, double held)
{
    return QStringLiteral("药品[") + drugName + QStringLiteral("]批号[") + batchNo + QStringLiteral("]库存不足：本单合计")
           + generalNumberText(taken) + QStringLiteral("，库存只有") + generalNumberText(held) + QStringLiteral("，不能过账！");
}

QString BatchWithdrawal::goneText(int stockId)
{
    return QStringLiteral("库存中已没有编号为") + QString::number(stockId) + QStringLiteral("的药品批次，不能过账！");
}

} // namespace qwn
