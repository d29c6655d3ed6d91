#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace qwn {

class SocketConnection;
class Sql;

// A stock line offered for inspection, as the due list shows it.
struct DueLine
{
    QString drugName, packing, passelNo, manufacturer;
};

// What an inspection records besides its lines.
struct InspectionEntry
{
    QString quality, memo, userName;
};

// The statements of the seasonal quality check. Each drug (by name and packing, whatever its
// batches) is due once in any three consecutive months: a stock line is due in month M while its
// drug has no inspection in M, M - 1 or M - 2.
class SeasonalCheck
{
public:
    // The stock lines in stock and due in the month of firstDay.
    static Sql dueListStatement(const QDate &firstDay);
    // The same, for the drugs whose pinyin code begins with the typed code.
    static Sql dueListStatement(const QDate &firstDay, const QString &pinyinCode);
    // The month's inspections.
    static Sql inspectedStatement(const QDate &firstDay);
    // The quarterly table over the twelve months from the first day of start's month.
    static Sql seasonTableStatement(const QDate &start);
    // The headings of the table's quarters: " 2008年11" for a start in November 2008, then the
    // months 3, 6 and 9 later.
    static QStringList quarterHeadings(const QDate &start);

    // One inspection row per line, all or none; throws DataError.
    static void record(SocketConnection &connection, const QDate &firstDay, const QList<DueLine> &lines, const InspectionEntry &entry);
};

} // namespace qwn
