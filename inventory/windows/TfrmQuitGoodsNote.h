#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace qwn {

class ClientDataSet;
class DataGrid;
class LookUpBox;
class Report;

// "出库记录": the posted out-stock lines of a date range under drug, type, partner and reason
// filters; prints the list, exports it for an administrator and opens the bill of a line.
class TfrmQuitGoodsNote : public TMDIChild
{
    Q_OBJECT

public:
    explicit TfrmQuitGoodsNote(const WindowContext &context);

    ClientDataSet *records() const { return m_records; }
    DataGrid *grid() const { return m_grid; }

    void runQuery();     // 查  询
    void printList();    // 打印清单
    void openBill();     // double click, 查看凭证, 凭证中清单输出
    void exportList();   // 导  出

    // How the list report is shown: the modal preview, unless a test looks at it.
    std::function<void(Report &)> showReport;

protected:
    bool event(QEvent *event) override;
    void firstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildFilters();
    void refillLists();
    void loadSuppliers();
    LookUpBox *lookUpOver(const char *name, QLineEdit *box);

    WindowContext m_context;
    ClientDataSet *m_records;
    ClientDataSet *m_suppliers;
    DataGrid *m_grid;
    QDateEdit *m_start;
    QDateEdit *m_end;
    QLineEdit *m_pinyin;
    QLineEdit *m_drugName;
    QComboBox *m_drugType;
    QComboBox *m_drugKind;
    QComboBox *m_outType;
    QLineEdit *m_receiver;
    QLineEdit *m_oldSupplier;
    QComboBox *m_reason;
    LookUpBox *m_receiverLookUp;
    LookUpBox *m_oldSupplierLookUp;
    QPushButton *m_export;
};

} // namespace qwn
