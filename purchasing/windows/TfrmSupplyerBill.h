#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "purchasing/PurchaseBillQuery.h"

#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace qwn {

class ClientDataSet;
class DataGrid;
class GridPrinter;
class Report;
class TfrmSupplyerBillDisp;

// "采购单查询": the posted stock-in bills of a period, one row per bill with the lines of the chosen
// bill, their print and export and the bill display; and the supplier statistics by tax rate or by
// day. The rejected-goods window is the same window over the rejected lines.
class TfrmSupplyerBill : public TMDIChild
{
    Q_OBJECT

public:
    explicit TfrmSupplyerBill(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmSupplyerBill() override;

    PurchaseBillSource source() const { return m_source; }
    ClientDataSet *bills() const { return m_bills; }
    ClientDataSet *lines() const { return m_lines; }
    ClientDataSet *statistics() const { return m_statistics; }

    void searchBills();      // 查  询 of the bill list
    void showBillLines();
    void openDisplay();      // double click on a bill
    void printBill();        // 打  印
    void exportLines();      // 导  出
    void clearConditions();  // 清除条件
    void searchStatistics(); // 查  询 of the statistics
    void printStatistics();  // 打 印 of the statistics
    void exportStatistics(); // 导 出 of the statistics
    void deleteContract();   // 删除单据 of the contract query
    void previewGrid(DataGrid *grid); // 预览(&V) and the grid prints

    std::function<void(Report &)> showReport;
    std::function<void(DataGrid *)> showGridPreview;
    // How the bill display is shown; tests look at it instead of running it modally.
    std::function<void(TfrmSupplyerBillDisp *)> showDisplay;

protected:
    TfrmSupplyerBill(const WindowContext &context, PurchaseBillSource source, QWidget *parent);
    void firstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *buildBillTab();
    QWidget *buildStatisticsTab();
    DataGrid *makeGrid(const char *name, QWidget *parent, bool multiSelect);
    QLineEdit *supplierBox(const char *name, QWidget *parent, QLayout **row);
    void applyRights();
    void fillLists();
    void pickSupplier(QLineEdit *box);
    void checkSupplierName(QLineEdit *box);
    void pickDrugNumber();
    void statisticsOptionChanged();
    bool rejected() const { return m_source == PurchaseBillSource::Rejected; }
    bool contract() const { return m_source == PurchaseBillSource::Contract; }
    // The text of this window's kind: the purchase bills', the rejected goods', the contracts'.
    QString pick(const char *accepted, const char *rejectedGoods, const char *contracts) const;
    QString operatorIdOf(const QString &name) const;
    int direction() const;

    WindowContext m_context;
    PurchaseBillSource m_source;
    ClientDataSet *m_bills;
    ClientDataSet *m_lines;
    ClientDataSet *m_statistics;
    GridPrinter *m_printer;
    QString m_rights;
    QStringList m_operatorIds; // name=ID
    QString m_headerLeft;
    QString m_headerRight;

    QTabWidget *m_pages = nullptr;
    DataGrid *m_billGrid = nullptr;
    DataGrid *m_lineGrid = nullptr;
    DataGrid *m_statisticsGrid = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLineEdit *m_billSupplier = nullptr;
    QLineEdit *m_statisticsSupplier = nullptr;
    QCheckBox *m_serialRange = nullptr;
    QSpinBox *m_serialFrom = nullptr;
    QSpinBox *m_serialTo = nullptr;
    QLabel *m_count = nullptr;
    QCheckBox *m_byTaxRate = nullptr;
    QList<QRadioButton *> m_directions;
    QPushButton *m_statisticsPrint = nullptr;
    QLineEdit *m_billNumber = nullptr;
    QComboBox *m_maker = nullptr;
    QPushButton *m_billPrint = nullptr;
    QPushButton *m_billExport = nullptr;
    QPushButton *m_statisticsExport = nullptr;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QLineEdit *m_pinyin = nullptr;
    QLineEdit *m_drugName = nullptr;
    QLineEdit *m_drugNo = nullptr;
    QComboBox *m_drugType = nullptr;
    QComboBox *m_drugKind = nullptr;
    QComboBox *m_nation = nullptr;
    QComboBox *m_cabinet = nullptr;
    QComboBox *m_operator = nullptr;
    QLineEdit *m_freeCondition = nullptr;
};

// "拒收单查询": the purchase bill query over the rejected lines, without rights, serial range or
// direction.
class TfrmSupplyerBill_js : public TfrmSupplyerBill
{
    Q_OBJECT

public:
    explicit TfrmSupplyerBill_js(const WindowContext &context, QWidget *parent = nullptr);
};

// "采购合同查询": the purchase bill query over the contracts, without rights, serial range or
// direction; selecting a contract without open lines marks it executed, and an administrator may
// delete a contract.
class TfrmSupplyerBill_cght : public TfrmSupplyerBill
{
    Q_OBJECT

public:
    explicit TfrmSupplyerBill_cght(const WindowContext &context, QWidget *parent = nullptr);
};

} // namespace qwn
