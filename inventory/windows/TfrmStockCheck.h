#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "inventory/StockCheckSheet.h"

#include <QDate>
#include <QMap>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;

namespace qwn {

class ClientDataSet;
class DataGrid;
class LookUpBox;
class Report;
class TfrmSaveStock;

// "库存盘点": the stock-take sheet of the current stock or of a saved snapshot, with its prints and
// the history of snapshots, the monthly stock sheet and the sales-and-stock sheet of a period. It
// only reads, except that the history deletes snapshots and the period's time options are kept in
// Ziva.Ini.
class TfrmStockCheck : public TMDIChild
{
    Q_OBJECT

public:
    explicit TfrmStockCheck(const WindowContext &context);

    void runSheet();          // 查 询 of the first tab
    void openHistory();       // 盘点记录
    void printSheet();        // 打 印
    void printDifferences();  // 盈亏打印 → 盈亏明细输出
    void printTaxRates();     // 盈亏打印 → 盘点分税率输出
    void runMonth();          // 查 询 of the second tab
    void printMonth();
    void runPeriod();         // 查 询 of the third tab
    void printPeriod();
    void exportGrid(DataGrid *grid);

    // The history's choice as the sheet's source: a snapshot, or the current stock.
    void useSnapshot(int autoId, const QString &saveDate);
    void useCurrentStock();
    StockCheckSheet::Query sheetQuery() const;

    ClientDataSet *sheet() const { return m_sheet; }
    ClientDataSet *periodList() const { return m_period; }
    DataGrid *sheetGrid() const { return m_sheetGrid; }

    // How a prepared report and a grid's preview are shown: modal previews, unless a test looks.
    std::function<void(Report &)> showReport;
    std::function<void(DataGrid *)> showGridPreview;
    // How the history dialog runs: modally, unless a test answers it.
    std::function<void(TfrmSaveStock &)> runHistory;

protected:
    void firstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSheetPage();
    QWidget *buildMonthPage();
    QWidget *buildPeriodPage();
    QWidget *buildOptionBar();
    void applyRights();
    void fillLists();
    void fillSubTypes();
    void fillNames();
    void tabChanged(int index);
    void setWholeDays(bool on);
    void showCountedColumns(bool shown);
    bool print(Report &report, ClientDataSet *list, const QString &sourceName, const QString &templateName);
    QDate serverDate();

    WindowContext m_context;
    QTabWidget *m_pages;
    ClientDataSet *m_sheet;
    ClientDataSet *m_period;
    ClientDataSet *m_suppliers;
    DataGrid *m_sheetGrid;
    DataGrid *m_monthGrid;
    DataGrid *m_periodGrid;
    QLabel *m_status;
    // The option bar over the tabs.
    QCheckBox *m_showZero;
    QSpinBox *m_days;
    QLabel *m_daysLabel;
    QCheckBox *m_onlyDifferences;
    QCheckBox *m_wholeDays;
    QLabel *m_source;
    QLabel *m_sourceDate;
    QLabel *m_sourceNo;
    // The sheet's filters and buttons.
    QLineEdit *m_pinyin;
    QLineEdit *m_drugName;
    QLineEdit *m_drugNo;
    QLineEdit *m_itemCode;
    QLineEdit *m_shelfNumber;
    QComboBox *m_drugType;
    QComboBox *m_drugType1;
    QComboBox *m_drugKind;
    QComboBox *m_nation;
    QComboBox *m_cabinet;
    QComboBox *m_nameKind;
    QComboBox *m_names;
    LookUpBox *m_supplierLookUp;
    QCheckBox *m_ignoreRetail;
    QCheckBox *m_ignoreBatch;
    QPushButton *m_sheetPrint;
    QPushButton *m_sheetExport;
    QPushButton *m_history;
    QPushButton *m_differencePrint;
    // The period tabs.
    QPushButton *m_monthPrint;
    QPushButton *m_periodPrint;
    QPushButton *m_periodExport;
    QCheckBox *m_allWarehouses;
    QDateEdit *m_d1;
    QDateEdit *m_d2;
    QTimeEdit *m_t1;
    QTimeEdit *m_t2;

    QMap<QString, QString> m_typeCodes;
    QMap<QString, int> m_supplierIds;
    int m_snapshotId = 0;
    QString m_snapshotDate;
};

} // namespace qwn
