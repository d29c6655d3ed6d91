#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qwn {

class SocketConnection;
class Sql;

// A range of whole days: from the first day's midnight up to, but not including, the midnight
// after the last day, so every sale of the last day belongs to it.
struct DayRange
{
    QDate first;
    QDate last;

    // "column>='first' and column<'day after last'", the dates quoted for SQL.
    Sql condition(const Sql &column) const;
};

// The kinds of records the purge empties; a kind with a range purges only that range.
struct PurgeChoice
{
    bool redundant = true; // every till's open bills and every stock-in being posted
    bool seasonChecks = false;
    std::optional<DayRange> outStock;
    std::optional<DayRange> purchases;
    std::optional<DayRange> sales; // with the split-pack lines and the prescription registrations
    bool tidyStock = false;        // batches with nothing left on hand
    std::optional<DayRange> returns;
    std::optional<DayRange> priceChanges;
    bool clearMembers = false;
    bool resetMembers = false;
};

// What data maintenance does to the current account set, without its widgets: purging chosen
// kinds of records, and saving sales lines of a period into the archive SaleDetail2, bringing
// them back and clearing the archive. Each action runs with its log row in one transaction, so
// a failure leaves the set as it was and logs nothing. Failures throw DataError.
class DataMaintenance
{
public:
    DataMaintenance(SocketConnection &connection, const QString &userName);

    // The purge's statements in the order they run.
    static QList<Sql> purgeStatements(const PurgeChoice &choice);
    // What the log row says was purged.
    static QString purgeCondition(const PurgeChoice &choice);
    void purge(const PurgeChoice &choice);

    // Copies the period's live lines that are not yet archived, every column and the line's own
    // key; an archived line is never removed by a save. clearing only chooses the log text.
    void saveSales(const DayRange &range, bool clearing);
    // Deletes the period's live lines that the archive holds; a line sold after the save stays.
    void clearSavedSales(const DayRange &range);
    // Puts back the period's archived lines that are missing from the live lines, with their own
    // keys; live lines and the archive are left as they are.
    void releaseSales(const DayRange &range);
    // Deletes the period's archived lines.
    void clearArchive(const DayRange &range);

private:
    Sql sharedSalesColumns();

    SocketConnection &m_connection;
    QString m_userName;
};

} // namespace qwn
