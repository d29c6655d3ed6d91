#pragma once

#include "data/Sql.h"

#include <QString>

namespace qwn {

class ClientDataSet;
class SocketConnection;

// A manufacturer as its edit boxes hold it.
struct ManufacturerEntry
{
    QString pyCode;
    QString name;
    QString tel;
    QString zipCode;
    QString address;
    QString productRange;
    QString comment;
};

// The manufacturers (table ManufactureInfo): the list ordered by name and the statements that
// add, change and delete one, without widgets. Names may repeat. Failures throw DataError.
class ManufacturerList
{
public:
    ManufacturerList(ClientDataSet &list, SocketConnection &connection) : m_list(list), m_connection(connection) {}

    void reload();

    // Why the entry cannot be saved ("拼音编码不能是空值！", "厂商名称不能是空值！"), or an empty text.
    static QString refusal(const ManufacturerEntry &entry);

    // Both save the trimmed texts and return the refusal, writing nothing, when there is one.
    QString add(const ManufacturerEntry &entry);
    // Changes the current row of the list.
    QString change(const ManufacturerEntry &entry);
    void removeCurrent();

    bool hasRows() const;
    // The current row, trimmed.
    ManufacturerEntry currentEntry() const;

private:
    Sql currentKey() const;

    ClientDataSet &m_list;
    SocketConnection &m_connection;
};

} // namespace qwn
