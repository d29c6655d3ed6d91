#pragma once

#include "server/ServerSettings.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

namespace qwn {

// The server's connections by kind: those that have not logged on share a small pool of their own,
// capped in total and per address (loopback counted like any other), so that strangers who only
// say hello never take the slot of a till that logs on; logged-on connections have the rest.
class ConnectionSlots
{
public:
    static constexpr int kMaxLoggedOn = 256;

    explicit ConnectionSlots(const ServerSettings &settings) : m_settings(settings) {}

    // Where a connection comes from: its address as a key (an IPv4 peer reached over IPv6 as that
    // IPv4 address), and whether that is this computer.
    struct Peer
    {
        QString address;
        bool loopback = false;
    };
    // Takes a slot of the pool before logon; nullopt when taken, else the refusal the client is told.
    std::optional<QString> admit(const Peer &peer);
    // The connection has logged on: its slot moves from the pool before logon to the others.
    void loggedOn(const Peer &peer);
    void release(const Peer &peer, bool loggedOn);
    int live() const;

private:
    const ServerSettings &m_settings;
    mutable QMutex m_mutex;
    int m_beforeLogon = 0;
    int m_loggedOn = 0;
    QHash<QString, int> m_beforeLogonFrom;
    QHash<QString, int> m_from; // every connection of an address other than loopback
};

} // namespace qwn
