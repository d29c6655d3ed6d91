/*
 * Edits the three name tables shown one at a time in a shared dataset, building each statement as
 * a plain QString. namesOf picks the table and its integer key column, and open loads the chosen
 * table. change and remove target the dataset's current row by a key read at call time, so they
 * rely on open having loaded the same Table. add queries for an existing name before inserting,
 * and only kind rows get a ChangeSale value.
 */
#include "masterdata/KindUnitFormList.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "wire/ResultSet.h"

namespace qwn {

namespace {

const QString kCommand = QStringLiteral("CommandQry");

struct TableNames
{
    QString table;
    QString key;
};

// DosageForm, and any value not listed, reaches the final return.
TableNames namesOf(KindUnitFormList::Table table)
{
    switch (table) {
    case KindUnitFormList::Table::Kind:
        return {QStringLiteral("DrugKind"), QStringLiteral("Type_ID")};
    case KindUnitFormList::Table::Unit:
        return {QStringLiteral("DrugUnit"), QStringLiteral("Unit_ID")};
    case KindUnitFormList::Table::DosageForm:
        break;
    }
    return {QStringLiteral("MedicamentType"), QStringLiteral("MedicamentType_ID")};
}

} // namespace

bool KindUnitFormList::hasRows() const
{
    // A dataset that was never opened counts as having no rows.
    return m_list.active() && !m_list.isEmpty();
}

QString KindUnitFormList::currentName() const
{
    return hasRows() ? m_list.fieldByName(QStringLiteral("Name")).asString() : QString();
}

QString KindUnitFormList::currentChangeSale() const
{
    // Only DrugKind has ChangeSale; the fieldIndex test returns an empty text for the other two
    // tables.
    return hasRows() && m_list.fieldIndex(QStringLiteral("ChangeSale")) >= 0
               ? m_list.fieldByName(QStringLiteral("ChangeSale")).asString()
               : QString();
}

void KindUnitFormList::open(Table table)
{
    // The dataset is closed first so that the new statement replaces the previous table's rows.
    m_list.close();
    m_list.setCommandText(QStringLiteral("Select * from ") + namesOf(table).table);
    m_list.open();
}

EditOutcome KindUnitFormList::add(Table table, const QString &name, const QString &changeSale)
{
    // A name of only spaces gives Nothing, and no query is sent.
    if (name.trimmed().isEmpty())
        return EditOutcome::nothing();
    const TableNames names = namesOf(table);
    // The typed name is trimmed, so " mg " is refused when "mg" is stored. The check runs on
    // UserQry, while the write below goes on CommandQry.
    if (m_connection.query(QStringLiteral("UserQry"), QStringLiteral("Select * from ") + names.table + QStringLiteral(" Where Name=")
                                                          + trimmedTextLiteral(name))
            .rowCount()
        > 0)
        return EditOutcome::duplicate(name.trimmed());
    QString statement = QStringLiteral("insert into ") + names.table;
    // Units and dosage forms ignore the changeSale argument.
    if (table == Table::Kind)
        statement += QStringLiteral(" (Name,ChangeSale) Values (") + trimmedTextLiteral(name) + QLatin1Char(',') + trimmedTextLiteral(changeSale) + QLatin1Char(')');
    else
        statement += QStringLiteral(" (Name) Values (") + trimmedTextLiteral(name) + QLatin1Char(')');
    m_connection.execute(kCommand, statement);
    return EditOutcome::done();
}

EditOutcome KindUnitFormList::change(Table table, const QString &name, const QString &changeSale)
{
    // The list is checked first so that the key read below comes from an existing row. No
    // duplicate check is made on a rename.
    if (!hasRows() || name.trimmed().isEmpty())
        return EditOutcome::nothing();
    const TableNames names = namesOf(table);
    QString statement = QStringLiteral("Update ") + names.table + QStringLiteral(" Set Name=") + trimmedTextLiteral(name);
    if (table == Table::Kind)
        statement += QStringLiteral(",ChangeSale=") + trimmedTextLiteral(changeSale);
    // The key is written as a decimal integer. For example, Type_ID 12 gives " Where Type_ID=12".
    statement += QStringLiteral(" Where ") + names.key + QLatin1Char('=')
                 + QString::number(m_list.fieldByName(names.key).asInteger());
    m_connection.execute(kCommand, statement);
    return EditOutcome::done();
}

EditOutcome KindUnitFormList::remove(Table table)
{
    if (!hasRows())
        return EditOutcome::nothing();
    const TableNames names = namesOf(table);
    // The dataset is not reopened here; a later open shows the deletion.
    m_connection.execute(kCommand, QStringLiteral("Delete from ") + names.table + QStringLiteral(" Where ") + names.key + QLatin1Char('=')
                                       + QString::number(m_list.fieldByName(names.key).asInteger()));
    return EditOutcome::done();
}

} // namespace qwn
