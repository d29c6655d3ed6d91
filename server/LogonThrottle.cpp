#include "server/LogonThrottle.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace qwn {

namespace {

constexpr std::chrono::minutes kWindow{1};
// More than this many recent failures of one key wait no longer: only this many are kept.
constexpr size_t kKept = 16;
// How often a waiting attempt looks whether its client is still there.
constexpr std::chrono::milliseconds kLookAtClient{100};

QString userKey(const LogonThrottle::Attempt &attempt)
{
    return QStringLiteral("u:") + attempt.user.toLower();
}

QString addressKey(const LogonThrottle::Attempt &attempt)
{
    return QStringLiteral("a:") + attempt.address;
}

QStringList keysOf(const LogonThrottle::Attempt &attempt)
{
    QStringList keys{userKey(attempt)};
    if (!attempt.address.isEmpty())
        keys.append(addressKey(attempt));
    return keys;
}

} // namespace

int LogonThrottle::recentFailures(Key &key, Clock::time_point now)
{
    while (!key.failures.empty() && now - key.failures.front() >= kWindow)
        key.failures.pop_front();
    return int(key.failures.size());
}

LogonThrottle::Wait LogonThrottle::waitAfter(int failures)
{
    Wait wait;
    wait.failures = failures;
    if (failures >= kFree) {
        const int doublings = std::min(failures - kFree, 8);
        wait.delay = std::min(kLongestWait, kFirstWait * (1 << doublings));
    }
    return wait;
}

LogonThrottle::Wait LogonThrottle::waitFor(const Attempt &attempt, Clock::time_point now)
{
    QMutexLocker lock(&m_mutex);
    int failures = 0;
    for (const QString &name : keysOf(attempt)) {
        const auto it = m_keys.find(name);
        if (it != m_keys.end())
            failures = std::max(failures, recentFailures(*it, now));
    }
    return waitAfter(failures);
}

void LogonThrottle::forgetIdleKeys(Clock::time_point now)
{
    // Keys of names tried once do not pile up.
    if (m_keys.size() <= 1024)
        return;
    for (auto it = m_keys.begin(); it != m_keys.end();) {
        if (it->testing == 0 && (it->failures.empty() || now - it->failures.back() >= kWindow) && it->nextStart < now)
            it = m_keys.erase(it);
        else
            ++it;
    }
}

bool LogonThrottle::knowsAddress(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    return m_known.knowsAddress(address);
}

void LogonThrottle::keepKnownAddresses(const QString &dataFolder, KnownAddressesFile::Log log)
{
    QMutexLocker lock(&m_mutex);
    if (m_knownFile)
        return;
    m_knownFile = std::make_unique<KnownAddressesFile>(dataFolder, std::move(log));
    m_known = m_knownFile->read();
}

void LogonThrottle::knownChanged()
{
    if (m_knownFile)
        m_knownFile->write(m_known.toText());
}

void LogonThrottle::addFailure(const Attempt &attempt, Clock::time_point now)
{
    forgetIdleKeys(now);
    if (!attempt.address.isEmpty() && m_known.failed(attempt.user.toLower(), attempt.address))
        knownChanged();
    for (const QString &name : keysOf(attempt)) {
        std::deque<Clock::time_point> &times = m_keys[name].failures;
        times.push_back(now);
        if (times.size() > kKept)
            times.pop_front();
    }
}

void LogonThrottle::failed(const Attempt &attempt, Clock::time_point now)
{
    QMutexLocker lock(&m_mutex);
    addFailure(attempt, now);
    m_testEnded.wakeAll();
}

LogonThrottle::Turn::Turn(LogonThrottle &throttle, Attempt attempt)
    : m_throttle(throttle), m_attempt(std::move(attempt)), m_arrival(Clock::now())
{
}

