/*
 * Supplies the SearchBoxTest base with the statements behind the sales-return search boxes, all
 * built for the single day kDay. pinyinBoxes and typedBoxes pair each box's label and result
 * column with a lambda that turns typed text into SQL, and the base runs the checks against them.
 */
#include "selling/SalesReturn.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/SearchBoxTest.h"

#include <QTest>

using namespace qwn;

namespace {

const QDate kDay(2026, 1, 2);

// Both ends of the date range are kDay. Only the pinyin box passes a like prefix, and the others
// leave it empty.
Sql sales(SaleSearch type, const QString &typed, const QString &likePrefix = QString())
{
    return SalesReturn::searchStatement(type, typed, kDay, kDay, likePrefix);
}

// Sets a whole-day window and writes the typed text into whichever ReturnRecordQuery member the
// pointer names, so one helper serves both the reason box and the drug-name box.
Sql returnRecords(QString ReturnRecordQuery::*box, const QString &typed)
{
    ReturnRecordQuery query;
    query.from = QDateTime(kDay, QTime(0, 0));
    query.to = QDateTime(kDay, QTime(23, 59, 59));
    query.*box = typed;
    return SalesReturn::recordQuerySql(query);
}

} // namespace

// The search boxes of the sales return: the sold lines by pinyin code, number and name, the return
// records by reason and name.
class TestSellingSearchBoxes : public test::SearchBoxTest
{
    Q_OBJECT

    QList<PinyinBox> pinyinBoxes() const override
    {
        return {{QStringLiteral("sold lines"), true, "DrugName",
                 [](const QString &typed, const QString &likePrefix) { return sales(SaleSearch::PinYin, typed, likePrefix); }}};
    }

    QList<TypedBox> typedBoxes() const override
    {
        return {{QStringLiteral("sold lines, number"), "DrugNo", [](const QString &typed) { return sales(SaleSearch::DrugNo, typed); }},
                {QStringLiteral("sold lines, name"), "DrugName", [](const QString &typed) { return sales(SaleSearch::DrugName, typed); }},
                {QStringLiteral("return records, reason"), "rtCase",
                 [](const QString &typed) { return returnRecords(&ReturnRecordQuery::reason, typed); }},
                {QStringLiteral("return records, name"), "DrugName",
                 [](const QString &typed) { return returnRecords(&ReturnRecordQuery::drugName, typed); }}};
    }
};

QWN_TEST_GUILESS_MAIN(TestSellingSearchBoxes)
#include "tst_sellingsearchboxes.moc"
