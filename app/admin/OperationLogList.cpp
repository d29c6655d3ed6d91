/*
 * Picks the Operlog query for a filter, reopens the shared ClientDataSet with it, and clears the
 * log through the SocketConnection. reopen re-runs whatever command text the data set already
 * holds, normally the one set by the last open.
 */
#include "app/admin/OperationLogList.h"
#include "data/ClientDataSet.h"
#include "common/OperationLog.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"
#include "data/TransactionScope.h"

namespace qwn {

Sql OperationLogList::statement(Filter filter)
{
    switch (filter) {
    case Filter::Deletions:
        // Deletions and Changes match on Memo text and, like All, carry no Order by, which leaves
        // row order to the database.
        return "Select * from Operlog where Memo like '%删除%'";
    case Filter::Changes:
        return "Select * from Operlog where Memo like '%更改%'";
    case Filter::All:
        return "Select * from Operlog ";
    case Filter::Ordered:
        break;
    }
    // Ordered falls through to here, as does any value outside the switch, giving the statement
    // sorted by AutoIndex.
    return "Select * from Operlog Order by AutoIndex";
}

void OperationLogList::open(Filter filter)
{
    m_list.close();
    m_list.setCommandText(statement(filter));
    m_list.open();
}

void OperationLogList::reopen()
{
    m_list.close();
    m_list.open();
}

void OperationLogList::clear(const QString &userName)
{
    const QString command = QStringLiteral("CommandQry");
    // The transaction, the delete and the log write all use the same command name, so the emptied
    // log and the row recording the clearing commit together.
    TransactionScope transaction(m_connection, command);
    m_connection.execute(command, "Delete from OperLog");
    writeOperationLog(m_connection, userName, QStringLiteral("★★★清除了日志文件,可能是为掩盖罪行★★★"), LogWeight::Plain, command);
    transaction.commit();
}

} // namespace qwn
