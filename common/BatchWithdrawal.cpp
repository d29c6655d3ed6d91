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
    if (!m_taken.contains(stockId))
        m_batches << stockId;
    m_taken[stockId] += quantity;
}

void BatchWithdrawal::check(SocketConnection &connection, const QString &provider) const
{
    for (int stockId : m_batches) {
        const ResultSet batch = connection.query(
            provider, Sql("select Stock.InStockTotal, DrugInfo.DrugName, Stock.PasselNO from Stock left outer join DrugInfo on "
                          "Stock.Drug_ID=DrugInfo.Drug_ID where Stock.Stock_ID=")
                          + Sql::key(stockId));
        if (batch.rowCount() == 0)
            throw DataError(goneText(stockId));
        const double held = batch.value(0, 0).toDouble();
        const double taken = m_taken.value(stockId);
        if (taken > held + kTolerance)
            throw DataError(shortText(batch.value(0, 1).toString().trimmed(), batch.value(0, 2).toString().trimmed(), taken, held));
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
