#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "inventory/StockTransfer.h"

#include <QHash>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace qwn {

class ClientDataSet;
class DataGrid;
class Report;

// 库存调拔处理: the transfer bill being built from the stock list (TabSheet1), whose lines are
// staged in the database as they are added and applied to the stock when the bill ships, and the
// query of shipped transfers (TabSheet2). Closing the window drops what it staged and did not ship.
class TfrmChangeStock : public TMDIChild
{
    Q_OBJECT

public:
    explicit TfrmChangeStock(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmChangeStock() override;

    StockTransfer &transfer() { return *m_transfer; }
    ClientDataSet *stockList() const { return m_userQuery; }
    ClientDataSet *stagedLines() const { return m_bQry; }
    ClientDataSet *billList() const { return m_aQry; }

    // The buttons' actions, as the tests press them.
    void takeTransferBatch();
    void Button2Click(); // 添 加
    void Button5Click(); // 删 除
    void Button1Click(); // 发 货
    void btSearchClick();
    // The templates' variables as the prints set them.
    void setTransferVariables(Report &report, bool forShipping) const;
    void setQueryLineVariables(Report &report) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTransferPage();
    QWidget *buildQueryPage();
    void applyRights();
    void loadCabinets();
    void openStockList(const Sql &sql);
    void searchKeyReleased(QKeyEvent *event);
    void showSearchType();
    void nextSearchType();
    void showAll();
    void cabinetChosen();
    void quantityLeft();
    void reopenStagedLines();
    void sumMoney();
    void clearTaken();
    void previewTransfer();
    void printTransfer(bool direct);
    void loadTransferLines();
    void searchByDrugName();
    void printQueryLine(bool design);
    void previewFocusedGrid(DataGrid *grid);
    QString invoiceCode() const;

    WindowContext m_context;
    std::unique_ptr<StockTransfer> m_transfer;
    bool FMayPrint = true;
    bool FShowAmount = true;
    QHash<QString, int> FCabinetMap;
    QList<int> FCabinetIds;
    TransferSearch m_searchType = TransferSearch::PinYin;
    int m_takenStockId = 0;
    double m_takenTotal = 0;

    QTabWidget *m_pages;
    // transfer
    QLabel *m_searchTypeLabel;
    QLineEdit *m_edtPY_Code;
    QComboBox *m_cmbCabinet2;
    QComboBox *m_cmbCabinet;
    ClientDataSet *m_userQuery;
    DataGrid *m_dbGrid1;
    QGroupBox *m_dbDrugName;
    QComboBox *m_edtOutStock;
    QComboBox *m_edtInStock;
    QDoubleSpinBox *m_edtChangeStock;
    QComboBox *m_edtOpMan;
    QLineEdit *m_edtRemark;
    QCheckBox *m_countLock;
    QCheckBox *m_ckAutoNext;
    QLabel *m_lbMoney;
    QPushButton *m_btnPrint;
    QPushButton *m_btnPreview;
    ClientDataSet *m_bQry;
    DataGrid *m_dbGrid2;
    // query
    QDateEdit *m_d1;
    QDateEdit *m_d2;
    QComboBox *m_edtOpMan2;
    QComboBox *m_edtOpMan3;
    QLineEdit *m_edtDBID;
    QCheckBox *m_checkBox1;
    QToolButton *m_btprn1;
    QLineEdit *m_edtDrugName2;
    QLabel *m_lTimes;
    ClientDataSet *m_aQry;
    ClientDataSet *m_cQry;
    DataGrid *m_dbGridEh1;
    DataGrid *m_dbGridEh2;
};

} // namespace qwn
