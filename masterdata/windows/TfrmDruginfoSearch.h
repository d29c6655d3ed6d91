#pragma once

#include "masterdata/SearchPickerDialog.h"

#include <optional>

namespace qwn {

// The drug the drug picker took.
struct PickedDrug
{
    int drugId = 0;
};

// The drug picker "药品信息": purchasing windows choose a drug of the dictionary with it while a
// bill line is typed. The caller puts the text of its grid cell into the search box and shows the
// picker (pick()), which returns the drug chosen (nothing when none was). A drug waiting for its first-sale approval is refused; a drug no longer used shows grey
// and can still be chosen. "新增" opens the drug editor to add a missing drug on the spot.
class TfrmDruginfoSearch : public SearchPickerDialog
{
    Q_OBJECT

public:
    explicit TfrmDruginfoSearch(const WindowContext &context, QWidget *owner = nullptr);

    // Shows the picker modally; the drug chosen, nothing when the picker was left without one.
    std::optional<PickedDrug> pick();
    // The choice of the current or last showing (each showing starts without one).
    std::optional<PickedDrug> picked() const { return m_picked; }

protected:
    Sql searchSql(SearchUse use, const Sql &condition) const override;
    Sql listAllSql(const Sql &columns) const override;
    void clearPicked() override;
    void confirm() override;

private:
    void addDrug(); // 新增

    std::optional<PickedDrug> m_picked;
};

} // namespace qwn
