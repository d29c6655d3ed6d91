/*
 * Backs the supplier list. It builds the search statements over SupplyerInfo and runs them through
 * the ListQuery base on the shared dataset. It reads the current row into the editor's record and
 * into the stored values that a change is checked against. It deletes a supplier only when no
 * stock row refers to it.
 */
#include "masterdata/SupplierList.h"

#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"

namespace qwn {

namespace {

// A row whose date is empty opens at the date origin and is saved with it.
const QDate kDateOrigin(1899, 12, 30);

} // namespace

Sql SupplierList::searchStatement(const QString &likePrefix, const QString &typed)
{
    // Only the trimmed text is tested and searched, upper-cased so it matches Upper(PY_Code).
    // Spaces alone give an empty Sql, which search() takes as nothing to run.
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return Sql();
    return Sql("Select * from SupplyerInfo Where  Upper(PY_Code) like ") + Sql::likeTypedStart(text.toUpper(), likePrefix.trimmed()) + "Order by Name";
}

Sql SupplierList::allStatement()
{
    return "Select * from SupplyerInfo ";
}

bool SupplierList::search(const QString &likePrefix, const QString &typed)
{
    const Sql sql = searchStatement(likePrefix, typed);
    if (sql.isEmpty())
        return false;
    run(sql);
    return true;
}

void SupplierList::showAll()
{
    run(allStatement());
}

void SupplierList::showAllByKey()
{
    runToLast("Select * from SupplyerInfo order by Supplyer_ID");
}

SupplierRecord SupplierList::currentRecord()
{
    SupplierRecord record;
    // The record is filled in the order of SupplierRecord::columns(), each column by its kind, so
    // the editor gets the same set of columns that the insert writes.
    for (const SupplierRecord::Column &column : SupplierRecord::columns()) {
        const Field field = m_list.fieldByName(QLatin1String(column.name));
        switch (column.kind) {
        case SupplierRecord::Kind::Text:
            record.setText(column.name, field.asString());
            break;
        case SupplierRecord::Kind::Balance:
            // A payable carries the four decimals of the stock-in amounts it adds up: not rounded.
            record.setText(column.name, field.asBoxText());
            break;
        case SupplierRecord::Kind::Date:
            record.setDate(column.name, field.isNull() ? kDateOrigin : field.asDateTime().date());
            break;
        case SupplierRecord::Kind::Flag:
            record.setFlag(column.name, field.asBoolean());
            break;
        }
    }
    return record;
}

StoredSupplier SupplierList::currentStored()
{
    StoredSupplier stored;
    // These are the key, the name and address that an update without a key falls back to, and the
    // payable as the list showed it, for change() to compare.
    stored.id = currentKey();
    stored.name = m_list.fieldByName(QStringLiteral("Name")).asString();
    stored.address = m_list.fieldByName(QStringLiteral("Address")).asString();
    stored.payText = m_list.fieldByName(QStringLiteral("Pay")).asBoxText();
    return stored;
}

SupplierList::Removal SupplierList::removeCurrent()
{
    const Sql id = Sql::key(m_list.fieldByName(QStringLiteral("Supplyer_ID")).asInteger());
    const QString provider = QStringLiteral("UserQry");
    // A single stock row naming the supplier is enough to refuse, and nothing is deleted then.
    if (m_connection.query(provider, Sql("select top 1 Supplyer_ID from stock Where Supplyer_ID=") + id).rowCount() > 0)
        return Removal::InStock;
    m_connection.execute(provider, Sql("Delete from SupplyerInfo Where Supplyer_ID=") + id);
    reopen();
    return Removal::Removed;
}

} // namespace qwn
