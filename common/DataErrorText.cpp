/*
 * Puts a data error's message under a first line, the caller's or a stock one.
 */
#include "common/DataErrorText.h"

#include "data/DataError.h"

namespace qwn {

QString dataFailedLine()
{
    return QStringLiteral("数据库操作失败！");
}

QString dataErrorText(const DataError &error, const QString &firstLine)
{
    QString first = firstLine;
    // "Save failed\r\n" becomes "Save failed", so no blank line comes between it and the message.
    while (first.endsWith(QLatin1Char('\n')) || first.endsWith(QLatin1Char('\r')))
        first.chop(1);
    if (first.isEmpty()) {
        if (error.words() == DataError::Words::System)
            return error.message();
        first = dataFailedLine();
    }
    return first + QLatin1Char('\n') + error.message();
}

} // namespace qwn
