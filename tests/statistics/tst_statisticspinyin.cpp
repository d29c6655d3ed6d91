/*
 * Runs the pinyin-box checks of test::PinyinBoxTest on the search statements of four statistics
 * windows. Each Box gives a label, a flag, the result column to look at and a builder that turns
 * the typed text and a LIKE prefix into a statement; the checks themselves come from
 * PinyinBoxTest.
 */
#include "statistics/MemberConsumption.h"
#include "statistics/MemberReceipts.h"
#include "statistics/StockValuationQuery.h"
#include "statistics/SupplierPayables.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/PinyinBoxTest.h"

#include <QTest>

using namespace qwn;

// The pinyin boxes of the stock valuation (through the sales statistics' pinyin condition), the
// member windows and the supplier payables.
class TestStatisticsPinyin : public test::PinyinBoxTest
{
    Q_OBJECT

    QList<Box> boxes() const override
    {
        // The stock valuation builder passes the typed text and prefix through a StockFilter; the
        // other three take them as call arguments, the receipts and payables ones with 0 as their
        // first.
        return {{QStringLiteral("stock valuation"), true, "DrugName",
                 [](const QString &typed, const QString &likePrefix) {
                     StockFilter filter;
                     filter.pinyinCode = typed;
                     filter.likePrefix = likePrefix;
                     return StockValuationQuery::statement(StockValuationQuery::Shape::Normal, filter);
                 }},
                {QStringLiteral("member receipts"), true, "Name",
                 [](const QString &typed, const QString &likePrefix) { return MemberReceipts::searchStatement(0, typed, likePrefix); }},
                {QStringLiteral("member consumption"), true, "Name",
                 [](const QString &typed, const QString &likePrefix) {
                     return MemberConsumption::searchStatement(MemberConsumption::ByPinyin, typed, likePrefix);
                 }},
                {QStringLiteral("supplier payables"), true, "Name", [](const QString &typed, const QString &likePrefix) {
                     return SupplierPayables::supplierListStatement(0, typed, likePrefix);
                 }}};
    }
};

QWN_TEST_GUILESS_MAIN(TestStatisticsPinyin)
#include "tst_statisticspinyin.moc"
