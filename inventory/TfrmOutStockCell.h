#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "inventory/OutStockPosting.h"
#include "selling/TfrmOutStockCaoGao.h"

#include <QList>
#include <QPair>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qwn {

class Report;
class TVexaStringGrid;

// "药品出库管理": other out-stock bills ("其它出库单", QT) and purchase returns ("采购退货单",
// CT) entered on the bill grid from stock batches, parked as drafts and posted. The menu chooses
// the kind by the text of lTitle. The statements live in OutStockPosting and OutStockLookups;
// this window gathers the bill, asks the questions and shows the outcome.
class TfrmOutStockCell : public TMDIChild, public OutStockDraftOwner
{
    Q_OBJECT

public:
    explicit TfrmOutStockCell(const WindowContext &context);

    TVexaStringGrid *grid() const { return m_grid; }
    bool isPurchaseReturn() const;
    // The current bill number; after a posting the posted one, which 补打印 prints.
    QString billNumber() const { return m_billNumber; }

    // How a prepared bill list is shown: the modal preview, unless a test looks at it.
    std::function<void(Report &)> showReport;

    void postBill();       // 出  库(F5)
    void clearBill();      // 清  除(F4), after its question
    bool saveDraft();      // 存入草稿(F7); true when the bill was saved
    void loadDraft();      // 提取草稿(F8)
    void printBill();      // 补打印, and after a posting with the print box ticked
    void openLinePicker(); // 修  改, double click, the "..." of columns 1 and 2
    void deleteLine();     // 删  除

    // The draft list's answers.
    QString draftOwnerTitle() const override;
    void setDraftBillID(const QString &number) override { m_billNumber = number; }
    void setDraftChosen(bool chosen) override { m_draftChosen = chosen; }

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildFooter();
    void applyRights();
    void loadLists();
    void refreshSuppliers();
    void makeBillNumber();

    void selectCell(int column, int row);
    void cellEdited(int column, int row);
    void enterInGrid(int column, int row);
    void updateTotals();

    OutStockLine lineAt(int row) const;
    void putLine(const OutStockLine &line);
    QList<OutStockLine> billLines() const;
    OutStockBill gatherBill() const;
    void emptyBill();
    void refuse(const OutStockCheck &check);
    void pickSupplier();
    void leaveSupplier();
    int keyIn(const QList<QPair<QString, int>> &list, const QString &name) const;

    WindowContext m_context;
    OutStockPosting m_posting;

    QLabel *m_title;
    QDateEdit *m_date;
    QLineEdit *m_supplier;
    QToolButton *m_supplierButton;
    QComboBox *m_warehouse;
    QLineEdit *m_memo;
    QComboBox *m_handler;
    QComboBox *m_outType;
    TVexaStringGrid *m_grid;
    QLineEdit *m_stockTotal;
    QLineEdit *m_batchAmount;
    QLineEdit *m_totalQuantity;
    QLineEdit *m_totalMoney;
    QLineEdit *m_totalTaxMoney;
    QCheckBox *m_printBox;
    QAction *m_reprint;

    QList<QPair<QString, int>> m_suppliers;
    QList<QPair<QString, int>> m_warehouses;
    QString m_billNumber;
    QString m_loadedDraft; // the draft the lines came from; it goes when the bill is posted or saved
    QString m_postedTotalTaxed;
    QString m_postedTotal;
    bool m_draftChosen = false;
    bool m_shown = false;
    bool m_inPicker = false;
};

} // namespace qwn
