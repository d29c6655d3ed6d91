#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qwn {

class SocketConnection;

// What a posting takes out of stock batches, added up over its lines, so that the lines of one
// batch count together. check() runs inside the posting's transaction, after its BEGIN: each
// batch is read as it stands then, with whatever another workstation posted meanwhile, and a bill
// whose lines together take more than a batch holds is refused before it writes anything. A batch
// the bill moves whole (a transfer) goes with whatever it holds then, less what the bill's other
// lines take of it: it is not counted, but it must still lie in the warehouse the line sends it
// from, hold more than those lines take, and be moved whole by one line only.
class BatchWithdrawal
{
public:
    // A batch as it stands in Stock.
    struct Batch
    {
        double held = 0;
        QString drugName;
        QString batchNo;
        QString cabinetName;
    };

    void take(int stockId, double quantity);
    void moveWhole(int stockId, const QString &fromCabinet);

    // The batches taken, read in one statement; a batch no longer in stock is missing.
    QHash<int, Batch> read(SocketConnection &connection, const QString &provider) const;
    // Whether the lines take no more of the batch than held.
    bool fits(int stockId, double held) const;
    // Whether quantity is no more than limit, but for the hair above it that binary sums of
    // quantities typed with four decimals add: lines of 0.1 and 0.2 fit a batch of 0.3.
    static bool atMost(double quantity, double limit);

    // Why the lines may not take the batches as read: the refusal naming the first batch (in the
    // order of the lines) that holds less than the lines take of it, that is no longer in stock at
    // all, or that cannot be moved whole as asked; empty when they may.
    QString refusal(const QHash<int, Batch> &batches) const;
    // Reads the batches and throws DataError with the refusal, if any.
    void check(SocketConnection &connection, const QString &provider) const;

    // The refusal for a batch that holds too little: its drug, its batch number, what the bill's
    // lines take of it together and what it holds.
    static QString shortText(const QString &drugName, const QString &batchNo, double taken, double held);
    // The refusal for a batch that is no longer in stock.
    static QString goneText(int stockId);
    // The refusals for a batch moved whole: it holds no more than the bill's other lines take of
    // it; it no longer lies in the warehouse the line sends it from; a second line moves it whole.
    static QString wholeShortText(const QString &drugName, const QString &batchNo, double taken, double held);
    static QString elsewhereText(const QString &drugName, const QString &batchNo, const QString &fromCabinet);
    static QString movedTwiceText(const QString &drugName, const QString &batchNo);

private:
    QList<int> m_batches; // each batch once, in the order of the lines
    QHash<int, double> m_taken; // the batches taken from, not those only moved whole
    QHash<int, QStringList> m_moved; // the batches moved whole: the warehouse each such line sends from
};

} // namespace qwn
