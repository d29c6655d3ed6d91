#pragma once

#include "server/sql/SchemaCache.h"

#include <QString>
#include <QStringList>

namespace qwn {

// Translates one T-SQL statement, as the client writes it, into the SQLite statements that give
// it SQL Server's meaning. It is a fixed list of rewrites on tokens (never inside literals or
// bracketed names); what is not on the list reaches SQLite as it stands:
//   TOP n (at every query level) -> LIMIT n; TOP 100 PERCENT dropped
//   DELETE t / INSERT t -> DELETE FROM t / INSERT INTO t; TRUNCATE TABLE t
//   dbo., [dbo]., master.., [Master].. prefixes; N'...' -> '...'
//   IsNull, Convert(datetime|float|int|varchar, x), DateDiff(part, a, b), Left, Right
//   x / y and x % y fail on a zero divisor
//   UPDATE t SET t.c = ... -> SET c = ...; SELECT ... INTO t FROM -> CREATE TABLE t AS SELECT
//   IF [NOT] EXISTS (SELECT * FROM sysobjects WHERE id = object_id('t') ...) <statement>
//   IF COL_LENGTH('t', 'c') IS NULL <statement>
//   ALTER TABLE t ALTER COLUMN (no-op), ALTER TABLE t ADD c type[, ...], SET IDENTITY_INSERT
//   SQL Server column types in CREATE TABLE
//   values written to or compared with date and number columns in SQL Server's conversions
// Round, Floor, GetDate, Db_Name and LIKE are functions of the connection (SqlFunctions).
class TsqlTranslator
{
public:
    explicit TsqlTranslator(SchemaCache &schema) : m_schema(schema) {}

    struct Result
    {
        QStringList sql;          // in order; empty when the statement does nothing here
        bool needsMaster = false; // names master's tables while another database is current
    };
    // Throws SqlError for a value SQL Server would refuse to convert.
    Result translate(const QString &statement, bool currentIsMaster);

    // Tables whose identity values live on as keys elsewhere: TRUNCATE never restarts them.
    static bool keepsIdentityOnTruncate(QStringView table);

private:
    SchemaCache &m_schema;
};

} // namespace qwn
