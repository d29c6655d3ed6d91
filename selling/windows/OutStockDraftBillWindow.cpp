#include "selling/OutStockDraftBillWindow.h"

#include "masterdata/TfrmStockSearch.h"

namespace qwn {

OutStockDraftBillWindow::OutStockDraftBillWindow(const WindowContext &context, int draftKind)
    : BillGridWindow(context), m_draftKind(draftKind)
{
}

void OutStockDraftBillWindow::loadDraft()
{
    {
        TfrmOutStockCaoGao picker(m_context, this, this);
        picker.FOwnerKind = m_draftKind;
        picker.exec();
    }
    if (m_draftChosen) {
        // Whatever comes of the new draft, the lines of the one loaded before are gone from the
        // bill: posting must not take that draft away with it.
        m_grid->clearLines();
        m_loadedDraft.clear();
        const QString number = m_billNumber.trimmed();
        if (takeDraft(number))
            m_loadedDraft = number;
        afterPicker();
    }
    makeBillNumber();
}

bool OutStockDraftBillWindow::pickStockBatch(int row, PickedBatch &picked)
{
    if (row < 1 || m_inPicker)
        return false;
    m_inPicker = true;
    TfrmStockSearch picker(m_context, this);
    picker.setSearchText(m_grid->searchText());
    picked = picker.pick().value_or(PickedBatch());
    return true;
}

} // namespace qwn
