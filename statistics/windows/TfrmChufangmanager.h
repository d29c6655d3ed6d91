#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "data/Sql.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;

namespace qwn {

class ClientDataSet;
class DataGrid;

// 处方销售统计: the prescription registrations of sales by registration day and prescription
// number, the lines of the registered sale, the registration opened in the till's prescription
// dialog, and deleting every registration of a prescription number.
class TfrmChufangmanager : public TMDIChild
{
    Q_OBJECT

public:
    explicit TfrmChufangmanager(const WindowContext &context, QWidget *parent = nullptr);

    ClientDataSet *registrations() const { return m_aQry; }
    ClientDataSet *saleLines() const { return m_bQry; }

    void search();             // 查询
    void showSaleLines();      // a cell click or key release in the registration list
    void openRegistration();   // a double click on the registration list
    void deleteRegistrations(); // 删 除
    void print();              // 打 印

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void preview(DataGrid *grid);

    WindowContext m_context;
    ClientDataSet *m_aQry;
    ClientDataSet *m_bQry;
    Sql m_lastSql;
    QCheckBox *m_byDate = nullptr;
    QDateEdit *m_first = nullptr;
    QDateEdit *m_last = nullptr;
    QLineEdit *m_number = nullptr;
    DataGrid *m_registrationGrid = nullptr;
    DataGrid *m_lineGrid = nullptr;
};

} // namespace qwn
