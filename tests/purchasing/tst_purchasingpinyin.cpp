/*
 * Runs the shared pinyin-box checks on two ShortageGuide queries, the price comparison and the
 * drug catalogue. boxes() gives the base test one entry per box: a label, a flag, the column name
 * DrugName and a lambda that builds the box's SQL from the typed text and a like prefix.
 */
#include "purchasing/ShortageGuide.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/PinyinBoxTest.h"

#include <QTest>

using namespace qwn;

namespace {

// Sets only the pinyin text and the like prefix and leaves every other filter field at its
// default, so these two are the only conditions the filter adds.
DrugListFilter pinyinFilter(const QString &typed, const QString &likePrefix)
{
    DrugListFilter filter;
    filter.pinyin = typed;
    filter.likePrefix = likePrefix;
    return filter;
}

} // namespace

// The pinyin boxes of the purchase guides' price comparison and drug catalogue.
class TestPurchasingPinyin : public test::PinyinBoxTest
{
    Q_OBJECT

    QList<Box> boxes() const override
    {
        // The price comparison is built on DrugName with an empty fourth argument and 100 as its
        // last argument, the same as in the search-box test.
        return {{QStringLiteral("price comparison"), true, "DrugName",
                 [](const QString &typed, const QString &likePrefix) {
                     return ShortageGuide::priceComparisonSql("DrugName", pinyinFilter(typed, likePrefix), QString(), 100);
                 }},
                {QStringLiteral("drug catalogue"), true, "DrugName", [](const QString &typed, const QString &likePrefix) {
                     return ShortageGuide::catalogueSql(pinyinFilter(typed, likePrefix));
                 }}};
    }
};

QWN_TEST_GUILESS_MAIN(TestPurchasingPinyin)
#include "tst_purchasingpinyin.moc"
