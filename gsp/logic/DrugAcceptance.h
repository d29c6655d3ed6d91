#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace qwn {

class SocketConnection;
class Sql;

// The conclusion filter of both lists: 全部, 合格, 不合格, 不详 (the empty conclusion).
enum class ConclusionFilter { All, Passed, Failed, Unknown };

struct AcceptanceFilter
{
    QDate from, to;
    QString pinyinCode, drugNo;
    ConclusionFilter conclusion = ConclusionFilter::All;
};

// 全部 / 进口药 / 非进口药.
enum class ImportFilter { All, Imported, Domestic };

struct MaintenanceFilter
{
    QString pinyinCode, drugNo;
    ConclusionFilter conclusion = ConclusionFilter::All;
    QString drugType, drugType1, drugKind; // "全部" filters nothing
    ImportFilter imported = ImportFilter::All;
    QString cabinet;                       // empty (or blank) filters nothing
};

// What the single acceptance writes onto each ticked purchase line.
struct AcceptanceEntry
{
    QString acceptor, conclusion, method, certificate, report;
};

// What the single maintenance writes onto each ticked batch.
struct MaintenanceEntry
{
    QString maintainer, conclusion, method;
};

// The statements of purchase acceptance (on StockInfo) and stock maintenance (on Stock). Both
// lists stop at 1000 rows; a NULL CheckDate means not yet accepted or maintained.
class DrugAcceptance
{
public:
    explicit DrugAcceptance(SocketConnection &connection) : m_connection(connection) {}

    static Sql acceptanceListStatement(const AcceptanceFilter &filter);
    static Sql maintenanceListStatement(const MaintenanceFilter &filter);

    // The ticked lines, each stamped with the server's time read for it before any is written;
    // all lines or none. Throws DataError.
    void accept(const QList<qint64> &stockIds, const AcceptanceEntry &entry);
    void maintain(const QList<qint64> &stockIds, const MaintenanceEntry &entry);

    // Every purchase line not yet accepted, accepted by userName on its own stock-in date with
    // the conclusion 合格; the number of lines.
    qint64 acceptAllUnaccepted(const QString &userName);
    // Every batch, with stock or without, maintained by userName on today with 合格.
    qint64 maintainAllBatches(const QString &userName, const QDate &today);

private:
    // Each line of the table checked by the checker at its own stamp, the given ",field=value"
    // list written with it.
    void checkEach(const Sql &table, const QList<qint64> &stockIds, const QString &checker, const Sql &fields);

    SocketConnection &m_connection;
};

} // namespace qwn
