#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qwn {

class SocketConnection;

// One row of a look-up list: the key a bill stores and the name a picker shows, as stored.
struct LookupEntry
{
    QString key;
    QString name;
};

// The small lists that many windows offer in their pickers, each read with one statement in the
// order the table holds its rows, so that every window shows the same list the same way.
class LookupLists
{
public:
    explicit LookupLists(SocketConnection &connection)
        : m_connection(connection)
    {
    }

    QList<LookupEntry> warehouses() const; // Cabinet_ID, Name
    QList<LookupEntry> users() const;      // UserID, UserName of the system's users
    QList<LookupEntry> employees() const;  // UserID, UserName of the handlers a bill names
    QList<LookupEntry> payWays() const;    // PayCode, PayName
    QList<LookupEntry> units() const;      // Unit_ID, Name
    QList<LookupEntry> categories() const; // CodeID, Name of the first level
    QList<LookupEntry> kinds() const;      // Type_ID, Name

    static QStringList names(const QList<LookupEntry> &entries);
    static QStringList trimmedNames(const QList<LookupEntry> &entries);

private:
    QList<LookupEntry> read(const QString &sql) const;

    SocketConnection &m_connection;
};

} // namespace qwn
