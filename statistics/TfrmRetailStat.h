#pragma once

#include "statistics/StatisticsForm.h"
#include "statistics/StatisticsWindow.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimeEdit;
class QToolButton;

namespace qwn {

class ClientDataSet;
class DataGrid;
class DataSetBarChart;
class LookUpBox;
struct SalesSummaryInput;
struct SplitPackInput;

// The sales query window: the per-drug sales summary, the sale lines with their deletion and the
// prescription registers, the split-pack summary and lines, and the insurance and ordinary daily
// statistics per cashier with their bar charts, each on a tab.
class TfrmRetailStat : public StatisticsWindow
{
    Q_OBJECT

public:
    explicit TfrmRetailStat(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmRetailStat() override;

    ClientDataSet *result() const { return m_userQry; }
    ClientDataSet *insuranceResult() const { return m_ybQry; }
    ClientDataSet *ordinaryResult() const { return m_ptQry; }

    void summarySearch();       // 查  询 of the summary
    void lineSearch();          // 查  询 of the sale lines
    void splitSummarySearch();  // 查  询 of the split-pack summary
    void splitLineSearch();     // 查  询 of the split-pack lines
    void insuranceStatistics(bool reconciliation); // 统 计 and 对帐检索
    void ordinaryStatistics();  // 统 计 of the ordinary sales
    void deleteSaleLine();      // 删 除 of the sale lines
    void deleteSplitPackLine(); // 删 除 of the split-pack lines

protected:
    // The cashier's own version: every operator box fixed to the user, no ordinary statistics, no
    // deletions, no margins or tax-inclusive measures, profits and purchase prices shown to
    // administrators only, and a menu of one-digit drug-number prefixes.
    enum class Variant { SalesQuery, CashierOwnSales };
    TfrmRetailStat(const WindowContext &context, Variant variant, QWidget *parent);
    bool cashierOnly() const { return m_variant == Variant::CashierOwnSales; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSummaryTab();
    QWidget *buildLineTab();
    QWidget *buildSplitSummaryTab();
    QWidget *buildSplitLineTab();
    QWidget *buildInsuranceTab();
    QWidget *buildOrdinaryTab();
    DataGrid *makeGrid(const char *name, QWidget *parent);
    QComboBox *categoryBoxes(QWidget *parent, const char *first, const char *second, const char *kind);
    QLineEdit *drugNumberBox(QWidget *parent, const char *name, void (TfrmRetailStat::*search)());
    QLineEdit *customerBox(QWidget *parent, const char *name);
    QWidget *customerComboBox(QWidget *parent, const char *name, const char *lookUp, const char *all);
    QToolButton *drugNumberPrefixMenu(QWidget *parent);
    void orderedSplitRequery(int column);
    SplitPackInput splitInput(bool summary);
    void hideMoneyColumnsFromCashiers();

    void applyRights();
    void restoreSettings();
    void firstShown() override;
    void tabChanged(int tab);
    void writeOffChanged(int item);
    void timeOptionClicked(bool on);
    void pickCustomerInto(QLineEdit *box);
    void pickDrugNumber(QLineEdit *box, void (TfrmRetailStat::*search)());
    void supplierOrMakerChanged();
    void showSupplierLookUp();
    void sameDayRule(bool startChanged);

    SalesSummaryInput summaryInput();
    int resolveCustomer(const QString &card, const QString &name, bool *ok);
    bool openGuarded(const QString &sql);
    void setSummaryColumns(const SalesSummaryInput &input);
    void printSummary();
    void printLines();
    void printRegister(const QString &templateName);
    void printSplitPack(bool summary);
    void printInsurance();
    void printOrdinary();
    void printTemplate(const QString &name, ClientDataSet *data, const QList<QPair<QString, QVariant>> &variables);
    void exportGrid(DataGrid *grid, bool needsResult);
    void updateExportNames();
    QString writeOffText() const;
    QString lineEndText() const;
    int divisor() const;

    Variant m_variant = Variant::SalesQuery;
    bool m_requeryAscending = false; // flipped by each title click of the split-pack grids
    ClientDataSet *m_userQry;
    ClientDataSet *m_ybQry;
    ClientDataSet *m_ptQry;
    QString m_rights;
    statform::Categories m_categories;
    QList<QPair<QString, QString>> m_supplierIds;   // name, Supplyer_ID, headed by a blank
    statform::PayWays m_payWays;

    QTabWidget *m_pages = nullptr;
    QComboBox *m_writeOff = nullptr;
    QCheckBox *m_allTime = nullptr;
    QList<DataGrid *> m_resultGrids; // the grids of tabs 0 to 3
    DataGrid *m_ybGrid = nullptr;
    DataGrid *m_ptGrid = nullptr;
    DataSetBarChart *m_ybChart = nullptr;
    DataSetBarChart *m_ptChart = nullptr;
    QStatusBar *m_status = nullptr;
    statform::InsuranceTotals m_totals;
    QComboBox *m_cboSele = nullptr;
    QComboBox *m_cboStr = nullptr;
    LookUpBox *m_supplierLookUp = nullptr;
    ClientDataSet *m_supplierList;
    ClientDataSet *m_customerList;
    QList<QPair<QComboBox *, LookUpBox *>> m_customerLookUps;
    QList<QPair<QComboBox *, QComboBox *>> m_categoryBoxes; // each first-level box with its second-level box
};

} // namespace qwn
