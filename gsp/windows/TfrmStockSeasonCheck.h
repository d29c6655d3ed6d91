#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"

#include <QDate>

class QComboBox;
class QLineEdit;
class QMenu;

namespace qwn {

class ClientDataSet;
class DataGrid;
class MonthChooser;
class TickList;

// The seasonal quality check of the stock: the lines due in a month, the inspection of the ticked
// ones, and the quarterly table of a year's inspections with its prints.
class TfrmStockSeasonCheck : public TMDIChild
{
    Q_OBJECT
public:
    explicit TfrmStockSeasonCheck(const WindowContext &context, QWidget *parent = nullptr);

    TickList *dueList() const { return m_dueList; }
    ClientDataSet *inspected() const { return m_inspected; }
    ClientDataSet *seasonTable() const { return m_table; }
    QDate checkMonth() const { return m_checkMonth; }
    Report &report() { return m_report; }

    void listData();            // the due list and the month's inspections
    void searchPinyin();        // the due list of the drugs whose code begins with the typed one
    void startCheck();          // 开始循检
    void querySeasonTable();    // 查  询
    bool printSeasonTable(bool quarterly); // 季度循检报表 / 月循检报表; false when nothing was previewed

protected:
    void firstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildCheckPage(QWidget *page);
    QWidget *buildTablePage(QWidget *page);

    WindowContext m_context;
    ClientDataSet *m_due;
    ClientDataSet *m_inspected;
    ClientDataSet *m_table;
    DataSetReportSource m_tableSource;
    Report m_report;
    QDate m_checkMonth;

    MonthChooser *m_checkChooser = nullptr;
    QComboBox *m_quality = nullptr;
    QLineEdit *m_memo = nullptr;
    QLineEdit *m_pinyin = nullptr;
    TickList *m_dueList = nullptr;
    DataGrid *m_inspectedGrid = nullptr;
    MonthChooser *m_startChooser = nullptr;
    DataGrid *m_tableGrid = nullptr;
    QMenu *m_printMenu = nullptr;
};

} // namespace qwn
