#pragma once

#include "statistics/StatisticsWindow.h"
#include "statistics/StockValuationQuery.h"

#include <QDateTime>
#include <QHash>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qwn {

class ClientDataSet;
class DataGrid;
class StockFilterPanel;

// The stock valuation ("药品库存财务管理"): the stock batches under the stock filters in one of
// three shapes (per batch with cost, retail value and profit; per drug and price without batch
// numbers, for the stock-count print; per batch of the maintenance fields), and the opened packs
// of the split-pack stock, each printed, previewed and exported.
class TfrmStockFinancial : public StatisticsWindow
{
    Q_OBJECT

public:
    using Shape = StockValuationQuery::Shape;

    explicit TfrmStockFinancial(const WindowContext &context, QWidget *parent = nullptr);

    ClientDataSet *stockResult() const { return m_stock; }
    ClientDataSet *splitPackResult() const { return m_parts; }
    Shape shape() const { return m_shape; }
    DataGrid *shownStockGrid() const;
    // The expiry colour of a stock row and of a split-pack row: red type while the row expires
    // within the warning days of the time kept at opening (or has expired), none while printing.
    QColor stockRowColor(int row) const;

    void stockQuery(Shape shape); // 查  询 (normal or batch-free by 忽略批号) and 养护查询
    void splitPackQuery();        // 查  询 of the split-pack tab
    void deleteSplitPack();       // 删 除
    void printStock();            // 打  印
    void printStockCount();       // 盘存打印
    void printMaintenance();      // 打印养护记录
    void printSplitPack();        // 打  印 of the split-pack tab
    void exportStock();           // 导  出

protected:
    void firstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildStockTab();
    QWidget *buildSplitPackTab();
    DataGrid *makeGrid(const char *name, QWidget *parent, const QString &previewTitle);
    void applyRights();
    void hideMoneyColumns();
    void noBatchToggled(bool on);
    bool expiring(ClientDataSet *data, int row) const;
    void print(const QString &templateName, ClientDataSet *data, const QHash<QString, QVariant> &variables);

    ClientDataSet *m_stock;
    ClientDataSet *m_parts;
    Shape m_shape = Shape::None;
    QDateTime m_openedAt;
    int m_warnDays = 0;
    bool m_printing = false;
    bool m_mayPrint = true;

    QTabWidget *m_pages = nullptr;
    StockFilterPanel *m_filters = nullptr;
    DataGrid *m_normalGrid = nullptr;
    DataGrid *m_batchFreeGrid = nullptr;
    DataGrid *m_maintenanceGrid = nullptr;
    DataGrid *m_partGrid = nullptr;
    QCheckBox *m_noBatch = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_partPrint = nullptr;
    QPushButton *m_countPrint = nullptr;
    QPushButton *m_maintenancePrint = nullptr;
    QPushButton *m_saveAs = nullptr;
    QPushButton *m_partDelete = nullptr;
    QLineEdit *m_partName = nullptr;
    QComboBox *m_partType = nullptr;
    QComboBox *m_partType1 = nullptr;
    QComboBox *m_partKind = nullptr;
    QLineEdit *m_partPinyin = nullptr;
    QLineEdit *m_partDrugNo = nullptr;
};

} // namespace qwn
