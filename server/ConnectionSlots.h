#pragma once

#include "server/ServerSettings.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <optional>

namespace qwn {

// The server's connections by kind. Those that have not logged on share a small pool of their own,
// capped in total and per address (loopback counted like any other); when it is full, the oldest
// of them from the address that holds the most of its places is closed to make room, so strangers
// who only say hello, from however many addresses, never keep a till from logging on. An address
// where a user has logged on (and failed no logon since) gives up a place to make room only while
// no other address can: a till's computer keeps its place among strangers from ever new addresses,
// and only its own share makes it give one up. A connection that logs on leaves the pool at once
// for the logged-on ones, capped in total, per user and per address (loopback too), so that no
// account and no computer takes every place.
class ConnectionSlots
{
public:
    static constexpr int kMaxLoggedOn = 256;

    // knownAddress: whether a user has logged on from the address and failed no logon there since.
    explicit ConnectionSlots(const ServerSettings &settings, std::function<bool(const QString &address)> knownAddress = {})
        : m_settings(settings), m_knownAddress(std::move(knownAddress))
    {
    }

    // Where a connection comes from: its address as a key (an IPv4 peer reached over IPv6 as that
    // IPv4 address; this computer's addresses like any other).
    struct Peer
    {
        QString address;
    };
    // One connection's place, from its admission to its release.
    class Place
    {
    public:
        // Its place before logon was given to a newer connection: the connection is to close.
        bool takenForAnother() const { return m_takenBy.load(std::memory_order_relaxed) != Limit::None; }
        const Peer &peer() const { return m_peer; }

    private:
        friend class ConnectionSlots;
        // Which limit of the pool made room for a newer connection with this one's place.
        enum class Limit { None, Address, Pool };
        Peer m_peer;
        std::atomic<Limit> m_takenBy{Limit::None};
        bool m_loggedOn = false;
        bool m_released = false;
        QString m_user; // of its logon, as logOn() was told it
    };
    using Ticket = std::shared_ptr<Place>;

    // A place before logon for a new connection, made by closing another when the pool is full; a
    // null ticket and the refusal the client is told while the logged-on places are all taken.
    Ticket admit(const Peer &peer, QString *refusal);
    // The connection has proved a logon of `user` (its key, without regard to case): its place moves
    // among the logged-on ones, or to the user's new logon. nullopt when it did; else the refusal
    // the client is told, and the place stays as it was.
    std::optional<QString> logOn(const Ticket &ticket, const QString &user);
    // What a connection whose place went to a newer one is told (a logon still waiting for its
    // turn): the limit that made room; empty while it has its place.
    QString takenRefusal(const Ticket &ticket) const;
    void release(const Ticket &ticket);
    int live() const;

private:
    void leavePool(const Ticket &ticket);
    void makeRoomFor(const QString &address);
    QString mostHeldAddress(bool strangersOnly) const;

    const ServerSettings &m_settings;
    const std::function<bool(const QString &address)> m_knownAddress;
    mutable QMutex m_mutex;
    std::list<Ticket> m_beforeLogon; // the oldest first
    QHash<QString, int> m_beforeLogonFrom;
    int m_loggedOn = 0;
    QHash<QString, int> m_loggedOnFrom;
    QHash<QString, int> m_loggedOnAs; // by lower-case user key
};

} // namespace qwn
