#pragma once

#include "data/Sql.h"

#include <QString>

namespace qwn {

class SocketConnection;

// A line of an approved contract chosen in the contract-line picker: its drug and its
// Stock_cght key.
struct PickedContractLine
{
    int drugId = 0;
    int lineId = 0;
};

// The saved bills that the stock-in and the contract take back through their pickers: the drafts
// of either (listed, shown and deleted) and the open lines of approved contracts, without
// widgets. Every typed text (a supplier name, a bill number taken from a list) is a quoted value.
namespace SavedBills {

// The saved drafts of the stock-in's mode (CR or QR), one row a draft.
Sql draftBills(bool purchase);
Sql draftLines(const QString &number);
// Deletes a saved draft of the stock-in; throws DataError.
void deleteDraft(SocketConnection &connection, const QString &number);

// The saved drafts of the purchase contract (HT), one row a draft, and their lines.
Sql contractDraftBills();
Sql contractDraftLines(const QString &number);
// Deletes a saved draft of the purchase contract; throws DataError.
void deleteContractDraft(SocketConnection &connection, const QString &number);

// Approved contracts with at least one open line (not done, something still to receive), of one
// supplier when the name is not empty.
Sql contractBills(const QString &supplier);
Sql contractLines(const QString &number);

// The contract-line picker: one search condition (of pickerSearchCondition) among the open lines
// of approved contracts, the supplier's only when one is named; every open line in the columns.
Sql contractLineSearch(int top, const Sql &condition, const QString &supplier);
Sql contractLineListAll(const Sql &columns, const QString &supplier);
// One contract line by its key, as the line picker fills a bill line from it.
Sql contractLineByKey(int stockId);

} // namespace SavedBills

} // namespace qwn
