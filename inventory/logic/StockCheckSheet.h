#pragma once

#include "data/Sql.h"

#include <QDate>
#include <QString>

namespace qwn {

class SocketConnection;

// The statements of the stock-take sheet ("库存盘点表") without widgets: the sheet of the current
// stock or of a saved snapshot, its summary by tax rate, and the history of snapshots. Every typed
// text reaches SQL as a quoted literal.
namespace StockCheckSheet {

struct Query
{
    // The source: the current stock, or the snapshot with this record number and save date.
    int snapshotId = 0;
    QString snapshotDate;

    bool showZero = false;  // 显示零库存
    int zeroDays = 0;       // ... with a purchase within this many days (current stock only)
    QDate today;            // the server date the days count back from
    bool ignoreRetail = false; // 忽略零售价
    bool ignoreBatch = false;  // 忽略批号
    bool onlyDifferences = false; // 仅盈亏输出 (a snapshot only)
    QString invoiceNo;      // the user's hidden-invoice code

    QString likePrefix;     // put before a pinyin search
    QString pinyin;
    QString itemCode;
    QString drugName;
    QString drugNo;
    QString drugType;       // empty or "全部": every one
    QString drugType1;
    QString drugKind;
    QString nation;         // "进口药", "非进口药" or anything else for both
    QString cabinet;        // empty or "全部": every warehouse
    QString shelfNumber;
    int supplierId = 0;     // 0: no supplier filter; an unknown supplier (-1) keeps nothing
    QString manufacturer;   // empty: no manufacturer filter

    bool fromSnapshot() const { return snapshotId > 0; }
};

// Per drug (and batch number and retail price unless ignored): book quantity and money, counted
// quantity and money, profit or loss, ordered by name. With the current stock as source the counted
// and profit-or-loss columns come empty, since the batches hold no count.
Sql sheetSql(const Query &query);

// The counted quantity and money per tax rate over the sheet's lines (without 仅盈亏输出); empty
// counts with the current stock as source.
Sql taxRateSql(const Query &query);

// The saved snapshots, newest first.
Sql historySql();

// Deletes a snapshot's lines and its record in one transaction; throws DataError and deletes
// nothing when a statement fails.
void deleteSnapshot(SocketConnection &connection, int autoId);

// "Exec sp_StockCheck '<first day of the month>'".
Sql monthSql(const QDate &serverDate);
// "Exec sp_StockCheck2 '<start>','<end>'" (sp_StockCheck2B when every warehouse is summed): with
// wholeDays the dates alone and the day after the last as the end, else the times as given.
Sql periodSql(bool allWarehouses, const QDateTime &start, const QDateTime &end, bool wholeDays);

} // namespace StockCheckSheet

} // namespace qwn
