#include "server/ConnectionSlots.h"

namespace qwn {

namespace {

void lower(QHash<QString, int> &counts, const QString &key)
{
    const auto it = counts.find(key);
    if (it != counts.end() && --it.value() <= 0)
        counts.erase(it);
}

} // namespace

std::optional<QString> ConnectionSlots::admit(const Peer &peer)
{
    QMutexLocker lock(&m_mutex);
    if (m_loggedOn >= kMaxLoggedOn)
        return QStringLiteral("服务器的连接已满，请稍后再试\nthe server holds %1 logged-on connections, its most").arg(kMaxLoggedOn);
    if (!peer.loopback && m_from.value(peer.address) >= m_settings.connectionsPerAddress)
        return QStringLiteral("这台电脑的连接过多，请稍后再试\n%1 has %2 connections ([Limits] ConnectionsPerAddress of server.ini)")
            .arg(peer.address)
            .arg(m_settings.connectionsPerAddress);
    if (m_beforeLogonFrom.value(peer.address) >= m_settings.sessionsBeforeLogonPerAddress)
        return QStringLiteral("这台电脑尚未登录的连接过多，请稍后再试\n%1 has %2 connections that have not logged on "
                              "([Limits] SessionsBeforeLogonPerAddress of server.ini)")
            .arg(peer.address)
            .arg(m_settings.sessionsBeforeLogonPerAddress);
    if (m_beforeLogon >= m_settings.sessionsBeforeLogon)
        return QStringLiteral("尚未登录的连接过多，请稍后再试\nthe server holds %1 connections that have not logged on "
                              "([Limits] SessionsBeforeLogon of server.ini)")
            .arg(m_settings.sessionsBeforeLogon);
    ++m_beforeLogon;
    ++m_beforeLogonFrom[peer.address];
    if (!peer.loopback)
        ++m_from[peer.address];
    return std::nullopt;
}

void ConnectionSlots::loggedOn(const Peer &peer)
{
    QMutexLocker lock(&m_mutex);
    --m_beforeLogon;
    lower(m_beforeLogonFrom, peer.address);
    ++m_loggedOn;
}

void ConnectionSlots::release(const Peer &peer, bool loggedOn)
{
    QMutexLocker lock(&m_mutex);
    if (loggedOn) {
        --m_loggedOn;
    } else {
        --m_beforeLogon;
        lower(m_beforeLogonFrom, peer.address);
    }
    if (!peer.loopback)
        lower(m_from, peer.address);
}

int ConnectionSlots::live() const
{
    QMutexLocker lock(&m_mutex);
    return m_beforeLogon + m_loggedOn;
}

} // namespace qwn
