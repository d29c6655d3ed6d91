#pragma once

#include "masterdata/ListQuery.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qwn {

class ClientDataSet;
class SocketConnection;

// One card type as the editor shows it.
struct VipTypeRecord
{
    QString name;
    int rate = 0;             // zk: the share of the price paid, in percent
    bool memberPrice = false; // isusehy: the member price instead of a discount
    QString remark;
};

// The type the editor changes, as the list held it when the editor was filled.
struct StoredVipType
{
    std::optional<qint64> id; // none when the row carries no key
    QString name;
};

// The card types' list without its widgets: opened whole when the window shows, reopened after
// each change, and deleting a type. Members keep the name of a deleted or renamed type.
class VipTypeList : public ListQuery
{
public:
    VipTypeList(ClientDataSet &list, SocketConnection &connection) : ListQuery(list, QStringLiteral("aID")), m_connection(connection)
    {
    }

    void open();
    // After an add: every type by key, standing on the last one.
    void showAllByKey();

    VipTypeRecord currentRecord();
    StoredVipType currentStored();
    // Deletes the current type and reopens the list. Throws DataError.
    void removeCurrent();

    // The trimmed names of every type, in the order the table gives them.
    static QStringList names(SocketConnection &connection);

private:
    SocketConnection &m_connection;
};

} // namespace qwn
