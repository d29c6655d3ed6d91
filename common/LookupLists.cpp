#include "common/LookupLists.h"

#include "data/SocketConnection.h"
#include "wire/ResultSet.h"

namespace qwn {

QList<LookupEntry> LookupLists::read(const QString &sql) const
{
    const ResultSet rows = m_connection.query(QStringLiteral("UserQry"), sql);
    QList<LookupEntry> entries;
    entries.reserve(rows.rowCount());
    for (int row = 0; row < rows.rowCount(); ++row)
        entries.append({rows.value(row, 0).toString(), rows.value(row, 1).toString()});
    return entries;
}

QList<LookupEntry> LookupLists::warehouses() const
{
    return read(QStringLiteral("Select Cabinet_ID, Name from Cabinet"));
}

QList<LookupEntry> LookupLists::users() const
{
    return read(QStringLiteral("Select UserID, UserName from UserInfo"));
}

QList<LookupEntry> LookupLists::employees() const
{
    return read(QStringLiteral("Select UserID, UserName from employee"));
}

QList<LookupEntry> LookupLists::payWays() const
{
    return read(QStringLiteral("Select PayCode, PayName from PayWay"));
}

QList<LookupEntry> LookupLists::units() const
{
    return read(QStringLiteral("Select Unit_ID, Name from DrugUnit"));
}

QList<LookupEntry> LookupLists::categories() const
{
    return read(QStringLiteral("Select CodeID, Name from DrugType"));
}

QList<LookupEntry> LookupLists::kinds() const
{
    return read(QStringLiteral("Select Type_ID, Name from DrugKind"));
}

QStringList LookupLists::names(const QList<LookupEntry> &entries)
{
    QStringList list;
    list.reserve(entries.size());
    for (const LookupEntry &entry : entries)
        list << entry.name;
    return list;
}

QStringList LookupLists::trimmedNames(const QList<LookupEntry> &entries)
{
    QStringList list;
    list.reserve(entries.size());
    for (const LookupEntry &entry : entries)
        list << entry.name.trimmed();
    return list;
}

} // namespace qwn
