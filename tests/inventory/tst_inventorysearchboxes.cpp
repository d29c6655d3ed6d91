/*
 * Lists the inventory windows' search boxes for the shared search-box test. There are three pinyin
 * boxes that also take a LIKE prefix, and typed boxes that each pair a label and the column the
 * typed text should show up in with a builder of that window's statement. Helpers in the anonymous
 * namespace fill each window's filter with fixed dates and settings, so from one call to the next
 * only the searched text changes. The out-stock records and stock-take sheet helpers take a
 * pointer to a member, so one helper can fill any one of their text boxes.
 */
#include "inventory/LoseOver.h"
#include "inventory/OutStockRecords.h"
#include "inventory/StockCheckSheet.h"
#include "inventory/StockList.h"
#include "inventory/StockTake.h"
#include "inventory/StockTransfer.h"
#include "inventory/StockWarnings.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/SearchBoxTest.h"

#include <QTest>

using namespace qwn;

namespace {

// Shared January 2026 period for the price changes, out-stock records, transfer lines and loss
// lines, so those statements differ only in the searched text.
const QDate kFrom(2026, 1, 1), kTo(2026, 1, 31);

// likePrefix stays empty for the number and name boxes; only the pinyin box passes one through.
Sql stockList(StockListSearchType type, const QString &typed, const QString &likePrefix = QString())
{
    StockListSearch search;
    search.type = type;
    search.text = typed;
    search.likePrefix = likePrefix;
    return stockListSearchStatement(search);
}

// Each caller fills exactly one of drugNo and drugName and leaves the other empty, giving the
// number box and the name box their own statements.
Sql priceChanges(const QString &drugNo, const QString &drugName)
{
    ChangeLogFilter filter;
    filter.from = kFrom;
    filter.to = kTo;
    filter.drugNo = drugNo;
    filter.drugName = drugName;
    return changeLogStatement(filter);
}

// The out-stock records with one of their text boxes filled.
Sql outStockRecords(QString OutStockRecordFilter::*box, const QString &typed)
{
    OutStockRecordFilter filter;
    filter.start = kFrom;
    filter.end = kTo;
    // box points at one QString member, such as &OutStockRecordFilter::receiver, so only that
    // field gets the typed text and every other text field keeps its default.
    filter.*box = typed;
    return outStockRecordsSql(filter);
}

// Unlike the other dated windows, the sheet query gets no period here, only the one text field
// chosen through the member pointer.
Sql checkSheet(QString StockCheckSheet::Query::*box, const QString &typed)
{
    StockCheckSheet::Query query;
    query.*box = typed;
    return StockCheckSheet::sheetSql(query);
}

// The search type picks between the number and name variants, matching the two temporary-count
// boxes registered below.
Sql temporaryCount(CountSearch type, const QString &typed)
{
    CountQuery query;
    query.searchType = type;
    query.searchText = typed;
    return temporaryLinesStatement(query);
}

// With byDays off, the filter is given explicit from and to dates, both in December 2099.
Sql nearExpiry(const QString &drugNo)
{
    StockWarnings::ExpiryFilter filter;
    filter.byDays = false;
    filter.from = QDate(2099, 12, 1);
    filter.to = QDate(2099, 12, 31);
    filter.drugNo = drugNo;
    return StockWarnings::nearExpirySql(filter);
}

Sql lossLines(const QString &drugName)
{
    LoseOverFilter filter;
    // The period runs from midnight of its first day to 23:59:59 of its last, the same bounds the
    // loss statistics test shows to be inclusive.
    filter.from = QDateTime(kFrom, QTime(0, 0));
    filter.to = QDateTime(kTo, QTime(23, 59, 59));
    // 全部 lists loss and overflow bills alike, as the "all" case of the loss statistics test shows.
    filter.typeText = QStringLiteral("全部");
    // The drug name goes in as the detail statement's own argument rather than through the filter,
    // and false asks for unmerged lines.
    return loseOverDetailStatement(loseOverCondition(filter), drugName, false);
}

} // namespace

