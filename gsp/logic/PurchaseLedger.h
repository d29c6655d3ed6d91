#pragma once

#include <QDate>
#include <QString>

namespace qwn {

class Sql;

// The purchase ledger's filter as its boxes show it; "全部" or an empty text adds no condition.
struct PurchaseLedgerFilter
{
    QDate from, to;
    QString drugType, drugType1, drugKind, supplier;
};

// The posted purchase lines of a stock-in period with their drug and supplier, for the purchase
// ledger (商品进货台帐). Complete whoever is logged in: no hidden-invoice condition.
Sql purchaseLedgerStatement(const PurchaseLedgerFilter &filter);

} // namespace qwn
