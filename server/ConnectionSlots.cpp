/*
 * Keeps the server's connection counts under one mutex: admit() puts each new connection's ticket
 * at the back of an oldest-first pool counted per address, and makeRoomFor() first evicts an older
 * pool place when the address's share or the whole pool is full. An evicted ticket is marked with
 * the limit that took it, and its connection learns this through takenForAnother() and
 * takenRefusal(). logOn() moves a ticket from the pool into the logged-on counts (total, per
 * address, per lower-case user). release() undoes whichever counts the ticket holds, once;
 * leavePool, makeRoomFor and mostHeldAddress expect the caller to hold the lock.
 */
#include "server/ConnectionSlots.h"

namespace qwn {

namespace {

// Decrements a count and drops the key once it reaches zero, so the hashes hold only keys with
// live places; a key not present is left alone.
void lower(QHash<QString, int> &counts, const QString &key)
{
    const auto it = counts.find(key);
    if (it != counts.end() && --it.value() <= 0)
        counts.erase(it);
}

} // namespace

ConnectionSlots::Ticket ConnectionSlots::admit(const Peer &peer, QString *refusal)
{
    QMutexLocker lock(&m_mutex);
    // Only the logged-on total can refuse a newcomer here; a full pool never refuses, it evicts.
    if (m_loggedOn >= kMaxLoggedOn) {
        *refusal = QStringLiteral("服务器的连接已满，请稍后再试\nthe server holds %1 logged-on connections, its most").arg(kMaxLoggedOn);
        return nullptr;
    }
    // Room is made before the newcomer is listed, so the newcomer can never be the one evicted.
    makeRoomFor(peer.address);
    auto ticket = std::make_shared<Place>();
    ticket->m_peer = peer;
    // Appending keeps the list oldest first, which makeRoomFor relies on to find an address's
    // oldest place.
    m_beforeLogon.push_back(ticket);
    ++m_beforeLogonFrom[peer.address];
    return ticket;
}

// The address that holds the most places in the pool (of several such, the one that came first),
// among those where no user has logged on when strangersOnly; null when there is none.
QString ConnectionSlots::mostHeldAddress(bool strangersOnly) const
{
    // Caches the known-address answer, so the callback runs at most once per address in a scan.
    QHash<QString, bool> known;
    QString from;
    int most = 0;
    for (const Ticket &held : m_beforeLogon) {
        const QString &address = held->m_peer.address;
        const int count = m_beforeLogonFrom.value(address);
        // Strict comparison makes ties go to the address met first: with A holding 2 places from
        // the first ticket and B also 2, A wins; an address not above the best so far also skips
        // the callback.
        if (count <= most)
            continue;
        if (strangersOnly) {
            auto it = known.find(address);
            if (it == known.end())
                it = known.insert(address, m_knownAddress && m_knownAddress(address));
            if (*it)
                continue;
        }
        most = count;
        from = address;
    }
    return from;
}

// A full share of the newcomer's address gives up its oldest place; else a full pool gives up the
// oldest place of the address that holds the most, a stranger's while there is one.
void ConnectionSlots::makeRoomFor(const QString &address)
{
    QString from;
    Place::Limit limit = Place::Limit::Address;
    // The address share is checked first: with SessionsBeforeLogonPerAddress at 3 and the
    // newcomer's address already holding 3, its own oldest place goes even when the pool has room.
    if (m_beforeLogonFrom.value(address) >= m_settings.sessionsBeforeLogonPerAddress) {
        from = address;
    } else if (qsizetype(m_beforeLogon.size()) >= m_settings.sessionsBeforeLogon) {
        limit = Place::Limit::Pool;
        from = mostHeldAddress(true);
        // Every address in the pool is known, so the most-held address gives up a place after all.
        if (from.isNull())
            from = mostHeldAddress(false);
    } else {
        return;
    }
    // The first match from the front is that address's oldest place; it is marked with the limit,
    // uncounted and unlisted, while its connection still holds the ticket.
    for (auto it = m_beforeLogon.begin(); it != m_beforeLogon.end(); ++it) {
        if ((*it)->m_peer.address == from) {
            (*it)->m_takenBy.store(limit, std::memory_order_relaxed);
            lower(m_beforeLogonFrom, from);
            m_beforeLogon.erase(it);
            return;
        }
    }
}

void ConnectionSlots::leavePool(const Ticket &ticket)
{
    // An evicted ticket was already uncounted by makeRoomFor; this return keeps its address count
    // from dropping twice.
    if (ticket->takenForAnother())
        return; // it left when its place was taken
    for (auto it = m_beforeLogon.begin(); it != m_beforeLogon.end(); ++it) {
        if (*it == ticket) {
            lower(m_beforeLogonFrom, ticket->m_peer.address);
            m_beforeLogon.erase(it);
            return;
        }
    }
}

std::optional<QString> ConnectionSlots::logOn(const Ticket &ticket, const QString &user)
{
    // Lower-casing makes "Shopa/741" and "shopa/741" share one per-user count.
    const QString key = user.toLower();
    const QString &address = ticket->m_peer.address;
    QMutexLocker lock(&m_mutex);
    // Logging on again as the same user changes nothing, so no count is raised twice.
    if (ticket->m_loggedOn && ticket->m_user == key)
        return std::nullopt;
    if (m_loggedOnAs.value(key) >= m_settings.sessionsPerUser)
        return QStringLiteral("这个用户登录的连接过多，请稍后再试\n%1 is logged on over %2 connections ([Limits] SessionsPerUser of "
                              "server.ini)")
            .arg(user)
            .arg(m_settings.sessionsPerUser);
    // Only the first logon checks the total and per-address limits; a refusal leaves the ticket in
    // the pool untouched.
    if (!ticket->m_loggedOn) {
        if (m_loggedOn >= kMaxLoggedOn)
            return QStringLiteral("服务器的连接已满，请稍后再试\nthe server holds %1 logged-on connections, its most").arg(kMaxLoggedOn);
        if (m_loggedOnFrom.value(address) >= m_settings.connectionsPerAddress)
            return QStringLiteral("这台电脑的连接过多，请稍后再试\n%1 has %2 logged-on connections ([Limits] ConnectionsPerAddress of "
                                  "server.ini)")
                .arg(address)
                .arg(m_settings.connectionsPerAddress);
        // A connection whose place was taken meanwhile, and whose logon went through all the same,
        // stays: it has a place among the logged-on ones now.
        leavePool(ticket);
        // leavePool reads the taken flag before it is cleared here, so an evicted ticket is not
        // searched for in the list.
        ticket->m_takenBy.store(Place::Limit::None, std::memory_order_relaxed);
        ticket->m_loggedOn = true;
        ++m_loggedOn;
        ++m_loggedOnFrom[address];
    } else {
        // A logon as another user moves the ticket's per-user count from the old key to the new
        // one.
        lower(m_loggedOnAs, ticket->m_user);
    }
    ++m_loggedOnAs[key];
    ticket->m_user = key;
    return std::nullopt;
}

QString ConnectionSlots::takenRefusal(const Ticket &ticket) const
{
    // The refusal names the limit that took the place: the address share quotes this peer's
    // address and its setting; the pool quotes the pool size and this peer's address.
    switch (ticket->m_takenBy.load(std::memory_order_relaxed)) {
    case Place::Limit::None:
        break;
    case Place::Limit::Address:
        return QStringLiteral("这台电脑等待登录的连接过多，请稍后再试\n%1 has %2 connections that have not logged on ([Limits] "
                              "SessionsBeforeLogonPerAddress of server.ini): its oldest gave its place to a newer one")
            .arg(ticket->m_peer.address)
            .arg(m_settings.sessionsBeforeLogonPerAddress);
    case Place::Limit::Pool:
        return QStringLiteral("服务器等待登录的连接已满，请稍后再试\nthe server holds %1 connections that have not logged on ([Limits] "
                              "SessionsBeforeLogon of server.ini): the oldest of %2, the address with the most, gave its place "
                              "to a newer one")
            .arg(m_settings.sessionsBeforeLogon)
            .arg(ticket->m_peer.address);
    }
    // A ticket that still has its place gets a null string.
    return QString();
}

void ConnectionSlots::release(const Ticket &ticket)
{
    QMutexLocker lock(&m_mutex);
    // The flag makes a second release a no-op, so counts never drop twice for one ticket.
    if (ticket->m_released)
        return;
    ticket->m_released = true;
    // A logged-on ticket gives back all three counts; a pool ticket leaves through leavePool,
    // which skips one already evicted.
    if (ticket->m_loggedOn) {
        --m_loggedOn;
        lower(m_loggedOnFrom, ticket->m_peer.address);
        lower(m_loggedOnAs, ticket->m_user);
    } else {
        leavePool(ticket);
    }
}

int ConnectionSlots::live() const
{
    QMutexLocker lock(&m_mutex);
    // Evicted tickets are out of the list and not counted.
    return int(m_beforeLogon.size()) + m_loggedOn;
}

} // namespace qwn
