#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "purchasing/StockInPosting.h"

#include <QList>
#include <QPair>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qwn {

class Report;
class TVexaStringGrid;

// The stock-in bill "药品采购入库管理": lines typed into the bill grid or taken from a draft or an
// approved contract, posted into stock batches with the supplier's payable. The menu opens it in
// one of two modes by the text of lTitle: "采购入库单" (CR bills, with payable and register) or
// "其它入库单" (QR bills). The statements and the posting live in StockInPosting and
// StockInLookups; this window gathers the bill, asks the questions and shows the outcome.
class TfrmStockCell : public TMDIChild
{
    Q_OBJECT

public:
    explicit TfrmStockCell(const WindowContext &context);

    TVexaStringGrid *grid() const { return m_grid; }
    bool isPurchase() const;
    // The bill number: made at show, at each posting attempt and draft saving, after each draft
    // or contract picker; the posted number after a posting (补打印 prints it).
    QString billNumber() const { return m_billNumber; }

    // How a prepared purchase list is shown: the modal preview, unless a test looks at it.
    std::function<void(Report &)> showReport;

    void postBill();        // 入  库(F5)
    void clearBill();       // 清  除(F4), after its question
    void loadContract();    // 选择合同(F6)
    bool saveDraft();       // 存入草稿(F7); true when the bill was saved
    void loadDraft();       // 提取草稿(F8)
    void printBill();       // 补打印, and after a posting with the print box ticked
    void openLinePicker();  // 修  改, double click, the "..." of columns 1 and 2
    void deleteLine();      // 删  除
    void toggleContractMode();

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

    // The grid's steps.
    void selectCell(int column, int row);
    void cellEdited(int column, int row);
    void enterInGrid(int column, int row);
    void updateTotals();
    void resolveImportedLines();

    StockInLine lineAt(int row) const;
    void putLine(const StockInLine &line);
    QList<StockInLine> billLines() const;
    StockInBill gatherBill() const;
    void putLoaded(const LoadedBill &loaded);
    void afterPicker();
    void emptyBill();
    void refuse(const StockInCheck &check);
    void pickSupplier();
    void leaveSupplier();
    bool mayChangePrices() const;
    int keyIn(const QList<QPair<QString, int>> &list, const QString &name) const;

    WindowContext m_context;
    StockInPosting m_posting;

    QLabel *m_title;
    QDateEdit *m_date;
    QLineEdit *m_supplier;
    QToolButton *m_supplierButton;
    QComboBox *m_warehouse;
    QLineEdit *m_memo;
    QComboBox *m_handler;
    QLineEdit *m_contractNo;
    QLabel *m_contractMode;
    QWidget *m_contractEllipse;
    TVexaStringGrid *m_grid;
    QLineEdit *m_stockFigure;
    QLineEdit *m_totalQuantity;
    QLineEdit *m_totalMoney;
    QLineEdit *m_totalTaxMoney;
    QCheckBox *m_printBox;
    QAction *m_reprint;

    QList<QPair<QString, int>> m_suppliers;
    QList<QPair<QString, int>> m_warehouses;
    QString m_billNumber;
    QString m_loadedDraft;  // the draft the bill came from; it goes when the bill is posted or saved
    QString m_lastShelfLife; // of the drug looked up last; empty after a contract line or a supplier
    QString m_keptTaxTotal;  // the totals of the last posting, for its print
    QString m_keptTotal;
    bool m_shown = false;
    bool m_inPicker = false;
};

} // namespace qwn
