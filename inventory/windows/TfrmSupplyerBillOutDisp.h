#pragma once

#include "common/widgets/WindowContext.h"

#include <QDate>
#include <QDialog>

#include <functional>

class QDateEdit;
class QLabel;
class QLineEdit;

namespace qwn {

class ClientDataSet;
class DataGrid;
class GridPrinter;
class Report;

// What an opener puts into the display's header (the records window and the supplier payables
// window fill it each from its own row).
struct OutStockBillHeader
{
    QString title; // "采购退货单" or "其它出库单"
    QDate date;
    QString outType;
    QString billNo;
    QString receiver;
    QString maker;   // 录单人
    QString handler; // 经手人
    QString remark;
};

// "出库单": one posted out-stock bill read-only, its lines with tax-free and tax-inclusive
// amounts and their sums; prints the bill list or, without its template, the line grid.
class TfrmSupplyerBillOutDisp : public QDialog
{
    Q_OBJECT

public:
    TfrmSupplyerBillOutDisp(const WindowContext &context, QWidget *owner);

    // Opens the display of a bill modally, as both openers do.
    static void showBill(const WindowContext &context, QWidget *owner, const OutStockBillHeader &header);

    // Fills the header and reads the bill's lines; the warning shows when there are none.
    void openBill(const OutStockBillHeader &header);

    void print();       // 打 印
    void exportLines(); // 导 出

    ClientDataSet *lines() const { return m_lines; }
    DataGrid *grid() const { return m_grid; }
    // How a prepared print is shown: the modal previews, unless a test looks at them.
    std::function<void(Report &)> showReport;
    std::function<void(DataGrid *, GridPrinter &)> showGridPrint;

private:
    QString sumText(const char *field) const;

    WindowContext m_context;
    ClientDataSet *m_lines;
    DataGrid *m_grid;
    QLabel *m_title;
    QDateEdit *m_date;
    QLineEdit *m_billNo;
    QLineEdit *m_receiver;
    QLineEdit *m_maker;
    QLineEdit *m_handler;
    QLineEdit *m_remark;
    QLineEdit *m_outType;
    QLabel *m_warning;
};

} // namespace qwn
