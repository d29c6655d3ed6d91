/*
 * Builds a user's rights text for one module from the user's UserOperation row. Each of five flag
 * columns holding 1 adds its word, in a fixed order, and the row's trimmed content text follows.
 */
#include "common/ModuleRights.h"
#include "data/SocketConnection.h"

namespace qwn {

QString getFormRights(SocketConnection &connection, const QString &userId, const QString &moduleName)
{
    const ResultSet row = connection.query(QStringLiteral("CommandQry"),
                                           Sql("select * from UserOperation where UserID=") + Sql::text(userId) + " and Menu_Item="
                                               + Sql::text(moduleName));
    if (row.rowCount() == 0)
        return QStringLiteral("ADD,DELETE,CONFIG,PRINT,EXP,");
    static const struct
    {
        const char *column;
        const char *word;
    } rights[] = {{"Add_it", "ADD,"}, {"Delete_it", "DELETE,"}, {"config_it", "CONFIG,"}, {"print_it", "PRINT,"}, {"exp_it", "EXP,"}};
    QString text;
    for (const auto &right : rights) {
        // Only the first row is read. A flag counts only when it converts to exactly 1.
        if (row.value(0, QString::fromLatin1(right.column)).toInt() == 1)
            text += QLatin1String(right.word);
    }
    return text + row.value(0, QStringLiteral("content")).toString().trimmed();
}

} // namespace qwn
