/*
 * Reads the picker lists through the UserQry provider. Each list comes from one fixed statement
 * whose first two columns become key and name. Every list function hands its statement to read.
 * subcategories and supplierExists put the caller's text in as a text literal. The two openers
 * reload a dataset the caller owns instead of returning a list, and names and trimmedNames reduce
 * entries to the names that list widgets show.
 */
#include "common/LookupLists.h"

#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "wire/ResultSet.h"

namespace qwn {

QList<LookupEntry> LookupLists::read(const Sql &sql) const
{
    // The provider is always UserQry; a statement with no rows gives an empty list.
    const ResultSet rows = m_connection.query(QStringLiteral("UserQry"), sql);
    QList<LookupEntry> entries;
    entries.reserve(rows.rowCount());
    for (int row = 0; row < rows.rowCount(); ++row)
        entries.append({rows.value(row, 0).toString(), rows.value(row, 1).toString()});
    return entries;
}

QList<LookupEntry> LookupLists::warehouses() const
{
    return read(Sql("Select Cabinet_ID, Name from Cabinet"));
}

QList<LookupEntry> LookupLists::users() const
{
    return read(Sql("Select UserID, UserName from UserInfo"));
}

QList<LookupEntry> LookupLists::employees() const
{
    return read(Sql("Select UserID, UserName from employee"));
}

QList<LookupEntry> LookupLists::payWays() const
{
    return read(Sql("Select PayCode, PayName from PayWay"));
}

QList<LookupEntry> LookupLists::units() const
{
    return read(Sql("Select Unit_ID, Name from DrugUnit"));
}

QList<LookupEntry> LookupLists::categories() const
{
    return read(Sql("Select CodeID, Name from DrugType"));
}

QList<LookupEntry> LookupLists::kinds() const
{
    return read(Sql("Select Type_ID, Name from DrugKind"));
}

QList<LookupEntry> LookupLists::unitsByName() const
{
    // The same rows as units, ordered by name instead of table order.
    return read(Sql("Select Unit_ID, Name from DrugUnit order by Name"));
}

QList<LookupEntry> LookupLists::dosageFormsByName() const
{
    return read(Sql("Select MedicamentType_ID, Name from MedicamentType order by Name"));
}

QList<LookupEntry> LookupLists::subcategories(const QString &categoryCode) const
{
    // The codes are texts such as "01": compared as a number they would match nothing.
    return read(Sql("Select CodeID, Name from DrugType1 Where Parent_CodeID=") + Sql::text(categoryCode));
}

QList<LookupEntry> LookupLists::suppliers() const
{
    return read(Sql("Select Supplyer_ID, Name from SupplyerInfo"));
}

QList<LookupEntry> LookupLists::manufacturers() const
{
    return read(Sql("Select Manu_ID, Manu_Name from ManufactureInfo"));
}

QList<LookupEntry> LookupLists::manufacturersByPinyin() const
{
    return read(Sql("Select Manu_ID, Manu_Name from ManufactureInfo order by PY_Code"));
}

QList<LookupEntry> LookupLists::members() const
{
    return read(Sql("Select Customer_ID, Name from Customer"));
}

QList<LookupEntry> LookupLists::zones() const
{
    return read(Sql("Select F_ID, Name from QuYu"));
}

QList<LookupEntry> LookupLists::conclusions() const
{
    return read(Sql("Select F_ID, Name from Conclusion"));
}

QList<LookupEntry> LookupLists::acceptanceMethods() const
{
    return read(Sql("Select F_ID, Name from DoWay"));
}

QList<LookupEntry> LookupLists::reasons() const
{
    return read(Sql("Select F_ID, Name from OtherInfo"));
}

bool LookupLists::supplierExists(const QString &name) const
{
    // Any number of matching rows, even several, gives true.
    return m_connection.query(QStringLiteral("UserQry"), Sql("Select Supplyer_ID from SupplyerInfo where Name=") + Sql::text(name)).rowCount() > 0;
}

void LookupLists::openSuppliersByPinyin(ClientDataSet &list) const
{
    // The dataset is closed before its command text changes, then reopened so that it runs the new
    // statement.
    list.close();
    list.setCommandText(Sql("Select Supplyer_ID, PY_Code, Name from SupplyerInfo order by PY_Code"));
    list.open();
}

void LookupLists::openMembersByPinyin(ClientDataSet &list) const
{
    list.close();
    list.setCommandText(Sql("Select Customer_ID, PY_Code, Name from Customer order by PY_Code"));
    list.open();
}

// Names are kept exactly as stored, blanks included.
QStringList LookupLists::names(const QList<LookupEntry> &entries)
{
    QStringList list;
    list.reserve(entries.size());
    for (const LookupEntry &entry : entries)
        list << entry.name;
    return list;
}

QStringList LookupLists::trimmedNames(const QList<LookupEntry> &entries)
{
    QStringList list;
    list.reserve(entries.size());
    for (const LookupEntry &entry : entries)
        list << entry.name.trimmed();
    return list;
}

} // namespace qwn
