#pragma once

#include "common/widgets/WindowContext.h"
#include "inventory/LoseOver.h"
#include "masterdata/StockFinderPick.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace qwn {

class ClientDataSet;
class DataGrid;
class GridLineButtons;
class GridPrinter;

// 报损报溢管理: the loss or overflow bill being entered (TabSheet1) and the statistics of the posted
// bills (TabSheet2). The menu sets the caption, the kind box t001 and the hidden tab. Lines are
// picked through the stock finder, which is told the bill and the line changed.
class TfrmLoseOver : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmLoseOver(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmLoseOver() override;

    QString FCurBillID; // the bill being entered

    // How a line's batch is picked: the run's stock finder unless a test gives its own. Returns
    // the batch taken, nothing when none was.
    std::function<std::optional<FinderChoice>(const FinderRequest &request, const QString &callerMode)> pickBatch;

    ClientDataSet *entryLines() const { return m_userQuery; }
    ClientDataSet *billList() const { return m_aQry; }
    DataGrid *entryGrid() const { return m_dbGrid2; }

    // The buttons' actions, as the tests press them.
    void edtAddClick();
    void edtEditClick();
    void edtDeleteClick();
    void edtClearClick();
    void EdtOKClick();
    void SpeedButton4Click(); // 审核
    void btSearchClick();
    void SpeedButton2Click(); // 清除条件

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildEntryPage();
    QWidget *buildStatisticsPage();
    void loadLists();
    void openEntryLines();
    bool entryPageActive() const;
    void pickLine(bool editing);
    void showTotal();
    QList<LoseOverLine> currentLines() const;
    LoseOverHeader currentHeader() const;
    void loadBillLines();
    void printEntryLines();
    void printLineList();
    void printBillList();
    void previewFocusedGrid(DataGrid *grid);
    void exportLineList();
    QString periodText() const;

    WindowContext m_context;
    QHash<QString, int> FCabinetMap;
    QHash<QString, QString> FUserMap;
    QHash<QString, QString> FEmployeeMap;
    QString m_kindText;

    QLineEdit *m_t001;
    QTabWidget *m_pages;
    // entry
    ClientDataSet *m_userQuery;
    DataGrid *m_dbGrid2;
    GridLineButtons *m_lineButtons; // plus, ellipsis and minus on the current line's 通用名 cell
    QComboBox *m_edtCK;
    QComboBox *m_edtJSR;
    QLineEdit *m_edtSHR;
    QLineEdit *m_edtRemark;
    QLineEdit *m_edtTotalAfter;
    QLineEdit *m_postedBillNo; // the number the last posting took, until the next line is picked
    // statistics
    QDateTimeEdit *m_d1;
    QDateTimeEdit *m_d2;
    QComboBox *m_edtType;
    QLineEdit *m_edtBillNo;
    QComboBox *m_edtCK2;
    QComboBox *m_edtSHR2;
    QComboBox *m_edtJSR2;
    QCheckBox *m_ckOnly;
    QGroupBox *m_detailGroup;
    QLineEdit *m_edtDrugName;
    QCheckBox *m_ckHeBing;
    QLabel *m_lTimes;
    ClientDataSet *m_aQry;
    ClientDataSet *m_bQry;
    DataGrid *m_dbGridEh1;
    DataGrid *m_dbGridEh2;
};

} // namespace qwn
