/*
 * Supplies the pinyin search boxes of the stock list, the stock transfer and the stock-take sheet
 * to the shared pinyin-box test, which drives every case itself. Each entry gives a label, a flag,
 * the result column the typed text should match, and a builder that turns the typed text and a
 * LIKE prefix into the statement that window runs.
 */
#include "inventory/StockCheckSheet.h"
#include "inventory/StockList.h"
#include "inventory/StockTransfer.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/PinyinBoxTest.h"

#include <QTest>

using namespace qwn;

// The pinyin boxes of the stock list, the transfer's stock list and the stock-take sheet.
class TestInventoryPinyin : public test::PinyinBoxTest
{
    Q_OBJECT

    QList<Box> boxes() const override
    {
        // Each lambda passes the typed text and the prefix it receives straight into the
        // production query object, so the statement under test is built exactly as the window
        // builds it.
        return {{QStringLiteral("stock list"), true, "DrugName",
                 [](const QString &typed, const QString &likePrefix) {
                     StockListSearch search;
                     search.text = typed;
                     search.likePrefix = likePrefix;
                     return stockListSearchStatement(search);
                 }},
                {QStringLiteral("stock transfer"), true, "DrugName",
                 [](const QString &typed, const QString &likePrefix) {
                     return transferSearchStatement(TransferSearch::PinYin, typed, likePrefix, QString(), QString());
                 }},
                {QStringLiteral("stock-take sheet"), true, "DrugName", [](const QString &typed, const QString &likePrefix) {
                     StockCheckSheet::Query query;
                     query.pinyin = typed;
                     query.likePrefix = likePrefix;
                     return StockCheckSheet::sheetSql(query);
                 }}};
    }
};

QWN_TEST_GUILESS_MAIN(TestInventoryPinyin)
#include "tst_inventorypinyin.moc"
