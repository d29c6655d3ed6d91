#include "tests/postings/PostingDrivers.h"

namespace qwn::test {

QMap<QString, PostingDriver> postingDrivers()
{
    QMap<QString, PostingDriver> drivers;
    addPurchasingDrivers(drivers);
    addSellingDrivers(drivers);
    addInventoryDrivers(drivers);
    addFinanceDrivers(drivers);
    return drivers;
}

} // namespace qwn::test
