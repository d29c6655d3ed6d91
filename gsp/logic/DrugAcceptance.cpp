/*
 * Builds the filtered list statements for purchase acceptance and stock maintenance, and writes
 * acceptance or maintenance checks onto the chosen rows. Each list statement is a fixed head
 * followed by " and ..." clauses, one per filter, and an empty or "全部" filter adds no clause.
 * accept and maintain both go through checkEach, which reads one server stamp per id, then updates
 * every id inside one transaction and commits at the end. The two bulk methods each run a single
 * update and return what execute reports.
 */
#include "gsp/DrugAcceptance.h"

#include "common/ServerTime.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"
#include "data/TransactionScope.h"

#include <QDateTime>

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("CommandQry");
const QString kAll = QStringLiteral("全部");

// A prefix search on a column by the text typed in its box.
Sql startsWith(const Sql &column, const QString &typed)
{
    const QString text = typed.trimmed();
    // Blank text drops the clause, so an empty box matches every row; "  A1 " is trimmed to "A1"
    // before it reaches likeTypedStart.
    return text.isEmpty() ? Sql() : Sql(" and ") + column + " like " + Sql::likeTypedStart(text);
}

Sql conclusionCondition(ConclusionFilter filter)
{
    // Unknown matches the empty string rather than NULL, so a row whose Quality is NULL matches
    // only All.
    switch (filter) {
    case ConclusionFilter::Passed:
        return " and Quality='合格'";
    case ConclusionFilter::Failed:
        return " and Quality='不合格'";
    case ConclusionFilter::Unknown:
        return " and Quality=''";
    case ConclusionFilter::All:
        break;
    }
    return {};
}

Sql chosenName(const Sql &column, const QString &chosen)
{
    const QString text = chosen.trimmed();
    // Only the trimmed text "全部" filters nothing; an empty choice still adds a condition,
    // column='', which matches only empty values.
    return text == kAll ? Sql() : Sql(" and ") + column + "=" + Sql::text(text);
}

// The server's time for each line, read before the transaction so that none is asked inside it.
QList<Sql> stampsFor(SocketConnection &connection, qsizetype lines)
{
    QList<Sql> stamps;
    // Each line gets its own serverNow call, so n ids make n requests and the stamps can differ
    // from line to line.
    for (qsizetype i = 0; i < lines; ++i)
        stamps << Sql::moment(serverNow(connection));
    return stamps;
}

} // namespace

Sql DrugAcceptance::acceptanceListStatement(const AcceptanceFilter &filter)
{
    // Both ends are inclusive, and the text clauses follow the date range.
    return Sql("Select top 1000 * from viewStockNote Where InStockTime>=") + Sql::day(filter.from) + " and InStockTime<="
         + Sql::day(filter.to) + startsWith("PY_Code", filter.pinyinCode) + startsWith("DrugNo", filter.drugNo)
         + conclusionCondition(filter.conclusion);
}

Sql DrugAcceptance::maintenanceListStatement(const MaintenanceFilter &filter)
{
    Sql sql = Sql("Select top 1000 * from viewConserve Where Stock_ID>0 ") + startsWith("PY_Code", filter.pinyinCode)
            + startsWith("DrugNo", filter.drugNo) + conclusionCondition(filter.conclusion) + chosenName("DrugType", filter.drugType)
            + chosenName("DrugType1", filter.drugType1) + chosenName("DrugKind", filter.drugKind);
    // Imported adds DrugNation='1' and Domestic adds '0'; All adds nothing.
    if (filter.imported != ImportFilter::All)
        sql += filter.imported == ImportFilter::Imported ? Sql(" and DrugNation='1'") : Sql(" and DrugNation='0'");
    if (!filter.cabinet.trimmed().isEmpty())
        sql += Sql(" and CabinetName=") + Sql::trimmedText(filter.cabinet);
    return sql;
}

void DrugAcceptance::accept(const QList<qint64> &stockIds, const AcceptanceEntry &entry)
{
    // The field list starts with a comma because checkEach appends it straight after CheckDate.
    checkEach("Stockinfo", stockIds, entry.acceptor,
              Sql(",Quality=") + Sql::trimmedText(entry.conclusion) + ",DoWay=" + Sql::trimmedText(entry.method) + ",Ys_zczhm="
                  + Sql::trimmedText(entry.certificate) + ",Ys_jybgs=" + Sql::trimmedText(entry.report));
}

void DrugAcceptance::maintain(const QList<qint64> &stockIds, const MaintenanceEntry &entry)
{
    checkEach("Stock", stockIds, entry.maintainer,
              Sql(",Quality=") + Sql::trimmedText(entry.conclusion) + ",DoWay=" + Sql::trimmedText(entry.method));
}

void DrugAcceptance::checkEach(const Sql &table, const QList<qint64> &stockIds, const QString &checker, const Sql &fields)
{
    // stamps[i] is the stamp written for stockIds[i], so both lists have the same length.
    const QList<Sql> stamps = stampsFor(m_connection, stockIds.size());
    TransactionScope transaction(m_connection);
    for (qsizetype i = 0; i < stockIds.size(); ++i) {
        // An exception from execute skips the commit below.
        m_connection.execute(kProvider, Sql("Update ") + table + " Set CheckName=" + Sql::trimmedText(checker) + ",CheckDate=" + stamps[i]
                                            + fields + " Where Stock_ID=" + Sql::key(stockIds[i]));
    }
    transaction.commit();
}

qint64 DrugAcceptance::acceptAllUnaccepted(const QString &userName)
{
    // Each line is stamped with its own InstockTime, not the server time, and only lines whose
    // checkDate is NULL are touched.
    return m_connection.execute(kProvider, Sql("Update Stockinfo Set CheckName=") + Sql::trimmedText(userName)
                                               + ",CheckDate=InstockTime,Quality='合格' Where checkDate is Null");
}

qint64 DrugAcceptance::maintainAllBatches(const QString &userName, const QDate &today)
{
    // The statement has no WHERE, so every Stock row is overwritten, including rows that were
    // already maintained.
    return m_connection.execute(kProvider, Sql("Update Stock Set CheckName=") + Sql::trimmedText(userName) + ",CheckDate=" + Sql::day(today)
                                               + ",Quality='合格'");
}

} // namespace qwn
