#pragma once

#include "common/widgets/TMDIChild.h"
#include "common/widgets/WindowContext.h"
#include "masterdata/VipTypeList.h"

class QPushButton;

namespace qwn {

class ClientDataSet;
class DataGrid;

// The VIP card types: the whole list, added and changed through the card-type editor, deleted
// after a question.
class TfrmBasicInfoViptype : public TMDIChild
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoViptype(const WindowContext &context, QWidget *parent = nullptr);
    ~TfrmBasicInfoViptype() override;

    DataGrid *grid() const { return m_grid; }
    ClientDataSet *list() const { return m_data; }

    void addType();
    void changeType();
    void deleteType();

protected:
    void firstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void listOpened();
    void enableRowButtons(bool on);

    WindowContext m_context;
    ClientDataSet *m_data;
    VipTypeList m_list;
    QPushButton *m_add;
    QPushButton *m_change;
    QPushButton *m_delete;
    DataGrid *m_grid;
};

} // namespace qwn
