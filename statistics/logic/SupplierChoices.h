#pragma once

#include "common/LookupLists.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qwn {

class SocketConnection;

// The suppliers a statistics window offers in its name box, each with its key (Supplyer_ID). The
// names are kept trimmed, as the box shows them and as a chosen or typed name is compared, so a
// supplier whose name is stored with trailing blanks still finds its key.
class SupplierChoices
{
public:
    SupplierChoices() = default;
    explicit SupplierChoices(const QList<LookupEntry> &suppliers);
    // Every supplier as SupplyerInfo lists them; throws DataError.
    static SupplierChoices read(SocketConnection &connection);

    QStringList names() const;
    // The key of the supplier shown under a name, blanks around it ignored; empty for an empty
    // name or one not listed. Of two suppliers under one name, the one listed later.
    QString keyOf(const QString &name) const;

private:
    QList<LookupEntry> m_suppliers;
};

} // namespace qwn
