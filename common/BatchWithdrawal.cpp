/*
 * Collects a bill's lines per batch through take, takeFrom and moveWhole, then check reads those
 * batches in one statement and throws the first refusal. After the posting has lowered stock,
 * storeRestsAsZero clears the hair-thin rests that summed binary quantities leave. The static
 * tolerance helpers and refusal texts are also used on their own by other postings.
 */
#include "common/BatchWithdrawal.h"

#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"
#include "wire/ResultSet.h"

#include <cmath>

namespace qwn {

void BatchWithdrawal::take(int stockId, double quantity)
{
    // Each batch enters m_batches once, at its first line, so refusals follow line order.
    // Quantities of repeated lines add up: lines of 2 and 3 take 5.
    if (!m_batches.contains(stockId))
        m_batches << stockId;
    m_taken[stockId] += quantity;
}

void BatchWithdrawal::takeFrom(int stockId, double quantity, const QString &fromCabinet)
{
    take(stockId, quantity);
    // Every line's warehouse is kept, even when it repeats, because refusal checks each one
    // against where the batch now lies.
    m_from[stockId] << fromCabinet.trimmed();
}

void BatchWithdrawal::moveWhole(int stockId, const QString &fromCabinet)
{
    // A whole line adds nothing to m_taken, so taken() and fits() ignore it. Its count lets
    // refusal catch a second whole line.
    if (!m_batches.contains(stockId))
        m_batches << stockId;
    m_from[stockId] << fromCabinet.trimmed();
    ++m_movedWhole[stockId];
}

double BatchWithdrawal::taken(int stockId) const
{
    return m_taken.value(stockId);
}

QHash<int, BatchWithdrawal::Batch> BatchWithdrawal::read(SocketConnection &connection, const QString &provider) const
{
    QHash<int, Batch> batches;
    // With no lines, no statement is run and every batch counts as gone.
    if (m_batches.isEmpty())
        return batches;
    QList<Sql> keys;
    for (int stockId : m_batches)
        keys << Sql::key(stockId);
    // Stock_IDs missing from the result are what refusal reports as Gone. The outer join keeps a
    // batch whose drug row is absent.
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
    // A batch that is only moved whole has nothing counted, so it always fits.
    return taken == m_taken.constEnd() || atMost(*taken, held);
}

bool BatchWithdrawal::atMost(double quantity, double limit)
{
    // Lines of 0.1 and 0.2 sum to 0.30000000000000004, which is still within 0.3 + 1e-6.
    return quantity <= limit + kTolerance;
}

double BatchWithdrawal::rest(double held, double taken)
{
    const double left = held - taken;
    // Only a left within 1e-6 of zero snaps to 0. Any other value, negative included, comes back
    // as it is.
    return std::abs(left) <= kTolerance ? 0.0 : left;
}

Sql BatchWithdrawal::restsAsZero(const Sql &table, const Sql &quantity, const Sql &key, const Sql &keys)
{
    // With keys 3,7 this gives Update Stock set InStockTotal=0 where Stock_ID in (3,7) and
    // InStockTotal<>0 and abs(InStockTotal)<= the tolerance. The <>0 test leaves rows that are
    // already 0 alone.
    return Sql("Update ") + table + " set " + quantity + "=0 where " + key + " in (" + keys + ") and " + quantity + "<>0 and abs(" + quantity
           + ")<=" + Sql::number(kTolerance);
}

BatchWithdrawal::Refusal BatchWithdrawal::refusal(const QHash<int, Batch> &batches) const
{
    // The checks for one batch run in a fixed order: gone, then each line's warehouse, then short,
    // then the whole-line rules. The first batch that fails ends the search.
    for (int stockId : m_batches) {
        const auto batch = batches.constFind(stockId);
        if (batch == batches.constEnd())
            return {Reason::Gone, goneText(stockId)};
        // A line sends its batch from the warehouse it lay in when the line was added; once another
        // bill has moved it, the transfer rows would tell of stock leaving a warehouse it had left.
        for (const QString &from : m_from.value(stockId)) {
            if (from != batch->cabinetName)
                return {Reason::Elsewhere, elsewhereText(batch->drugName, batch->batchNo, from)};
        }
        const double taken = m_taken.value(stockId);
        if (!fits(stockId, batch->held))
            return {Reason::Short, shortText(batch->drugName, batch->batchNo, taken, batch->held)};
        const int movedWhole = m_movedWhole.value(stockId);
        if (movedWhole == 0)
            continue;
        // The whole line takes what the other lines leave, so something must be left: a batch
        // sold down to nothing would move as 0 or less, and a second whole line would count the
        // batch twice.
        if (movedWhole > 1)
            return {Reason::MovedTwice, movedTwiceText(batch->drugName, batch->batchNo)};
        // Held must exceed the other lines by more than the tolerance. Held 5 with 5 taken is
        // refused, and so is held 0 with nothing taken, while held 5 with 0 taken passes.
        if (atMost(batch->held, taken))
            return {Reason::WholeShort, wholeShortText(batch->drugName, batch->batchNo, taken, batch->held)};
    }
    return {};
}

void BatchWithdrawal::check(SocketConnection &connection, const QString &provider) const
{
    // Refusal's bool is false only for Reason::None, so only a real refusal throws.
    if (const Refusal refused = refusal(read(connection, provider)))
        throw DataError(refused.text);
}

void BatchWithdrawal::storeRestsAsZero(SocketConnection &connection, const QString &provider) const
{
    QList<Sql> keys;
    for (int stockId : m_batches) {
        // Batches that are only moved whole are left out, since none of their quantity was
        // counted.
        if (m_taken.contains(stockId))
            keys << Sql::key(stockId);
    }
    // With no counted batch, no statement is sent.
    if (keys.isEmpty())
        return;
    connection.execute(provider, restsAsZero(Sql("Stock"), Sql("InStockTotal"), Sql("Stock_ID"), Sql::join(keys, ",")));
}

QString BatchWithdrawal::shortText(const QString &drugName, const QString &batchNo, double taken, double held)
{
    return QStringLiteral("药品[") + drugName + QStringLiteral("]批号[") + batchNo + QStringLiteral("]库存不足：本单合计")
           + plainNumberText(taken) + QStringLiteral("，库存只有") + plainNumberText(held) + QStringLiteral("，不能过账！");
}

QString BatchWithdrawal::goneText(int stockId)
{
    return QStringLiteral("库存中已没有编号为") + QString::number(stockId) + QStringLiteral("的药品批次，不能过账！");
}

QString BatchWithdrawal::wholeShortText(const QString &drugName, const QString &batchNo, double taken, double held)
{
    // The part about the other lines appears only when they take something other than exactly 0.
    const QString others = taken != 0 ? QStringLiteral("，本单另调合计") + plainNumberText(taken) : QString();
    return QStringLiteral("药品[") + drugName + QStringLiteral("]批号[") + batchNo + QStringLiteral("]库存不足：整批调拨") + others
           + QStringLiteral("，库存只有") + plainNumberText(held) + QStringLiteral("，不能过账！");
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
