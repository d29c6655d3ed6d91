#pragma once

#include "data/Sql.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qwn {

class SocketConnection;

// What a posting takes out of stock batches, added up over its lines, so that the lines of one
// batch count together. check() runs inside the posting's transaction, after its BEGIN: each
// batch is read as it stands then, with whatever another workstation posted meanwhile, and a bill
// whose lines together take more than a batch holds is refused before it writes anything. A
// transfer's lines also name the warehouse they send their batch from, and the batch must still
// lie there: a line that sends it from where it no longer is would record stock leaving a
// warehouse it never left. A batch the bill moves whole goes with whatever it holds then, less
// what the bill's other lines take of it: it is not counted, but it must hold more than those
// lines take, and be moved whole by one line only.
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
    // A transfer's part line: taken like any line, from the warehouse it names.
    void takeFrom(int stockId, double quantity, const QString &fromCabinet);
    void moveWhole(int stockId, const QString &fromCabinet);
    // What the bill's lines take of the batch, not counting a line that moves it whole.
    double taken(int stockId) const;

    // The batches taken, read in one statement; a batch no longer in stock is missing.
    QHash<int, Batch> read(SocketConnection &connection, const QString &provider) const;
    // Whether the lines take no more of the batch than held.
    bool fits(int stockId, double held) const;
    // The one tolerance of every posting that takes from a batch or a split-sale pool, the tills'
    // too: quantities are typed with at most four decimals, and what binary sums of them leave
    // within it of a figure is a hair of arithmetic, no quantity.
    static constexpr double kTolerance = 1e-6;
    // Whether quantity is no more than limit, but for the hair above it that binary sums of
    // quantities typed with four decimals add: lines of 0.1 and 0.2 fit a batch of 0.3.
    static bool atMost(double quantity, double limit);
    // What is left of held when taken is taken: 0 within the tolerance (0.5 less 0.1, 0.1 and 0.3
    // is 5.55E-17, which no shop holds).
    static double rest(double held, double taken);
    // The statement that stores as 0 each quantity of `table` within the tolerance of zero, among
    // the rows whose `key` lies in `keys` (a list of keys, or a subquery giving them), after a
    // posting lowered them: an emptied batch or pool is then 0, and no list of what is in stock
    // shows it.
    static Sql restsAsZero(const Sql &table, const Sql &quantity, const Sql &key, const Sql &keys);

    // Why the lines may not take a batch as read. Of one batch, a batch gone is named first, then
    // one that has left the warehouse a line sends it from, then one that holds too little.
    enum class Reason {
        None,
        Gone,       // no longer in stock at all
        Elsewhere,  // no longer in the warehouse a transfer line sends it from
        Short,      // holds less than the lines take of it
        MovedTwice, // two lines move it whole
        WholeShort, // moved whole, but holds no more than the other lines take of it
    };
    struct Refusal
    {
        Reason reason = Reason::None;
        QString text;
        explicit operator bool() const { return reason != Reason::None; }
    };
    // The refusal naming the first batch, in the order of the lines, that the lines may not take.
    Refusal refusal(const QHash<int, Batch> &batches) const;
    // Reads the batches and throws DataError with the refusal, if any.
    void check(SocketConnection &connection, const QString &provider) const;
    // After the posting lowered the batches it takes from (inside its transaction): a rest within
    // the tolerance of zero, which binary sums of typed quantities leave (47.6 less 0.1, 34.2 and
    // 13.3 is -7.1E-15), is stored as 0, so that an emptied batch stays in the lists of batches
    // with stock of 0 or more (the return till's, the stock take's).
    void storeRestsAsZero(SocketConnection &connection, const QString &provider) const;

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
    QHash<int, QStringList> m_from; // of a transfer's lines: the warehouse each line of the batch sends it from
    QHash<int, int> m_movedWhole; // the batches moved whole: how many lines move each
};

} // namespace qwn
