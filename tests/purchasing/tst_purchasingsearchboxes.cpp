/*
 * Feeds the shared search-box test with the purchasing queries. pinyinBoxes() lists the
 * pinyin-filtered boxes of ShortageGuide, and typedBoxes() lists boxes where the typed text fills
 * one named filter field. Each entry pairs a label and a column name with a lambda that builds the
 * SQL. The helpers take a pointer to a filter member, so one helper serves every box that uses the
 * same filter type. Each helper fills a fresh filter, so nothing carries over between boxes.
 */
#include "purchasing/PurchaseBillQuery.h"
#include "purchasing/PurchaseRecordQuery.h"
#include "purchasing/ShortageGuide.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/SearchBoxTest.h"

#include <QTest>

using namespace qwn;

namespace {

// Writes the typed text into whichever field the member pointer names and sets the like prefix,
// which is empty for the typed boxes. For example, &DrugListFilter::drugNo with "12" gives a
// filter that narrows only by drug number.
DrugListFilter drugFilter(QString DrugListFilter::*box, const QString &typed, const QString &likePrefix = QString())
{
    DrugListFilter filter;
    filter.*box = typed;
    filter.likePrefix = likePrefix;
    return filter;
}

// The period is fixed to one month, so the only condition that changes from box to box is the
// typed field.
Sql purchaseRecords(QString PurchaseRecordFilter::*box, const QString &typed)
{
    PurchaseRecordFilter filter;
    filter.start = QDate(2026, 1, 1);
    filter.end = QDate(2026, 1, 31);
    filter.*box = typed;
    return PurchaseRecordQuery::list(filter);
}

// Works like purchaseRecords, but on the statistics of accepted bills. Both supplier-statistics
// boxes expect the column Name, whichever drug field they filter.
Sql supplierStatistics(QString PurchaseStatisticsFilter::*box, const QString &typed)
{
    PurchaseStatisticsFilter filter;
    filter.start = QDate(2026, 1, 1);
    filter.end = QDate(2026, 1, 31);
    filter.*box = typed;
    return PurchaseBillQuery::statisticsSql(PurchaseBillSource::Accepted, filter);
}

} // namespace

// The search boxes of the purchase guides' price comparison and drug catalogue, the purchase
// records and the supplier statistics of the bill queries.
class TestPurchasingSearchBoxes : public test::SearchBoxTest
{
    Q_OBJECT

    QList<PinyinBox> pinyinBoxes() const override
    {
        return {{QStringLiteral("price comparison"), true, "DrugName",
                 [](const QString &typed, const QString &likePrefix) {
                     return ShortageGuide::priceComparisonSql("DrugName", drugFilter(&DrugListFilter::pinyin, typed, likePrefix), QString(), 100);
                 }},
                {QStringLiteral("drug catalogue"), true, "DrugName", [](const QString &typed, const QString &likePrefix) {
                     return ShortageGuide::catalogueSql(drugFilter(&DrugListFilter::pinyin, typed, likePrefix));
                 }}};
    }

    // Each entry holds the box label, the column name expected with it, and a lambda from the
    // typed text to SQL. The number boxes name DrugNo and the name boxes name DrugName, except for
    // the supplier statistics, which use Name for both.
    QList<TypedBox> typedBoxes() const override
    {
        return {{QStringLiteral("price comparison, name"), "DrugName",
                 [](const QString &typed) {
                     return ShortageGuide::priceComparisonSql("DrugName", drugFilter(&DrugListFilter::drugName, typed), QString(), 100);
                 }},
                {QStringLiteral("drug catalogue, number"), "DrugNo",
                 [](const QString &typed) { return ShortageGuide::catalogueSql(drugFilter(&DrugListFilter::drugNo, typed)); }},
                {QStringLiteral("purchase records, name"), "DrugName",
                 [](const QString &typed) { return purchaseRecords(&PurchaseRecordFilter::drugName, typed); }},
                {QStringLiteral("purchase records, number"), "DrugNo",
                 [](const QString &typed) { return purchaseRecords(&PurchaseRecordFilter::drugNo, typed); }},
                {QStringLiteral("supplier statistics, name"), "Name",
                 [](const QString &typed) { return supplierStatistics(&PurchaseStatisticsFilter::drugName, typed); }},
                {QStringLiteral("supplier statistics, number"), "Name",
                 [](const QString &typed) { return supplierStatistics(&PurchaseStatisticsFilter::drugNo, typed); }}};
    }
};

QWN_TEST_GUILESS_MAIN(TestPurchasingSearchBoxes)
#include "tst_purchasingsearchboxes.moc"
