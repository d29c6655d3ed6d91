#pragma once

#include "masterdata/SearchPickerDialog.h"
#include "purchasing/PlanPick.h"

#include <optional>

class QSpinBox;

namespace qwn {

// The purchase plan's drug picker "药品信息": every drug of the dictionary with its limits and
// current stock (-1: never bought), and the planned quantity, proposed from the current row.
// On 确 定 the chosen drug is returned (pick()) with the planned quantity. The button in the
// search box lists a category of the numbering tree.
class TfrmDruginfoSearchCaiGou : public SearchPickerDialog
{
    Q_OBJECT

public:
    explicit TfrmDruginfoSearchCaiGou(const WindowContext &context, QWidget *owner = nullptr);

    QSpinBox *quantityBox() const { return m_quantity; }

    // Shows the picker modally; the drug chosen, nothing when the picker was left without one.
    std::optional<PlannedDrug> pick();
    // The choice of the current or last showing (each showing starts without one).
    std::optional<PlannedDrug> picked() const { return m_picked; }
    void pickCategory(); // the button inside the search box

protected:
    Sql searchSql(SearchUse use, const Sql &condition) const override;
    Sql listAllSql(const Sql &columns) const override;
    void clearPicked() override;
    void confirm() override;

private:
    void suggestQuantity();

    QSpinBox *m_quantity;
    std::optional<PlannedDrug> m_picked;
};

} // namespace qwn
