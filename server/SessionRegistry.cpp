/*
 * Keeps, under one mutex, each registered session's weak handle with the database it now uses, and
 * two sets of closed database names: offline ones and ones held exclusively. Sessions are added,
 * then enter and leave databases; enter refuses while the name is in either set. sessionsOn
 * reports the other live sessions in a database. Every name is lower-cased by key, so names that
 * differ only in case are the same database.
 */
#include "server/SessionRegistry.h"

namespace qwn {

void SessionRegistry::add(const std::shared_ptr<Session> &session)
{
    QMutexLocker lock(&m_mutex);
    // Only the handle is assigned, so a database that enter already recorded for this session,
    // through operator[] creating the entry, is kept.
    m_current[session.get()].session = session;
}

void SessionRegistry::remove(Session *session)
{
    QMutexLocker lock(&m_mutex);
    m_current.remove(session);
}

bool SessionRegistry::enter(Session *session, const QString &database, QString *why)
{
    QMutexLocker lock(&m_mutex);
    const QString k = key(database);
    if (m_offline.contains(k)) {
        *why = QStringLiteral("database '%1' is offline").arg(database);
        return false;
    }
    if (m_exclusive.contains(k)) {
        *why = QStringLiteral("database '%1' is being restored or deleted; try again").arg(database);
        return false;
    }
    // For a session not yet added this creates an entry with an empty handle, which sessionsOn
    // skips until add fills it.
    m_current[session].database = k;
    return true;
}

void SessionRegistry::leave(Session *session)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_current.find(session);
    if (it != m_current.end())
        it.value().database.clear();
}

QList<std::shared_ptr<Session>> SessionRegistry::sessionsOn(const QString &database, const Session *except) const
{
    QMutexLocker lock(&m_mutex);
    QList<std::shared_ptr<Session>> sessions;
    const QString k = key(database);
    for (auto it = m_current.cbegin(); it != m_current.cend(); ++it) {
        if (it.key() == except || it.value().database != k)
            continue;
        // A session whose last owner has gone but which was never removed fails to lock and is
        // left out; the returned pointers keep the rest alive after the mutex is released.
        if (std::shared_ptr<Session> session = it.value().session.lock())
            sessions.append(session);
    }
    return sessions;
}

void SessionRegistry::setOffline(const QString &database, bool offline)
{
    QMutexLocker lock(&m_mutex);
    if (offline)
        m_offline.insert(key(database));
    else
        m_offline.remove(key(database));
}

bool SessionRegistry::isOffline(const QString &database) const
{
    QMutexLocker lock(&m_mutex);
    return m_offline.contains(key(database));
}

bool SessionRegistry::holdExclusive(const QString &database)
{
    QMutexLocker lock(&m_mutex);
    const QString k = key(database);
    if (m_exclusive.contains(k))
        return false;
    m_exclusive.insert(k);
    return true;
}

void SessionRegistry::releaseExclusive(const QString &database)
{
    QMutexLocker lock(&m_mutex);
    m_exclusive.remove(key(database));
}

void SessionRegistry::forget(const QString &database)
{
    QMutexLocker lock(&m_mutex);
    m_offline.remove(key(database));
}

} // namespace qwn
