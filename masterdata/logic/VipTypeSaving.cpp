#include "masterdata/VipTypeSaving.h"

#include "common/TextRoutines.h"
#include "data/SocketConnection.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("UserQry");

QString memberPriceFlag(const VipTypeRecord &record)
{
    return record.memberPrice ? QStringLiteral("1") : QStringLiteral("0");
}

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

QString VipTypeSaving::insertStatement(const VipTypeRecord &record)
{
    return QStringLiteral("Insert into viptype (vipName,zk,isusehy,remark) Values(") + sqlTextLiteral(record.name.trimmed())
           + QLatin1Char(',') + QString::number(record.rate) + QLatin1Char(',') + memberPriceFlag(record) + QLatin1Char(',')
           + sqlTextLiteral(record.remark.trimmed()) + QLatin1Char(')');
}

QString VipTypeSaving::updateStatement(const VipTypeRecord &record, const StoredVipType &stored)
{
    const QString where = stored.id ? QString(QStringLiteral(" Where aid=") + QString::number(*stored.id))
                                    : QString(QStringLiteral(" Where vipName=") + sqlTextLiteral(stored.name));
    return QStringLiteral("Update viptype Set  vipName=") + sqlTextLiteral(record.name.trimmed()) + QStringLiteral(",zk=")
           + QString::number(record.rate) + QStringLiteral(",isusehy=") + memberPriceFlag(record) + QStringLiteral(",remark=")
           + sqlTextLiteral(record.remark.trimmed()) + where;
}

bool VipTypeSaving::nameTaken(const QString &name, const std::optional<qint64> &exceptId)
{
    // The type being changed is no rival of itself: a change of letter case only is saved.
    QString sql = QStringLiteral("select aID from viptype where vipName=") + sqlTextLiteral(name);
    if (exceptId)
        sql += QStringLiteral(" and aID<>") + QString::number(*exceptId);
    return m_connection.query(kProvider, sql).rowCount() > 0;
}

VipTypeRefusal VipTypeSaving::add(const VipTypeRecord &record)
{
    const QString name = record.name.trimmed();
    if (name.isEmpty())
        return VipTypeRefusal::NameEmpty;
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
    if (name != stored.name.trimmed() && nameTaken(name, stored.id))
        return VipTypeRefusal::NameTaken;
    m_connection.execute(kProvider, updateStatement(record, stored));
    return VipTypeRefusal::None;
}

} // namespace qwn
