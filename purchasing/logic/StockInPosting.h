#pragma once

#include "common/BillPosting.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qwn {

class ResultSet;

// The bill grid's columns as the stock-in reads and writes them.
namespace StockInColumn {
enum : int {
    DrugNo = 1, DrugName, Packing, Manufacturer, ProducingArea, PassNo, ManufacturerTime, ValidTime, PasselNo,
    Quantity, Price, Amount, TaxRate, TaxPrice, TaxAmount, Retail, Trade, Member, Quality, Cabinet,
    DrugId, ContractLineId,
    Count = 23, // the row-number column 0 and the 22 above
};
}

// The date of a bill line that the window made from the line's other date, with the two dates
// as they stood then; column 0: none. Such a date follows its source when the source is
// corrected. It belongs to the line while the bill is edited and is never stored: a loaded draft
// or a stored bill has none.
struct MadeDate
{
    int column = 0; // StockInColumn::ManufacturerTime or ValidTime
    QDate made;
    QDate source;
};

// One line of the bill: grid columns 1 to 22, and the date the window made on it.
struct StockInLine : BillLine
{
    StockInLine() : BillLine(StockInColumn::Count) {}

    MadeDate madeDate;

    // The drug the line names (its Drug_ID cell), 0 when the cell holds no key.
    int drugKey() const
    {
        int key = 0;
        return holdsKey(StockInColumn::DrugId, &key) ? key : 0;
    }
};

// What the window hands the posting and the draft saving: the header boxes, the keys the window
// looked up in its lists (0: the box names none), and the lines that carry a drug key.
struct StockInBill
{
    bool purchase = true;          // "采购入库单" (CR), else "其它入库单" (QR)
    QString warehouse;             // 存放仓库
    int warehouseId = 0;
    QString supplier;              // 供 应 商
    int supplierId = 0;
    QDate date;                    // 入库日期
    QString handler;               // 经手人
    QString memo;                  // 备注
    QString contractNo;            // 合同编号
    bool contractLineMode = false; // 【合同中提取】 enabled
    QString totalQuantity;         // 合计数量 as shown
    QString loadedDraft;           // number of the draft the bill was loaded from, or empty
    QList<StockInLine> lines;
};

// A saved draft or a contract's open lines as the window loads them into the bill: the header
// boxes it fills and the grid lines (columns 1 to 22).
struct LoadedBill : LoadedLines
{
    QString contractNo;
    QString warehouse;
    QDate date;
    QString supplier;
    QString memo;
    QList<StockInLine> lines;
};

// The rows of a saved draft or a contract (view columns DrugNo, DrugName, ... Drug_ID) as bill
// lines with the first row's warehouse, date and "【录单人：" + Oper_ID + "】" as memo; the
// quantity from quantityColumn, column 22 from column22Field (left empty when null).
LoadedBill loadedBillFromRows(const ResultSet &rows, int maxLines, const char *quantityColumn, const char *column22Field);

// The remark a draft keeps of the memo: the memo as the user typed it, without the "【录单人：…】"
// that loading a draft or a contract put before it, for loading the draft puts it there again.
QString draftRemark(const QString &memo);

// Which header box a refused check sends the focus to.
enum class StockInFocus { None, Warehouse, Supplier, Handler };

struct StockInCheck : BillCheck<StockInFocus>
{
    QString rejectedList; // the lines not "合格", one per line, for the question before posting

    static StockInCheck refuse(const QString &message, StockInFocus focus = StockInFocus::None)
    {
        return StockInCheck{BillCheck::refuse(message, focus), QString()};
    }
};

// The stock-in bill's checks, posting and drafts without widgets: the window gathers the bill and
// asks its questions, the tests drive these directly. Every typed text goes into SQL as a quoted
// value, every number is read and written back in the general number form, every key is an
// integer before a statement uses it.
class StockInPosting : public BillPosting
{
public:
    StockInPosting(SocketConnection &connection, QString userId, QString userName);

    static QString prefix(bool purchase) { return purchase ? QStringLiteral("CR") : QStringLiteral("QR"); }

    // The posting's checks in their order; the first refusal wins and nothing is written. The
    // dates of columns 7 and 8 are normalised in the bill's lines. now is the posting time: a
    // validity date of today is refused.
    static StockInCheck checkPosting(StockInBill &bill, const QDateTime &now);

    // Posts a checked bill in one transaction: the bill number from the allocator, the drug
    // prices, the staged lines, contract progress, purchase lines, batches, rejected lines, the
    // payable of the accepted lines with the supplier's balance, the register row of a purchase,
    // and the loaded draft's rows deleted. Returns the bill number. Throws DataError with the
    // message to show; nothing of the bill is then left.
    QString post(const StockInBill &bill, bool changeSalePrices);

    // The draft saving's checks (no warehouse or date check; a retail price above 0 always).
    static StockInCheck checkDraft(StockInBill &bill);
    // Saves a checked bill as a draft under a new number in one transaction, replacing the draft
    // it was loaded from. Returns the draft's number; throws DataError.
    QString saveDraft(const StockInBill &bill);

    // The lines of a draft in key order; the draft stays until its bill is posted or saved again.
    LoadedBill loadDraft(const QString &number, int maxLines);
    // The open lines of a contract (not done, something left to receive), the quantity still to
    // receive as the line's quantity and the contract line's key in column 22.
    LoadedBill loadContractLines(const QString &contractNo, int maxLines);
    // The staging rows left under a number (only postings of older versions leave any).
    void discardStaging(const QString &number);

private:
    QList<Sql> stagingValues(const StockInBill &bill, const StockInLine &line, const QString &number,
                             const QString &invoiceNo) const;
    void bookContractProgress(const StockInBill &bill);
    void bookPayable(const StockInBill &bill, const QString &number, const QDate &today);
    QString allocateNumber(bool purchase);
};

// The texts of the line checks, shared by the posting, the draft saving and their tests.
namespace StockInText {
QString rowPrefix(int row); // "第" + row + "行，"
}

} // namespace qwn
