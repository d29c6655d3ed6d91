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
        sqlite3_open(file.toUtf8().constData(), &sqlite.db);
        SqlFunctions::registerAll(sqlite.db, &name);
        schema = std::make_unique<SchemaCache>(sqlite.db);
        translator = std::make_unique<TsqlTranslator>(*schema);
    }
    ~TranslatedRaw() { sqlite3_close(sqlite.db); }

    double median(int runs, const QString &tsql)
    {
        const QString sql = translator->translate(tsql, false).sql.constLast();
        return medianMs(runs, [&](int) { sqlite.run(sql); });
    }
};

// A query through the client's connection in-process beside its translation on raw SQLite,
// medians of `runs` runs, printed with the ratio and whether the goal is met.
inline void measureQuery(SocketConnection &c, TranslatedRaw &raw, int runs, const char *what, const QString &tsql, double goalMs)
{
    int rows = 0;
    const double ours = medianMs(runs, [&](int) { rows = c.query(QStringLiteral("UserQry"), tsql).rowCount(); });
    const double bare = raw.median(runs, tsql);
    std::printf("%-38s %6d rows  in-process %8.1f ms  raw SQLite %8.1f ms  (x%.2f)%s\n", what, rows, ours, bare,
                bare > 0 ? ours / bare : 0, ours <= goalMs ? "  goal met" : "  GOAL MISSED");
    std::fflush(stdout);
}

} // namespace qwn::bench
