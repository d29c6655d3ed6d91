#include "gsp/PurchaseLedger.h"

#include "common/TextRoutines.h"

namespace qwn {

namespace {

QString dayLiteral(const QDate &day)
{
    return QLatin1Char('\'') + day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

QString condition(const QString &column, const QString &text)
{
    const QString value = text.trimmed();
    if (value.isEmpty() || value == QStringLiteral("全部"))
        return QString();
    return QStringLiteral(" and ") + column + QLatin1Char('=') + sqlTextLiteral(value);
}

} // namespace

QString purchaseLedgerStatement(const PurchaseLedgerFilter &filter)
{
    // Stock-in dates carry no time of day; bounding by the day after the last day keeps the last
    // day whole should one ever carry a time.
    return QStringLiteral("SELECT dbo.StockInfo.InStocktime, dbo.StockInfo.InStocktotal, dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec, "
                          "dbo.SupplyerInfo.Name, dbo.SupplyerInfo.Tel, dbo.StockInfo.Remark FROM dbo.StockInfo "
                          "LEFT OUTER JOIN dbo.SupplyerInfo ON dbo.StockInfo.Supplyer_ID = dbo.SupplyerInfo.Supplyer_ID "
                          "LEFT OUTER JOIN dbo.DrugInfo ON dbo.StockInfo.Drug_ID = dbo.DrugInfo.Drug_ID")
         + QStringLiteral(" where InStocktime>=") + dayLiteral(filter.from) + QStringLiteral(" and instocktime<")
         + dayLiteral(filter.to.addDays(1))
         + condition(QStringLiteral("DrugType"), filter.drugType) + condition(QStringLiteral("DrugType1"), filter.drugType1)
         + condition(QStringLiteral("DrugKind"), filter.drugKind) + condition(QStringLiteral("Name"), filter.supplier);
}

} // namespace qwn
