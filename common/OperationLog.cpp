#include "common/OperationLog.h"

#include "common/ServerTime.h"
#include "data/SocketConnection.h"
#include "common/TextRoutines.h"

namespace qwn {

QString operationLogStatement(const QString &logTime, const QString &memoTime, const QString &userName,
                              const QString &memoText, LogWeight weight)
{
    const QString memo = memoTime + QString(int(weight), QChar(0x2605)) + memoText;
    return QStringLiteral("insert into OperLog (ADate,UserName,Memo) Values('") + quoteSqlText(logTime)
        + QStringLiteral("','") + quoteSqlText(userName.trimmed()) + QStringLiteral("','") + quoteSqlText(memo)
        + QStringLiteral("')");
}

void writeOperationLog(SocketConnection &connection, const QString &userName, const QString &memoText,
                       LogWeight weight, const QString &provider)
{
    const QString logTime = sqlDateTimeText(serverNow(connection));
    const QString memoTime = sqlDateTimeText(serverNow(connection));
    connection.execute(provider, operationLogStatement(logTime, memoTime, userName, memoText, weight));
}

} // namespace qwn
