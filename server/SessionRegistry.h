#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>

#include <memory>

namespace qwn {

class Session;

// Which session stands in which database, and which databases are closed to new sessions
// (offline, or held exclusively while a restore or drop runs).
class SessionRegistry
{
public:
    // A session is entered by its constructor and becomes reachable by others once added.
    void add(const std::shared_ptr<Session> &session);
    void remove(Session *session);

    // Records that a session now uses a database; refuses (returns false) while it is closed.
    bool enter(Session *session, const QString &database, QString *why);
    // The session stands in no database any more (it was ended).
    void leave(Session *session);
    QList<std::shared_ptr<Session>> sessionsOn(const QString &database, const Session *except) const;

    void setOffline(const QString &database, bool offline);
    bool isOffline(const QString &database) const;
    // Closes a database to new sessions for the time of one command; false when already held.
    bool holdExclusive(const QString &database);
    void releaseExclusive(const QString &database);
    void forget(const QString &database);

private:
    static QString key(const QString &database) { return database.toLower(); }

    mutable QMutex m_mutex;
    struct Entry
    {
        std::weak_ptr<Session> session;
        QString database;
    };
    QMap<Session *, Entry> m_current;
    QSet<QString> m_offline;
    QSet<QString> m_exclusive;
};

} // namespace qwn
