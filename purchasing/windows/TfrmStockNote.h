#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "purchasing/PurchaseRecordChanges.h"
#include "purchasing/PurchaseRecordQuery.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace qwn {

class ClientDataSet;
class DataGrid;
class Report;

// "药品购进记录": the posted purchase lines of a period (or the batches on hand) with their filters,
// the purchase list, its summary and the acceptance record as prints, the export, and for an
// administrator the correction, price make-up and deletion of a record and the batch
// reconciliation dialog.
class TfrmStockNote : public TMDIChild
{
    Q_OBJECT

public:
    explicit TfrmStockNote(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmStockNote() override;

    ClientDataSet *list() const { return m_list; }
    Sql listSql() const { return m_listSql; }

    void search();          // 查  询
    void deleteRecord();    // 删  除, 删除(&Delete)
    void startCorrection(); // the popup's correction item
    void confirmCorrection(); // 确 定 of the correction panel
    void cancelCorrection();  // 取 消
    void makeUp(bool withTax); // 采购退补(&TB): 含税价 or 不含税价
    void openReconciliation();
    void printList();
    void printSummary();
    void printAcceptance();
    void exportList();

    // How a prepared report is shown; tests look at it instead.
    std::function<void(Report &)> showReport;

protected:
    void firstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildFilters();
    QWidget *buildCorrectionPanel();
    QWidget *buildKindFilter();
    void buildPopup();
    void fillLists();
    void applyRights();
    PurchaseRecordFilter filter() const;
    bool hasCurrentRow() const;
    bool refusedToNonAdmin();
    void pickSupplier();
    void checkSupplierName();
    void pickDrugNumber();
    void purchaseOnlyToggled(bool ticked);
    void paintPurchaseOnly();
    void showList();
    void printTemplate(const QString &name, const QHash<QString, QVariant> &variables);

    WindowContext m_context;
    ClientDataSet *m_list;
    Sql m_listSql;
    QString m_rights;
    QStringList m_operatorIds; // name=ID
    PurchaseRecord m_editing;

    DataGrid *m_grid = nullptr;
    QStackedWidget *m_listOrPanel = nullptr;
    QWidget *m_panel = nullptr;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QLineEdit *m_supplier = nullptr;
    QLineEdit *m_pinyin = nullptr;
    QLineEdit *m_drugName = nullptr;
    QLineEdit *m_drugNo = nullptr;
    QComboBox *m_kind = nullptr;
    QComboBox *m_drugKind = nullptr;
    QComboBox *m_drugType = nullptr;
    QComboBox *m_nation = nullptr;
    QComboBox *m_cabinet = nullptr;
    QComboBox *m_operator = nullptr;
    QComboBox *m_order = nullptr;
    QLineEdit *m_freeCondition = nullptr;
    QComboBox *m_conclusion = nullptr;
    QComboBox *m_gspType = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    QPushButton *m_summaryButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_acceptanceButton = nullptr;
    QCheckBox *m_currentBatches = nullptr;
    QCheckBox *m_purchaseOnly = nullptr;
    QLabel *m_editDrugName = nullptr;
    QDateEdit *m_editValidTime = nullptr;
    QLineEdit *m_editPasselNo = nullptr;
    QLineEdit *m_editInvoiceNo = nullptr;
    QLineEdit *m_editQuantity = nullptr;
    QLineEdit *m_editSupplier = nullptr;
    QList<QLineEdit *> m_legends;
    QAction *m_correctAction = nullptr;
    QAction *m_makeUpAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_followAction = nullptr;
};

} // namespace qwn
