/*
 * Builds the filtered query of the out-stock records from the window's boxes. Every condition is
 * appended with " and " after the date range, so the order of the checks below is the order of the
 * conditions in the statement.
 */
#include "inventory/OutStockRecords.h"

namespace qwn {

Sql outStockRecordsSql(const OutStockRecordFilter &filter)
{
    // Only the exact text "全部" leaves the drug type or kind out; any other text, an empty box
    // included, becomes an equality condition.
    const QString all = QStringLiteral("全部");
    Sql sql = Sql("Select * from ViewStockOutinfoNote Where StockOutDate>=") + Sql::day(filter.start) + Sql(" and StockOutDate<=")
              + Sql::day(filter.end);
    const auto add = [&sql](const Sql &condition) { sql += Sql(" and ") + condition; };
    // The drug name, receiver, old supplier and reason boxes become like patterns from their
    // trimmed text; the pinyin code also takes the like prefix.
    const auto like = [](const QString &text) { return Sql::likeTypedStart(text.trimmed()); };
    if (!filter.pinyin.trimmed().isEmpty())
        add(Sql("Upper(PY_Code) like ") + Sql::likeTypedStart(filter.pinyin.trimmed(), filter.likePrefix));
    if (!filter.drugName.trimmed().isEmpty())
        add(Sql("DrugName like ") + like(filter.drugName));
    if (filter.drugType.trimmed() != all)
        add(Sql("DrugType=") + Sql::text(filter.drugType.trimmed()));
    if (filter.drugKind.trimmed() != all)
        add(Sql("DrugKind=") + Sql::text(filter.drugKind.trimmed()));
    if (!filter.outType.trimmed().isEmpty())
        add(Sql("StockOutType=") + Sql::text(filter.outType.trimmed()));
    if (!filter.receiver.trimmed().isEmpty())
        add(Sql("name like ") + like(filter.receiver));
    if (!filter.oldSupplier.trimmed().isEmpty())
        add(Sql("oldname like ") + like(filter.oldSupplier));
    if (!filter.reason.trimmed().isEmpty())
        add(Sql("ActionMemo like ") + like(filter.reason));
    // The invoice condition uses "<>", so batches carrying the user's hidden-invoice code drop out
    // of the records.
    if (!filter.invoiceNo.trimmed().isEmpty())
        add(Sql("InVoiceNo<>") + Sql::text(filter.invoiceNo.trimmed()));
    return sql;
}

} // namespace qwn
