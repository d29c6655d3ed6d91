#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "statistics/SupplierPayables.h"

#include <functional>

class QAction;
class QCheckBox;
class QDialog;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace qwn {

class ClientDataSet;
class Sql;
class DataGrid;
class LookUpBox;

// The supplier payables window in five modes (the menu's FPayableMode): payable decreases (0),
// increases (1) and payments (2) booked against the supplier shown, the ledger query (3), and
// both with the supplier list's drill-down into the ledger (4).
class TfrmPayReceiveSupplyer : public TMDIChild
{
    Q_OBJECT

public:
    explicit TfrmPayReceiveSupplyer(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmPayReceiveSupplyer() override;

    int mode() const { return m_mode; }
    ClientDataSet *suppliers() const { return m_suppliers; }
    ClientDataSet *ledger() const { return m_ledger; }
    DataGrid *ledgerGrid() const { return m_ledgerGrid; }

    void searchSuppliers();   // a key released in EdtPY_Code
    void showAllSuppliers();  // 显示全部
    void takeSupplier();      // a mouse or key release in the supplier list
    void post();              // 付  款
    bool amountLeft();        // the amount box left; false when it was refused
    void queryLedger();       // 查询
    void changeMemo();        // 修改备注
    void viewVoucher();       // 查看凭证, a double click or Enter in the ledger
    void recreateSupplier();  // 供货商
    void printSuppliers();    // 打 印
    void printLedger();       // 打印 of the ledger's popup
    void drillDown();         // a double click on a supplier in mode 4

    // How a bill display of the voucher view is shown: modally, unless a test looks at it.
    std::function<void(QDialog *)> showDisplay;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildEntryTab();
    QWidget *buildLedgerTab();
    void fillLists();
    void resetEntryTab();
    void applyMode();
    void ledgerRowChanged();
    bool openList(ClientDataSet *list, const Sql &sql);
    void printTemplate(ClientDataSet *data, const QString &name);

    WindowContext m_context;
    SupplierPayables m_logic;
    int m_mode = 0;
    QTabWidget *m_pages;
    ClientDataSet *m_suppliers;
    ClientDataSet *m_ledger;
    ClientDataSet *m_lookUpList;
    DataGrid *m_supplierGrid;
    DataGrid *m_ledgerGrid;
    QGroupBox *m_entryGroup;
    QLineEdit *m_supplier;
    QDateEdit *m_payDate;
    QLineEdit *m_pay;
    QComboBox *m_payMan;
    QLineEdit *m_opMan;
    QLineEdit *m_memo;
    QLabel *m_searchType;
    QLineEdit *m_search;
    QLineEdit *m_ledgerPinyin;
    QCheckBox *m_byDate;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QLineEdit *m_ledgerSupplier;
    LookUpBox *m_lookUp;
    QComboBox *m_ledgerPayMan;
    QComboBox *m_ledgerOpMan;
    QComboBox *m_payType;
    QAction *m_recreate;
    int m_searchKind = 0;   // 0 拼音编码, 1 中文件名
    int m_supplierId = 0;   // the supplier shown in EdtSupplyer
};

} // namespace qwn
