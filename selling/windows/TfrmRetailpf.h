#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "selling/WholesaleCashSale.h"

#include <QList>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace qwn {

class ClientDataSet;
class DataGrid;
class GridPrinter;
class Report;

// "药品批发销售管理": the wholesale cash sale (page 药品批发, bill prefix "PF"), whose lines come
// from the stock finder and stay in the window until checkout, and the sales-list query (page
// 销售清单查询) with the lines of the bill under the cursor and its two prints. The menu opens it
// showing the query page alone; the function keys work the cash sale whichever page shows.
class TfrmRetailpf : public TMDIChild
{
    Q_OBJECT

public:
    explicit TfrmRetailpf(const WindowContext &context);
    ~TfrmRetailpf() override;

    QString FCurBillID; // the bill being entered; the stock finder counts its SaleTemp lines as taken

    // How a prepared report is shown or printed: previewed or printed directly, unless a test
    // looks at it (print: the direct print of checkout).
    std::function<void(Report &, bool print)> outputReport;

    QList<CashSaleLine> lines() const { return m_lines; }
    DataGrid *lineGrid() const { return m_lineGrid; }
    DataGrid *billGrid() const { return m_billGrid; }
    ClientDataSet *billLines() const { return m_billLines; }

    void addLine();    // 增加(F10)
    void changeLine(); // 修改(F11)
    void deleteLine(); // 删除(F12)
    void clearLines(); // 清除(F8)
    void checkout();   // 收 款(F9)
    void query();      // 查    询
    void printRecord(); // 随货记录
    void printSalesList(); // 销货清单
    void pickCustomer();
    void pickQueryCustomer();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildCashPage();
    QWidget *buildQueryPage();
    void loadLists();
    void applySettings();
    void refreshLines(int current);
    void recomputeDue();
    void pickLine(bool change);
    bool mayWholesale();
    void cashLeft();
    void afterCheckout();
    void printCheckoutRecord(const QString &bill);
    void printWideReceipt();
    void showBillLines();
    void setQueryTimes();
    void sendToDisplay(char kind, const QString &value);
    void writeSetting(const QString &key, const QString &value);

    WindowContext m_context;
    WholesaleCashSale m_sale;
    QList<CashSaleLine> m_lines;

    QTabWidget *m_pages;
    // cash sale
    QLineEdit *m_customer;
    QLineEdit *m_card;
    QComboBox *m_warehouse;
    QLineEdit *m_category;
    QLineEdit *m_title;
    QComboBox *m_sender;
    QComboBox *m_sendWarehouse;
    QComboBox *m_checker;
    QComboBox *m_payee;
    QLineEdit *m_due;
    QLineEdit *m_cash;
    QCheckBox *m_printBox;
    QAction *m_recordFormat;
    QAction *m_receiptFormat;
    QSpinBox *m_rowsPerPage;
    QCheckBox *m_formBox;
    ClientDataSet *m_lineData;
    DataGrid *m_lineGrid;
    GridPrinter *m_linePrinter;
    // query
    QDateTimeEdit *m_from;
    QDateTimeEdit *m_to;
    QLineEdit *m_queryCustomer;
    QLineEdit *m_queryCard;
    QLineEdit *m_billNo;
    QComboBox *m_writeOffs;
    QComboBox *m_insurance;
    QSpinBox *m_listRows;
    QLabel *m_counter;
    ClientDataSet *m_bills;
    ClientDataSet *m_billLines;
    DataGrid *m_billGrid;
    DataGrid *m_billLineGrid;

    bool m_redisplay = false;
    bool m_shown = false;
    bool m_loading = true;
};

} // namespace qwn
