#pragma once

// Filling a benchmark's account set: rows gathered and sent a thousand at a time as one insert.

#include "data/SocketConnection.h"

#include <QStringList>

namespace qwn::bench {

class RowBatch
{
public:
    RowBatch(SocketConnection &connection, QString provider) : m_connection(connection), m_provider(std::move(provider)) {}

    // Gathers a row of the insert that `head` begins; a thousand gathered rows go at once.
    void add(const QString &head, const QString &row)
    {
        m_rows << row;
        if (m_rows.size() == 1000)
            flush(head);
    }
    // Sends what is gathered; call it once after the last row of a head.
    void flush(const QString &head)
    {
        if (!m_rows.isEmpty())
            m_connection.execute(m_provider, head + m_rows.join(QLatin1Char(',')));
        m_rows.clear();
    }

private:
    SocketConnection &m_connection;
    QString m_provider;
    QStringList m_rows;
};

} // namespace qwn::bench
