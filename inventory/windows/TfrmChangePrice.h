#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "inventory/StockList.h"

#include <QHash>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QWidget;

namespace qwn {

class ClientDataSet;
class DataGrid;

// The stock list (TabSheet1) in the seven set-ups of the 库存管理 menu, told apart by the mode the
// menu stores (FChangePriceMode): searches of the batches, the query panel, the special-price flag,
// the single-item count of mode 6, and the change log (TabSheet2, mode 4). The window reads the
// mode each time it acts, as the menu may have stored another since it was shown.
class TfrmChangePrice : public TMDIChild
{
    Q_OBJECT

public:
    explicit TfrmChangePrice(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmChangePrice() override;

    int mode() const;
    ClientDataSet *stockList() const { return m_userQry; }
    DataGrid *listGrid() const { return m_dbGrid1; }

    // How the count asks for the counted quantity: the input box unless a test gives its own.
    // Returns the typed text, empty when cancelled.
    std::function<QString(const QString &shown)> askCount;

    // The actions, as the tests run them.
    void search(bool enter);
    void showAll();
    void panelQuery();
    void editCurrent();   // double click, 详细信息
    void openBatchDialog(); // 修 改
    void countCurrent();  // the single-item count
    void clearMarks();    // 清除标志
    void setSpecialPrice(bool special);
    void queryChangeLog();
    void exportList(DataGrid *grid);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildListPage();
    QWidget *buildLogPage();
    QWidget *buildPanel(QWidget *parent);
    void applyMode();
    void refillActivationBoxes();
    void loadMaps();
    void pickSupplier();
    void leaveSupplier();
    void loadCabinetMap();
    void showSearchType();
    void nextSearchType();
    StockListSearch currentSearch() const;
    // Opens the list; given firstRowsShown, a long list shows its first screen first.
    void openList(const Sql &sql, const std::function<void()> &firstRowsShown = {});
    void reopenList(int stockId);
    void togglePanel();
    void chooseCategory();
    void listPressed();
    void previewGrid(DataGrid *grid);
    void printList();
    bool listIsMerged() const;

    WindowContext m_context;
    QHash<QString, int> m_cabinetMap;
    QHash<QString, int> m_supplierMap;
    StockListSearchType m_searchType = StockListSearchType::PinYin;
    Sql m_lastStatement;
    QString m_lastCountBill;

    QTabWidget *m_pages;
    QLineEdit *m_edtPY_Code;
    QLabel *m_searchTypeLabel;
    QPushButton *m_print;
    QPushButton *m_panelButton;
    QPushButton *m_exportButton;
    QPushButton *m_editButton;
    QPushButton *m_countButton;
    QPushButton *m_clearFlagButton;
    QCheckBox *m_ckDisp0;
    QWidget *m_panel2;
    QLineEdit *m_cboStr;
    QLineEdit *m_edtShelfNumber;
    QComboBox *m_seleDeDuctOrReturn;
    QCheckBox *m_checkInDay;
    QDateEdit *m_dtpStartTime;
    QDateEdit *m_dtpEndTime;
    QWidget *m_panelSeleGain;
    QCheckBox *m_ckSeleGain;
    QLineEdit *m_edtGain;
    QLineEdit *m_edtGain2;
    QCheckBox *m_ckHe;
    QLabel *m_panelMes;
    QStatusBar *m_statusDisp;
    ClientDataSet *m_userQry;
    DataGrid *m_dbGrid1;
    QAction *m_specialPrice;
    QAction *m_specialYes;
    QAction *m_specialNo;
    // the change log
    QDateEdit *m_dt1;
    QDateEdit *m_dt2;
    QLineEdit *m_edtItemNO2;
    QLineEdit *m_edtDrugNO2;
    QComboBox *m_cmbCabinet2;
    QComboBox *m_opID;
    QLineEdit *m_edtDrugName2;
    QLineEdit *m_edtPy_Code2;
    QCheckBox *m_cLSJ;
    QCheckBox *m_cPFJ;
    QCheckBox *m_cHYJ;
    QCheckBox *m_c3j1;
    QPushButton *m_exportLogButton;
    ClientDataSet *m_userQry2;
    DataGrid *m_dbGridEh1;
    QString m_rights; // the user's rights text of the list, whose field names the batch dialog hides
};

} // namespace qwn
