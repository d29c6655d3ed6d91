#pragma once

#include "common/widgets/BillGridWindow.h"
#include "purchasing/PurchaseListPrint.h"
#include "purchasing/StockInPosting.h"

#include <QList>
#include <QPair>
#include <QPoint>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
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
// the buttons all of them share and the print box, and the supplier box.
// A derived window adds its own buttons, keys, statements and print.
class PurchaseBillWindow : public BillGridWindow
{
    Q_OBJECT

public:
    void openLinePicker() override; // 修  改, double click, the "..." of columns 1 and 2
    bool saveDraft() override { return false; }
    virtual void printBill() {}

protected:
    PurchaseBillWindow(const WindowContext &context, const PurchaseBillShape &shape);

    // Fills a line from the window's picker; false when nothing was chosen. The drug picker here.
    virtual bool fillLineFromPicker(StockInLine &line);
    void emptyBill() override;

    // The derived window's buttons between "退 出" and the print box.
    void addActionButtons(const QList<QWidget *> &buttons);
    QPushButton *footerButton(const QString &text, const char *name);

    bool event(QEvent *event) override;

    void loadLists() override;
    void refreshSuppliers();
    // Before a step that takes the supplier's key: a supplier added since the window was
    // activated is found too.
    void findNewSupplier();
    // Refuses the step when check did not pass; true then.
    bool refused(const StockInCheck &check);
    // The list of the bill posted last, with the totals kept for it and the company's print
    // settings; the window adds its title.
    PurchaseListInput keptListInput(ClientDataSet &lines) const;
    void updateTotals();
    // A line as the grid holds it, with the date the window made on it (kept as the row's mark,
    // so that it moves and goes with the line).
    StockInLine lineAt(int row) const;
    // Writes the line into its row, the date made on it included.
    void putLine(const StockInLine &line);
    QList<StockInLine> billLines() const { return gridLines<StockInLine>(StockInColumn::DrugId); }
    void refuse(const StockInCheck &check);
    bool mayChangePrices() const;
    // The header and the lines as the statements take them.
    void gatherInto(StockInBill &bill) const;
    void putLoaded(const LoadedBill &loaded);
    // Before the lines are read for a posting or a draft: the date cell being typed in is taken as
    // if it were left. False (the message said) when it holds no date.
    bool commitEditedDate();

    PurchaseBillShape m_shape;

    QLabel *m_title;
    QGridLayout *m_headerGrid;
    QLineEdit *m_supplier;
    QComboBox *m_warehouse;
    QLineEdit *m_memo;
    QComboBox *m_handler;
    QLineEdit *m_stockFigure;
    QLineEdit *m_totalMoney;
    QLineEdit *m_totalTaxMoney;
    QWidget *m_footer;
    QVBoxLayout *m_footerLayout;
    QList<QPushButton *> m_sharedButtons; // 修  改, 删  除, 清  除(F4), 退 出

    QList<QPair<QString, int>> m_suppliers;
    QList<QPair<QString, int>> m_warehouses;
    QString m_keptTaxTotal;  // the totals of the last posting, for its print
    QString m_keptTotal;

private:
    QWidget *buildHeader();
    QWidget *buildFooter();
    void selectCell(int column, int row) override;
    void cellEdited(int column, int row) override;
    void enterInGrid(int column, int row) override;
    // A date cell taken as the user leaves it: a readable date in the form the statements want,
    // and the line's other date following it (StockInLineMath::followDate) from before, the
    // text the cell held before the user typed in it. An unreadable date is said and stays as typed,
    // and nothing is made from it: false then.
    bool commitDateCell(int column, int row, const QString &before);
    // The shelf life of the line's own drug, whichever drug the window looked up last; empty when
    // the line has none.
    QString shelfLifeOf(const StockInLine &line);
    void pickSupplier();
    void leaveSupplier();

    QPoint m_lastCell{-1, -1}; // the current cell before the one selected (column, row)
    // The text of the current cell as it was before the user typed in it: what the window wrote
    // there or found on entering it.
    QString m_textBefore;
    bool m_returning = false;  // the grid is being sent back to a refused date cell
};

} // namespace qwn
