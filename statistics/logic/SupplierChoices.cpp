/*
 * Keeps the supplier list with keys and names trimmed once at construction, so the name box and
 * key look-ups compare the same texts.
 */
#include "statistics/SupplierChoices.h"

#include <algorithm>

namespace qwn {

SupplierChoices::SupplierChoices(const QList<LookupEntry> &suppliers)
{
    m_suppliers.reserve(suppliers.size());
    for (const LookupEntry &supplier : suppliers)
        m_suppliers.append({supplier.key.trimmed(), supplier.name.trimmed()});
}

SupplierChoices SupplierChoices::read(SocketConnection &connection)
{
    return SupplierChoices(LookupLists(connection).suppliers());
}

QStringList SupplierChoices::names() const
{
    return LookupLists::names(m_suppliers);
}

QString SupplierChoices::keyOf(const QString &name) const
{
    const QString shown = name.trimmed();
    if (shown.isEmpty())
        return {};
    // Searching from the end makes the later-listed supplier win when two share a name; names must
    // match exactly, case included.
    const auto found = std::find_if(m_suppliers.crbegin(), m_suppliers.crend(),
                                    [&shown](const LookupEntry &supplier) { return supplier.name == shown; });
    return found == m_suppliers.crend() ? QString() : found->key;
}

} // namespace qwn
