/*
 * Edits small lookup tables, each a name with an optional pinyin code keyed by an id, through a
 * data set the caller shows and a connection that runs statements on the UserQry provider. reload
 * refills the data set; add, change and removeCurrent write straight to the table without
 * refreshing it. change and removeCurrent act on the data set's current row through its key.
 */
#include "masterdata/SmallList.h"

#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"

namespace qwn {

namespace {

const QString kStatements = QStringLiteral("UserQry");

} // namespace

const QList<SmallListTable> &smallListTables()
{
    // Built once on the first call and then shared; PayWay differs from the others, keyed by
    // PayCode, named by PayName and with no code column.
    static const QList<SmallListTable> tables = [] {
        const QString key = QStringLiteral("F_ID");
        const QString name = QStringLiteral("Name");
        const QString code = QStringLiteral("PY_Code");
        return QList<SmallListTable>{
            {QStringLiteral("DoWay"), key, name, code},
            {QStringLiteral("Conclusion"), key, name, code},
            {QStringLiteral("Area"), key, name, code},
            {QStringLiteral("OtherInfo"), key, name, code},
            {QStringLiteral("PayWay"), QStringLiteral("PayCode"), QStringLiteral("PayName"), QString()},
            {QStringLiteral("QuYu"), key, name, code},
        };
    }();
    return tables;
}

SmallList::SmallList(ClientDataSet &list, SocketConnection &connection, SmallListTable table)
    : m_list(list), m_connection(connection), m_table(std::move(table))
{
}

void SmallList::reload()
{
    m_list.close();
    // Table and column names pass through Sql::name here and in the statements below, values
    // through Sql::text or Sql::trimmedText.
    m_list.setCommandText(Sql("Select * from ") + Sql::name(m_table.table));
    m_list.open();
}

SmallList::AddOutcome SmallList::add(const QString &name, const QString &code)
{
    const QString newName = name.trimmed();
    // A name of blanks only adds nothing.
    if (newName.isEmpty())
        return AddOutcome::NothingToAdd;
    const Sql table = Sql::name(m_table.table);
    const Sql where = Sql(" Where ") + Sql::name(m_table.nameField) + "=" + Sql::text(newName);
    // The duplicate check compares the trimmed name exactly against the name column.
    if (m_connection.query(kStatements, Sql("Select * from ") + table + where).rowCount() > 0)
        return AddOutcome::AlreadyThere;
    Sql insert = Sql("insert into ") + table;
    if (m_table.hasCode()) {
        insert += Sql(" (") + Sql::name(m_table.nameField) + "," + Sql::name(m_table.codeField) + ") Values (" + Sql::text(newName) + ","
                  + Sql::trimmedText(code) + ")";
    } else {
        insert += Sql(" (") + Sql::name(m_table.nameField) + ") Values (" + Sql::text(newName) + ")";
    }
    m_connection.execute(kStatements, insert);
    return AddOutcome::Added;
}

bool SmallList::change(const QString &name, const QString &code)
{
    // A name of blanks only would wipe the entry's name: treated as empty.
    if (name.trimmed().isEmpty() || !hasRows())
        return false;
    Sql update = Sql("Update ") + Sql::name(m_table.table) + " Set " + Sql::name(m_table.nameField) + "=" + Sql::trimmedText(name);
    if (m_table.hasCode())
        update += Sql(",") + Sql::name(m_table.codeField) + "=" + Sql::trimmedText(code);
    // The row changed is the data set's current one.
    update += Sql(" Where ") + Sql::name(m_table.keyField) + "=" + currentKey();
    m_connection.execute(kStatements, update);
    return true;
}

bool SmallList::removeCurrent()
{
    if (!hasRows())
        return false;
    m_connection.execute(kStatements, Sql("Delete from ") + Sql::name(m_table.table) + " Where " + Sql::name(m_table.keyField) + "=" + currentKey());
    return true;
}

bool SmallList::hasRows() const
{
    // A closed data set counts as having no rows, so change and removeCurrent do nothing on it.
    return m_list.active() && !m_list.isEmpty();
}

QString SmallList::currentName() const
{
    return m_list.fieldByName(m_table.nameField).asString().trimmed();
}

QString SmallList::currentCode() const
{
    // An empty string for a table without a code column.
    return m_table.hasCode() ? m_list.fieldByName(m_table.codeField).asString().trimmed() : QString();
}

Sql SmallList::currentKey() const
{
    // Read as a whole number, so the statement names one row and nothing else.
    return Sql::key(m_list.fieldByName(m_table.keyField).asInteger());
}

QString SmallList::alreadyThereMessage(const QString &name)
{
    // " Cash " gives "[Cash]已经存在！".
    return QLatin1Char('[') + name.trimmed() + QLatin1Char(']') + QStringLiteral("已经存在！");
}

} // namespace qwn
