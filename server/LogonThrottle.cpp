#include "server/LogonThrottle.h"

#include <QThread>

#include <algorithm>

namespace qwn {

namespace {

constexpr std::chrono::minutes kWindow{1};
// More than this many recent failures of one key wait no longer: only this many are kept.
constexpr size_t kKept = 16;

QStringList keysOf(const LogonThrottle::Attempt &attempt)
{
    QStringList keys{QStringLiteral("u:") + attempt.user.toLower()};
    if (!attempt.address.isEmpty())
        keys.append(QStringLiteral("a:") + attempt.address);
    return keys;
}

} // namespace

int LogonThrottle::recentFailures(Key &key, Clock::time_point now)
{
    while (!key.failures.empty() && now - key.failures.front() >= kWindow)
        key.failures.pop_front();
    return int(key.failures.size());
}

LogonThrottle::Wait LogonThrottle::waitFor(const Attempt &attempt, Clock::time_point now)
{
    QMutexLocker lock(&m_mutex);
    Wait wait;
    for (const QString &name : keysOf(attempt)) {
        const auto it = m_keys.find(name);
        if (it != m_keys.end())
            wait.failures = std::max(wait.failures, recentFailures(*it, now) + it->underWay);
    }
    if (wait.failures >= kFree) {
        const int doublings = std::min(wait.failures - kFree, 8);
        wait.delay = std::min(kLongestWait, kFirstWait * (1 << doublings));
    }
    return wait;
}

void LogonThrottle::forgetIdleKeys(Clock::time_point now)
{
    // Keys of names tried once do not pile up.
    if (m_keys.size() <= 1024)
        return;
    for (auto it = m_keys.begin(); it != m_keys.end();) {
        if (it->underWay == 0 && (it->failures.empty() || now - it->failures.back() >= kWindow) && it->nextStart < now)
            it = m_keys.erase(it);
        else
            ++it;
    }
}

void LogonThrottle::failed(const Attempt &attempt, Clock::time_point now)
{
    QMutexLocker lock(&m_mutex);
    forgetIdleKeys(now);
    for (const QString &name : keysOf(attempt)) {
        std::deque<Clock::time_point> &times = m_keys[name].failures;
        times.push_back(now);
        if (times.size() > kKept)
            times.pop_front();
    }
}

LogonThrottle::Turn::Turn(LogonThrottle &throttle, Attempt attempt)
    : m_throttle(throttle), m_attempt(std::move(attempt)), m_arrival(Clock::now())
{
    m_wait = m_throttle.waitFor(m_attempt, m_arrival);
    QMutexLocker lock(&m_throttle.m_mutex);
    for (const QString &name : keysOf(m_attempt))
        ++m_throttle.m_keys[name].underWay;
}

LogonThrottle::Turn::~Turn()
{
    {
        QMutexLocker lock(&m_throttle.m_mutex);
        for (const QString &name : keysOf(m_attempt))
            --m_throttle.m_keys[name].underWay;
    }
    if (m_wrong)
        m_throttle.failed(m_attempt);
}

bool LogonThrottle::Turn::await(const std::function<bool()> &gone)
{
    if (m_wait.delay.count() == 0)
        return true;
    const QStringList names = keysOf(m_attempt);
    for (;;) {
        Clock::time_point start = m_arrival + m_wait.delay;
        const Clock::time_point now = Clock::now();
        {
            QMutexLocker lock(&m_throttle.m_mutex);
            for (const QString &name : names)
                start = std::max(start, m_throttle.m_keys[name].nextStart);
            if (now >= start) {
                for (const QString &name : names)
                    m_throttle.m_keys[name].nextStart = now + m_wait.delay;
                return true;
            }
        }
        if (gone && gone())
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(start - now);
        QThread::msleep(ulong(std::clamp<qint64>(left.count(), 1, 100)));
    }
}

} // namespace qwn
