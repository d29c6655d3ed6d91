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

void BatchWithdrawal::moveWhole(int stockId, const QString &fromCabinet)
{
    if (!m_batches.contains(stockId))
        m_batches << stockId;
    m_moved[stockId] << fromCabinet.trimmed();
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
        provider, Sql("select Stock.Stock_ID, Stock.InStockTotal, DrugInfo.DrugName, Stock.PasselNO, Stock.CabinetName from Stock left outer join DrugInfo on "
                      "Stock.Drug_ID=DrugInfo.Drug_ID where Stock.Stock_ID in (")
                      + Sql::join(keys, ",") + ")");
    for (int r = 0; r < rows.rowCount(); ++r)
        batches.insert(rows.value(r, 0).toInt(), {rows.value(r, 1).toDouble(), rows.value(r, 2).toString().trimmed(),
                                                  rows.value(r, 3).toString().trimmed(), rows.value(r, 4).toString().trimmed()});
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

QString BatchWithdrawal::refusal(const QHash<int, Batch> &batches) const
{
    for (int stockId : m_batches) {
        const auto batch = batches.constFind(stockId);
        if (batch == batches.constEnd())
            return goneText(stockId);
        const double taken = m_taken.value(stockId);
        if (!fits(stockId, batch->held))
            return shortText(batch->drugName, batch->batchNo, taken, batch->held);
        const auto moved = m_moved.constFind(stockId);
        if (moved == m_moved.constEnd())
            continue;
        // The whole line takes what the other lines leave, so something must be left: a batch
        // sold down to nothing would move as 0 or less, and a second whole line would count the
        // batch twice.
        if (moved->size() > 1)
            return movedTwiceText(batch->drugName, batch->batchNo);
        if (moved->first() != batch->cabinetName)
            return elsewhereText(batch->drugName, batch->batchNo, moved->first());
        if (atMost(batch->held, taken))
            return wholeShortText(batch->drugName, batch->batchNo, taken, batch->held);
    }
    return QString();
}

void BatchWithdrawal::check(SocketConnection &connection, const QString &provider) const
{
    if (const QString refused = refusal(read(connection, provider)); !refused.isEmpty())
        throw DataError(refused);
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

QString BatchWithdrawal::wholeShortText(const QString &drugName, const QString &batchNo, double taken, double held)
{
    const QString others = taken != 0 ? QStringLiteral("，本单另调合计") + generalNumberText(taken) : QString();
    return QStringLiteral("药品[") + drugName + QStringLiteral("]批号[") + batchNo + QStringLiteral("]库存不足：整批调拨") + others
           + QStringLiteral("，库存只有") + generalNumberText(held) + QStringLiteral("，不能过账！");
}

QString BatchWithdrawal::elsewhereText(const QString &drugName, const QString &batchNo, const QString &fromCabinet)
{
    return QStringLiteral("药品[") + drugName + QStringLiteral("]批号[") + batchNo + QStringLiteral("]已不在发货仓[") + fromCabinet
           + QStringLiteral("]，不能过账！");
}

QString BatchWithdrawal::movedTwiceText(const QString &drugName, const QString &batchNo)
{
    return QStringLiteral("药品[") + drugName + QStringLiteral("]批号[") + batchNo + QStringLiteral("]在本单中已整批调拨，不能过账！");
}

} // namespace qwn
