#pragma once

#include "data/Sql.h"

#include <QDate>
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>
#include <optional>

namespace qwn {

class SocketConnection;

// The warehouse list's entry for every warehouse at once, and the one for batches without a name.
QString allCabinetsText();     // "所有仓库"
QString unknownCabinetText();  // "未知仓库"

// The name a warehouse entry stands for in the data: the empty name for "未知仓库".
QString cabinetValue(const QString &entry);

// The warehouses that hold stock, as the warehouse choice lists them: "所有仓库" first when
// withAll is set, "未知仓库" for batches without a name. Empty when no batch has stock. Lines
// without a warehouse name get the empty name first, so that "未知仓库" finds them.
QStringList stockTakeCabinets(SocketConnection &connection, bool withAll);

// The stock-take in progress for a warehouse entry.
struct StockTakeRecord
{
    int autoId = 0;
    QString userId;
    QString saveDate;
    QString cabinetName;

    // "代号:" + number + "_" + user + "[" + date + "]", as the windows show it.
    QString label() const;
};

QString noStockTakeText(); // "库存不在盘点中,或找不到库存盘点录入表!"

// The open record of every warehouse, or else the open record of the warehouse entry.
std::optional<StockTakeRecord> findOpenStockTake(SocketConnection &connection, const QString &entry);

// Why a snapshot of the warehouse entry may not start; nothing when it may.
struct StockTakeRefusal
{
    QString text;
    QString title; // empty: the plain message box
};
std::optional<StockTakeRefusal> snapshotRefusal(SocketConnection &connection, const QString &entry);

// The day before which expired batches stay out of a count: three calendar months before today,
// the day clamped to the month's end.
QDate snapshotValidFrom(const QDate &serverDate);

// Takes the snapshot of the warehouse entry (or of every warehouse) in one transaction: the open
// record and one line per group of batches. Returns the record's number; throws DataError and
// writes nothing when a statement fails.
int takeSnapshot(SocketConnection &connection, const QString &entry, const QString &userId, bool noBatch);

// Fills the temporary count sheet for the warehouse entry ("所有仓库" empties it first), in one
// transaction. "未知仓库" is taken literally and adds nothing.
void generateTemporarySheet(SocketConnection &connection, const QString &entry, const QString &userId, bool noBatch);

// One count typed into an entry grid: an empty count is stored as not counted.
struct CountEdit
{
    int autoId = 0;
    std::optional<double> count;
    QString remark;
};

// The count tables: the stock-take's lines or the temporary sheet.
enum class CountTable { StockTake, Temporary };

// Writes the edited lines in one transaction, sent as one request.
void saveCounts(SocketConnection &connection, CountTable table, const QList<CountEdit> &edits);
// Empties the counts of the listed lines in one transaction, kClearBatch lines to a statement;
// stop() is asked before each batch and ends the loop keeping the lines cleared so far. Returns
// the number of listed lines handled.
constexpr int kClearBatch = 500;
int clearCounts(SocketConnection &connection, CountTable table, const QList<int> &autoIds,
                const std::function<bool()> &stop = {});

// Writes the counts of the warehouse's lines of the record into its batches, settles the lines
// and closes the record when none of its lines is left uncounted; the warehouse's stock is backed
// up before its first posting under the record. One transaction. progress(done, total) per line.
struct PostingOptions
{
    bool noBatch = false;
    int method = 0; // 0: the count goes to the latest-valid batch; 1: to the earliest
};
void postStockTake(SocketConnection &connection, int recordId, const QString &entry, const PostingOptions &options,
                   const std::function<void(int, int)> &progress = {});

// The warehouses named in a record's remark after its time of day.
QStringList backedUpCabinets(const QString &remark);

// Sets the warehouse's batches backed up under the record back to their quantity before the first
// posting; with recount the record and the warehouse's lines are open again. False when the
// warehouse was never backed up under the record (nothing changes).
bool restoreStockTake(SocketConnection &connection, int recordId, const QString &entry, bool recount);

// Lines of the temporary sheet that hold a count.
int countedTemporaryLines(SocketConnection &connection);
// Adds the temporary sheet's counts into the record's lines of the warehouse entry and removes the
// merged temporary lines and the uncounted ones, in one transaction.
void mergeTemporarySheet(SocketConnection &connection, int recordId, const QString &entry);

// What the count grids are asked for: the search, the filters and the view.
enum class CountSearch { PinYin, BarCode, DrugNo, DrugName };
struct CountQuery
{
    CountSearch searchType = CountSearch::PinYin;
    QString searchText;
    QString likePrefix;  // put before a pinyin search
    QString drugType;    // "全部" or empty: no filter
    QString drugType1;
    QString drugKind;
    QString shelfNumber;
    bool noZeroStock = false;
    bool ignoreBatch = false; // one row per drug with its summed book quantity
};

// The statement of a count grid: the lines of the record and warehouse entry not yet posted.
Sql countLinesStatement(const CountQuery &query, int recordId, const QString &entry);
// The temporary sheet's lines by the search and filters: the whole sheet, no warehouse or record.
Sql temporaryLinesStatement(const CountQuery &query);
// The lines of one drug number (编号查询2), of the record and warehouse entry for the stock-take.
Sql drugLinesStatement(CountTable table, bool ignoreBatch, const QString &drugNo, int recordId, const QString &entry,
                           bool noZeroStock);
// The counted lines only: for the stock-take those whose count differs from the book quantity.
Sql countedOnlyStatement(CountTable table, int recordId, const QString &entry);

// The sub-categories of a category code, names trimmed, for the count grids' filter.
QStringList drugSubTypeList(SocketConnection &connection, const QString &typeCode);

// The temporary sheet: names of lines without a warehouse made empty, its number of lines, emptied,
// and every line moved to another warehouse name.
void repairTemporaryCabinetNames(SocketConnection &connection);
int temporaryLineCount(SocketConnection &connection);
void emptyTemporarySheet(SocketConnection &connection);
void renameTemporaryCabinet(SocketConnection &connection, const QString &name);

} // namespace qwn
