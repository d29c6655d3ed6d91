/*
 * Gathers the four groups into one name-to-driver map; a later group's insert under an existing
 * name replaces the earlier driver.
 */
#include "tests/postings/PostingDrivers.h"

#include "data/NumberText.h"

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

double number(const QString &text)
{
    double value = 0;
    // The read's result is ignored, so the 0 for text that is no number rests on value starting at
    // 0.
    readNumberText(text, &value);
    return value;
}

} // namespace qwn::test
