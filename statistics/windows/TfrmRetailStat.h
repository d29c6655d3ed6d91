#pragma once

#include "statistics/SalesQueryContext.h"
#include "statistics/StatisticsWindow.h"

#include <QList>

class QTabWidget;

namespace qwn {

class ClientDataSet;
class RetailInsuranceTab;
class RetailLineTab;
class RetailOrdinaryTab;
class RetailSplitLineTab;
class RetailSplitSummaryTab;
class RetailStatTab;
class RetailSummaryTab;

// The sales query window: the per-drug sales summary, the sale lines with their deletion and the
// prescription registers, the split-pack summary and lines, and the insurance and ordinary daily
// statistics per cashier with their bar charts, each on a tab under the write-off and time-of-day
// options they share.
class TfrmRetailStat : public StatisticsWindow
{
    Q_OBJECT

public:
    explicit TfrmRetailStat(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmRetailStat() override;

    // The result of the sale tab shown last.
    ClientDataSet *result() const;
    ClientDataSet *insuranceResult() const;
    ClientDataSet *ordinaryResult() const;

    void lineSearch(); // 查  询 of the sale lines

protected:
    // The cashier's own version: every operator box fixed to the user, no ordinary statistics, no
    // deletions, no margins or tax-inclusive measures, profits and purchase prices shown to
    // administrators only, and a menu of one-digit drug-number prefixes.
    enum class Variant { SalesQuery, CashierOwnSales };
    TfrmRetailStat(const WindowContext &context, Variant variant, QWidget *parent);
    bool cashierOnly() const { return m_shared.cashierOnly; }

private:
    void addTab(RetailStatTab *tab, const QString &caption);
    void applyRights();
    void restoreSettings();
    void firstShown() override;
    void tabChanged(int tab);
    void writeOffChanged(int item);
    void timeOptionClicked(bool on);
    void updateExportNames();
    void hideMoneyColumnsFromCashiers();

    SalesQueryContext m_shared;
    QTabWidget *m_pages = nullptr;
    RetailSummaryTab *m_summary = nullptr;
    RetailLineTab *m_lines = nullptr;
    RetailSplitSummaryTab *m_splitSummary = nullptr;
    RetailSplitLineTab *m_splitLines = nullptr;
    RetailInsuranceTab *m_insurance = nullptr;
    RetailOrdinaryTab *m_ordinary = nullptr;  // not in the cashier's window
    QList<RetailStatTab *> m_tabs;
    QList<RetailStatTab *> m_saleTabs;        // the four tabs of the one result place
    RetailStatTab *m_attached = nullptr;      // the sale tab whose result is shown
    ClientDataSet *m_customerList;
};

} // namespace qwn
