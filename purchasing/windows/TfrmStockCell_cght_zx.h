#pragma once

#include "purchasing/TfrmStockCell_cght.h"

class QLabel;

namespace qwn {

// "采购合同【单据再现】": a stored contract not yet approved, loaded with what is still to receive,
// changed and saved again under its own number. Opened by the approval window, which owns it,
// and shown modally; it asks nothing on closing.
class TfrmStockCell_cght_zx : public TfrmStockCell_cght
{
    Q_OBJECT

public:
    TfrmStockCell_cght_zx(const WindowContext &context, const QString &number, QWidget *owner);

    void store() override; // 保 存(F5): the re-save
    void toggleFixedColumns(); // the panel "◆" / "◇"
    QLabel *fixedColumnsPanel() const { return m_fixedPanel; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void firstShow() override;

private:
    void loadContract();

    QLabel *m_fixedPanel;
    QHash<int, ContractLineRef> m_lineOfRow;
};

} // namespace qwn
