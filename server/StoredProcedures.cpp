#include "server/StoredProcedures.h"
#include "server/AppServer.h"
#include "server/NoOutStockProcedure.h"
#include "server/Session.h"
#include "server/SeasonCheckProcedure.h"
#include "server/StockCheckProcedures.h"

namespace qwn {

namespace {

// killspid '<database>': ends every other session standing in that database.
SqlEngine::Outcome killSessions(const StoredProcedures::Call &call)
{
    const QString database = call.args.value(0).toString().trimmed();
    const QString statement = QStringLiteral("exec killspid '%1'").arg(database);
    if (!AppServer::isValidDatabaseName(database))
        throw SqlError(QStringLiteral("'%1' is not a valid database name").arg(database), statement);
    // Only a restore ends a set's sessions so, and it follows at once.
    call.server.endSessionsOn(database, &call.session, AppServer::restoredText(database), statement);
    return {};
}

// sp_updatestats: the planner's statistics of the current database, after its schema was built
// or upgraded.
SqlEngine::Outcome updateStatistics(const StoredProcedures::Call &call)
{
    call.session.engine().updateStatistics();
    return {};
}

} // namespace

StoredProcedures::StoredProcedures()
{
    add(QStringLiteral("killspid"), killSessions);
    add(QStringLiteral("sp_updatestats"), updateStatistics);
    add(QStringLiteral("sp_SeasonCheck"), seasonCheckTable);
    add(QStringLiteral("NoOutStockinfo"), noOutStockTable);
    add(QStringLiteral("sp_StockCheck"), stockCheckMonthTable);
    add(QStringLiteral("sp_StockCheck2"), stockCheckPeriodTable);
    add(QStringLiteral("sp_StockCheck2B"), stockCheckPeriodAllTable);
}

const StoredProcedures &StoredProcedures::instance()
{
    static const StoredProcedures procedures;
    return procedures;
}

void StoredProcedures::add(const QString &name, Procedure procedure)
{
    m_procedures.insert(name.toLower(), std::move(procedure));
}

const StoredProcedures::Procedure *StoredProcedures::find(const QString &name) const
{
    const auto it = m_procedures.constFind(name.toLower());
    return it == m_procedures.cend() ? nullptr : &it.value();
}

} // namespace qwn
