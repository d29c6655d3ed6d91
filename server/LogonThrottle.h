#pragma once

#include "server/KnownAddresses.h"
#include "server/KnownAddressesFile.h"
#include "wire/Logon.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

namespace qwn {

// Wrong passwords cost time: after kFree of them within a minute, counted per address and per
// user, each further attempt waits longer, up to kLongestWait; the longer of the two waits
// applies. Attempts that wait are let through one at a time per user and per address, each the
// wait after the one before it, however many connections try at once. An attempt counts only once
// its password has proved wrong; meanwhile it takes one of the free tries left to its user and
// address, so that guesses sent together are tested no faster than one after another, while
// right passwords sent together are tested together, a few at a time, and never wait out a delay.
// A delay, never a refusal: a right password still logs on after its turn.
//
// A user's wrong passwords from elsewhere do not hold up its logons from an address where it has
// given its right password and none wrong since (its till's computer): such an attempt minds only
// its address's own wrong passwords, and, one at a time for that user and address, is tested
// ahead of the user's waiting attempts. A wrong password there makes the address unknown for the
// user again and takes the next turn of the user's attempts that wait, so that guessers get no
// more passwords tested from a known address than from any other. A server reached over the network
// keeps its known addresses across restarts (KnownAddressesFile); the in-process one knows none.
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

    // How long an attempt waits at least before its password is tested, and how many wrong
    // passwords within the last minute made it wait.
    struct Wait
    {
        std::chrono::milliseconds delay{0};
        int failures = 0;
    };
    Wait waitFor(const Attempt &attempt, Clock::time_point now = Clock::now());
    void failed(const Attempt &attempt, Clock::time_point now = Clock::now());
    // Some user has given its right password from the address and none wrong from there since.
    bool knowsAddress(const QString &address);
    // Takes the known addresses from the data folder's file, and from now on writes it whenever
    // the pairs of a user and an address that are known change (not at every logon); what cannot
    // be read or written goes to log. Once only: later calls change nothing.
    void keepKnownAddresses(const QString &dataFolder, KnownAddressesFile::Log log);

    // One attempt from its arrival to its outcome.
    class Turn
    {
    public:
        Turn(LogonThrottle &throttle, Attempt attempt);
        ~Turn();
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;

        const Attempt &attempt() const { return m_attempt; }
        // Sleeps until the attempt may test its password: a free try of its user and address is
        // left, or, past the free ones, its wait is over, no attempt of its user or address is being
        // tested and none has started within the wait. `owes` hears of a wait the first time the
        // attempt owes one. False when gone() tells that the client has left meanwhile (looked at
        // only while it waits).
        bool await(const std::function<bool()> &gone, const std::function<void(const Wait &)> &owes = {});
        // How the check ended, in one call, so that no check tells half of it: a wrong password
        // counts as a failure once the attempt ends; a right one (LoggedOn, or NotAdministrator
        // from a credentials check) makes its address known for its user then; any other outcome
        // tested no password and does neither.
        void settle(LogonOutcome outcome)
        {
            m_wrong = outcome == LogonOutcome::WrongPassword;
            m_right = outcome == LogonOutcome::LoggedOn || outcome == LogonOutcome::NotAdministrator;
        }

    private:
        LogonThrottle &m_throttle;
        Attempt m_attempt;
        Clock::time_point m_arrival;
        bool m_testing = false;
        bool m_known = false; // tested as an attempt from an address known for its user
        bool m_wrong = false;
        bool m_right = false;
    };

private:
    struct Key
    {
        std::deque<Clock::time_point> failures;
        int testing = 0;               // attempts whose password is being tested
        Clock::time_point nextStart{}; // no attempt that waits starts before this
    };
    // When an attempt that minds these keys may start, and the wait it owes.
    struct Start
    {
        Wait wait;
        Clock::time_point at;
    };
    Start startOf(const QStringList &names, Clock::time_point arrival, Clock::time_point now);
    int recentFailures(Key &key, Clock::time_point now);
    void forgetIdleKeys(Clock::time_point now);
    void addFailure(const Attempt &attempt, Clock::time_point now);
    void knownChanged();
    static Wait waitAfter(int failures);

    QMutex m_mutex;
    QWaitCondition m_testEnded;
    QHash<QString, Key> m_keys; // by "a:address" and "u:user"
    KnownAddresses m_known;
    std::unique_ptr<KnownAddressesFile> m_knownFile; // gone first: what is left to write is written
};

} // namespace qwn
