/*
 * Decides, for each action SQLite's authorizer reports while a client statement is prepared,
 * whether the session may take it. Reads of the two password columns are refused first, whatever
 * the scope. Writes to the users tables need the database login or the users-window right. After
 * that the scope limits the rest: only catalogue reads before logon, and no writes to master or
 * changes to the set's own schema without setSchema. A shared counter marks each change to the
 * users tables, and a small token grammar recognises the single catalogue select allowed before
 * logon.
 */
#include "server/sql/ClientAccess.h"
#include "server/sql/TsqlStatement.h"

#include <sqlite3.h>

#include <atomic>

namespace qwn {

namespace {

bool named(const char *text, const char *name)
{
    // Case-insensitive; a null argument, which the authorizer passes for details an action lacks,
    // never matches.
    return text && sqlite3_stricmp(text, name) == 0;
}

bool readsPassword(int action, const char *table, const char *column)
{
    // Only the password column is refused; the other columns of UserInfo and SysPass stay
    // readable.
    return action == SQLITE_READ
        && ((named(table, "UserInfo") && named(column, "UserPsw")) || (named(table, "SysPass") && named(column, "SysPassword")));
}

// Reading the catalogue is all a session may do before it logs on (the login window's list).
bool catalogueRead(int action, const char *table)
{
    // SQLITE_SELECT and SQLITE_FUNCTION name no table, so a select of any other table fails on the
    // SQLITE_READ actions of its columns.
    return action == SQLITE_SELECT || action == SQLITE_FUNCTION
        || (action == SQLITE_READ && named(table, "quorvaneDrugDB"));
}

bool writesMaster(int action, const char *database)
{
    // Any action whose database argument is master counts as a write, unless it is one of the
    // three reading actions.
    return named(database, "master") && action != SQLITE_READ && action != SQLITE_SELECT && action != SQLITE_FUNCTION;
}

// The table an action writes, or whose name it takes (a temporary table of that name would stand
// in for it on the connection), or whose indexes and triggers it changes; null for the others.
const char *tableWritten(int action, const char *detail, const char *detail2)
{
    // For these actions the table is the third authorizer argument. For index and trigger actions
    // that argument is the index or trigger name and the table comes fourth, and ALTER TABLE puts
    // the database third and the table fourth.
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
        return detail;
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
        return detail2;
    default:
        return nullptr;
    }
}

// Fills refusal only when it denies. CatalogueOnly always lands here, so a session not logged on
// is told why it cannot write these tables.
int checkUsersTables(const ClientAccess &access, QString *refusal)
{
    if (access.scope == ClientAccess::Scope::Everything
        || (access.scope == ClientAccess::Scope::AccountSet && access.usersAndRights))
        return SQLITE_OK;
    *refusal = QStringLiteral("只有能打开\u201C用户及权限管理\u201D的用户才能修改用户、权限和系统密码\n"
                              "UserInfo, UserOperation and SysPass are written only by a user who holds the right "
                              "to open the users window, or on the database login");
    return SQLITE_DENY;
}

bool isSetObject(const ClientAccess &access, const char *name)
{
    if (!name)
        return false;
    // Called for statements that change a schema only: a copy costs nothing worth saving.
    return access.setObjects->contains(QByteArray(name).toLower());
}

// The action drops, alters or replaces one of the set's own objects, or hangs an index or a
// trigger on one of its tables. Temporary objects live on the session's own connection only.
bool changesSetObject(const ClientAccess &access, int action, const char *detail, const char *detail2, const char *database)
{
    // Without the list, no object counts as the set's own, so setSchema is never needed.
    if (!access.setObjects)
        return false;
    switch (action) {
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_VIEW:
        // Temporary objects report the database temp, not main, so they pass.
        return named(database, "main") && isSetObject(access, detail);
    case SQLITE_ALTER_TABLE: // the database comes first here
        return named(detail, "main") && isSetObject(access, detail2);
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TRIGGER:
        // An index or trigger named as a set object is refused, and so is a new one on a set
        // table: DROP INDEX ix on a set table Stock gives ix and Stock, and Stock matches.
        return named(database, "main") && (isSetObject(access, detail) || isSetObject(access, detail2));
    default:
        return false;
    }
}

int refuseSetSchema(const char *detail, const char *detail2, int action, QString *refusal)
{
    const char *object = action == SQLITE_ALTER_TABLE ? detail2 : detail;
    *refusal = QStringLiteral("只有帐套的管理员才能删除或修改帐套自身的表、视图、索引和触发器\n"
                              "%1 belongs to the account set: it is dropped, altered or replaced only after an "
                              "administrator of the set has given its password, or on the database login")
                   .arg(QString::fromUtf8(object));
    return SQLITE_DENY;
}

std::atomic<quint64> g_usersTablesVersion{0};

} // namespace

bool isUsersTable(const char *name)
{
    return named(name, "UserInfo") || named(name, "UserOperation") || named(name, "SysPass");
}

bool writesUsersTables(int action, const char *detail, const char *detail2)
{
    return isUsersTable(tableWritten(action, detail, detail2));
}

quint64 usersTablesVersion()
{
    return g_usersTablesVersion.load(std::memory_order_acquire);
}

void usersTablesChanged()
{
    g_usersTablesVersion.fetch_add(1, std::memory_order_acq_rel);
}

