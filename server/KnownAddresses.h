#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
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

    // Each true when the set of known pairs of a user and an address changed: a new pair (and
    // maybe one pushed out by the bounds), a pair forgotten.
    bool proved(const QString &user, const QString &address);
    bool failed(const QString &user, const QString &address);
    // The entry, valid until the next change; null when the address is not known for the user.
    Entry *find(const QString &user, const QString &address);
    // Some user is known at the address.
    bool knowsAddress(const QString &address) const { return m_usersAt.contains(address); }

    // The record as text, for a file: a first line of its own, then a line "user<TAB>address" for
    // each pair, the least recently proved first, the user percent-encoded. No line is longer than
    // kLineBytes (a pair that would make one is left out), so no text is longer than kMostBytes.
    static constexpr int kLineBytes = 512;
    static constexpr qsizetype kMostBytes = 64 + qsizetype(kAll) * kLineBytes;
    QByteArray toText() const;
    // The record a text of toText() holds, proved again in its order, so the bounds hold whatever
    // it holds; nullopt for any other text.
    static std::optional<KnownAddresses> fromText(const QByteArray &text);

private:
    void remove(const QString &user, const Entry *entry);
    void forgetOldest();

    QHash<QString, std::vector<Entry>> m_byUser;
    QHash<QString, int> m_usersAt; // by address: how many users are known there
    int m_count = 0;
    quint64 m_lastProved = 0;
};

} // namespace qwn
