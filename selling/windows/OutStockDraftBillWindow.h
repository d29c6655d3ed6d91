#pragma once

#include "common/widgets/BillGridWindow.h"
#include "selling/TfrmOutStockCaoGao.h"

namespace qwn {

struct PickedBatch;

// The bill windows whose drafts share the out-stock draft table (the out-stock bill with the
// purchase return, and the wholesale order): they answer the draft list, take a chosen draft's
// lines into the grid, and number the bill when it is shown and after each draft take-up.
class OutStockDraftBillWindow : public BillGridWindow, public OutStockDraftOwner
{
    Q_OBJECT

public:
    // 提取草稿(F8): the draft list; a chosen draft's lines replace the bill's.
    void loadDraft() override;

    // The draft list's answers.
    QString draftOwnerTitle() const override { return QString(); }
    void setDraftBillID(const QString &number) override { m_billNumber = number; }
    void setDraftChosen(bool chosen) override { m_draftChosen = chosen; }

protected:
    // draftKind tells the draft list whose drafts to list (TfrmOutStockCaoGao::FOwnerKind).
    OutStockDraftBillWindow(const WindowContext &context, int draftKind);

    void firstShow() override { makeBillNumber(); }
    void makeBillNumber() { takeNewBillNumber(numberPrefix()); }
    // The prefix of the bill's numbers.
    virtual QString numberPrefix() const = 0;
    // Reads the draft numbered number into the header and the grid (takeLoaded); true when its
    // lines were put there.
    virtual bool takeDraft(const QString &number) = 0;
    // The stock batch picker on the grid's search text for row: false, and nothing opened, when
    // row holds no line or a picker is open already; else m_inPicker is set (the caller clears it
    // when the line is filled) and picked holds the choice (stockId 0: nothing chosen).
    bool pickStockBatch(int row, PickedBatch &picked);

private:
    int m_draftKind;
    bool m_draftChosen = false;
};

} // namespace qwn
