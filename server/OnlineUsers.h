#pragma once

#include <QList>
#include <QMutex>
#include <QString>

#include <chrono>
#include <functional>

namespace qwn {

// The online-user records of all client connections. A record belongs to the connection that
// made it and counts only while that connection lives and keeps renewing it. A user is one of an
// account set: the same name in two sets is two users, each logged on once.
class OnlineUsers
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds kExpiry{30};

    explicit OnlineUsers(Clock clock = {});

    void add(quint64 connection, const QString &set, const QString &user, const QString &computer, const QString &ip,
             const QString &logonTime);
    void remove(quint64 connection, const QString &set, const QString &user);
    void connectionClosed(quint64 connection);
    // True while another live connection holds a fresh record for the user of the set.
    bool inUseElsewhere(quint64 connection, const QString &set, const QString &user) const;

    struct Record
    {
        quint64 connection;
        QString set;
        QString user;
        QString computer;
        QString ip;
        QString logonTime;
        std::chrono::steady_clock::time_point renewed;

        // Sets and names compare as the database compares texts: without regard to case or the
        // blanks around them.
        bool isUser(const QString &ofSet, const QString &name) const;
    };
    QList<Record> records() const;

private:
    Clock m_clock;
    mutable QMutex m_mutex;
    QList<Record> m_records;
};

} // namespace qwn
