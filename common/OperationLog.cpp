/*
 * Builds and sends the rows of the OperLog table, with the weight's stars placed between the
 * memo's time and its text.
 */
#include "common/OperationLog.h"

#include "common/ServerTime.h"
#include "data/SocketConnection.h"
#include "common/TextForms.h"

namespace qwn {

Sql operationLogStatement(const QString &logTime, const QString &memoTime, const QString &userName, const QString &memoText,
                          LogWeight weight)
{
    // For example, Medium gives two stars: memoTime, then two ★, then memoText, with no blanks
    // between them.
    const QString memo = memoTime + QString(int(weight), QChar(0x2605)) + memoText;
    return Sql("insert into OperLog (ADate,UserName,Memo) Values(") + Sql::text(logTime) + "," + Sql::trimmedText(userName) + ","
           + Sql::text(memo) + ")";
}

void writeOperationLog(SocketConnection &connection, const QString &userName, const QString &memoText,
                       LogWeight weight, const QString &provider)
{
    // The row and its memo carry the same moment, read once from the server.
    const QString now = momentText(serverNow(connection));
    connection.execute(provider, operationLogStatement(now, now, userName, memoText, weight));
}

} // namespace qwn
