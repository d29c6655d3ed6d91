#pragma once

#include "data/Sql.h"

#include <QDate>
#include <QString>

#include <optional>

namespace qwn {

class SocketConnection;

// The stock list's statements and its writes: the searches of the batches, the special-price
// flag of a drug and the single-item count, which posts a "PD" bill of the loss and overflow
// tables for a counted quantity that differs from the shown one.

// The fields of the list's 29 columns in grid order, joined by commas.
Sql stockListColumns();

enum class StockListSearchType { PinYin = 0, BarCode = 1, DrugNo = 2, DrugName = 3 };

struct StockListSearch
{
    StockListSearchType type = StockListSearchType::PinYin;
    QString text;
    QString likePrefix;
    bool withEmptyStock = false; // 显示库存量为"0"数据: the first 1000 batches, those without stock too
    QString invoiceCode;         // the user's hidden-invoice code
    bool profitBound = false;    // 选择利润从
    QString profitFrom;          // as typed
    bool merged = false;         // 合并与价格无关的数据: groups of batches without a batch key
    bool specialPriceApart = true; // the merged groups keep drugs on special price apart
};

// The refusal of a search that may not run (a pinyin search with empty stock shown, or a profit
// bound that is no number); nothing when it may.
std::optional<QString> stockListSearchRefusal(const StockListSearch &search);
// The refusal of a profit bound that is no number, the part of it that 显示全部 asks too.
std::optional<QString> stockListProfitRefusal(const StockListSearch &search);
// The search statement; ask stockListSearchRefusal first.
Sql stockListSearchStatement(const StockListSearch &search);

// 显示全部: every batch with stock (or the merged groups), with the invoice and profit conditions;
// ask stockListProfitRefusal first.
Sql stockListAllStatement(const StockListSearch &search);

// The query panel (查 询): the search's invoice code, profit bounds and merging, and the panel's own
// conditions. The merged form leaves purchase price 0 out and computes the margin from hshj.
struct StockPanelQuery
{
    QString invoiceCode;
    bool profitBound = false;
    QString profitFrom;
    QString profitTo;
    bool merged = false;
    QString shelfNumber;
    int deductOrReturn = 0; // 0 选择方式, 1 提成药品, 2 返利药品
    int supplierId = 0;     // 0: any supplier
    bool purchaseDays = false;
    QDate purchaseFrom;
    QDate purchaseTo;
};
std::optional<QString> stockPanelRefusal(const StockPanelQuery &query);
Sql stockPanelStatement(const StockPanelQuery &query);

// The change-log tab's filters; "全部" or empty adds no condition.
struct ChangeLogFilter
{
    QDate from;
    QDate to;
    QString barCode;
    QString drugNo;
    QString cabinet;
    QString operatorId;
    QString drugName;
    QString pinyin;
    QString likePrefix;
    bool retailChanged = false;
    bool tradeChanged = false;
    bool memberChanged = false;
    bool anyPriceChanged = false;
};
Sql changeLogStatement(const ChangeLogFilter &filter);

// 特价设置: the drug's special-price flag, by its key.
Sql specialPriceStatement(int drugId, bool special);
void setDrugSpecialPrice(SocketConnection &connection, int drugId, bool special);

// The single-item count of one batch as the list shows it.
struct SingleItemCount
{
    int stockId = 0;
    double shown = 0;   // the quantity the list shows
    double counted = 0; // the quantity typed
    double inPrice = 0;
    int cabinetId = 0;  // the batch's warehouse key, 0 when its name is no warehouse
    QString userId;
};

// Whether the stored quantity of the batch is still the one the list shows.
bool stockUnchanged(SocketConnection &connection, int stockId, double shown);
QString stockChangedText(); // "当前显示的库存量发生变化（可能在销售），请重新查询！"

// Refuses a typed count that is no number or below zero, with the message to show.
std::optional<QString> countRefusal(const QString &typed, double *counted);

// What the count changes: the counted quantity less the shown one, or 0 when the count is the figure
// the prompt showed (plainNumberText), so a stored rest below its places is no difference.
double countDifference(const SingleItemCount &count);

// Posts the count in one transaction: the stored quantity is read again first and, when it is no
// longer the shown one, nothing is written and false returned (show stockChangedText()). An equal
// count only marks the batch; a different one writes the "PD" bill (number allocated there, line
// and header with the signed difference) and sets the batch to the count with its mark. billNumber
// receives the bill's number (empty for an equal count).
bool postSingleItemCount(SocketConnection &connection, const SingleItemCount &count, QString *billNumber = nullptr);

// 清除标志: every batch's count mark cleared.
void clearCountMarks(SocketConnection &connection);

// The batch dialog's save: the batch and drug values as the list row had them and as the dialog's
// fields hold them (texts as typed), the kind of change and the user's right to change purchase
// prices and dates.
struct BatchEdit
{
    int stockId = 0;
    int drugId = 0;
    // the list row
    double retailBefore = 0; // an empty price counts as 0
    double tradeBefore = 0;
    double memberBefore = 0;
    QString stockBefore;     // the row's texts, for the remark
    QString passelBefore;
    QDate validBefore;
    QDate inStockBefore;
    // the fields
    QString drugName;
    QString stockAmount;
    QString inPrice;
    QString retail;
    QString trade;
    QString member;
    QString retail1, retail2, retail3, retail4;
    QString deduct;
    QString rebate;
    QString taxRate;
    QString invoice;
    QString passelNo;
    QDate inStockTime;
    QDate validTime;
    QString cabinetName;
    int changeCase = 1;      // 2 after the price change's question, 1 after the others
    bool editInPrice = false;
    QString userId;
};

// The first check of the save that fails, with its message; nothing when the save may run.
std::optional<QString> batchEditRefusal(const BatchEdit &edit);
// The notes of the batch data that changed ("库存：前..,后..;批号：前..,后..;..").
QString batchEditRemark(const BatchEdit &edit);
// Writes the log row, the purchase line, the batch and the drug in one transaction; throws
// DataError and writes nothing when a statement fails.
void saveBatchEdit(SocketConnection &connection, const BatchEdit &edit);

} // namespace qwn
