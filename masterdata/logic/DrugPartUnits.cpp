/*
 * Builds the SQL behind the split-pack unit tab and runs its writes on the DrugPart table through
 * the shared connection, all under one provider name. The search and unit-list statements are
 * static and only returned; add, change and remove execute at once. Every write first validates
 * what it can and returns a DrugPartRefusal, writing nothing when refused. message() turns a
 * refusal into the text shown to the user. The dictionary purge statement is built here as a free
 * function.
 */
#include "masterdata/DrugPartUnits.h"

#include "data/NumberText.h"
#include "data/SocketConnection.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("UserQry");

// The amount as the statement writes it, or none when it is no number above zero: the selling
// side divides a pack by it.
std::optional<Sql> amountValue(const QString &typed)
{
    double value = 0;
    if (!readPlainNumberText(typed, &value, NumberSign::Positive))
        return std::nullopt;
    return Sql::number(value);
}

} // namespace

Sql DrugPartUnits::searchStatement(Search search, const QString &typed)
{
    const QString text = typed.trimmed();
    // Text that is only whitespace trims to empty too, so "   " gives no statement.
    if (text.isEmpty())
        return Sql();
    // Only approved drugs are searched; the trailing "and " needs every branch to append exactly
    // one condition.
    const Sql head = "Select top 200 * from Druginfo Where IsChecked<>'0' and ";
    switch (search) {
    case Search::Pinyin:
        // Both sides are upper-cased, so a typed "abc" finds a stored "ABC…" code.
        return head + "Upper(PY_Code) like " + Sql::likeTypedStart(text.toUpper());
    case Search::Number:
        return head + "DrugNo=" + Sql::trimmedText(text);
    case Search::BarCode:
        return head + "Item_Code=" + Sql::trimmedText(text);
    case Search::Name:
        // Name searches, and any value the switch does not list, fall through to the final return.
        break;
    }
    return head + "DrugName like " + Sql::likeTypedStart(text);
}

Sql DrugPartUnits::unitsStatement()
{
    return "SELECT * from ViewDrugPart";
}

DrugPartRefusal DrugPartUnits::add(std::optional<qint64> drugId, const DrugPartUnit &unit)
{
    // The amount is checked before the drug, so with no drug and an amount of "0" the refusal is
    // AmountNotPositive.
    const std::optional<Sql> amount = amountValue(unit.amount);
    if (!amount)
        return DrugPartRefusal::AmountNotPositive;
    if (!drugId)
        return DrugPartRefusal::NoDrug;
    // The values follow the column list: name, drug key, packing, amount, unit.
    m_connection.execute(kProvider, Sql("Insert into DrugPart (PartName,Drug_ID,PartSpec,PartAmount,PartUnit) Values(") + Sql::trimmedText(unit.name)
                                        + "," + Sql::key(*drugId) + "," + Sql::trimmedText(unit.packing) + "," + *amount + ","
                                        + Sql::trimmedText(unit.unit) + ")");
    return DrugPartRefusal::None;
}

DrugPartRefusal DrugPartUnits::change(qint64 partId, const DrugPartUnit &unit)
{
    const std::optional<Sql> amount = amountValue(unit.amount);
    if (!amount)
        return DrugPartRefusal::AmountNotPositive;
    // Drug_ID is not assigned, so the unit stays with its drug.
    m_connection.execute(kProvider, Sql("Update DrugPart Set PartName=") + Sql::trimmedText(unit.name) + ",PartUnit=" + Sql::trimmedText(unit.unit)
                                        + ",PartSpec=" + Sql::trimmedText(unit.packing) + ",PartAmount=" + *amount + " Where Part_ID="
                                        + Sql::key(partId));
    return DrugPartRefusal::None;
}

DrugPartRefusal DrugPartUnits::remove(qint64 partId)
{
    const Sql id = Sql::key(partId);
    // The check and the delete in one statement, so stock booked in between cannot be orphaned.
    m_connection.execute(kProvider, Sql("Delete from DrugPart Where Part_ID=") + id + " and not exists (Select 1 from PartStockInfo Where Part_ID="
                                        + id + ")");
    // A row that is still there was kept by the conditional delete because stock refers to it. A
    // part id that never existed reads as deleted and gives None.
    if (m_connection.query(kProvider, Sql("Select Part_ID from DrugPart Where Part_ID=") + id).rowCount() > 0)
        return DrugPartRefusal::UnitInStock;
    return DrugPartRefusal::None;
}

QString DrugPartUnits::message(DrugPartRefusal refusal)
{
    switch (refusal) {
    case DrugPartRefusal::AmountNotPositive:
        return QStringLiteral("必须输入大于零的数字！");
    case DrugPartRefusal::UnitInStock:
        return QStringLiteral("拆零库中还有此拆零单位的库存记录，不能删除！");
    // None and NoDrug give an empty text, so the caller shows nothing of its own for these two.
    case DrugPartRefusal::None:
    case DrugPartRefusal::NoDrug:
        break;
    }
    return QString();
}

Sql dictionaryPurgeStatement()
{
    // Each NOT IN subquery filters out NULL ids: a NULL in the list would make NOT IN true for no
    // row, so nothing would be deleted. IsNull maps NULL and '' to the same value, so an approval
    // record with an empty spec matches a drug whose spec is NULL.
    return Sql(
        "Delete from Druginfo Where (Drug_id not in (Select Drug_id from Stockinfo Where Drug_id is not null))"
        " and (Drug_ID not in (Select Drug_id from Stock Where Drug_id is not null))"
        " and (Drug_ID not in (Select Drug_id from DrugPart Where Drug_id is not null))"
        " and (Drug_ID not in (Select Drug_id from SaleDetail Where Drug_id is not null))"
        " and not exists (Select 1 from DrugCheck C Where C.DrugName=Druginfo.DrugName"
        " and IsNull(C.DrugSpec,'')=IsNull(Druginfo.DrugSpec,'') and IsNull(C.Manufacturer,'')=IsNull(Druginfo.Manufacturer,''))");
}

} // namespace qwn
