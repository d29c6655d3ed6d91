#pragma once

#include "masterdata/SearchPickerDialog.h"

namespace qwn {

// The drug picker "药品信息": purchasing windows choose a drug of the dictionary with it while a
// bill line is typed. The caller puts the text of its grid cell into the search box, shows the
// picker modally and reads gPickedDrugID (0: nothing chosen). A drug waiting for its first-sale
// approval is refused; a drug no longer used shows grey and can still be chosen. "新增" opens the
// drug editor to add a missing drug on the spot.
class TfrmDruginfoSearch : public SearchPickerDialog
{
    Q_OBJECT

public:
    explicit TfrmDruginfoSearch(const WindowContext &context, QWidget *owner = nullptr);

protected:
    QString searchSql(int top, const QString &condition) const override;
    QString listAllSql(const QStringList &fields) const override;
    void clearPicked() override;
    void confirm() override;

private:
    void addDrug(); // 新增
};

} // namespace qwn
