#pragma once

// Raw SQLite running the engine's translation of a T-SQL statement, with the engine's functions
// and text order, on a copy of the account set: the peer that an in-process figure is set beside.
// For benchmarks that link the SQL layer.

#include "bench/BenchShop.h"
#include "data/SocketConnection.h"
#include "server/sql/SchemaCache.h"
#include "server/sql/SqlFunctions.h"
#include "server/sql/TsqlTranslator.h"

#include <cstdio>
#include <memory>

namespace qwn::bench {

struct TranslatedRaw
{
    RawSqlite sqlite;
    QString name = QStringLiteral("raw");
    std::unique_ptr<SchemaCache> schema;
    std::unique_ptr<TsqlTranslator> translator;

    explicit TranslatedRaw(const QString &file)
    {
        sqlite.db = openRaw(file);
        SqlFunctions::registerAll(sqlite.db, &name);
        schema = std::make_unique<SchemaCache>(sqlite.db);
        translator = std::make_unique<TsqlTranslator>(*schema);
    }
    ~TranslatedRaw() { sqlite3_close(sqlite.db); }

    QString translated(const QString &tsql) { return translator->translate(tsql, false).sql.constLast(); }
    // Runs every statement the engine makes of one T-SQL statement.
    void exec(const QString &tsql)
    {
        for (const QString &sql : translator->translate(tsql, false).sql)
            sqlite.run(sql);
    }
    // Brings the copy to a shape of stock (see reshapeShop) and analyzes it as the server does.
    void reshape(StockShape shape, int batches)
    {
        for (const QString &statement : shapeStatements(shape, batches))
            exec(statement);
        sqlite.run(QStringLiteral("PRAGMA analysis_limit=0"));
        sqlite.run(QStringLiteral("ANALYZE"));
    }
    Cost cost(int runs, const QString &tsql)
    {
        const QString sql = translated(tsql);
        return medianCost(runs, [&](int) { sqlite.run(sql); });
    }
    double median(int runs, const QString &tsql) { return cost(runs, tsql).wallMs; }
};

// A query through the client's connection in-process beside its translation on raw SQLite,
// medians of `runs` runs, printed with the ratios and whether the goal (when above 0) is met.
inline void measureQuery(SocketConnection &c, TranslatedRaw &raw, int runs, const char *what, const QString &tsql, double goalMs)
{
    int rows = 0;
    const Cost ours = medianCost(runs, [&](int) { rows = c.query(QStringLiteral("UserQry"), tsql).rowCount(); });
    const Cost bare = raw.cost(runs, tsql);
    const QByteArray goal = QByteArray::number(goalMs) + (ours.wallMs <= goalMs ? " ms, met" : " ms, MISSED");
    printCosts(QStringLiteral("%1 (%2 rows)").arg(QString::fromUtf8(what)).arg(rows).toUtf8().constData(), {{"in-process", ours}}, bare,
               goalMs > 0 ? goal.constData() : nullptr);
}

} // namespace qwn::bench
