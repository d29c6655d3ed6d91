#pragma once

#include "common/widgets/DraftPickerDialog.h"
#include "common/widgets/WindowContext.h"

namespace qwn {

// What the draft list reads and writes of the window that opens it: the wholesale order and the
// out-stock bill window keep their drafts in one table and answer through this.
class OutStockDraftOwner
{
public:
    virtual ~OutStockDraftOwner() = default;
    // The bill's title (lTitle): "采购退货单" lists the purchase-return drafts.
    virtual QString draftOwnerTitle() const = 0;
    // The number of the draft last under the cursor, and whether it was chosen.
    virtual void setDraftBillID(const QString &number) = 0;
    virtual void setDraftChosen(bool chosen) = 0;
};

// "草稿提取": the saved drafts of out-stock bills (owner kind 1: "QT", or "CT" for purchase
// returns) or of wholesale orders (any other kind: "XK"), with the lines of the one under the
// cursor; Delete removes a draft after "确定删除此单？".
class TfrmOutStockCaoGao : public DraftPickerDialog
{
    Q_OBJECT

public:
    TfrmOutStockCaoGao(const WindowContext &context, OutStockDraftOwner *owner, QWidget *parent);

    int FOwnerKind = 2;

    // Shows the list modally and tells the owner what was chosen.
    int exec() override;

protected:
    Sql billSql() const override;
    Sql linesSql(const QString &number) const override;
    QString numberField() const override { return QStringLiteral("OutStock_ID"); }
    void deleteCurrent() override;

private:
    WindowContext m_context;
    OutStockDraftOwner *m_owner;
};

} // namespace qwn
