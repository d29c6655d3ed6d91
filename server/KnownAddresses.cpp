/*
 * Bounds and orders the known pairs of a lower-case user and an address. Each user's vector holds
 * its addresses, each with a counter of its last right password, and m_usersAt counts users per
 * address for knowsAddress(). proved() and failed() keep m_count and m_usersAt in step with the
 * vectors through remove() and forgetOldest(). fromText() accepts only toText()'s exact form and
 * replays proved() in file order, so the bounds apply again.
 */
#include "server/KnownAddresses.h"

#include <QHostAddress>
#include <QUrl>

#include <algorithm>

namespace qwn {

namespace {

const QByteArray kFirstLine = QByteArrayLiteral("qwn6100 known addresses 1");

// Whatever a user's name holds, its line stays one line of two fields.
QByteArray encodedUser(const QString &user)
{
    // '/' and space stay as they are, while tab, newline and '%' are encoded, so a user db/a<TAB>b
    // is written db/a%09b.
    return QUrl::toPercentEncoding(user, QByteArrayLiteral("/ "));
}

} // namespace

KnownAddresses::Entry *KnownAddresses::find(const QString &user, const QString &address)
{
    const auto it = m_byUser.find(user);
    if (it == m_byUser.end())
        return nullptr;
    const auto entry = std::find_if(it->begin(), it->end(), [&](const Entry &e) { return e.address == address; });
    return entry == it->end() ? nullptr : &*entry;
}

bool KnownAddresses::proved(const QString &user, const QString &address)
{
    if (Entry *known = find(user, address)) {
        // A pair already known only moves to the newest place, and the set is unchanged.
        known->proved = ++m_lastProved;
        return false;
    }
    const std::vector<Entry> &own = m_byUser[user];
    // A user at kPerUser loses its own oldest pair. Only a user below that can push out the oldest
    // pair of all, and only once kAll are held.
    if (int(own.size()) >= kPerUser)
        remove(user, &*std::min_element(own.begin(), own.end(), [](const Entry &a, const Entry &b) { return a.proved < b.proved; }));
    else if (m_count >= kAll)
        forgetOldest();
    m_byUser[user].push_back({address, ++m_lastProved, false});
    ++m_usersAt[address];
    ++m_count;
    return true;
}

bool KnownAddresses::failed(const QString &user, const QString &address)
{
    const Entry *known = find(user, address);
    if (known)
        remove(user, known);
    return known != nullptr;
}

void KnownAddresses::remove(const QString &user, const Entry *entry)
{
    const auto it = m_byUser.find(user);
    const QString address = entry->address;
    // entry must point into this user's vector; its offset from data() gives the index to erase.
    it->erase(it->begin() + (entry - it->data()));
    if (it->empty())
        m_byUser.erase(it);
    const auto at = m_usersAt.find(address);
    // An address with no user left is dropped, so knowsAddress() stays exact.
    if (--at.value() <= 0)
        m_usersAt.erase(at);
    --m_count;
}

void KnownAddresses::forgetOldest()
{
    QString user;
    const Entry *oldest = nullptr;
    for (auto it = m_byUser.begin(); it != m_byUser.end(); ++it) {
        for (const Entry &e : *it) {
            if (!oldest || e.proved < oldest->proved) {
                oldest = &e;
                user = it.key();
            }
        }
    }
    if (oldest)
        remove(user, oldest);
}

QByteArray KnownAddresses::toText() const
{
    std::vector<std::pair<quint64, QByteArray>> lines;
    lines.reserve(size_t(m_count));
    for (auto it = m_byUser.cbegin(); it != m_byUser.cend(); ++it) {
        const QByteArray user = encodedUser(it.key());
        for (const Entry &e : *it) {
            QByteArray line = user + '\t' + e.address.toLatin1() + '\n';
            // A pair whose line would pass kLineBytes is left out rather than cut, so every line
            // fromText() reads back is whole.
            if (line.size() <= kLineBytes)
                lines.emplace_back(e.proved, std::move(line));
        }
    }
    // Oldest first, so that replaying the lines in fromText() restores their relative order.
    std::sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QByteArray text = kFirstLine + '\n';
    for (const auto &line : lines)
        text += line.second;
    return text;
}

std::optional<KnownAddresses> KnownAddresses::fromText(const QByteArray &text)
{
    if (text.size() > kMostBytes || !text.startsWith(QByteArray(kFirstLine + '\n')) || !text.endsWith('\n'))
        return std::nullopt;
    KnownAddresses record;
    QByteArrayView rest = QByteArrayView(text).sliced(kFirstLine.size() + 1);
    for (int lines = 0; !rest.isEmpty(); ++lines) {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = rest.first(end);
        rest = rest.sliced(end + 1);
        const qsizetype tab = line.indexOf('\t');
        // tab <= 0 rejects a line with no tab or an empty user; more than kAll lines are refused
        // outright.
        if (tab <= 0 || line.size() > kLineBytes || lines >= kAll)
            return std::nullopt;
        // Only the forms toText() writes: a user as it encodes, an address as the server names a peer.
        const QByteArray encoded = line.first(tab).toByteArray();
        const QString user = QUrl::fromPercentEncoding(encoded);
        const QString address = QString::fromLatin1(line.sliced(tab + 1));
        const QHostAddress host(address);
        // Each field must come back byte for byte from its own encoding. A user with needless
        // escapes or upper case is refused, and so is an address such as ::0001, which prints as
        // ::1.
        if (encodedUser(user) != encoded || user != user.toLower() || host.isNull() || host.toString() != address)
            return std::nullopt;
        record.proved(user, address);
    }
    return record;
}

} // namespace qwn
