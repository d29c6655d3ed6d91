#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "purchasing/ContractApproval.h"

#include <functional>

class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qwn {

class ClientDataSet;
class DataGrid;
class GridPrinter;
class Report;
class TfrmStockCell_cght_zx;

// "采购合同审核": the contracts that still have open lines, not approved or approved, the lines of
// the selected one, approval and its withdrawal, the two prints, and the replay of a contract not
// yet approved. The statements live in ContractApproval.
class TfrmInStockcght0 : public TMDIChild
{
    Q_OBJECT

public:
    explicit TfrmInStockcght0(const WindowContext &context);

    ClientDataSet *contracts() const { return m_contracts; }
    ClientDataSet *lines() const { return m_lines; }
    DataGrid *contractGrid() const { return m_contractGrid; }
    DataGrid *lineGrid() const { return m_lineGrid; }
    ContractApproval::Mode mode() const;

    // How a prepared format is shown (an MDI child), the replay run (modal) and the grid preview,
    // unless a test looks at them.
    std::function<void(Report &)> showReport;
    std::function<void(TfrmStockCell_cght_zx &)> runReplay;
    std::function<void(DataGrid *)> showGridPreview;

    void readList();      // the radio buttons, and after every action
    void showLines();     // the lines of the selected contract
    void stampSelected(); // 审核通过 / 取消审核
    void replaySelected(); // 再现单据
    void printFormat(int format); // 格式一 (1), 格式二 (2)
    void pickSupplier();  // the supplier box's "..."

protected:
    void firstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSelection();
    QWidget *buildButtons();
    DataGrid *makeGrid(const char *name, bool multiSelect);
    QString selected(const char *field) const;
    void readInto(const Sql &sql);
    void previewGrid(DataGrid *grid);

    WindowContext m_context;
    ClientDataSet *m_contracts;
    ClientDataSet *m_lines;
    DataGrid *m_contractGrid;
    DataGrid *m_lineGrid;
    GridPrinter *m_printer;
    QLineEdit *m_supplier;
    QToolButton *m_supplierButton;
    QRadioButton *m_approveMode;
    QRadioButton *m_withdrawMode;
    QPushButton *m_stampButton;
    QPushButton *m_replayButton;
    QPushButton *m_printButton;
    QMenu *m_printMenu;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QWidget *m_buttonPanel;
};

} // namespace qwn
