/*
 * Reads the card types' list held by the list data set. It opens the list, reads the current row
 * into the editor's two shapes and deletes a type by its key. It also lists every type's name
 * straight from the server, without the data set.
 */
#include "masterdata/VipTypeList.h"

#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"

namespace qwn {

void VipTypeList::open()
{
    run("Select * from viptype ");
}

void VipTypeList::showAllByKey()
{
    runToLast("Select * from viptype order by aID");
}

VipTypeRecord VipTypeList::currentRecord()
{
    VipTypeRecord record;
    // Name and remark are trimmed for the editor. The stored name below keeps its untrimmed text,
    // because an update without a key matches the row by that exact name.
    record.name = m_list.fieldByName(QStringLiteral("vipName")).asString().trimmed();
    record.rate = int(m_list.fieldByName(QStringLiteral("zk")).asInteger());
    record.memberPrice = m_list.fieldByName(QStringLiteral("isusehy")).asBoolean();
    record.remark = m_list.fieldByName(QStringLiteral("remark")).asString().trimmed();
    return record;
}

StoredVipType VipTypeList::currentStored()
{
    StoredVipType stored;
    stored.id = currentKey();
    stored.name = m_list.fieldByName(QStringLiteral("vipName")).asString();
    return stored;
}

void VipTypeList::removeCurrent()
{
    // Deletes by the aID of the current row, then reopens the list so it no longer shows that
    // type.
    m_connection.execute(QStringLiteral("UserQry"), Sql("Delete from viptype Where aID=") + Sql::key(m_list.fieldByName(QStringLiteral("aID")).asInteger()));
    reopen();
}

QStringList VipTypeList::names(SocketConnection &connection)
{
    const ResultSet rows = connection.query(QStringLiteral("CommandQry"), "select * from viptype");
    const int column = rows.columnIndex(QStringLiteral("vipName"));
    QStringList result;
    for (int row = 0; row < rows.rowCount(); ++row)
        result << rows.value(row, column).toString().trimmed();
    return result;
}

} // namespace qwn
