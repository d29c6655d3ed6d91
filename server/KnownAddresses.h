#pragma once

#include <QHash>
#include <QString>

#include <vector>

namespace qwn {

// The addresses from which each user has given its right password, with no wrong one from there
// since: a till's own computer, whose logons do not queue behind wrong passwords sent from
// elsewhere. Bounded: each user keeps its kPerUser most recently proved addresses and all users
// together kAll, the least recently proved going first, so that one account proved from ever new
// addresses pushes out only its own. Users are keys in lower case. Not locked: its owner's lock
// guards it.
class KnownAddresses
{
public:
    static constexpr int kPerUser = 64;
    static constexpr int kAll = 4096;

    struct Entry
    {
        QString address;
        quint64 proved = 0; // the order of the last right password
        bool testing = false; // an attempt of the user from here is being tested
    };

    void proved(const QString &user, const QString &address);
    void failed(const QString &user, const QString &address);
    // The entry, valid until the next change; null when the address is not known for the user.
    Entry *find(const QString &user, const QString &address);
    // Some user is known at the address.
    bool knowsAddress(const QString &address) const { return m_usersAt.contains(address); }

private:
    void remove(const QString &user, size_t index);
    void forgetOldest();

    QHash<QString, std::vector<Entry>> m_byUser;
    QHash<QString, int> m_usersAt; // by address: how many users are known there
    int m_count = 0;
    quint64 m_lastProved = 0;
};

} // namespace qwn
