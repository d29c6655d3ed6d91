/*
 * Checks the login's FIsAdmin flag, then focuses the grid, selects every row, calls its save-as
 * and clears the selection again, in that order.
 */
#include "common/widgets/GridExport.h"

#include "common/login/LoginState.h"
#include "platform/grid/DataGrid.h"
#include "platform/services/MessageService.h"

namespace qwn {

void exportAllRowsForAdmin(DataGrid *grid, const LoginState &login, QWidget *parent)
{
    if (!login.FIsAdmin) {
        MessageService::notice(QStringLiteral("对不起！权限不够，不能执行本操作"), parent);
        return;
    }
    grid->setFocus();
    grid->selectAllRows();
    grid->saveAs();
    grid->clearSelection();
}

} // namespace qwn
