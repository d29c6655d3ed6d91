#pragma once

#include "selling/OutStockDraftBillWindow.h"
#include "selling/WholeSaleOrder.h"

#include <QList>
#include <QPair>

#include <functional>

class QComboBox;

namespace qwn {

class Report;

// The wholesale sales order "销售开单": batches sold to a customer from the bill grid, posted into
// the sales lines with the customer's ledger, kept as drafts in the out-stock draft table, and
// printed. The statements live in WholeSaleOrder; this window gathers the order, asks the
// questions and shows the outcome.
class TfrmWholeSaleCell : public OutStockDraftBillWindow
{
    Q_OBJECT

public:
    explicit TfrmWholeSaleCell(const WindowContext &context);

    // The customer key the order posts with.
    int customerId() const { return m_customerId; }

    // How a prepared order is shown: the modal preview, unless a test looks at it.
    std::function<void(Report &)> showReport;

    void postOrder();               // 开 单(F5)
    void postBill() override { postOrder(); }
    bool saveDraft() override;      // 存入草稿(F7); true when the order was saved
    void printOrder();              // 补打印单据, and after a posting with the print box ticked
    void openLinePicker() override; // 修  改, double click, the "..." of columns 1, 2 and 12
    void pickCustomer();            // the customer box's "...", double click and Enter

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void loadLists() override;
    QString numberPrefix() const override { return WholeSaleOrder::prefix(); }
    bool takeDraft(const QString &number) override;

private:
    QWidget *buildHeader();
    QWidget *buildFooter();

    // The grid's steps.
    void selectCell(int column, int row) override;
    void cellEdited(int column, int row) override;
    void enterInGrid(int column, int row) override;
    void updateTotals();
    void pickBatch();
    void openPriceLookUp();
    void setLinePrice(int row, const QString &price);

    SaleOrderLine lineAt(int row) const { return gridLine<SaleOrderLine>(row); }
    QList<SaleOrderLine> orderLines() const { return gridLines<SaleOrderLine>(WholeSaleColumn::StockId); }
    SaleOrder gatherOrder() const;
    void emptyBill() override;
    void refuse(const SaleOrderCheck &check);
    void leaveCustomer();
    void setCustomerHint();
    bool customerNamed() const;
    void cashEdited();
    bool cashLeft();

    WholeSaleOrder m_order;

    QLineEdit *m_customer;
    QComboBox *m_warehouse;
    QLineEdit *m_memo;
    QComboBox *m_salesman;
    QLineEdit *m_typedNumber;
    QLineEdit *m_operator;
    QLineEdit *m_historyPrice;
    QLineEdit *m_drugStock;
    QLineEdit *m_batchStock;
    QLineEdit *m_totalMoney;
    QLineEdit *m_cash;
    QLineEdit *m_change;

    QList<QPair<QString, QString>> m_salesmen; // FSalesmanIDs: UserName = UserID
    int m_customerId = 0;      // this window's own current customer
    QString m_checkedCustomer; // the name the key was last looked up for
    QString m_printTotalCount; // FPrintTotalCount, FPrintTotalMoney
    QString m_printTotalMoney;
};

} // namespace qwn
