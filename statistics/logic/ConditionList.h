#pragma once

#include "data/Sql.h"

#include <QList>

namespace qwn {

// Collects SQL conditions in order into a WHERE clause: " Where " before the first, " and "
// between them. An empty condition adds nothing.
class ConditionList
{
public:
    void add(const Sql &condition)
    {
        if (!condition.isEmpty())
            m_parts << condition;
    }
    // " Where ..." or nothing.
    Sql where() const { return m_parts.isEmpty() ? Sql() : " Where " + Sql::join(m_parts, " and "); }

private:
    QList<Sql> m_parts;
};

} // namespace qwn
