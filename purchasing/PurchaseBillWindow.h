#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/TVexaStringGrid.h"
#include "common/widgets/WindowContext.h"
#include "purchasing/StockInPosting.h"

#include <QList>
#include <QPair>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qwn {

// What tells the purchase bill windows apart on the screen: names and texts, grid column 22, the
// print box's setting and the module whose rights hide columns.
struct PurchaseBillShape
{
    QString objectName;
    QString caption;
    QString title;     // the title label, lTitle
    QString pageTitle; // the page holding the grid
    QString dateLabel;
    BillGridColumn column22;
    QString printBoxText;
    QString printerKey;   // system/<key> in Ziva.Ini: "0" unticks the print box
    QString rightsModule; // GetFormRights
    bool gridMenu = true; // export, import and line moves
};

// The window of a purchase bill entered on the bill grid: the stock-in bill and the purchase
// contract with its replay. It holds the header boxes (date, supplier, warehouse, memo, handler),
// the grid with its look-ups, recalculation, totals and line picker, the footer with the totals,
// the buttons all of them share and the print box, the supplier box and the question on closing.
// A derived window adds its own buttons, keys, statements and print.
class PurchaseBillWindow : public TMDIChild
{
    Q_OBJECT

public:
    TVexaStringGrid *grid() const { return m_grid; }

    void openLinePicker(); // 修  改, double click, the "..." of columns 1 and 2
    void deleteLine();     // 删  除
    virtual bool saveDraft() { return false; }
    virtual void printBill() {}

protected:
    PurchaseBillWindow(const WindowContext &context, const PurchaseBillShape &shape);

    // Fills a line from the window's picker; false when nothing was chosen. The drug picker here.
    virtual bool fillLineFromPicker(StockInLine &line);
    // The bill's staging rows left under its number, removed by "放弃保存退出".
    virtual void discardStaging() {}
    virtual void emptyBill();

    // The derived window's buttons between "退 出" and the print box.
    void addActionButtons(const QList<QWidget *> &buttons);
    QPushButton *footerButton(const QString &text, const char *name);

    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void loadLists();
    void refreshSuppliers();
    void updateTotals();
    StockInLine lineAt(int row) const;
    void putLine(const StockInLine &line);
    QList<StockInLine> billLines() const;
    void afterPicker();
    void refuse(const StockInCheck &check);
    void clearAfterQuestion();
    bool mayChangePrices() const;
    int keyIn(const QList<QPair<QString, int>> &list, const QString &name) const;
    // The header and the lines as the statements take them.
    void gatherInto(StockInBill &bill) const;
    void putLoaded(const LoadedBill &loaded);
    // The shown window's first steps: the lists, and what the derived window does then.
    virtual void firstShow() {}

    WindowContext m_context;
    PurchaseBillShape m_shape;

    QLabel *m_title;
    QGridLayout *m_headerGrid;
    QDateEdit *m_date;
    QLineEdit *m_supplier;
    QToolButton *m_supplierButton;
    QComboBox *m_warehouse;
    QLineEdit *m_memo;
    QComboBox *m_handler;
    TVexaStringGrid *m_grid;
    QLineEdit *m_stockFigure;
    QLineEdit *m_totalQuantity;
    QLineEdit *m_totalMoney;
    QLineEdit *m_totalTaxMoney;
    QCheckBox *m_printBox;
    QAction *m_reprint;
    QWidget *m_footer;
    QVBoxLayout *m_footerLayout;
    QList<QPushButton *> m_sharedButtons; // 修  改, 删  除, 清  除(F4), 退 出

    QList<QPair<QString, int>> m_suppliers;
    QList<QPair<QString, int>> m_warehouses;
    QString m_lastShelfLife; // of the drug looked up last; empty after a contract line or a supplier
    QString m_keptTaxTotal;  // the totals of the last posting, for its print
    QString m_keptTotal;
    bool m_inPicker = false;

private:
    QWidget *buildHeader();
    QWidget *buildFooter();
    void applyRights();
    void selectCell(int column, int row);
    void cellEdited(int column, int row);
    void enterInGrid(int column, int row);
    void pickSupplier();
    void leaveSupplier();

    bool m_shown = false;
};

} // namespace qwn
