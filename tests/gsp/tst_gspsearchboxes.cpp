/*
 * Checks the SQL statements that the GSP search boxes build, using the box lists that
 * test::SearchBoxTest takes through its two overrides. Pinyin boxes pass a label, a flag, a column
 * name and a builder that takes the typed text and a second string. Typed boxes pass a label, a
 * column name and a builder that takes only the typed text. Each builder fixes every other filter
 * input, so the typed text is the only thing that varies.
 */
#include "gsp/DrugAcceptance.h"
#include "gsp/FirstSupplierReview.h"
#include "gsp/SeasonalCheck.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/SearchBoxTest.h"

#include <QDate>
#include <QTest>

using namespace qwn;

namespace {

// Gives a maintenance filter whose three drug type fields all hold 全部, so each maintenance box
// varies only the one field its builder sets.
MaintenanceFilter maintenance()
{
    MaintenanceFilter filter;
    filter.drugType = filter.drugType1 = filter.drugKind = QStringLiteral("全部");
    return filter;
}

} // namespace

// The search boxes of the seasonal check, the acceptance and maintenance lists, which take no LIKE
// prefix, and of the first-supplier reviews.
class TestGspSearchBoxes : public test::SearchBoxTest
{
    Q_OBJECT

    QList<PinyinBox> pinyinBoxes() const override
    {
        // The due list is pinned to 2026-01-01 rather than today, so the statement built for a
        // given text never depends on when the test runs. The second builder argument is ignored
        // in both entries.
        return {{QStringLiteral("seasonal check"), false, "DrugName",
                 [](const QString &typed, const QString &) { return SeasonalCheck::dueListStatement(QDate(2026, 1, 1), typed); }},
                {QStringLiteral("maintenance list"), false, "DrugName", [](const QString &typed, const QString &) {
                     MaintenanceFilter filter = maintenance();
                     filter.pinyinCode = typed;
                     return DrugAcceptance::maintenanceListStatement(filter);
                 }}};
    }

    QList<TypedBox> typedBoxes() const override
    {
        // Both acceptance builders use the same fixed January 2026 range, so only drugNo changes
        // between calls.
        return {{QStringLiteral("acceptance list, number"), "DrugNo",
                 [](const QString &typed) {
                     AcceptanceFilter filter;
                     filter.from = QDate(2026, 1, 1);
                     filter.to = QDate(2026, 1, 31);
                     filter.drugNo = typed;
                     return DrugAcceptance::acceptanceListStatement(filter);
                 }},
                {QStringLiteral("maintenance list, number"), "DrugNo",
                 [](const QString &typed) {
                     MaintenanceFilter filter = maintenance();
                     filter.drugNo = typed;
                     return DrugAcceptance::maintenanceListStatement(filter);
                 }},
                {QStringLiteral("first-supplier reviews, supplier"), "Supperly",
                 [](const QString &typed) { return FirstSupplierReview::queryStatement(typed, QString()); }},
                {QStringLiteral("first-supplier reviews, kind"), "DrugKind",
                 [](const QString &typed) { return FirstSupplierReview::queryStatement(QString(), typed); }}};
    }
};

// The guiless main runs this test without showing windows.
QWN_TEST_GUILESS_MAIN(TestGspSearchBoxes)
#include "tst_gspsearchboxes.moc"
