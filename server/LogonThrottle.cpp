#include "server/LogonThrottle.h"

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

int LogonThrottle::recentFailures(const QString &key, Clock::time_point now)
{
    const auto it = m_failures.find(key);
    if (it == m_failures.end())
        return 0;
    while (!it->empty() && now - it->front() >= kWindow)
        it->pop_front();
    if (it->empty()) {
        m_failures.erase(it);
        return 0;
    }
    return int(it->size());
}

LogonThrottle::Wait LogonThrottle::waitFor(const Attempt &attempt, Clock::time_point now)
{
    QMutexLocker lock(&m_mutex);
    Wait wait;
    for (const QString &key : keysOf(attempt))
        wait.failures = std::max(wait.failures, recentFailures(key, now));
    if (wait.failures >= kFree) {
        const int doublings = std::min(wait.failures - kFree, 8);
        wait.delay = std::min(kLongestWait, kFirstWait * (1 << doublings));
    }
    return wait;
}

void LogonThrottle::failed(const Attempt &attempt, Clock::time_point now)
{
    QMutexLocker lock(&m_mutex);
    // Keys whose failures have all aged are dropped now and then, so that names tried once do
    // not pile up.
    if (m_failures.size() > 1024) {
        for (auto it = m_failures.begin(); it != m_failures.end();) {
            if (it->empty() || now - it->back() >= kWindow)
                it = m_failures.erase(it);
            else
                ++it;
        }
    }
    for (const QString &key : keysOf(attempt)) {
        std::deque<Clock::time_point> &times = m_failures[key];
        times.push_back(now);
        if (times.size() > kKept)
            times.pop_front();
    }
}

} // namespace qwn
