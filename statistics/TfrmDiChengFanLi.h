/*
 * Declares the 提成返利 statistics window, a TMDIChild that keeps its WindowContext, the result
 * dataset that result() hands out, dataset pointers for suppliers and members, the statform
 * category and pay-way helpers, and pointers to the filter controls and the grid. search() is the
 * public entry for running the query. showEvent and eventFilter override the base hooks.
 * buildFilters, the list fillers and the print and export slots are private, so only the window
 * drives them.
 */
#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "statistics/StatisticsForm.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QTimeEdit;

namespace qwn {

class ClientDataSet;
class DataGrid;
class LookUpBox;

// 提成返利统计: per drug the quantity sold, its cost and amount, and the commission and rebate
// money of the lines over a period and a filter.
class TfrmDiChengFanLi : public TMDIChild
{
    Q_OBJECT

public:
    explicit TfrmDiChengFanLi(const WindowContext &context, QWidget *parent = nullptr);

    ClientDataSet *result() const { return m_userQry; }
    void search(); // 查  询

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildFilters(QWidget *page);
    void restoreTimes();
    void applyRights();
    void fillLists();
    void categoryChanged();
    void supplierOrMakerChanged();
    void openMemberLookUp();
    void print();
    void exportGrid();

    WindowContext m_context;
    ClientDataSet *m_userQry;
    ClientDataSet *m_suppliers;
    ClientDataSet *m_members;
    statform::Categories m_categories;
    statform::PayWays m_payWays;
    bool m_shown = false;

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
    DataGrid *m_grid = nullptr;
};

} // namespace qwn
