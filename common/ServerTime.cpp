/*
 * Asks the database server for its clock and turns the answer into a QDateTime. serverNow runs one
 * query and checks that a NowDate cell came back. It passes that cell to dateTimeFromServerValue,
 * which accepts a native date-time or tries a fixed list of text forms. A missing row, a missing
 * column or an unreadable value each become a DataError carrying the statement text.
 */
#include "common/ServerTime.h"

#include "data/DataError.h"
#include "data/SocketConnection.h"

namespace qwn {

namespace {
const Sql kStatement = "Select GetDate() AS NowDate";
}

QDateTime dateTimeFromServerValue(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return QDateTime();
    // The first format that parses the whole text wins; a text holding only a date gives midnight
    // of that day.
    for (const QString &format : {QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd hh:mm:ss"),
                                  QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"), QStringLiteral("yyyy-MM-ddThh:mm:ss"),
                                  QStringLiteral("yyyy-MM-dd hh:mm"), QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime parsed = QDateTime::fromString(text, format);
        if (parsed.isValid())
            return parsed;
    }
    return QDateTime();
}

QDateTime serverNow(SocketConnection &connection)
{
    const ResultSet result = connection.query(QStringLiteral("TempQry"), kStatement);
    if (result.rowCount() < 1 || result.columnIndex(QStringLiteral("NowDate")) < 0)
        throw DataError(QStringLiteral("服务器没有返回当前时间"), kStatement.text());
    const QVariant value = result.value(0, QStringLiteral("NowDate"));
    const QDateTime now = dateTimeFromServerValue(value);
    if (!now.isValid())
        throw DataError(QStringLiteral("服务器返回的时间无法识别: ") + value.toString(), kStatement.text());
    return now;
}

} // namespace qwn
