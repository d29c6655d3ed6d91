#include "masterdata/SmallList.h"

#include "common/TextRoutines.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"

namespace qwn {

namespace {

const QString kStatements = QStringLiteral("UserQry");

} // namespace

const QList<SmallListTable> &smallListTables()
{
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
    m_list.setCommandText(QStringLiteral("Select * from ") + m_table.table);
    m_list.open();
}

SmallList::AddOutcome SmallList::add(const QString &name, const QString &code)
{
    const QString newName = name.trimmed();
    if (newName.isEmpty())
        return AddOutcome::NothingToAdd;
    const QString where = QStringLiteral(" Where ") + m_table.nameField + QStringLiteral("='") + quoteSqlText(newName)
                          + QLatin1Char('\'');
    if (m_connection.query(kStatements, QStringLiteral("Select * from ") + m_table.table + where).rowCount() > 0)
        return AddOutcome::AlreadyThere;

    QString insert = QStringLiteral("insert into ") + m_table.table;
    if (m_table.hasCode()) {
        insert += QStringLiteral(" (") + m_table.nameField + QLatin1Char(',') + m_table.codeField
                  + QStringLiteral(") Values (") + sqlTextLiteral(newName) + QLatin1Char(',')
                  + sqlTextLiteral(code.trimmed()) + QLatin1Char(')');
    } else {
        insert += QStringLiteral(" (") + m_table.nameField + QStringLiteral(") Values (") + sqlTextLiteral(newName)
                  + QLatin1Char(')');
    }
    m_connection.execute(kStatements, insert);
    return AddOutcome::Added;
}

bool SmallList::change(const QString &name, const QString &code)
{
    // A name of blanks only would wipe the entry's name: treated as empty.
    if (name.trimmed().isEmpty() || !hasRows())
        return false;
    QString update = QStringLiteral("Update ") + m_table.table + QStringLiteral(" Set ") + m_table.nameField
                     + QLatin1Char('=') + sqlTextLiteral(name.trimmed());
    if (m_table.hasCode())
        update += QLatin1Char(',') + m_table.codeField + QLatin1Char('=') + sqlTextLiteral(code.trimmed());
    update += QStringLiteral(" Where ") + m_table.keyField + QLatin1Char('=') + currentKey();
    m_connection.execute(kStatements, update);
    return true;
}

bool SmallList::removeCurrent()
{
    if (!hasRows())
        return false;
    m_connection.execute(kStatements, QStringLiteral("Delete from ") + m_table.table + QStringLiteral(" Where ")
                                          + m_table.keyField + QLatin1Char('=') + currentKey());
    return true;
}

bool SmallList::hasRows() const
{
    return m_list.active() && !m_list.isEmpty();
}

QString SmallList::currentName() const
{
    return m_list.fieldByName(m_table.nameField).asString().trimmed();
}

QString SmallList::currentCode() const
{
    return m_table.hasCode() ? m_list.fieldByName(m_table.codeField).asString().trimmed() : QString();
}

QString SmallList::currentKey() const
{
    // Read as a whole number, so the statement names one row and nothing else.
    return QString::number(m_list.fieldByName(m_table.keyField).asInteger());
}

QString SmallList::alreadyThereMessage(const QString &name)
{
    return QLatin1Char('[') + name.trimmed() + QLatin1Char(']') + QStringLiteral("已经存在！");
}

} // namespace qwn
