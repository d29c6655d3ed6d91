#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "masterdata/MemberList.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qwn {

class ClientDataSet;
class DataGrid;

// The members: searched by card number, pinyin code, number or name (F3 changes which), added
// and changed through the member editor, deleted, printed, exported and imported, and the
// actions on all members at once (points, count, discount rate, cards in use or not).
class TfrmBasicInfoCustomer : public TMDIChild
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoCustomer(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmBasicInfoCustomer() override;

    DataGrid *grid() const { return m_grid; }
    ClientDataSet *list() const { return m_data; }
    MemberSearch searchType() const { return m_search; }

    void nextSearchType();
    void showAll();
    void addMember();
    void changeMember();
    void deleteMember();
    void recalculatePoints();
    void setCount();
    void setUseable(bool useable);
    void setDiscount();
    void print();
    void exportAll();
    void importMembers();

protected:
    void firstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildToolPanel(QWidget *page);
    void buildGrid(QWidget *page);
    void searchTyped(int key);
    void listOpened();
    void reopenList();
    QString likePrefix() const;

    WindowContext m_context;
    ClientDataSet *m_data;
    MemberList m_list;
    MemberSearch m_search = MemberSearch::CardNumber;
    QLabel *m_searchLabel = nullptr;
    QLineEdit *m_code = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_delete = nullptr;
    DataGrid *m_grid = nullptr;
};

} // namespace qwn
