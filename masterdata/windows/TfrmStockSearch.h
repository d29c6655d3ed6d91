#pragma once

#include "masterdata/SearchPickerDialog.h"

#include <optional>

namespace qwn {

// The batch the stock search picker took.
struct PickedBatch
{
    int drugId = 0;
    int stockId = 0;
};

// The stock search picker "库存药品信息": the wholesale sales order and the out-stock bill choose
// a batch with stock from viewStock with it. The caller puts the text typed in its grid cell into
// the search box and shows the picker (pick()), which returns the batch chosen (nothing when none
// was). The logged-in user's hidden-invoice code keeps its batches out of every search.
class TfrmStockSearch : public SearchPickerDialog
{
    Q_OBJECT

public:
    explicit TfrmStockSearch(const WindowContext &context, QWidget *owner = nullptr);

    // Shows the picker modally; the batch chosen, nothing when the picker was left without one.
    std::optional<PickedBatch> pick();
    // The choice of the current or last showing (each showing starts without one).
    std::optional<PickedBatch> picked() const { return m_picked; }

protected:
    Sql searchSql(SearchUse use, const Sql &condition) const override;
    Sql listAllSql(const Sql &columns) const override;
    void clearPicked() override;
    void confirm() override;

private:
    QString m_invoiceNo;
    std::optional<PickedBatch> m_picked;
};

} // namespace qwn
