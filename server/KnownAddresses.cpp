#include "server/KnownAddresses.h"

#include <algorithm>

namespace qwn {

KnownAddresses::Entry *KnownAddresses::find(const QString &user, const QString &address)
{
    const auto it = m_byUser.find(user);
    if (it == m_byUser.end())
        return nullptr;
    const auto entry = std::find_if(it->begin(), it->end(), [&](const Entry &e) { return e.address == address; });
    return entry == it->end() ? nullptr : &*entry;
}

void KnownAddresses::proved(const QString &user, const QString &address)
{
    if (Entry *known = find(user, address)) {
        known->proved = ++m_lastProved;
        return;
    }
    std::vector<Entry> &own = m_byUser[user];
    if (int(own.size()) >= kPerUser) {
        const auto oldest = std::min_element(own.begin(), own.end(), [](const Entry &a, const Entry &b) { return a.proved < b.proved; });
        remove(user, size_t(oldest - own.begin()));
    } else if (m_count >= kAll) {
        forgetOldest();
    }
    m_byUser[user].push_back({address, ++m_lastProved, false});
    ++m_usersAt[address];
    ++m_count;
}

void KnownAddresses::failed(const QString &user, const QString &address)
{
    const auto it = m_byUser.find(user);
    if (it == m_byUser.end())
        return;
    const auto entry = std::find_if(it->begin(), it->end(), [&](const Entry &e) { return e.address == address; });
    if (entry != it->end())
        remove(user, size_t(entry - it->begin()));
}

void KnownAddresses::remove(const QString &user, size_t index)
{
    const auto it = m_byUser.find(user);
    const QString address = (*it)[index].address;
    it->erase(it->begin() + qsizetype(index));
    if (it->empty())
        m_byUser.erase(it);
    const auto at = m_usersAt.find(address);
    if (--at.value() <= 0)
        m_usersAt.erase(at);
    --m_count;
}

void KnownAddresses::forgetOldest()
{
    QString user;
    size_t index = 0;
    quint64 oldest = ~quint64(0);
    for (auto it = m_byUser.cbegin(); it != m_byUser.cend(); ++it) {
        for (size_t i = 0; i < it->size(); ++i) {
            if ((*it)[i].proved < oldest) {
                oldest = (*it)[i].proved;
                user = it.key();
                index = i;
            }
        }
    }
    if (!user.isNull())
        remove(user, index);
}

} // namespace qwn