LogonThrottle::Turn::~Turn()
{
    if (!m_testing && !m_wrong)
        return;
    QMutexLocker lock(&m_throttle.m_mutex);
    const Clock::time_point now = Clock::now();
    const QString user = m_attempt.user.toLower();
    if (m_known) {
        if (KnownAddresses::Entry *known = m_throttle.m_known.find(user, m_attempt.address))
            known->testing = false;
    }
    // The failure is counted before the try is given back, so that no attempt waiting for a try
    // slips in between as if this one had been right.
    if (m_wrong) {
        m_throttle.addFailure(m_attempt, now);
        if (m_known) {
            // Tested ahead of the user's waiting attempts, it takes the next of their turns.
            Key &key = m_throttle.m_keys[userKey(m_attempt)];
            const Wait wait = waitAfter(m_throttle.recentFailures(key, now));
            if (wait.delay.count() > 0)
                key.nextStart = std::max(key.nextStart, now) + wait.delay;
        }
    }
    if (m_testing) {
        for (const QString &name : keysOf(m_attempt))
            --m_throttle.m_keys[name].testing;
        if (m_right && !m_attempt.address.isEmpty() && m_throttle.m_known.proved(user, m_attempt.address))
            m_throttle.knownChanged();
    }
    m_throttle.m_testEnded.wakeAll();
}

LogonThrottle::Start LogonThrottle::startOf(const QStringList &names, Clock::time_point arrival, Clock::time_point now)
{
    int failures = 0;
    int testing = 0;
    Clock::time_point start = now;
    for (const QString &name : names) {
        Key &key = m_keys[name];
        failures = std::max(failures, recentFailures(key, now));
        testing = std::max(testing, key.testing);
        start = std::max(start, key.nextStart);
    }
    const Wait wait = waitAfter(failures);
    if (wait.delay.count() == 0 && failures + testing < kFree)
        start = now;
    else if (wait.delay.count() > 0)
        // One at a time: the next wait follows from the outcome of a try under way, which may
        // take longer than a wait on a busy machine.
        start = testing > 0 ? Clock::time_point::max() : std::max(start, arrival + wait.delay);
    else
        start = Clock::time_point::max(); // until a try under way ends
    return {wait, start};
}

bool LogonThrottle::Turn::await(const std::function<bool()> &gone, const std::function<void(const Wait &)> &owes)
{
    const QStringList names = keysOf(m_attempt);
    const QString user = m_attempt.user.toLower();
    bool told = false;
    QMutexLocker lock(&m_throttle.m_mutex);
    for (;;) {
        const Clock::time_point now = Clock::now();
        // From an address known for its user, and while no other attempt of the user from there is
        // being tested, only the address's own wrong passwords count; the user's waiting attempts
        // still wait while this one is tested.
        const KnownAddresses::Entry *known = m_attempt.address.isEmpty() ? nullptr : m_throttle.m_known.find(user, m_attempt.address);
        const bool byAddress = known && !known->testing;
        const QStringList minded = byAddress ? QStringList{addressKey(m_attempt)} : names;
        const Start start = m_throttle.startOf(minded, m_arrival, now);
        // One that waits for the test of another from its known address owes no wait of its own.
        if (start.wait.delay.count() > 0 && !told && owes && (!known || byAddress)) {
            told = true;
            lock.unlock();
            owes(start.wait);
            lock.relock();
            continue;
        }
        if (now >= start.at) {
            for (const QString &name : names)
                ++m_throttle.m_keys[name].testing;
            if (start.wait.delay.count() > 0) {
                for (const QString &name : minded)
                    m_throttle.m_keys[name].nextStart = now + start.wait.delay;
            }
            if (byAddress) {
                m_throttle.m_known.find(user, m_attempt.address)->testing = true;
                m_known = true;
            }
            m_testing = true;
            return true;
        }
        const Clock::time_point wakeAt = std::min(now + kLookAtClient, start.at);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wakeAt - now);
        m_throttle.m_testEnded.wait(&m_throttle.m_mutex, QDeadlineTimer(std::max<qint64>(left.count(), 1)));
        if (gone) {
            lock.unlock();
            const bool hasGone = gone();
            lock.relock();
            if (hasGone)
                return false;
        }
    }
}

} // namespace qwn
