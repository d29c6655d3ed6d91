#pragma once

#include "masterdata/SearchPickerDialog.h"

namespace qwn {

// The stock search picker "库存药品信息": the wholesale sales order and the out-stock bill choose
// a batch with stock from viewStock with it. The caller puts the text typed in its grid cell into
// the search box, shows the picker modally and reads gPickedStockID and gPickedDrugID (0: nothing
// chosen). The logged-in user's hidden-invoice code keeps its batches out of every search.
class TfrmStockSearch : public SearchPickerDialog
{
    Q_OBJECT

public:
    explicit TfrmStockSearch(const WindowContext &context, QWidget *owner = nullptr);

protected:
    QString searchSql(int top, const QString &condition) const override;
    QString listAllSql(const QStringList &fields) const override;
    void clearPicked() override;
    void confirm() override;

private:
    QString m_invoiceNo;
};

} // namespace qwn
