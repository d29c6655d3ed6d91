#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "selling/TfrmOutStockCaoGao.h"
#include "selling/WholeSaleOrder.h"

#include <QList>
#include <QPair>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

namespace qwn {

class Report;
class TVexaStringGrid;

// The wholesale sales order "销售开单": batches sold to a customer from the bill grid, posted into
// the sales lines with the customer's ledger, kept as drafts in the out-stock draft table, and
// printed. The statements live in WholeSaleOrder; this window gathers the order, asks the
// questions and shows the outcome.
class TfrmWholeSaleCell : public TMDIChild, public OutStockDraftOwner
{
    Q_OBJECT

public:
    explicit TfrmWholeSaleCell(const WindowContext &context);

    TVexaStringGrid *grid() const { return m_grid; }
    // FDraftBillID: made at show, at each posting, draft saving and draft take-up; the posted
    // number after a posting (补打印单据 prints it).
    QString billNumber() const { return m_billNumber; }
    // The customer key the order posts with.
    int customerId() const { return m_customerId; }

    // How a prepared order is shown: the modal preview, unless a test looks at it.
    std::function<void(Report &)> showReport;

    void postOrder();      // 开 单(F5)
    void clearOrder();     // 清  除(F4), after its question
    bool saveDraft();      // 存入草稿(F7); true when the order was saved
    void loadDraft();      // 提取草稿(F8)
    void printOrder();     // 补打印单据, and after a posting with the print box ticked
    void openLinePicker(); // 修  改, double click, the "..." of columns 1, 2 and 12
    void deleteLine();     // 删  除
    void pickCustomer();   // the customer box's "...", double click and Enter

    // OutStockDraftOwner
    QString draftOwnerTitle() const override { return QString(); }
    void setDraftBillID(const QString &number) override { m_billNumber = number; }
    void setDraftChosen(bool chosen) override { m_draftChosen = chosen; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildFooter();
    void loadLists();
    void makeBillNumber();

    // The grid's steps.
    void selectCell(int column, int row);
    void cellEdited(int column, int row);
    void enterInGrid(int column, int row);
    void updateTotals();
    void pickBatch();
    void openPriceLookUp();
    void setLinePrice(int row, const QString &price);

    SaleOrderLine lineAt(int row) const;
    void putLine(const SaleOrderLine &line);
    QList<SaleOrderLine> orderLines() const;
    SaleOrder gatherOrder() const;
    void emptyOrder();
    void refuse(const SaleOrderCheck &check);
    void leaveCustomer();
    void setCustomerHint();
    bool customerNamed() const;
    void cashEdited();
    bool cashLeft();

    WindowContext m_context;
    WholeSaleOrder m_order;

    QDateEdit *m_date;
    QLineEdit *m_customer;
    QToolButton *m_customerButton;
    QComboBox *m_warehouse;
    QLineEdit *m_memo;
    QComboBox *m_salesman;
    QLineEdit *m_typedNumber;
    QLineEdit *m_operator;
    TVexaStringGrid *m_grid;
    QLineEdit *m_historyPrice;
    QLineEdit *m_drugStock;
    QLineEdit *m_batchStock;
    QLineEdit *m_totalQuantity;
    QLineEdit *m_totalMoney;
    QLineEdit *m_cash;
    QLineEdit *m_change;
    QCheckBox *m_printBox;
    QAction *m_reprint;

    QList<QPair<QString, QString>> m_salesmen; // FSalesmanIDs: UserName = UserID
    QString m_billNumber;
    bool m_draftChosen = false;
    QString m_loadedDraft;     // the draft the order came from; it goes when the order is posted or saved
    int m_customerId = 0;      // this window's own current customer
    QString m_checkedCustomer; // the name the key was last looked up for
    QString m_printTotalCount; // FPrintTotalCount, FPrintTotalMoney
    QString m_printTotalMoney;
    bool m_shown = false;
    bool m_inPicker = false;
};

} // namespace qwn
