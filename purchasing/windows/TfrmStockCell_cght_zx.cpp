/*
 * Runs the replay of a stored contract as a dialog owned by the caller, with only the save button
 * and with the PassNo column hidden. firstShow places a corner panel over the grid and loads the
 * contract by the number given at construction. Loading fills m_lineOfRow, which links grid rows
 * to the stored contract lines. The re-save passes that map back so the changed lines are written
 * to the same contract under the same number. A click on the corner panel switches the grid
 * between one and five frozen columns.
 */
#include "purchasing/TfrmStockCell_cght_zx.h"

#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/DataError.h"
#include "platform/grid/GridColors.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qwn {

namespace {

using namespace StockInColumn;

// Shown while a single column is frozen.
const QString kLoose = QStringLiteral("◆");
// Shown while five columns are frozen.
const QString kFixed = QStringLiteral("◇");

// The panel over the grid's corner: a click on it is the window's to handle.
class CornerPanel : public QLabel
{
public:
    CornerPanel(QWidget *parent, std::function<void()> clicked) : QLabel(kLoose, parent), m_clicked(std::move(clicked))
    {
        setAlignment(Qt::AlignCenter);
        setAutoFillBackground(true);
    }

protected:
    // Any mouse release on the panel runs the callback.
    void mouseReleaseEvent(QMouseEvent *) override { m_clicked(); }

private:
    std::function<void()> m_clicked;
};

} // namespace

TfrmStockCell_cght_zx::TfrmStockCell_cght_zx(const WindowContext &context, const QString &number, QWidget *owner)
    : TfrmStockCell_cght(context, true)
{
    // The owner becomes the parent, but the Qt::Dialog flag keeps this a separate top-level
    // window.
    setParent(owner, Qt::Dialog);
    m_billNumber = number.trimmed();
    addActionButtons({m_saveButton});
    // Hidden for the replay only.
    m_grid->setGridColumnHidden(PassNo, true);
    m_fixedPanel = new CornerPanel(m_grid, [this] { toggleFixedColumns(); });
    m_fixedPanel->setObjectName(QStringLiteral("Panel3"));
    toggleFixedColumns();
    // Two calls end where they began, but with the panel painted and labelled: from 1 frozen
    // column the first call makes 5 and the second 1 again.
    toggleFixedColumns();
}

void TfrmStockCell_cght_zx::toggleFixedColumns()
{
    // Freezing happens when at most one column is frozen: 1 becomes 5, shown in the grid's
    // read-only colour with "◇"; 5 becomes 1, shown in cream with "◆".
    const bool fix = m_grid->fixedColumnCount() <= 1;
    m_grid->setFixedColumnCount(fix ? 5 : 1);
    const QColor cream(0xFF, 0xFB, 0xF0);
    const QColor color = fix ? m_grid->readOnlyColor() : cream;
    m_grid->setFixedColumnColor(color);
    QPalette palette = m_fixedPanel->palette();
    palette.setColor(QPalette::Window, color);
    m_fixedPanel->setPalette(palette);
    m_fixedPanel->setText(fix ? kFixed : kLoose);
    // Raised so the panel stays above the grid's header after repainting.
    m_fixedPanel->raise();
}

void TfrmStockCell_cght_zx::firstShow()
{
    // Over the corner of the grid, where the row numbers meet the titles.
    m_fixedPanel->setGeometry(m_grid->frameWidth(), m_grid->frameWidth(), m_grid->verticalHeader()->width(),
                              m_grid->horizontalHeader()->height());
    m_fixedPanel->raise();
    // The contract is loaded only when the window is first shown, after the panel is placed.
    loadContract();
}

void TfrmStockCell_cght_zx::loadContract()
{
    m_grid->clearLines();
    // The row map is cleared along with the grid, so no stale links survive a failed or refused
    // load.
    m_lineOfRow.clear();
    ReplayedContract contract;
    if (!reportDataError(this, [&] { contract = m_posting.loadContract(m_billNumber, m_context.login->gBillMaxRowLess1); }) || !contract.bill.found)
        return;
    if (contract.bill.tooMany) {
        MessageService::information(QStringLiteral("合同中的记录数已超本单，不能加载！"), QStringLiteral("提示"), this);
        return;
    }
    putLoaded(contract.bill);
    // Taken from the same load as the lines, so each grid row points to the contract line it came
    // from.
    m_lineOfRow = contract.lineOfRow;
    updateTotals();
}

void TfrmStockCell_cght_zx::store()
{
    if (!commitEditedDate())
        return;
    findNewSupplier();
    StockInBill bill = gatherBill();
    const StockInCheck check = ContractPosting::checkResaving(bill);
    if (refused(check))
        return;
    // No new number is taken: the re-save keeps the contract's own number.
    updateTotals();
    if (!confirmed(QStringLiteral("确定保存修改后的采购合同？"))
        || !posted([&] { m_posting.resave(m_billNumber, bill, m_lineOfRow, m_context.login->FInStockChangePrice == 1); }))
        return;
    // Cleared because afterStoring empties the grid that the map described.
    m_lineOfRow.clear();
    afterStoring(m_billNumber);
    // Closes right after a successful re-save; closing asks nothing.
    close();
}

void TfrmStockCell_cght_zx::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // These keys are swallowed here, so the base never sees them.
    case Qt::Key_F7: case Qt::Key_F8: case Qt::Key_F9: return; // the replay keeps no draft and takes no plan
    default: PurchaseBillWindow::keyPressEvent(event);
    }
}

void TfrmStockCell_cght_zx::closeEvent(QCloseEvent *event)
{
    // The replay keeps nothing of its own: closing asks nothing and removes nothing.
    QWidget::closeEvent(event);
}

} // namespace qwn
