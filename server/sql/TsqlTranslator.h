#pragma once

#include "server/sql/SchemaCache.h"
#include "server/sql/TsqlStatement.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace qwn {

struct LiteralFact;

// Translates one T-SQL statement, as the client writes it, into the SQLite statements that give
// it SQL Server's meaning. It is a fixed list of rewrites on tokens (never inside literals or
// bracketed names); what is not on the list reaches SQLite as it stands:
//   IF [NOT] EXISTS (SELECT ... FROM sysobjects | sysindexes WHERE id = object_id('t') | name = 't'
//     [AND xtype | type = 'U']) <statement>; IF OBJECT_ID('t') IS [NOT] NULL; IF COL_LENGTH('t', 'c') IS [NOT] NULL
//   DECLARE @v type, SET @v = x, SELECT @v = x [FROM ...]: variables of one request
//   TRUNCATE TABLE t, SET IDENTITY_INSERT, DBCC DBREINDEX, SET NOCOUNT and the ANSI options scripts set ON
//   ALTER TABLE t ALTER COLUMN (no-op), ALTER TABLE t [WITH NOCHECK] ADD c type[, ...] | ADD CONSTRAINT k
//     PRIMARY KEY | UNIQUE (cols)
//   CREATE TABLE with SQL Server's types and bracketed scripting, identities, texts in the Chinese
//     collation; CREATE [UNIQUE] [NON]CLUSTERED INDEX; #temporary tables
//   dbo., [dbo]., master.., [Master].. prefixes; N'...' -> '...'
//   TOP n, TOP (n), TOP n PERCENT at every query level; alias = expression select items
//   DELETE t / INSERT t without FROM / INTO; DELETE t FROM <joined tables>; UPDATE t SET ... FROM
//     <tables naming t or its alias>; SELECT ... INTO t | #t FROM
//   the functions of one table (renames) and Convert / Cast to SQL Server's types and date styles
//   + between texts concatenates, date +- number moves by days; x / y and x % y fail on a zero divisor
//   ORDER BY, GROUP BY and comparisons of expressions in the Chinese collation
//   values written to or compared with date and number columns in SQL Server's conversions
//   SCOPE_IDENTITY(), @@IDENTITY
// The functions themselves are SqlFunctions.
class TsqlTranslator
{
public:
    explicit TsqlTranslator(SchemaCache &schema) : m_schema(schema) {}

    struct Result
    {
        QStringList sql;          // in order; empty when the statement does nothing here
        bool needsMaster = false; // names master's tables while another database is current
        // The variables the first row of the last statement's result is stored into, one per
        // column; that statement returns no rows to the client.
        QStringList assignTo;
        // SELECT ... INTO: the table the engine creates from the columns of the last statement (the
        // query), texts in the Chinese collation, and fills with its rows; TEMP for a #table.
        QString intoTable;
        bool intoTemp = false;
        // Variables declared by the statement: name (lower case, with its @) and SQL Server type.
        QList<std::pair<QString, QString>> declared;
    };
    // Throws SqlError for a statement it cannot translate and, unless checking (the request is
    // looked over before it runs, when the tables may still change), for a value SQL Server would
    // refuse to convert.
    Result translate(const TsqlStatement &statement, bool currentIsMaster, bool checking = false);
    Result translate(const QString &statement, bool currentIsMaster, bool checking = false);
    // The translation of a statement for a template shared by its shape (TranslationTemplate.h):
    // its literals marked, and in facts what it read of their values.
    Result translateMarked(const TsqlStatement &statement, bool currentIsMaster, std::vector<LiteralFact> *facts);
    // Called between the passes over a statement; throws to stop a translation that has taken too
    // long (a client statement's time limit counts its translation).
    void setPassCheck(std::function<void()> check) { m_passCheck = std::move(check); }

private:
    SchemaCache &m_schema;
    std::function<void()> m_passCheck;
};

} // namespace qwn
