/*
 * Declares a statistics window for 提成返利 figures; its search() fills the m_userQry data set, which
 * result() hands out as the same pointer the window holds. The private members hold three data
 * sets, the category and pay-way filter lists, and the filter, print, export and grid widgets.
 * eventFilter and firstShown override StatisticsWindow hooks.
 */
#pragma once

#include "statistics/FilterBoxes.h"
#include "statistics/FilterLists.h"
#include "statistics/StatisticsWindow.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace qwn {

class ClientDataSet;
class DataGrid;
class LookUpBox;

// 提成返利统计: per drug the quantity sold, its cost and amount, and the commission and rebate
// money of the lines over a period and a filter.
class TfrmDiChengFanLi : public StatisticsWindow
{
    Q_OBJECT

public:
    explicit TfrmDiChengFanLi(const WindowContext &context, QWidget *parent = nullptr);

    // Returns the window's own data set pointer, so a caller reads exactly the rows the last
    // search() left there.
    ClientDataSet *result() const { return m_userQry; }
    void search(); // 查  询

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildFilters(QWidget *page);
    void restoreTimes();
    void applyRights();
    void firstShown() override;
    void categoryChanged();
    void supplierOrMakerChanged();
    void openMemberLookUp();
    void print();
    void exportGrid();

    ClientDataSet *m_userQry;
    ClientDataSet *m_suppliers;
    ClientDataSet *m_members;
    statisticsparts::Categories m_categories;
    statisticsparts::PayWays m_payWays;

    // Each widget pointer starts null and must be set before the window uses it.
    QCheckBox *m_allTime = nullptr;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QTimeEdit *m_startTime = nullptr;
    QTimeEdit *m_endTime = nullptr;
    QComboBox *m_cboSele = nullptr;
    QComboBox *m_cboStr = nullptr;
    LookUpBox *m_supplierLookUp = nullptr;
    QComboBox *m_customer = nullptr;
    LookUpBox *m_customerLookUp = nullptr;
    statisticsparts::DrugBoxes m_drugBoxes;
    QLineEdit *m_barCode = nullptr;
    QComboBox *m_payWay = nullptr;
    QCheckBox *m_inPriceAboveZero = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_export = nullptr;
    DataGrid *m_grid = nullptr;
};

} // namespace qwn
