#pragma once

#include "data/Sql.h"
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
              Sql("insert into UserInfo (UserID,UserName,UserPsw,ShopMan,Oper,StoreHouseSale,StoreHouseAllowSale,InVoiceNo) values (")
                  + Sql::text(id) + "," + Sql::text(name) + "," + Sql::text(PasswordHash::hash(password)) + ","
                  + Sql::text(administrator ? QStringLiteral("是") : QStringLiteral("否")) + "," + Sql::text(YNToHex(yn)) + ",'','','')");
}

} // namespace qwn::test
