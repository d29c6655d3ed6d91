#include "gsp/PurchaseLedger.h"

#include "data/Sql.h"
#include "statistics/SalesStatisticsRules.h"

namespace qwn {

Sql purchaseLedgerStatement(const PurchaseLedgerFilter &filter)
{
    // Stock-in dates carry no time of day; bounding by the day after the last day keeps the last
    // day whole should one ever carry a time.
    return Sql("SELECT dbo.StockInfo.InStocktime, dbo.StockInfo.InStocktotal, dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec, "
               "dbo.SupplyerInfo.Name, dbo.SupplyerInfo.Tel, dbo.StockInfo.Remark FROM dbo.StockInfo "
               "LEFT OUTER JOIN dbo.SupplyerInfo ON dbo.StockInfo.Supplyer_ID = dbo.SupplyerInfo.Supplyer_ID "
               "LEFT OUTER JOIN dbo.DrugInfo ON dbo.StockInfo.Drug_ID = dbo.DrugInfo.Drug_ID")
         + " where InStocktime>=" + Sql::day(filter.from) + " and instocktime<" + Sql::day(filter.to.addDays(1))
         + SalesStatisticsRules::equalsCondition("DrugType", filter.drugType)
         + SalesStatisticsRules::equalsCondition("DrugType1", filter.drugType1)
         + SalesStatisticsRules::equalsCondition("DrugKind", filter.drugKind)
         + SalesStatisticsRules::equalsCondition("Name", filter.supplier);
}

} // namespace qwn
