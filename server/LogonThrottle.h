#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <chrono>
#include <deque>

namespace qwn {

// Wrong passwords cost time: after kFree of them within a minute, counted per address and per
// user, each further attempt waits longer, up to kLongestWait; the longer of the two waits
// applies. A delay, never a refusal: a right password still logs on after its wait.
class LogonThrottle
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kFree = 5;
    static constexpr std::chrono::milliseconds kFirstWait{500};
    static constexpr std::chrono::milliseconds kLongestWait{3000};

    // Who tries: the peer's address (empty in-process, where only the user counts) and the user
    // as "database/user ID" or the database login's name.
    struct Attempt
    {
        QString address;
        QString user;
    };

    // How long this attempt waits before its password is tested, and how many wrong passwords
    // within the last minute made it wait (the larger count of the two).
    struct Wait
    {
        std::chrono::milliseconds delay{0};
        int failures = 0;
    };
    Wait waitFor(const Attempt &attempt, Clock::time_point now = Clock::now());
    void failed(const Attempt &attempt, Clock::time_point now = Clock::now());

private:
    int recentFailures(const QString &key, Clock::time_point now);

    QMutex m_mutex;
    QHash<QString, std::deque<Clock::time_point>> m_failures; // by "a:address" and "u:user"
};

} // namespace qwn
