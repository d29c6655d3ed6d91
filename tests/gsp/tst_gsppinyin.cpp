/*
 * Runs the shared pinyin-box checks of PinyinBoxTest on two statements, SeasonalCheck's due list
 * and DrugAcceptance's maintenance list. Each Box builds its statement from the typed text and
 * names DrugName as its column.
 */
#include "gsp/DrugAcceptance.h"
#include "gsp/SeasonalCheck.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/PinyinBoxTest.h"

#include <QDate>
#include <QTest>

using namespace qwn;

// The pinyin boxes of the seasonal check and the maintenance list, which take no LIKE prefix.
class TestGspPinyin : public test::PinyinBoxTest
{
    Q_OBJECT

    QList<Box> boxes() const override
    {
        // A fixed date keeps the due list from depending on the day the test runs.
        return {{QStringLiteral("seasonal check"), false, "DrugName",
                 [](const QString &typed, const QString &) { return SeasonalCheck::dueListStatement(QDate(2026, 1, 1), typed); }},
                {QStringLiteral("maintenance list"), false, "DrugName", [](const QString &typed, const QString &) {
                     MaintenanceFilter filter;
                     filter.pinyinCode = typed;
                     // Category, sub-category and kind set to 全部, so only the typed pinyin narrows
                     // the list.
                     filter.drugType = filter.drugType1 = filter.drugKind = QStringLiteral("全部");
                     return DrugAcceptance::maintenanceListStatement(filter);
                 }}};
    }
};

QWN_TEST_GUILESS_MAIN(TestGspPinyin)
#include "tst_gsppinyin.moc"
