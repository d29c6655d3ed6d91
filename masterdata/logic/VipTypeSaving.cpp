/*
 * Checks and writes a card type. add() and change() trim the name and refuse it when it is empty
 * or another type already has it. Only then do they send one insert or update through the UserQry
 * provider. message() turns a refusal into the text the editor shows, which is empty for None.
 */
#include "masterdata/VipTypeSaving.h"

#include "data/SocketConnection.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("UserQry");

} // namespace

QString VipTypeSaving::message(VipTypeRefusal refusal)
{
    switch (refusal) {
    case VipTypeRefusal::NameEmpty:
        return QStringLiteral("VIP卡名称不能为空值！");
    case VipTypeRefusal::NameTaken:
        return QStringLiteral("此VIP卡名称已存在,请重新输入!");
    case VipTypeRefusal::None:
        break;
    }
    return QString();
}

Sql VipTypeSaving::insertStatement(const VipTypeRecord &record)
{
    return Sql("Insert into viptype (vipName,zk,isusehy,remark) Values(") + Sql::trimmedText(record.name) + "," + Sql::integer(record.rate) + ","
           + Sql::bit(record.memberPrice) + "," + Sql::trimmedText(record.remark) + ")";
}

Sql VipTypeSaving::updateStatement(const VipTypeRecord &record, const StoredVipType &stored)
{
    // A stored row with a key is updated by aid. Without a key, the row is found by its stored
    // name as the list held it, untrimmed.
    const Sql where = stored.id ? Sql(" Where aid=") + Sql::key(*stored.id) : Sql(" Where vipName=") + Sql::text(stored.name);
    return Sql("Update viptype Set  vipName=") + Sql::trimmedText(record.name) + ",zk=" + Sql::integer(record.rate) + ",isusehy="
           + Sql::bit(record.memberPrice) + ",remark=" + Sql::trimmedText(record.remark) + where;
}

bool VipTypeSaving::nameTaken(const QString &name, const std::optional<qint64> &exceptId)
{
    // The type being changed is no rival of itself: a change of letter case only is saved.
    Sql sql = Sql("select aID from viptype where vipName=") + Sql::text(name);
    if (exceptId)
        sql += Sql(" and aID<>") + Sql::key(*exceptId);
    return m_connection.query(kProvider, sql).rowCount() > 0;
}

VipTypeRefusal VipTypeSaving::add(const VipTypeRecord &record)
{
    const QString name = record.name.trimmed();
    if (name.isEmpty())
        return VipTypeRefusal::NameEmpty;
    // A new type has no key yet, so every row with this name counts as taken.
    if (nameTaken(name, std::nullopt))
        return VipTypeRefusal::NameTaken;
    m_connection.execute(kProvider, insertStatement(record));
    return VipTypeRefusal::None;
}

VipTypeRefusal VipTypeSaving::change(const VipTypeRecord &record, const StoredVipType &stored)
{
    const QString name = record.name.trimmed();
    if (name.isEmpty())
        return VipTypeRefusal::NameEmpty;
    // When the name is unchanged after trimming both sides, the query is skipped, so saving a type
    // as it stands is never refused as taken.
    if (name != stored.name.trimmed() && nameTaken(name, stored.id))
        return VipTypeRefusal::NameTaken;
    m_connection.execute(kProvider, updateStatement(record, stored));
    return VipTypeRefusal::None;
}

} // namespace qwn
