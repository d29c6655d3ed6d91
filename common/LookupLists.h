#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qwn {

class ClientDataSet;
class SocketConnection;
class Sql;

// One row of a look-up list: the key a bill stores and the name a picker shows, as stored.
struct LookupEntry
{
    QString key;
    QString name;
};

// The small lists that many windows offer in their pickers, each read with one statement in the
// order the table holds its rows (or, where a function says so, by name or pinyin code), so that
// every window shows the same list the same way. Failures throw DataError.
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
    QList<LookupEntry> unitsByName() const;       // Unit_ID, Name, ordered by the name
    QList<LookupEntry> dosageFormsByName() const; // MedicamentType_ID, Name, ordered by the name
    // CodeID, Name of the second-level categories under a first-level code (a text such as "01").
    QList<LookupEntry> subcategories(const QString &categoryCode) const;

    QList<LookupEntry> suppliers() const;             // Supplyer_ID, Name
    QList<LookupEntry> manufacturers() const;         // Manu_ID, Manu_Name
    QList<LookupEntry> manufacturersByPinyin() const; // Manu_ID, Manu_Name, ordered by the pinyin code
    QList<LookupEntry> members() const;               // Customer_ID, Name of the customers and members
    QList<LookupEntry> zones() const;                 // F_ID, Name of the areas a drug is kept in
    QList<LookupEntry> conclusions() const;           // F_ID, Name of the acceptance conclusions
    QList<LookupEntry> acceptanceMethods() const;     // F_ID, Name
    QList<LookupEntry> reasons() const;               // F_ID, Name of the other-information list

    // Whether a supplier has exactly this name (compared as given: the caller trims or not).
    bool supplierExists(const QString &name) const;

    // Opens a dataset of the caller's (closed first) with the key, PY_Code and Name of every
    // supplier (Supplyer_ID) or member (Customer_ID), ordered by the pinyin code: the rows a
    // look-up box lists.
    void openSuppliersByPinyin(ClientDataSet &list) const;
    void openMembersByPinyin(ClientDataSet &list) const;

    static QStringList names(const QList<LookupEntry> &entries);
    static QStringList trimmedNames(const QList<LookupEntry> &entries);

private:
    QList<LookupEntry> read(const Sql &sql) const;

    SocketConnection &m_connection;
};

} // namespace qwn
