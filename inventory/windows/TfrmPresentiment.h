#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "data/Sql.h"

#include <QDate>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace qwn {

class ClientDataSet;
class DataGrid;
class Report;
struct GridColumn;

// "综合预警": drugs below their minimum stock (with the cheapest suppliers), stock that has not
// gone out for a number of days, and batches near or past their validity date. It only reads.
class TfrmPresentiment : public TMDIChild
{
    Q_OBJECT

public:
    explicit TfrmPresentiment(const WindowContext &context);

    void checkLowStock();    // 检  测 of the first tab
    void checkPurchase();    // 采购检测
    void checkOverStock();   // 检  测 of the second tab
    void checkNearExpiry();  // 检  测 of the third tab
    void print(int tab);     // 打印报表 of a tab (0 to 2)
    void exportList(int tab); // 导  出 of a tab

    ClientDataSet *list(int tab) const { return m_lists[tab]; }
    DataGrid *grid(int tab) const { return m_grids[tab]; }

    // How a prepared report is shown: the modal preview, unless a test looks at it.
    std::function<void(Report &)> showReport;

protected:
    void firstShown() override;

private:
    QWidget *buildLowStockPage();
    QWidget *buildOverStockPage();
    QWidget *buildExpiryPage();
    QLineEdit *drugNumberBox(const char *name, QWidget *page, QWidget **row);
    DataGrid *makeGrid(int tab, const char *name, QWidget *page, const QList<GridColumn> &columns);
    void applyRights();
    void fillCategories();
    void updatePreviewHeaders();
    bool openList(int tab, const Sql &sql);
    QString periodText() const;

    WindowContext m_context;
    QDate m_today;
    QTabWidget *m_pages;
    ClientDataSet *m_lists[3];
    DataGrid *m_grids[3];
    QPushButton *m_prints[3];
    QPushButton *m_exports[3];
    QLineEdit *m_drugNo0;
    QCheckBox *m_customLevel;
    QSpinBox *m_level;
    QSpinBox *m_days;
    QRadioButton *m_byDays;
    QRadioButton *m_byDates;
    QSpinBox *m_validDays;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QCheckBox *m_ignoreWarehouse;
    QCheckBox *m_ignoreOther;
    QLineEdit *m_drugNo;
    QComboBox *m_drugType;
    QComboBox *m_drugKind;
};

} // namespace qwn
