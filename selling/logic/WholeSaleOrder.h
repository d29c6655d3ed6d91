#pragma once

#include "common/BillPosting.h"
#include "data/Sql.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace qwn {

// The wholesale order's grid columns.
namespace WholeSaleColumn {
enum : int {
    DrugNo = 1, DrugName, Packing, Manufacturer, ProducingArea, PassNo, ManufacturerTime, ValidTime, PasselNo, Cabinet,
    Quantity, Price, Amount, TaxRate, TaxPrice, TaxAmount, StockFigure, Remark, DrugId, StockId, InPrice,
    Count = 22, // the row-number column 0 and the 21 above
};
}

// One line of the order: grid columns 1 to 21.
struct SaleOrderLine : BillLine
{
    SaleOrderLine() : BillLine(WholeSaleColumn::Count) {}
};

// What the window hands the posting and the draft saving.
struct SaleOrder
{
    QString customer;       // 客户名称
    int customerId = 0;     // the key the window holds for that name
    QDate date;             // 开单日期
    QString memo;           // 摘    要
    QString salesman;       // 业 务 员
    QString salesmanId;     // its UserID, empty when the name is not an employee's
    QString typedNumber;    // 单据编号
    QString cash;           // 收现
    QString totalQuantity;  // 合计数量 as shown
    QString totalMoney;     // 合计金额 as shown
    QString loadedDraft;    // the draft the order was loaded from; it goes when the order is posted or saved
    QList<SaleOrderLine> lines;
};

// A saved draft as the window loads it.
struct LoadedSaleOrder : LoadedLines
{
    QDate date;
    QString customer;
    int customerId = 0;   // the key of the stored name, 0 when no customer has it
    QString memo;
    QList<SaleOrderLine> lines;
};

enum class SaleOrderFocus { None, Customer, Salesman, Cash };

using SaleOrderCheck = BillCheck<SaleOrderFocus>;

// How the cash received meets the order's total.
struct CashCheck
{
    enum Outcome { Paid, OnAccount, Refused, NotANumber } outcome = Paid;
    double owed = 0; // 合计金额 - 收现 when above 0
};

// The reference prices of a drug as the price look-up shows them (trimmed, "0" when empty).
struct DrugReferencePrices
{
    QString retail, member, trade, deduct, rebate, retail1, retail2, retail3, retail4, taxRate;
};

// The wholesale sales order without widgets: its look-ups, line arithmetic, checks, posting and
// drafts. Its statements are Sql: every typed text quoted as text, every number written in the
// general number form, every key an integer.
class WholeSaleOrder : public BillPosting
{
public:
    WholeSaleOrder(SocketConnection &connection, QString userId, QString userName);

    static QString prefix() { return QStringLiteral("XK"); }
    static constexpr int kMaxLines = 99;

    // ---- look-ups of the window (its warehouses and salesmen are the common look-up lists) ----
    QStringList areas();
    QStringList remarks();
    // The key of the first customer of that name, 0 when none.
    int customerKey(const QString &name);

    // The customer's last price of the drug; nullopt when the customer never bought it.
    std::optional<double> lastPrice(int drugId, int customerId);
    // The price a newly picked line starts with: the customer's last price, else the drug's
    // TradePrice, else 0; 0 when no customer is named.
    double defaultPrice(int drugId, bool customerNamed, int customerId);
    // 库存总余量: the drug's stock over batches that hold some, "0" when none.
    QString drugStock(int drugId);
    // Whether a sellable batch has exactly this drug number (column 1) or name (column 2).
    bool batchWithNumber(const QString &number);
    bool batchWithName(const QString &name);

    // Fills a line from a picked batch. A drug without first-sale approval, or a batch expired at
    // now, is refused with the message to show and the line stays as it was; a batch no longer
    // in stock leaves the line too (an empty message).
    QString fillFromBatch(SaleOrderLine &line, int stockId, double price, const QDateTime &now, bool *filled);

    DrugReferencePrices referencePrices(int drugId);
    static Sql historySql(int drugId, int customerId);
    // A posted order's lines as its printout lists them.
    static Sql printLinesSql(const QString &number);

    // ---- arithmetic ----
    // The recalculation after a key in column 11 or 12: each step on its own, a step whose
    // numbers do not read leaves its cell.
    static void recalculate(SaleOrderLine &line, int column);
    static CashCheck checkCash(const QString &totalMoney, const QString &cash, bool allowHang);

    // ---- checks, posting, drafts ----
    static SaleOrderCheck checkPosting(const SaleOrder &order);
    static SaleOrderCheck checkDraft(const SaleOrder &order);
    // The number the order posts under: "XK" + the typed number, or empty for an allocated one.
    static QString typedOrderNumber(const SaleOrder &order);
    // Whether posted sales lines carry the number already.
    bool numberUsed(const QString &number);

    // Posts a checked order in one transaction: the lines into SaleDetail with their stock, the
    // customer's ledger row, consumption and receivable, and the loaded draft's rows deleted. A
    // batch that holds less than the order's lines take of it is refused.
    // Returns the order number; throws DataError with the message to show, and nothing of the
    // order is then left.
    QString post(const SaleOrder &order);
    // Saves a checked order as a draft under a new number, replacing the draft it was loaded from.
    QString saveDraft(const SaleOrder &order);
    // A draft's lines; the draft stays until its order is posted or saved again.
    LoadedSaleOrder loadDraft(const QString &number, int maxLines = kMaxLines);

private:
    QString allocateNumber();
};

namespace WholeSaleText {
QString rowPrefix(int row); // "第" + row + "行，"
QString orderExists();      // the box of a number that is already posted
}

} // namespace qwn
