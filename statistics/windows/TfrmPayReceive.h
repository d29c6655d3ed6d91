#pragma once

#include "statistics/MemberReceipts.h"
#include "statistics/StatisticsWindow.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace qwn {

class ClientDataSet;
class Sql;
class DataGrid;

// "应收应付管理": the members with what they owe, cash receipts against one member, and the
// receipts of a period or of one member.
class TfrmPayReceive : public StatisticsWindow
{
    Q_OBJECT

public:
    explicit TfrmPayReceive(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmPayReceive() override;

    ClientDataSet *members() const { return m_members; }
    ClientDataSet *receipts() const { return m_receipts; }

    void loadCurrentTab();     // show and a tab click
    void showAll();            // 显示全部
    void takeMember();         // a mouse release over the member list
    void showMemberReceipts(); // a double click on a member
    void receive();            // 收  款
    void receiptsByDate();     // 查 询

protected:
    void firstShown() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildMemberTab();
    QWidget *buildReceiptTab();
    void search(int key);
    void clearBoxes();
    bool openList(ClientDataSet *list, const Sql &sql);
    void preparePreview(DataGrid *grid);

    MemberReceipts m_logic;
    QTabWidget *m_pages;
    ClientDataSet *m_members;
    ClientDataSet *m_receipts;
    DataGrid *m_memberGrid;
    DataGrid *m_receiptGrid;
    QLabel *m_searchType;
    QLineEdit *m_search;
    QLineEdit *m_cardNo;
    QLineEdit *m_name;
    QLineEdit *m_receivable;
    QLineEdit *m_cash;
    QDateEdit *m_from;
    QDateEdit *m_to;
    int m_type = 0;
    int m_memberId = 0; // the member whose row was clicked last
};

} // namespace qwn
