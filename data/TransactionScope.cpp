#include "data/TransactionScope.h"

#include "data/DataError.h"
#include "data/SocketConnection.h"

#include <QDebug>

#include <atomic>

namespace qwn {

namespace {

std::atomic<int> g_openScopes{0};

} // namespace

TransactionScope::TransactionScope(SocketConnection &connection, const QString &provider)
    : m_connection(connection), m_provider(provider)
{
    m_connection.execute(m_provider, "BEGIN TRAN");
    ++g_openScopes;
}

TransactionScope::~TransactionScope()
{
    if (!m_open)
        return;
    --g_openScopes;
    try {
        m_connection.execute(m_provider, "ROLLBACK TRAN");
    } catch (const DataError &e) {
        // The server rolls back what a lost connection left open; nothing more to do here.
        qWarning().noquote() << "rollback failed:" << e.message();
    }
}

void TransactionScope::commit()
{
    m_connection.execute(m_provider, "COMMIT TRAN");
    m_open = false;
    --g_openScopes;
}

bool TransactionScope::anyOpen()
{
    return g_openScopes > 0;
}

} // namespace qwn
