#pragma once

#include "inventory/OutStockPosting.h"
#include "selling/OutStockDraftBillWindow.h"

#include <QList>
#include <QPair>

#include <functional>

class QComboBox;
class QLabel;

namespace qwn {

class Report;

// "药品出库管理": other out-stock bills ("其它出库单", QT) and purchase returns ("采购退货单",
// CT) entered on the bill grid from stock batches, parked as drafts and posted. The menu chooses
// the kind by the text of lTitle. The statements live in OutStockPosting and OutStockLookups;
// this window gathers the bill, asks the questions and shows the outcome.
class TfrmOutStockCell : public OutStockDraftBillWindow
{
    Q_OBJECT

public:
    explicit TfrmOutStockCell(const WindowContext &context);

    bool isPurchaseReturn() const;

    // How a prepared bill list is shown: the modal preview, unless a test looks at it.
    std::function<void(Report &)> showReport;

    void postBill() override;       // 出  库(F5)
    bool saveDraft() override;      // 存入草稿(F7); true when the bill was saved
    void printBill();               // 补打印, and after a posting with the print box ticked
    void openLinePicker() override; // 修  改, double click, the "..." of columns 1 and 2

    // The title tells the draft list whether purchase returns are listed.
    QString draftOwnerTitle() const override;

protected:
    bool event(QEvent *event) override;
    void loadLists() override;
    QString numberPrefix() const override;
    bool takeDraft(const QString &number) override;

private:
    QWidget *buildHeader();
    QWidget *buildFooter();
    void refreshSuppliers();

    void selectCell(int column, int row) override;
    void cellEdited(int column, int row) override;
    void enterInGrid(int column, int row) override;
    void updateTotals();

    OutStockLine lineAt(int row) const { return gridLine<OutStockLine>(row); }
    QList<OutStockLine> billLines() const { return gridLines<OutStockLine>(OutStockColumn::StockId); }
    OutStockBill gatherBill() const;
    void emptyBill() override;
    void refuse(const OutStockCheck &check);
    void pickSupplier();
    void leaveSupplier();

    OutStockPosting m_posting;

    QLabel *m_title;
    QLineEdit *m_supplier;
    QComboBox *m_warehouse;
    QLineEdit *m_memo;
    QComboBox *m_handler;
    QComboBox *m_outType;
    QLineEdit *m_stockTotal;
    QLineEdit *m_batchAmount;
    QLineEdit *m_totalMoney;
    QLineEdit *m_totalTaxMoney;

    QList<QPair<QString, int>> m_suppliers;
    QList<QPair<QString, int>> m_warehouses;
    QString m_postedTotalTaxed;
    QString m_postedTotal;
};

} // namespace qwn
