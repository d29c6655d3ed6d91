/*
 * Declares the cashier-business statistics window, whose three tab builders fill one tab widget.
 * The bills, billLines, cancelled and abandoned accessors return data-set pointers held by this
 * window. insuranceResult and ordinaryResult instead reach into the two search members. Each
 * statistics tab keeps its own start date, end date and cashier box, and the ordinary tab also has
 * its own pay-way box.
 */
#pragma once

#include "statistics/InsuranceStatisticsSearch.h"
#include "statistics/OrdinaryStatisticsSearch.h"
#include "statistics/FilterBoxes.h"
#include "statistics/FilterLists.h"
#include "statistics/ResultGrids.h"
#include "statistics/StatisticsWindow.h"

#include <QString>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qwn {

class ClientDataSet;
class DataGrid;
class DataSetBarChart;
class LookUpBox;
struct CashierBusinessInput;

// 收银员经营情况: the cashiers' posted bills of a period with a chosen bill's lines, the lines of
// negative quantity without a return code (取消销售) and the till lines never paid (放弃销售);
// and the insurance and ordinary sales per day and cashier with their bar charts.
class TfrmRetailStatSYYTJ : public StatisticsWindow
{
    Q_OBJECT

public:
    explicit TfrmRetailStatSYYTJ(const WindowContext &context, QWidget *parent = nullptr);

    ClientDataSet *bills() const { return m_userQry; }
    ClientDataSet *billLines() const { return m_lines; }
    ClientDataSet *cancelled() const { return m_cancelled; }
    ClientDataSet *abandoned() const { return m_abandoned; }
    // Unlike the four accessors above, these return whatever the search members' result() gives
    // rather than a pointer field of this window.
    ClientDataSet *insuranceResult() const { return m_insurance.result(); }
    ClientDataSet *ordinaryResult() const { return m_ordinary.result(); }

    void find();                     // 查  询
    void insuranceStatistics();      // 统 计 of 医保统计
    void ordinaryStatistics();       // 统 计 of 普通统计

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildBusinessTab();
    QWidget *buildInsuranceTab();
    QWidget *buildOrdinaryTab();
    DataGrid *makeGrid(const char *name, QWidget *parent, ClientDataSet *data);
    void firstShown() override;
    void tabChanged(int tab);
    void writeOffChanged(int item);
    void categoryChanged();
    void showBillLines(ClientDataSet *source);
    void showBillNumber(ClientDataSet *source);
    void sameDayRule(bool startChanged);
    QString payCode(const QComboBox *box) const;
    void printInsurance();

    // These four data-set pointers have no default initialiser, unlike the widget pointers below,
    // so the constructor's initialiser list must set each of them.
    ClientDataSet *m_userQry;
    ClientDataSet *m_lines;
    ClientDataSet *m_cancelled;
    ClientDataSet *m_abandoned;
    InsuranceStatisticsSearch m_insurance;
    OrdinaryStatisticsSearch m_ordinary;
    ClientDataSet *m_members;
    statisticsparts::Categories m_categories;
    statisticsparts::PayWays m_payWays;

    // The widget pointers start null and become usable only after the build*Tab methods have set
    // them.
    QTabWidget *m_pages = nullptr;
    QComboBox *m_writeOff = nullptr;
    QPushButton *m_find = nullptr;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QComboBox *m_customer = nullptr;
    LookUpBox *m_customerLookUp = nullptr;
    // Held by value, like the category, pay-way and totals members, so they live exactly as long
    // as the window.
    statisticsparts::DrugBoxes m_drugBoxes;
    QLineEdit *m_barCode = nullptr;
    QLineEdit *m_saleId = nullptr;
    QLineEdit *m_card = nullptr;
    QComboBox *m_payWay = nullptr;
    QDateEdit *m_insuranceStart = nullptr;
    QDateEdit *m_insuranceEnd = nullptr;
    QComboBox *m_insuranceCashier = nullptr;
    QDateEdit *m_ordinaryStart = nullptr;
    QDateEdit *m_ordinaryEnd = nullptr;
    QComboBox *m_ordinaryCashier = nullptr;
    QComboBox *m_ordinaryPayWay = nullptr;
    DataSetBarChart *m_ybChart = nullptr;
    DataSetBarChart *m_ptChart = nullptr;
    statisticsparts::InsuranceTotals m_totals;
};

} // namespace qwn
