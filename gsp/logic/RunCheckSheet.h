#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace qwn {

class SocketConnection;
class Sql;

// The monthly quality-system check sheet: 20 items, each with its item text, the responsible
// person, the record of execution and the evaluation.
struct CheckSheetRow
{
    QString itemName, userName, runThing, checkTable;
};

class RunCheckSheet
{
public:
    static constexpr int kItems = 20;
    using Rows = std::array<CheckSheetRow, kItems>;

    explicit RunCheckSheet(SocketConnection &connection) : m_connection(connection) {}

    // The standard items in row order, as every new month shows them.
    static const QStringList &standardItems();
    // A new month's sheet: the standard items, every other cell empty.
    static Rows newMonth();
    // The month's key: the year text followed by the month without a leading zero ("20265").
    static QString monthKey(const QString &year, const QString &month);

    // The month's stored rows over a new month's sheet, by item number; none when the month
    // has no rows.
    std::optional<Rows> load(const QString &key);
    // The month's rows in one transaction: inserted when the month has none at this moment,
    // else updated by item number. Throws DataError, and then the month is as it was.
    void save(const QString &key, const Rows &rows);

    // The month's stored rows in item order, for the print.
    static Sql printStatement(const QString &key);

private:
    SocketConnection &m_connection;
};

} // namespace qwn
