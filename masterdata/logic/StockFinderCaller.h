#pragma once

#include <QString>

namespace qwn {

// A window that takes a stock batch from the stock finder (the wholesale cash sale, the loss and
// overflow bill). Before showing the finder it sets FEditLine, and for a changed line
// FPickStockID, FPickAmount and the line's price; the finder writes the chosen batch back into
// these fields and sets FBatchPicked. The caller adds or changes its line only when FBatchPicked
// is true afterwards.
struct StockFinderCaller
{
    virtual ~StockFinderCaller() = default;

    QString FCurBillID;      // the bill being entered; its SaleTemp lines count as already taken
    bool FEditLine = false;  // the current line is being changed (false: a new line)
    int FPickStockID = 0;
    int FPickDrugID = 0;
    QString FPickDrugName;
    QString FPickDrugSpec;
    QString FPickManufacturer;
    double FPickAmount = 0;
    double FPickPrice = 0;    // the cash sale's sale price; the loss/overflow bill's purchase price
    double FPickInPrice = 0;  // the cash sale: the batch's purchase price
    double FPickBoxPrice = 0; // the loss/overflow bill: the price box
    double FPickMoney = 0;
    bool FBatchPicked = false;
};

// The callers' names for themselves (the finder's FCallerMode).
inline const QString kCallerRetailpf = QStringLiteral("RETAILPF");       // wholesale cash sale
inline const QString kCallerLossBill = QStringLiteral("LOSEOVER-BS");    // loss bill
inline const QString kCallerOverflowBill = QStringLiteral("LOSEOVER-BY"); // overflow bill

} // namespace qwn
