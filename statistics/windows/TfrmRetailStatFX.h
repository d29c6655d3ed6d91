/*
 * Declares the sales analysis window. Public accessors expose the three result tables and the
 * chart, and public actions match the buttons named beside them. PeriodFilters bundles one totals
 * tab's widgets, so the category and tax-rate tabs share one builder, one report-variables helper
 * and one pay-code lookup. The window holds its three datasets as children.
 */
#pragma once

#include "statistics/FilterBoxes.h"
#include "statistics/FilterLists.h"
#include "statistics/StatisticsWindow.h"
#include "statistics/SupplierChoices.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qwn {

class ClientDataSet;
class DataGrid;
class DataSetDayChart;

// 销售分析: the quantity, amount or profit sold per day drawn as a line, bars or a pie; the sales
// totals per category or kind; the sales, costs and profits per tax rate.
class TfrmRetailStatFX : public StatisticsWindow
{
    Q_OBJECT

public:
    explicit TfrmRetailStatFX(const WindowContext &context, QWidget *parent = nullptr);

    // The table behind the chart; drawChart binds the chart to it after each day query.
    ClientDataSet *dayTable() const { return m_userQry; }
    ClientDataSet *categoryTable() const { return m_userQry2; }
    ClientDataSet *taxRateTable() const { return m_userQry22; }
    DataSetDayChart *chart() const { return m_chart; }

    void dayQuery();                            // 查  询
    void categoryTotals(bool byKind);           // 统 计[A], 统 计[B]
    void taxRateStatistics(bool reconciliation); // 统 计, 对帐检索
    void printChart();                          // 打  印
    void exportDayTable();                      // 输出Execl

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A totals tab's filters: the period of the sales, the cashier and the pay way.
    struct PeriodFilters
    {
        // The layout of the widget periodFilters makes; its parentWidget is where the tab's
        // buttons are added.
        QGridLayout *grid = nullptr;
        QDateEdit *start = nullptr;
        QDateEdit *end = nullptr;
        QComboBox *cashier = nullptr;
        QComboBox *payWay = nullptr;
    };

    QWidget *buildChartTab();
    QWidget *buildCategoryTab();
    QWidget *buildTaxRateTab();
    static PeriodFilters periodFilters(QWidget *page, const char *start, const char *end, const char *cashier, const char *payWay);
    DataGrid *makeGrid(const char *name, QWidget *parent, ClientDataSet *data);
    void applyRights();
    void firstShown() override;
    void refillCategories();
    void categoryChanged();
    void supplierOrMakerChanged();
    void fillSuppliers();
    void writeOffChanged(int item);
    void drawChart();
    void printCategories();
    void printTaxRates();
    static QList<QPair<QString, QVariant>> periodVariables(const PeriodFilters &filters);
    QString payCode(const QComboBox *box) const;
    int divisor() const;

    // Day rows for the chart, reopened by dayQuery.
    ClientDataSet *m_userQry;
    // Category or kind totals shown in m_categoryGrid.
    ClientDataSet *m_userQry2;
    // Tax-rate totals shown in m_taxGrid.
    ClientDataSet *m_userQry22;
    statisticsparts::Categories m_categories;
    // Supplier names with their keys, refilled with the supplier list; dayQuery uses it to turn
    // the chosen name into supplierId.
    SupplierChoices m_suppliers;
    // Pay-way codes in the order of the pay-way boxes' items; payCode indexes it by the current
    // row.
    statisticsparts::PayWays m_payWays;

    QTabWidget *m_pages = nullptr;
    QComboBox *m_writeOff = nullptr;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    statisticsparts::DrugBoxes m_drugBoxes;
    QPushButton *m_printChart = nullptr;
    QPushButton *m_exportDays = nullptr;
    PeriodFilters m_categoryFilters;
    PeriodFilters m_taxFilters;
    QPushButton *m_printCategories = nullptr;
    QPushButton *m_printTaxRates = nullptr;
    // Index 0 means supplier and index 1 means maker; the choice decides what m_cboStr lists.
    QComboBox *m_cboSele = nullptr;
    QComboBox *m_cboStr = nullptr;
    QComboBox *m_customer = nullptr;
    QLineEdit *m_card = nullptr;
    QComboBox *m_measure = nullptr;
    QComboBox *m_shape = nullptr;
    DataSetDayChart *m_chart = nullptr;
    DataGrid *m_categoryGrid = nullptr;
    DataGrid *m_taxGrid = nullptr;
};

} // namespace qwn
