/*
 * Keeps a card-type dataset in step with the viptype table. run swaps the statement, reopen reruns
 * the current one, and the positioning calls move to a row so that currentRecord and currentStored
 * read it.
 */
#include "masterdata/VipTypeList.h"

#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"

namespace qwn {

void VipTypeList::run(const QString &sql)
{
    // The dataset is closed before its statement changes so that open() runs the new one.
    m_list.close();
    m_list.setCommandText(sql);
    m_list.open();
}

void VipTypeList::open()
{
    run(QStringLiteral("Select * from viptype "));
}

void VipTypeList::reopen()
{
    m_list.close();
    m_list.open();
}

void VipTypeList::showAllByKey()
{
    // Ordered by aID, so last() stands on the row with the highest key.
    run(QStringLiteral("Select * from viptype order by aID"));
    m_list.last();
}

void VipTypeList::reopenAt(const std::optional<qint64> &id)
{
    reopen();
    // With no key the cursor stays wherever reopen leaves it.
    if (id)
        m_list.locate(QStringLiteral("aID"), *id);
}

bool VipTypeList::hasRows() const
{
    return m_list.active() && !m_list.isEmpty();
}

VipTypeRecord VipTypeList::currentRecord()
{
    VipTypeRecord record;
    record.name = m_list.fieldByName(QStringLiteral("vipName")).asString().trimmed();
    record.rate = int(m_list.fieldByName(QStringLiteral("zk")).asInteger());
    record.memberPrice = m_list.fieldByName(QStringLiteral("isusehy")).asBoolean();
    record.remark = m_list.fieldByName(QStringLiteral("remark")).asString().trimmed();
    return record;
}

StoredVipType VipTypeList::currentStored()
{
    StoredVipType stored;
    const Field id = m_list.fieldByName(QStringLiteral("aID"));
    // A null aID leaves stored.id at the value StoredVipType starts with.
    if (!id.isNull())
        stored.id = id.asInteger();
    stored.name = m_list.fieldByName(QStringLiteral("vipName")).asString();
    return stored;
}

void VipTypeList::removeCurrent()
{
    const QString id = QString::number(m_list.fieldByName(QStringLiteral("aID")).asInteger());
    m_connection.execute(QStringLiteral("UserQry"), QStringLiteral("Delete from viptype Where aID=") + id);
    reopen();
}

QStringList VipTypeList::names(SocketConnection &connection)
{
    // Reads through CommandQry apart from the list's dataset, and returns each type name trimmed,
    // in the order the server sends them.
    const ResultSet rows = connection.query(QStringLiteral("CommandQry"), QStringLiteral("select * from viptype"));
    const int column = rows.columnIndex(QStringLiteral("vipName"));
    QStringList result;
    for (int row = 0; row < rows.rowCount(); ++row)
        result << rows.value(row, column).toString().trimmed();
    return result;
}

} // namespace qwn
