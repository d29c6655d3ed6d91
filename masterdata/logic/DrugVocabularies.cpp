/*
 * Keeps one dataset showing one of three name tables at a time and edits its rows with SQL sent on
 * the connection. namesOf maps each Table value to its table and its integer key column. open
 * reloads the dataset from that table. change and remove read the key from whatever row the
 * dataset stands on, so they name the intended row only when open was last called with the same
 * Table. add asks the server for an existing name before it inserts, and only Kind rows get a
 * ChangeSale value.
 */
#include "masterdata/DrugVocabularies.h"

#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "wire/ResultSet.h"

namespace qwn {

namespace {

// The provider for every write; the duplicate check in add goes through UserQry instead.
const QString kCommand = QStringLiteral("CommandQry");

struct TableNames
{
    Sql table;
    QString key;
};

// DosageForm reaches the final return, and so does any value not listed in the switch.
TableNames namesOf(DrugVocabularies::Table table)
{
    switch (table) {
    case DrugVocabularies::Table::Kind:
        return {"DrugKind", QStringLiteral("Type_ID")};
    case DrugVocabularies::Table::Unit:
        return {"DrugUnit", QStringLiteral("Unit_ID")};
    case DrugVocabularies::Table::DosageForm:
        break;
    }
    return {"MedicamentType", QStringLiteral("MedicamentType_ID")};
}

// " Where <key>=<the current row's key>"
Sql whereCurrent(const TableNames &names, ClientDataSet &list)
{
    // The current row's key is read as an integer, so the condition matches rows by that key value
    // alone.
    return Sql(" Where ") + Sql::name(names.key) + "=" + Sql::key(list.fieldByName(names.key).asInteger());
}

} // namespace

bool DrugVocabularies::hasRows() const
{
    // A dataset that is not active counts as empty, so change and remove do nothing before the
    // first open.
    return m_list.active() && !m_list.isEmpty();
}

QString DrugVocabularies::currentName() const
{
    return hasRows() ? m_list.fieldByName(QStringLiteral("Name")).asString() : QString();
}

QString DrugVocabularies::currentChangeSale() const
{
    // Only the kind table has a ChangeSale column; the fieldIndex test gives an empty text for
    // units and dosage forms instead of reading a field that is not there.
    return hasRows() && m_list.fieldIndex(QStringLiteral("ChangeSale")) >= 0
               ? m_list.fieldByName(QStringLiteral("ChangeSale")).asString()
               : QString();
}

void DrugVocabularies::open(Table table)
{
    // The dataset is closed before its statement is replaced, and the rows of the previous table
    // go with it.
    m_list.close();
    m_list.setCommandText(Sql("Select * from ") + namesOf(table).table);
    m_list.open();
}

EditOutcome DrugVocabularies::add(Table table, const QString &name, const QString &changeSale)
{
    // A name of only spaces counts as empty, so nothing is sent to the server.
    if (name.trimmed().isEmpty())
        return EditOutcome::nothing();
    const TableNames names = namesOf(table);
    // Only whether any row comes back matters; the refusal message carries the trimmed name.
    if (m_connection.query(QStringLiteral("UserQry"), Sql("Select * from ") + names.table + " Where Name=" + Sql::trimmedText(name)).rowCount() > 0)
        return EditOutcome::duplicate(name.trimmed());
    Sql statement = Sql("insert into ") + names.table;
    // For units and dosage forms the changeSale argument is ignored.
    if (table == Table::Kind)
        statement += Sql(" (Name,ChangeSale) Values (") + Sql::trimmedText(name) + "," + Sql::trimmedText(changeSale) + ")";
    else
        statement += Sql(" (Name) Values (") + Sql::trimmedText(name) + ")";
    m_connection.execute(kCommand, statement);
    return EditOutcome::done();
}

EditOutcome DrugVocabularies::change(Table table, const QString &name, const QString &changeSale)
{
    // The empty-list test comes first, so a current row exists when whereCurrent reads its key.
    // Unlike add, no duplicate check is made.
    if (!hasRows() || name.trimmed().isEmpty())
        return EditOutcome::nothing();
    const TableNames names = namesOf(table);
    Sql statement = Sql("Update ") + names.table + " Set Name=" + Sql::trimmedText(name);
    if (table == Table::Kind)
        statement += Sql(",ChangeSale=") + Sql::trimmedText(changeSale);
    statement += whereCurrent(names, m_list);
    m_connection.execute(kCommand, statement);
    return EditOutcome::done();
}

EditOutcome DrugVocabularies::remove(Table table)
{
    if (!hasRows())
        return EditOutcome::nothing();
    const TableNames names = namesOf(table);
    // The dataset is not reopened here, so the deleted row stays listed until open runs again.
    m_connection.execute(kCommand, Sql("Delete from ") + names.table + whereCurrent(names, m_list));
    return EditOutcome::done();
}

} // namespace qwn
