/*
 * Supplies test::SearchBoxTest with the statements behind the statistics windows' search boxes.
 * pinyinBoxes gives the same four pinyin builders as the pinyin test; typedBoxes gives thirteen
 * plain boxes, each a label, the result column to check and a builder from the typed text to a
 * statement. Two helpers write one field of a stock filter or a sales-summary input through a
 * pointer to member, so the number, name and maker boxes of each window differ only in the field
 * they fill.
 */
#include "statistics/MemberConsumption.h"
#include "statistics/MemberReceipts.h"
#include "statistics/PrescriptionStatistics.h"
#include "statistics/SalesSummaryQuery.h"
#include "statistics/StockValuationQuery.h"
#include "statistics/SupplierPayables.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/SearchBoxTest.h"

#include <QTest>

using namespace qwn;

namespace {

// Sets nameKind to Maker before writing the chosen field, so the number and name boxes are built
// under the Maker kind too; every other field keeps its default.
Sql stockValuation(QString StockFilter::*box, const QString &typed)
{
    StockFilter filter;
    filter.nameKind = StockFilter::NameKind::Maker;
    // Writes the member the caller picked; &StockFilter::drugNo puts the typed text in drugNo.
    filter.*box = typed;
    return StockValuationQuery::statement(StockValuationQuery::Shape::Normal, filter);
}

// Same as stockValuation for the sales summary, which also needs a period: a fixed one-month range
// with both ends at midnight, set directly rather than through Rules::dayStart and dayEnd, so it
// stops at the start of its last day.
Sql salesSummary(QString SalesSummaryInput::*box, const QString &typed)
{
    SalesSummaryInput input;
    input.start = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    input.end = QDateTime(QDate(2026, 1, 31), QTime(0, 0));
    input.nameKind = SalesSummaryInput::NameKind::Maker;
    input.*box = typed;
    return SalesSummaryQuery::statement(input);
}

} // namespace

// The search boxes of the stock valuation (the sales statistics' number and name boxes take its
// conditions), the sales summary, the member windows, the supplier payables and the prescriptions.
class TestStatisticsSearchBoxes : public test::SearchBoxTest
{
    Q_OBJECT

    QList<PinyinBox> pinyinBoxes() const override
    {
        // Same labels, flags, columns and builders as TestStatisticsPinyin::boxes.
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

    // The receipts and payables builders take a number as first argument, 1 or 2 here and 0 in the
    // pinyin list; every typed box passes an empty LIKE prefix.
    QList<TypedBox> typedBoxes() const override
    {
        return {
            {QStringLiteral("stock valuation, number"), "DrugName", [](const QString &typed) { return stockValuation(&StockFilter::drugNo, typed); }},
            {QStringLiteral("stock valuation, name"), "DrugName", [](const QString &typed) { return stockValuation(&StockFilter::drugName, typed); }},
            {QStringLiteral("stock valuation, maker"), "DrugName", [](const QString &typed) { return stockValuation(&StockFilter::name, typed); }},
            {QStringLiteral("sales summary, number"), "DrugName", [](const QString &typed) { return salesSummary(&SalesSummaryInput::drugNo, typed); }},
            {QStringLiteral("sales summary, name"), "DrugName", [](const QString &typed) { return salesSummary(&SalesSummaryInput::drugName, typed); }},
            {QStringLiteral("sales summary, maker"), "DrugName", [](const QString &typed) { return salesSummary(&SalesSummaryInput::name, typed); }},
            {QStringLiteral("member receipts, card"), "InsureID", [](const QString &typed) { return MemberReceipts::searchStatement(1, typed, QString()); }},
            {QStringLiteral("member receipts, name"), "Name", [](const QString &typed) { return MemberReceipts::searchStatement(2, typed, QString()); }},
            {QStringLiteral("member consumption, card"), "InsureID",
             [](const QString &typed) { return MemberConsumption::searchStatement(MemberConsumption::ByCard, typed, QString()); }},
            {QStringLiteral("member consumption, name"), "Name",
             [](const QString &typed) { return MemberConsumption::searchStatement(MemberConsumption::ByName, typed, QString()); }},
            {QStringLiteral("supplier payables, name"), "Name",
             [](const QString &typed) { return SupplierPayables::supplierListStatement(1, typed, QString()); }},
            {QStringLiteral("supplier ledger, supplier"), "Name",
             [](const QString &typed) {
                 // Only the supplier field is set, so the ledger is built with no date range from
                 // this test.
                 PayableLedgerFilter filter;
                 filter.supplier = typed;
                 return SupplierPayables::ledgerStatement(filter);
             }},
            {QStringLiteral("prescriptions, number"), "cf_id",
             [](const QString &typed) { return PrescriptionStatistics::listStatement(false, QDate(), QDate(), typed); }}};
    }
};

QWN_TEST_GUILESS_MAIN(TestStatisticsSearchBoxes)
#include "tst_statisticssearchboxes.moc"