// The search boxes of the stock list and its price changes, the transfer's stock list and lines,
// the out-stock records, the stock-take sheets, the stock warnings and the loss and overage lines.
class TestInventorySearchBoxes : public test::SearchBoxTest
{
    Q_OBJECT

    QList<PinyinBox> pinyinBoxes() const override
    {
        // Same three pinyin boxes as the standalone pinyin test, with the stock list built through
        // the helper above.
        return {{QStringLiteral("stock list"), true, "DrugName",
                 [](const QString &typed, const QString &likePrefix) { return stockList(StockListSearchType::PinYin, typed, likePrefix); }},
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

    // Each typed box names the column its typed text is expected in; the helpers and member
    // pointers keep every entry to a single line.
    QList<TypedBox> typedBoxes() const override
    {
        using Records = OutStockRecordFilter;
        using Sheet = StockCheckSheet::Query;
        // The out-stock entries reuse one helper with a different member pointer each, and the
        // stock-take number box is listed with DrugName as its column.
        return {
            {QStringLiteral("stock list, number"), "DrugNo", [](const QString &typed) { return stockList(StockListSearchType::DrugNo, typed); }},
            {QStringLiteral("stock list, name"), "DrugName", [](const QString &typed) { return stockList(StockListSearchType::DrugName, typed); }},
            {QStringLiteral("price changes, number"), "DrugNo", [](const QString &typed) { return priceChanges(typed, QString()); }},
            {QStringLiteral("price changes, name"), "DrugName", [](const QString &typed) { return priceChanges(QString(), typed); }},
            {QStringLiteral("transfer, number"), "DrugNo",
             [](const QString &typed) { return transferSearchStatement(TransferSearch::DrugNo, typed, QString(), QString(), QString()); }},
            {QStringLiteral("transfer, name"), "DrugName",
             [](const QString &typed) { return transferSearchStatement(TransferSearch::DrugName, typed, QString(), QString(), QString()); }},
            {QStringLiteral("transfer lines, name"), "DrugName",
             [](const QString &typed) { return transferDrugLinesStatement(typed, kFrom, kTo); }},
            {QStringLiteral("out-stock records, name"), "DrugName", [](const QString &typed) { return outStockRecords(&Records::drugName, typed); }},
            {QStringLiteral("out-stock records, receiver"), "Name", [](const QString &typed) { return outStockRecords(&Records::receiver, typed); }},
            {QStringLiteral("out-stock records, original supplier"), "oldName",
             [](const QString &typed) { return outStockRecords(&Records::oldSupplier, typed); }},
            {QStringLiteral("out-stock records, reason"), "Actionmemo", [](const QString &typed) { return outStockRecords(&Records::reason, typed); }},
            {QStringLiteral("stock-take sheet, name"), "DrugName", [](const QString &typed) { return checkSheet(&Sheet::drugName, typed); }},
            {QStringLiteral("stock-take sheet, number"), "DrugName", [](const QString &typed) { return checkSheet(&Sheet::drugNo, typed); }},
            {QStringLiteral("temporary count, number"), "DrugNo", [](const QString &typed) { return temporaryCount(CountSearch::DrugNo, typed); }},
            {QStringLiteral("temporary count, name"), "DrugName", [](const QString &typed) { return temporaryCount(CountSearch::DrugName, typed); }},
            {QStringLiteral("low stock, number"), "DrugNo", [](const QString &typed) { return StockWarnings::lowStockSql(10, typed); }},
            {QStringLiteral("near expiry, number"), "DrugNo", [](const QString &typed) { return nearExpiry(typed); }},
            {QStringLiteral("loss and overage lines, name"), "DrugName", [](const QString &typed) { return lossLines(typed); }}};
    }
};

QWN_TEST_GUILESS_MAIN(TestInventorySearchBoxes)
#include "tst_inventorysearchboxes.moc"
