#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace qwn {

class SocketConnection;

// What a posting takes out of stock batches, added up over its lines, so that the lines of one
// batch count together. check() runs inside the posting's transaction, after its BEGIN: each
// batch is read as it stands then, with whatever another workstation posted meanwhile, and a bill
// whose lines together take more than a batch holds is refused before it writes anything. A batch
// the bill moves whole (a transfer) goes with whatever it holds then: it must still be in stock,
// and only what the bill takes of it besides is counted.
class BatchWithdrawal
{
public:
    // A batch as it stands in Stock.
    struct Batch
    {
        double held = 0;
        QString drugName;
        QString batchNo;
    };

    void take(int stockId, double quantity);
    void moveWhole(int stockId);

    // The batches taken, read in one statement; a batch no longer in stock is missing.
    QHash<int, Batch> read(SocketConnection &connection, const QString &provider) const;
    // Whether the lines take no more of the batch than held.
    bool fits(int stockId, double held) const;
    // Whether quantity is no more than limit, but for the hair above it that binary sums of
    // quantities typed with four decimals add: lines of 0.1 and 0.2 fit a batch of 0.3.
    static bool atMost(double quantity, double limit);

    // Throws DataError naming the first batch (in the order of the lines) that holds less than
    // the lines take of it, or that is no longer in stock at all.
    void check(SocketConnection &connection, const QString &provider) const;

    // The refusal for a batch that holds too little: its drug, its batch number, what the bill's
    // lines take of it together and what it holds.
    static QString shortText(const QString &drugName, const QString &batchNo, double taken, double held);
    // The refusal for a batch that is no longer in stock.
    static QString goneText(int stockId);

private:
    QList<int> m_batches; // each batch once, in the order of the lines
    QHash<int, double> m_taken; // the batches taken from, not those only moved whole
};

} // namespace qwn
