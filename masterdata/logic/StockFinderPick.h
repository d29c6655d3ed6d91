#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

namespace qwn {

class ClientDataSet;
class SocketConnection;

// The callers' names for themselves (the finder's FCallerMode).
inline const QString kCallerRetailpf = QStringLiteral("RETAILPF");       // wholesale cash sale
inline const QString kCallerLossBill = QStringLiteral("LOSEOVER-BS");    // loss bill
inline const QString kCallerOverflowBill = QStringLiteral("LOSEOVER-BY"); // overflow bill

// What a bill that takes a batch from the stock finder (the wholesale cash sale, the loss and
// overflow bill) tells it before it shows: the bill being entered and, for a line being changed,
// the line's batch, amount and price, and what its other lines take of each batch.
struct FinderRequest
{
    QString billId;        // its SaleTemp lines count as already taken
    bool editLine = false; // the current line is being changed (false: a new line)
    int stockId = 0;
    double amount = 0;
    double price = 0; // the cash sale's sale price; the loss/overflow bill's purchase price
    // Stock_ID -> the quantity the bill's lines on screen take of it, the line being changed left
    // out: they count as already taken.
    QHash<int, double> otherLines = {};
};

// A quantity of 0 or less, which none of the finder's bills takes.
inline const QString kAmountNotPositive = QStringLiteral("数量必须大于零！");

// One batch of the finder's result as the pick reads it.
struct FinderBatch
{
    int stockId = 0;
    int drugId = 0;
    QString drugName;
    QString drugSpec;
    QString manufacturer;
    QDateTime validTime; // invalid when the batch has no readable validity date
    double inStockTotal = 0;
    double inPrice = 0;

    // The current row of a finder result (viewStock columns).
    static FinderBatch fromCurrentRow(ClientDataSet &result);
};

// The batch the stock finder took, with what the calling bill books of it.
struct FinderChoice
{
    int stockId = 0;
    int drugId = 0;
    QString drugName;
    QString drugSpec;
    QString manufacturer;
    double amount = 0;   // cut to what the batch has left beside the bill (not for an overflow)
    double price = 0;    // the line's price: the price box for a cash sale, else the batch's purchase price
    double inPrice = 0;  // the batch's purchase price
    double boxPrice = 0; // the price box as read
    double money = 0;    // price × amount
};

// Takes a batch of the stock finder for the calling window, after the checks against the calling
// bill, without widgets. Failures of the statements throw DataError.
class StockFinderPick
{
public:
    struct Outcome
    {
        bool taken = false;
        QString message;     // what the user is told (a refusal, or the cut amount); empty: nothing
        FinderChoice choice; // what was taken, when taken
    };

    explicit StockFinderPick(SocketConnection &connection) : m_connection(connection) {}

    // ReturnPickedBatch: refuses an amount of 0 or less, an expired batch (the server's time past midnight of its
    // validity date; a batch without a validity date counts as expired) and, except for the
    // overflow bill, one whose stock is all on the calling bill already (its SaleTemp lines and
    // its other lines on screen); otherwise takes the batch with the amount (cut to what is
    // left, except for the overflow bill), prices and money. amount and boxPrice are the boxes
    // read.
    Outcome returnPickedBatch(const FinderBatch &batch, const QString &callerMode, const FinderRequest &request, double amount,
                              double boxPrice);

    // How much of the batch the bill already holds in SaleTemp (0 when none).
    double amountOnBill(int stockId, const QString &billId);

    // Whether a batch valid until validTime is expired at now.
    static bool expired(const QDateTime &validTime, const QDateTime &now);

private:
    // The amount cut to what the batch has left beside what the bill holds (never for the
    // overflow bill); the message when it was cut.
    static double cutAmount(const FinderBatch &batch, const QString &callerMode, double amount, double onBill, QString *message);

    SocketConnection &m_connection;
};

} // namespace qwn
