#include "gsp/PurchaseLedger.h"

#include "data/Sql.h"

namespace qwn {

namespace {

Sql condition(const Sql &column, const QString &text)
{
    const QString value = text.trimmed();
    if (value.isEmpty() || value == QStringLiteral("全部"))
        return {};
    return Sql(" and ") + column + "=" + Sql::text(value);
}

} // namespace

Sql purchaseLedgerStatement(const PurchaseLedgerFilter &filter)
{
    // Stock-in dates carry no time of day; bounding by the day after the last day keeps the last
    // day whole should one ever carry a time.
    return Sql("SELECT dbo.StockInfo.InStocktime, dbo.StockInfo.InStocktotal, dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec, "
               "dbo.SupplyerInfo.Name, dbo.SupplyerInfo.Tel, dbo.StockInfo.Remark FROM dbo.StockInfo "
               "LEFT OUTER JOIN dbo.SupplyerInfo ON dbo.StockInfo.Supplyer_ID = dbo.SupplyerInfo.Supplyer_ID "
               "LEFT OUTER JOIN dbo.DrugInfo ON dbo.StockInfo.Drug_ID = dbo.DrugInfo.Drug_ID")
         + " where InStocktime>=" + Sql::day(filter.from) + " and instocktime<" + Sql::day(filter.to.addDays(1))
         + condition("DrugType", filter.drugType) + condition("DrugType1", filter.drugType1) + condition("DrugKind", filter.drugKind)
         + condition("Name", filter.supplier);
}

} // namespace qwn
