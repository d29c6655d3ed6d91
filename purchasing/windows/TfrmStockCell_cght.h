#pragma once

#include "purchasing/ContractPosting.h"
#include "purchasing/PurchaseBillWindow.h"

#include <functional>

namespace qwn {

class Report;

// The purchase contract "采购合同": lines typed into the bill grid, taken from a draft or from the
// purchase plan, stored under an "HT" number for approval and receipt, printed as the purchase
// list. Column 22 holds the plan's sales quantity. The statements live in ContractPosting.
class TfrmStockCell_cght : public PurchaseBillWindow
{
    Q_OBJECT

public:
    explicit TfrmStockCell_cght(const WindowContext &context);

    // The window's number (billNumber()): provisional "QR" when shown, a new "HT" number at each
    // storing attempt and draft saving, after the draft picker and the plan.

    // How a prepared purchase list is shown: the modal preview, unless a test looks at it.
    std::function<void(Report &)> showReport;

    virtual void store();    // 保 存(F5)
    void postBill() override { store(); }
    bool saveDraft() override; // 存入草稿(F7); true when the contract was saved
    void loadDraft() override; // 提取草稿(F8)
    void loadPlan();         // 采购计划(F9)
    void printBill() override; // 补打印, and after a storing with the print box ticked

protected:
    // The replay's window: no drafts, no plan, no question on closing.
    TfrmStockCell_cght(const WindowContext &context, bool replay);

    void keyPressEvent(QKeyEvent *event) override;
    bool fillLineFromPicker(StockInLine &line) override;
    void discardStaging() override;
    void firstShow() override;

    StockInBill gatherBill() const;
    // After a storing or re-saving: the grid emptied, the totals kept for the print, the print or
    // the notice.
    void afterStoring(const QString &number);

    ContractPosting m_posting;
    QPushButton *m_saveButton; // 保 存(F5)
};

} // namespace qwn
