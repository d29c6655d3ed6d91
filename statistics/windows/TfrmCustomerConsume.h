#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"

class QLabel;
class QLineEdit;
class QTabWidget;

namespace qwn {

class ClientDataSet;
class Sql;
class DataGrid;

// 客户/会员消费信息: find a member, list the member's bills from the consumption ledger, show a
// bill's lines and reprint the bill as a sale bill.
class TfrmCustomerConsume : public TMDIChild
{
    Q_OBJECT

public:
    explicit TfrmCustomerConsume(const WindowContext &context, QWidget *parent = nullptr);

    ClientDataSet *members() const { return m_userQry; }
    ClientDataSet *bills() const { return m_aQry; }
    ClientDataSet *lines() const { return m_bQry; }
    int searchType() const;

    void search(bool enterPressed); // a key released in the search box
    void showAll();                 // 显示全部
    void showBills();               // 消费记录
    void showLines();               // 显示清单
    void reprint();                 // 打 印

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildMemberTab();
    QWidget *buildBillTab();
    void openQuery(ClientDataSet *dataSet, const Sql &sql);
    void nextSearchType();

    WindowContext m_context;
    ClientDataSet *m_userQry;
    ClientDataSet *m_aQry;
    ClientDataSet *m_bQry;
    ClientDataSet *m_pQry;
    QTabWidget *m_pages = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_searchType = nullptr;
    QLabel *m_times = nullptr;
    DataGrid *m_memberGrid = nullptr;
    DataGrid *m_billGrid = nullptr;
    DataGrid *m_lineGrid = nullptr;
};

} // namespace qwn
