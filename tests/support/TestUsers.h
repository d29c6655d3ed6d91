#pragma once

#include "common/TextRoutines.h"
#include "passwordhash/PasswordHash.h"
#include "common/login/RightsCodec.h"
#include "data/SocketConnection.h"

#include <QList>
#include <QString>

namespace qwn::test {

// Adds a user to the account set the connection stands in, granted the menu flags listed (1-based).
inline void addUser(SocketConnection &c, const QString &id, const QString &name, const QString &password,
                    bool administrator, const QList<int> &flags)
{
    QString yn(74, QLatin1Char('N'));
    for (int k : flags)
        yn[k - 1] = QLatin1Char('Y');
    c.execute(QStringLiteral("UserQry"),
              QStringLiteral("insert into UserInfo (UserID,UserName,UserPsw,ShopMan,Oper,StoreHouseSale,StoreHouseAllowSale,InVoiceNo) values ('")
                  + quoteSqlText(id) + QStringLiteral("','") + quoteSqlText(name) + QStringLiteral("','")
                  + quoteSqlText(PasswordHash::hash(password)) + QStringLiteral("','")
                  + (administrator ? QStringLiteral("是") : QStringLiteral("否")) + QStringLiteral("','") + YNToHex(yn)
                  + QStringLiteral("','','','')"));
}

} // namespace qwn::test
