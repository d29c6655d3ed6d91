#pragma once

#include "purchasing/StockInPosting.h"

#include <QHash>
#include <QString>

namespace qwn {

class SocketConnection;

// Grid column 22 of the contract windows: the sales quantity the purchase plan gives a drug.
namespace ContractColumn {
inline constexpr int SaleAmount = StockInColumn::ContractLineId;
}

// The contract line a replayed grid line came from, by the grid row it was loaded into.
struct ContractLineRef
{
    int stockId = 0;
    int drugId = 0;
};

// A stored contract as the replay loads it: the open quantities as the lines, and for each row
// the contract line it stands for.
struct ReplayedContract
{
    LoadedBill bill;
    QHash<int, ContractLineRef> lineOfRow;
};

// The purchase contract's checks, storing, drafts, plan load and re-saving without widgets. The
// bill is gathered by the window as for the stock-in (StockInBill, grid column 22 the sales
// quantity). Every typed text goes into SQL as a quoted value, every number is read and written
// back in the general number form, every key is an integer before a statement uses it.
// Each writing action is one transaction: a failure leaves nothing of it and throws DataError
// with the message to show.
class ContractPosting : public BillPosting
{
public:
    ContractPosting(SocketConnection &connection, QString userId, QString userName);

    static QString prefix() { return QStringLiteral("HT"); }

    // The storing's checks (supplier, lines, quantities, prices, dates, handler); the dates of
    // columns 7 and 8 are normalised in the bill's lines. The re-save's differ only in the text
    // for an empty contract.
    static StockInCheck checkStoring(StockInBill &bill);
    static StockInCheck checkResaving(StockInBill &bill);
    static StockInCheck checkDraft(StockInBill &bill);

    // Stores a checked contract under a new "HT" number: sale prices into the drug dictionary when
    // asked, the lines staged and copied into Stock_cght, the staging rows removed, the number
    // registered, the loaded draft deleted. Returns the number.
    QString store(const StockInBill &bill, bool changeSalePrices);
    // Saves a checked contract as a draft under a new number, replacing the draft it was loaded
    // from. Returns the draft's number.
    QString saveDraft(const StockInBill &bill);
    // The lines of a draft in key order; column 22 stays empty, the draft stays saved.
    LoadedBill loadDraft(const QString &number, int maxLines);
    // The purchase plan as lines: planned quantity, prices "0", the sales quantity in column 22.
    LoadedBill loadPlan(int maxLines);
    // The staging rows a storing left under a number.
    void discardStaging(const QString &number);

    // Every line of a stored contract with what is still to receive as its quantity.
    ReplayedContract loadContract(const QString &number, int maxLines);
    // Re-saves a replayed contract under its own number. A grid line that still holds the drug of
    // the contract line it was loaded from updates that line in place (its key and received
    // quantity stay, the contracted quantity becomes received + typed); a contract line no grid
    // line keeps stays closed at its received quantity, or goes when nothing was received; other
    // grid lines become new contract lines. The contract is then not approved.
    void resave(const QString &number, const StockInBill &bill, const QHash<int, ContractLineRef> &lineOfRow, bool changeSalePrices);

private:
    QString allocateNumber();
    void updateSalePrices(const StockInBill &bill);
    void stageLines(const StockInBill &bill, const QList<StockInLine> &lines, const QString &number);
    void copyStagedLines(const QString &number);
};

} // namespace qwn