int checkClientAccess(const ClientAccess &access, int action, const char *table, const char *column,
                      const char *database, QString *refusal)
{
    // Checked before the scope, so even the database login cannot read passwords through a client
    // statement.
    if (readsPassword(action, table, column)) {
        *refusal = QStringLiteral("密码只能写入，不能读取\naccess to %1.%2 is prohibited: passwords are checked on the server")
                       .arg(QString::fromUtf8(table), QString::fromUtf8(column));
        return SQLITE_DENY;
    }
    // The authorizer's table and column arguments are its third and fourth, which are the detail
    // and detail2 that tableWritten expects.
    if (writesUsersTables(action, table, column) && checkUsersTables(access, refusal) != SQLITE_OK)
        return SQLITE_DENY;
    switch (access.scope) {
    case ClientAccess::Scope::CatalogueOnly:
        // Refused without words, unlike the users-table refusal above.
        return catalogueRead(action, table) ? SQLITE_OK : SQLITE_DENY;
    case ClientAccess::Scope::AccountSet:
        if (writesMaster(action, database))
            return SQLITE_DENY;
        // Example: in AccountSet scope without setSchema, DROP TABLE Stock on main, with stock in
        // setObjects, is refused with the object's name.
        if (!access.setSchema && changesSetObject(access, action, table, column, database))
            return refuseSetSchema(table, column, action, refusal);
        return SQLITE_OK;
    case ClientAccess::Scope::Everything:
        break;
    }
    return SQLITE_OK;
}

namespace {

// The catalogue select read token by token; a grammar of a few lines, not a parser of SQL.
class CatalogueQuery
{
public:
    explicit CatalogueQuery(const TsqlStatement &statement)
    {
        // Spaces are dropped and a single trailing semicolon is removed, so the grammar sees only
        // meaningful tokens.
        for (const TsqlToken &t : statement.tokens()) {
            if (!t.isSpace())
                m_tokens.append(t);
        }
        if (!m_tokens.isEmpty() && m_tokens.last().isSymbol(u';'))
            m_tokens.removeLast();
    }

    bool valid()
    {
        // An absent clause leaves word false and so passes. The final position test rejects
        // anything left over, such as a join, a limit or a second statement.
        return word("select") && columns() && word("from") && table() && (!word("where") || conditions())
            && (!word("order") || (word("by") && orderList())) && m_at == m_tokens.size();
    }

private:
    bool word(const char *w)
    {
        if (m_at < m_tokens.size() && m_tokens.at(m_at).isWord(QLatin1StringView(w))) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool symbol(char16_t c)
    {
        if (m_at < m_tokens.size() && m_tokens.at(m_at).isSymbol(c)) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool name()
    {
        // A name token that resolves to an empty name, such as an empty quoted identifier, is
        // refused.
        if (m_at < m_tokens.size() && m_tokens.at(m_at).isName() && !m_tokens.at(m_at).name().isEmpty()) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool columns()
    {
        // Either * alone or a comma-separated list of plain names: no expressions or function
        // calls.
        if (symbol(u'*'))
            return true;
        do {
            if (!name())
                return false;
        } while (symbol(u','));
        return true;
    }
    // quorvaneDrugDB, dbo.quorvaneDrugDB, master..quorvaneDrugDB or master.dbo.quorvaneDrugDB
    bool table()
    {
        QStringList parts;
        do {
            // Two dots in a row stand for dbo. For master..quorvaneDrugDB, master is read first,
            // the dot is taken by the loop, the second dot here adds dbo, and the table completes
            // three parts.
            if (parts.size() == 1 && symbol(u'.'))
                parts.append(QStringLiteral("dbo"));
            if (!name())
                return false;
            parts.append(m_tokens.at(m_at - 1).name().toString().toLower());
        } while (parts.size() < 3 && symbol(u'.'));
        // With dbo.quorvaneDrugDB one part is left after this, so the master test is skipped and
        // it must be dbo.
        if (parts.takeLast() != QLatin1String("quorvanedrugdb"))
            return false;
        if (parts.size() == 2 && parts.takeFirst() != QLatin1String("master"))
            return false;
        return parts.isEmpty() || parts.first() == QLatin1String("dbo");
    }
    bool comparison()
    {
        // The token is consumed even when it is no operator; the false result fails the whole
        // parse anyway.
        if (m_at >= m_tokens.size() || m_tokens.at(m_at).kind != TsqlToken::Kind::Symbol)
            return false;
        static const QStringList operators = {QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<="),
                                              QStringLiteral(">="), QStringLiteral("<>"), QStringLiteral("!=")};
        return operators.contains(m_tokens.at(m_at++).text.toString());
    }
    bool constant()
    {
        // Only a number or a string may stand on the right, never a column, a parenthesis or a
        // function.
        if (m_at < m_tokens.size()
            && (m_tokens.at(m_at).kind == TsqlToken::Kind::Number || m_tokens.at(m_at).kind == TsqlToken::Kind::String)) {
            ++m_at;
            return true;
        }
        return false;
    }
    // The login windows ask with one or two conditions; a long chain is no list of theirs.
    bool conditions()
    {
        int count = 0;
        do {
            // Checked before each condition, so a ninth condition fails the parse.
            if (++count > kMostConditions || !name() || !comparison() || !constant())
                return false;
        } while (word("and") || word("or"));
        return true;
    }
    static constexpr int kMostConditions = 8;
    bool orderList()
    {
        do {
            if (!name())
                return false;
            // Each ordering name may carry asc or desc, or neither.
            if (!word("asc"))
                word("desc");
        } while (symbol(u','));
        return true;
    }

    QList<TsqlToken> m_tokens;
    qsizetype m_at = 0;
};

} // namespace

bool isCatalogueQuery(const TsqlStatement &statement)
{
    return CatalogueQuery(statement).valid();
}

} // namespace qwn
