/*
 * Builds the picker statements as Sql values over viewStock and DrugInfo, each from a condition
 * made by pickerSearchCondition plus optional invoice or warehouse filters. Every stock and finder
 * statement requires InStockTotal>0; the stock statements end in the expiry-then-batch order and
 * the finder statements in the name-then-expiry order.
 */
#include "masterdata/PickerSql.h"

#include "masterdata/PickerSearchType.h"

namespace qwn {

namespace {

const Sql kOrderFinder(" Order by DrugName,ValidTime");
// The stock search picker lists a drug's first-expiring batch first, so the usual first pick ships
// the oldest stock; batches expiring on one day follow their batch numbers, not the stored order.
const Sql kOrderStockSearch(" order by DrugName,ValidTime,PasselNO");

} // namespace

namespace PickerSql {

Sql hiddenInvoiceCondition(const QString &invoiceNo)
{
    // An empty code gives an empty Sql, so nothing is appended to the statement.
    if (invoiceNo.isEmpty())
        return Sql();
    return Sql(" and InVoiceNo<>") + Sql::text(invoiceNo);
}

Sql stockSearch(int top, const Sql &condition, const QString &invoiceNo)
{
    return Sql("Select Top ") + Sql::integer(top) + " * from viewStock Where InStockTotal>0 and " + condition
        + hiddenInvoiceCondition(invoiceNo) + kOrderStockSearch;
}

Sql stockListAll(const Sql &columns, const QString &invoiceNo)
{
    return Sql("select ") + columns + " from ViewStock where InStockTotal>0 " + hiddenInvoiceCondition(invoiceNo) + kOrderStockSearch;
}

Sql finderSearch(int type, const Sql &condition, const QString &warehouse)
{
    // Only the pinyin search limits the rows to IsChecked='1'.
    Sql sql = type == SearchPinyin ? Sql("Select * from viewStock Where InStockTotal>0 and IsChecked='1' and ")
                                   : Sql("Select * from viewStock Where InStockTotal>0 and ");
    sql += condition;
    // "全部" is the all-warehouses choice and adds nothing, as does an empty name.
    if (!warehouse.isEmpty() && warehouse != QStringLiteral("全部"))
        sql += Sql(" and CabinetName=") + Sql::text(warehouse);
    return sql + kOrderFinder;
}

Sql finderByName(const QString &name)
{
    return Sql("Select * from viewStock Where InStockTotal>0 and IsChecked='1' and DrugName like ") + Sql::likeTypedStart(name) + kOrderFinder;
}

Sql finderFirstList(bool editLine, double pickAmount, int pickStockId)
{
    // An edited line with a positive amount lists only its own batch; otherwise Top 50 while
    // editing and Top 100 for a new line.
    if (editLine && pickAmount > 0)
        return Sql("Select * from viewStock Where InStockTotal>0 and IsChecked='1' and Stock_ID=") + Sql::key(pickStockId) + kOrderFinder;
    return Sql("Select Top ") + Sql::integer(editLine ? 50 : 100) + " * from viewStock Where InStockTotal>0 and IsChecked='1'" + kOrderFinder;
}

Sql drugSearch(int top, const Sql &condition)
{
    // There is no order by, so which rows the Top keeps is up to the server.
    return Sql("Select Top ") + Sql::integer(top) + " * from DrugInfo Where " + condition;
}

Sql drugListAll(const Sql &columns)
{
    return Sql("select ") + columns + " from DrugInfo order by DrugName";
}

} // namespace PickerSql

} // namespace qwn
