#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "purchasing/CategoryCascade.h"
#include "purchasing/ShortageGuide.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace qwn {

class ClientDataSet;
class Report;
class ReportResult;
class DataGrid;
class GridPrinter;

// The buyer's read-only lists "药品采购管理": the purchase prices of the batches, cheapest first
// per drug (tab 1), the drugs short of stock, optionally with the supplier of their cheapest batch
// and split by recent sales, printable as a report (tab 2), and a purchase catalogue of the
// dictionary with empty quantity and remark columns for writing on (tab 3). The menu shows tab 1
// alone or tabs 2 and 3.
class TfrmStockGoods : public TMDIChild
{
    Q_OBJECT

public:
    explicit TfrmStockGoods(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmStockGoods() override;

    ClientDataSet *shortList() const { return m_shortList; }
    ClientDataSet *catalogue() const { return m_catalogue; }

    void comparePrices();   // 查  询 of tab 1
    void checkShortage();   // 检  测
    void printShortage();   // 打印报表
    // The shortage report of the last check handed to an output (the preview, or a PDF file).
    void printShortageTo(const std::function<ReportResult(Report &)> &output);
    void queryCatalogue();  // 查  询 of tab 3
    void pickType();        // ←种类选择
    void printCatalogue();  // 打  印 of tab 3
    void exportGrid(DataGrid *grid); // 导  出

private:
    QWidget *buildPriceTab();
    QWidget *buildShortageTab();
    QWidget *buildCatalogueTab();
    DataGrid *makeGrid(const char *name, ClientDataSet *list, const QList<struct GridColumn> &columns, QWidget *parent);
    QLineEdit *searchBox(const char *name, QWidget *parent, bool atEveryKey, void (TfrmStockGoods::*query)());
    QLineEdit *drugNoBox(const char *name, QWidget *parent, void (TfrmStockGoods::*query)());
    void fillBoxes();
    void applyRights();
    void showSupplierColumns();
    // The drug filter boxes of the price tab and of the catalogue tab (only it has a third level).
    struct DrugFilterBoxes
    {
        QLineEdit *pinyin = nullptr;
        QLineEdit *name = nullptr;
        QLineEdit *drugNo = nullptr;
        QComboBox *type1 = nullptr;
        QComboBox *type2 = nullptr;
        QComboBox *type3 = nullptr;
        QComboBox *kind = nullptr;
    };
    DrugListFilter filterOf(const DrugFilterBoxes &boxes) const;
    bool openList(ClientDataSet *list, const Sql &sql);

    WindowContext m_context;
    QTabWidget *m_pages;
    ClientDataSet *m_priceList;
    ClientDataSet *m_shortList;
    ClientDataSet *m_unsoldList;
    ClientDataSet *m_catalogue;
    DataGrid *m_priceGrid;
    DataGrid *m_shortGrid;
    DataGrid *m_unsoldGrid;
    DataGrid *m_catalogueGrid;
    GridPrinter *m_printer;
    DrugFilterBoxes m_priceFilter;
    DrugFilterBoxes m_catalogueFilter;
    QPushButton *m_priceExport;
    QPushButton *m_shortagePrint;
    QPushButton *m_shortageExport;
    QPushButton *m_cataloguePrint;
    QPushButton *m_catalogueExport;
    QComboBox *m_cblim;
    QCheckBox *m_withSupplier;
    QCheckBox *m_ckLowLevel;
    QSpinBox *m_edtLowLevel;
    QCheckBox *m_ckstop;
    QSpinBox *m_months;
    CategoryCascade m_categories;
    bool m_lastCheckWithSupplier = false;
};

} // namespace qwn
