#pragma once

#include "masterdata/VipTypeList.h"

#include <QString>

namespace qwn {

class SocketConnection;

// Why a card type was not saved; nothing is written then.
enum class VipTypeRefusal { None, NameEmpty, NameTaken };

// Saving a card type from its editor: the name must be given and no other type may have it.
class VipTypeSaving
{
public:
    explicit VipTypeSaving(SocketConnection &connection) : m_connection(connection) {}

    // Returns the refusal, or None once saved. Throws DataError when the server refuses.
    VipTypeRefusal add(const VipTypeRecord &record);
    // The name is tested only when it differs from the stored one; the members that carry the
    // old name keep it.
    VipTypeRefusal change(const VipTypeRecord &record, const StoredVipType &stored);

    static QString message(VipTypeRefusal refusal);
    static Sql insertStatement(const VipTypeRecord &record);
    static Sql updateStatement(const VipTypeRecord &record, const StoredVipType &stored);

private:
    bool nameTaken(const QString &name, const std::optional<qint64> &exceptId);

    SocketConnection &m_connection;
};

} // namespace qwn
