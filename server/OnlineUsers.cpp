/*
 * Holds every connection's online-user records in one list guarded by a mutex. add renews a
 * matching record or appends a new one. remove and connectionClosed drop records. inUseElsewhere
 * counts only records of other connections renewed within kExpiry by the clock. records returns a
 * copy taken under the lock.
 */
#include "server/OnlineUsers.h"

namespace qwn {

namespace {

bool sameText(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

bool OnlineUsers::Record::isUser(const QString &ofSet, const QString &name) const
{
    return sameText(set, ofSet) && sameText(user, name);
}

// An empty Clock falls back to steady_clock, so the default argument works without a
// caller-supplied clock.
OnlineUsers::OnlineUsers(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return std::chrono::steady_clock::now(); };
}

void OnlineUsers::add(quint64 connection, const QString &set, const QString &user, const QString &computer,
                      const QString &ip, const QString &logonTime)
{
    QMutexLocker lock(&m_mutex);
    const auto now = m_clock();
    for (Record &r : m_records) {
        // A repeated add from the same connection for the same user refreshes its details and
        // renewal time rather than adding a duplicate.
        if (r.connection == connection && r.isUser(set, user)) {
            r.computer = computer;
            r.ip = ip;
            r.logonTime = logonTime;
            r.renewed = now;
            return;
        }
    }
    // Set and user are stored trimmed; the computer, address and logon time are stored as given.
    m_records.append({connection, set.trimmed(), user.trimmed(), computer, ip, logonTime, now});
}

void OnlineUsers::remove(quint64 connection, const QString &set, const QString &user)
{
    QMutexLocker lock(&m_mutex);
    m_records.removeIf([&](const Record &r) { return r.connection == connection && r.isUser(set, user); });
}

void OnlineUsers::connectionClosed(quint64 connection)
{
    QMutexLocker lock(&m_mutex);
    m_records.removeIf([&](const Record &r) { return r.connection == connection; });
}

bool OnlineUsers::inUseElsewhere(quint64 connection, const QString &set, const QString &user) const
{
    QMutexLocker lock(&m_mutex);
    const auto now = m_clock();
    for (const Record &r : m_records) {
        // A stale record still sits in the list until it is removed, but it stops counting. For
        // example, one renewed 31 s ago no longer blocks the user.
        if (r.connection != connection && r.isUser(set, user) && now - r.renewed < kExpiry)
            return true;
    }
    return false;
}

QList<OnlineUsers::Record> OnlineUsers::records() const
{
    QMutexLocker lock(&m_mutex);
    return m_records;
}

} // namespace qwn
