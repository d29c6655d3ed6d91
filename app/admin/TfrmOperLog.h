#pragma once

#include "app/admin/OperationLogList.h"
#include "common/widgets/TMDIChild.h"

class QAction;
class QMenu;

namespace qwn {

class ClientDataSet;
class DataGrid;
class SocketConnection;
struct LoginState;

// The operation-log viewer: every row of the log with its number, user and memo; filters for
// deletions and changes; clearing by administrators only.
class TfrmOperLog : public TMDIChild
{
    Q_OBJECT
public:
    TfrmOperLog(SocketConnection &connection, const LoginState &login, QWidget *parent = nullptr);
    ~TfrmOperLog() override;

    DataGrid *grid() const { return m_grid; }
    ClientDataSet *list() const { return m_list; }

    // The popup commands.
    void refresh();
    void filter(OperationLogList::Filter filter);
    void clearLog();

protected:
    void firstShown() override;

private:
    void load(OperationLogList::Filter filter);

    const LoginState &m_login;
    ClientDataSet *m_list;
    OperationLogList m_log;
    DataGrid *m_grid;
    QMenu *m_popup;
};

} // namespace qwn
