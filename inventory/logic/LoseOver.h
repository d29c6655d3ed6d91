#pragma once

#include "data/Sql.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace qwn {

class SocketConnection;

// Loss bills (报损单, "BS") write quantities of batches off; overflow bills (报溢单, "BY") add
// surplus to them. A posted bill is one LoseOverBill header and one StockLoseOver row per line;
// every line changes its batch's InStockTotal by a relative update.
enum class LoseOverKind { Loss, Overflow };

// The kind the window's kind box names: "报损单" is a loss, any other text an overflow.
LoseOverKind loseOverKindOf(const QString &kindText);
QString loseOverPrefix(LoseOverKind kind);   // "BS" / "BY"
QString loseOverTypeFlag(LoseOverKind kind); // "-1" / "1"
// Type_Flag as the lists show it: "报损" for "-1", "报溢" for anything else.
QString loseOverTypeText(const QString &typeFlag);

// One line of the bill being entered, as the stock finder filled it.
struct LoseOverLine
{
    int stockId = 0;
    QString drugName;
    QString drugSpec;
    QString manufacturer;
    double amount = 0; // as typed, never signed
    double price = 0;  // the batch's purchase price
    double money = 0;  // price x amount
};

// The header boxes of the entry tab, with the IDs the window's maps give for the chosen names.
struct LoseOverHeader
{
    QString cabinetName;
    int cabinetId = 0; // 0 for a name not in the map
    QString handlerName;
    QString handlerId;  // employee.UserID
    QString reviewerName;
    QString userId;     // the posting user: always the stored reviewer
    QString remark;
};

// Why a bill may not be posted, in the order the checks run; the focus goes to the named box.
// The header box a refusal is about, for the window to focus.
enum class LoseOverBox { None, Cabinet, Handler, Reviewer };
struct LoseOverRefusal
{
    QString text;
    LoseOverBox focus = LoseOverBox::None;
};
std::optional<LoseOverRefusal> loseOverRefusal(int lineCount, const LoseOverHeader &header);

// The bill's totals: the sums of the lines' quantities and amounts to four decimals.
double loseOverTotalAmount(const QList<LoseOverLine> &lines);
double loseOverTotalMoney(const QList<LoseOverLine> &lines);

// Posts the bill in one transaction: its number is allocated and registered there (the next
// second's when another workstation took it), then the lines with their stock updates and the
// header with the server date. A loss whose lines together take more of a batch than it holds
// is refused there. Returns the number; throws DataError and writes nothing when a check or a
// statement fails.
QString postLoseOverBill(SocketConnection &connection, LoseOverKind kind, const QList<LoseOverLine> &lines,
                         const LoseOverHeader &header);

// The statement that opens the entry grid's empty dataset with the lines' columns.
Sql loseOverEntryStatement(const QString &billNumber);

// The statistics filters; the IDs are the maps' values of the chosen names, empty for "全部".
struct LoseOverFilter
{
    QDateTime from;
    QDateTime to;
    QString typeText;  // "全部", "报损单" or "报溢单"
    QString billNumber;
    int cabinetId = 0;
    QString reviewerId;
    QString handlerId;
    bool cabinetChosen = false;
    bool reviewerChosen = false;
    bool handlerChosen = false;
};

// The condition of the statistics, starting with " where".
Sql loseOverCondition(const LoseOverFilter &filter);
// The bill list of the condition.
Sql loseOverBillListStatement(const Sql &condition);
// The lines of the condition with drug and people, by drug name prefix; merged: one row per drug
// and purchase price, else one per day, drug, price, batch and people.
Sql loseOverDetailStatement(const Sql &condition, const QString &drugName, bool merged);
// The lines of one bill.
Sql loseOverBillLinesStatement(const QString &billNumber);

} // namespace qwn
