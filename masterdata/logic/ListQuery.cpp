/*
 * Wraps a dataset and the name of its key field so that derived lists share the same steps. run
 * replaces the statement and reopen reruns it; reopenAt and runToLast then move to a keyed row or
 * to the last row.
 */
#include "masterdata/ListQuery.h"

#include "data/ClientDataSet.h"

namespace qwn {

bool ListQuery::hasRows() const
{
    return m_list.active() && !m_list.isEmpty();
}

void ListQuery::reopen()
{
    m_list.close();
    m_list.open();
}

void ListQuery::reopenAt(const std::optional<qint64> &id)
{
    reopen();
    if (id)
        m_list.locate(m_keyField, *id);
}

void ListQuery::run(const Sql &sql)
{
    m_list.close();
    m_list.setCommandText(sql);
    m_list.open();
}

void ListQuery::runToLast(const Sql &sql)
{
    run(sql);
    m_list.last();
}

std::optional<qint64> ListQuery::currentKey()
{
    const Field key = m_list.fieldByName(m_keyField);
    // A null key gives no value instead of 0, so reopenAt skips locating a row.
    if (key.isNull())
        return std::nullopt;
    return key.asInteger();
}

} // namespace qwn
