#pragma once

#include "common/LookupLists.h"
#include "data/Sql.h"
#include "wire/ResultSet.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qwn {

class SocketConnection;

// One batch of the till's stock list (a viewStock row).
struct StockRow
{
    int stockId = 0;
    int drugId = 0;
    QString drugName;
    QString drugNo;
    QString drugSpec;
    QString drugUnit;
    QString manufacturer;
    QString passelNo;
    QString cabinetName;
    QString pyCode;
    QString changeSale;
    QDateTime validTime;
    double inStockTotal = 0;
    double retailMoney = 0;
    double tradePrice = 0;
    double tradePrice2 = 0;
    double inPrice = 0;
    bool notZk = false;
    bool isTj = false;

    static StockRow fromResult(const ResultSet &rows, int row);
};

// How a look-up of the sale tab matches its text.
enum class StockLookUp {
    BarCode,  // Item_Code, exact
    PinYin,   // PY_Code, prefix (after LikeSearchString)
    DrugName, // DrugName, prefix
    DrugNo,   // DrugNo, by the drug-number mode
};

// How a drug number is matched: 1 whole, 2 from the left, 3 from the right, 4 anywhere.
enum class DrugNoMatch { Whole = 1, Left = 2, Right = 3, Part = 4 };

// One entry of the sale-warehouse box: its text and its value (-100 the user's whole list, shown as
// its names without their quotes; 0 "单仓库操作"; else a Cabinet_ID).
struct SaleWarehouse
{
    QString text;
    int value = 0;
};

struct SaleWarehouses
{
    QList<SaleWarehouse> entries;
    QList<int> allowedCabinetIds; // the Cabinet_ID of each warehouse of the user's list
};

// The member-card reader as the account set configures it (hyCarWay); without its row the card is
// typed and the customer list chosen from.
struct CardReaderSettings
{
    bool configured = false; // the row exists
    bool on = false;         // CarWay
    int delay = 3;           // CarWay_Delay
    bool anyRead = false;    // AnyReadCar
    QString prefix;          // firststr, as stored, while the reader is on
};

// What the cashier typed for a line and which price switches are on.
struct LinePriceInput
{
    QString price;        // the price box
    QString vipPrice;     // 贵宾价 box
    QString memberPrice;  // 会员价 box
    bool vipTicked = false;
    bool memberTicked = false;
    bool notZk = false;           // the batch's drug takes no discount
    bool lineDiscountEnabled = false;
    QString lineDiscount;         // 折扣 box
    QString billDiscount;         // the bill's rate (the member's discount)
    // The cashier may sell at the member price: without it a member's repricing keeps the price.
    bool memberPriceAllowed = true;
};

struct LinePrices
{
    double outPrice = 0;
    double outPrice2 = 0;
    double outPriceTemp = 0;
    double discount = 100;
};

// The outcome of a quantity check against a batch.
struct AmountCheck
{
    bool ok = false;
    QString message;        // empty: refused without a message (no batch)
    QString quantity;       // the quantity box afterwards (set to the rest when above it)
};

// A bill's figures: each the sum of its lines' booked figures (BookedLine), so that totalBefore
// less discountTotal is totalAfter to the cent.
struct BillTotals
{
    double itemCount = 0;
    double totalBefore = 0;   // 合计, 折前金额
    double discountTotal = 0; // the lines' discounts
    double totalAfter = 0;    // 应付, 折后金额
    // 已优惠 as the receipts print it: the lines at their ordinary prices (BookedLine::ordinaryAmount)
    // less totalAfter, so a member sees the member prices' saving with the discount.
    double saved = 0;
    double specialTotal = 0;  // the amounts due of the special-price lines
    double ordinaryTotal = 0; // and of the others
    int lineCount = 0;
};

// Cash against the amount due, as the checkout judges it before any question.
enum class CashJudgement {
    Enough,
    WalkInShort,    // "普通会员，付款金额不足，不能结帐！"
    AskOnAccount,   // a member who may buy on account: "确定本次挂账:" + difference + "?"
    MemberShort,    // "付款金额不足，不能结帐！"
};

// What the checkout posts: the bill's figures as its document booked them, the cash, the pay way
// and the customer. The change is not among them: the till works it out from the cash and the
// amount due.
struct CheckoutInput
{
    double totalBefore = 0;
    double discountRate = 100; // the bill's rate (the member's discount)
    double totalAfter = 0;
    double cash = 0;
    int payWayIndex = 0;
    QString payCode;          // empty: no pay ways set up ("未设置")
    bool member = false;      // a member is applied to the bill
    int customerId = 0;
    bool readSerial = false;  // the receipt serial (NoteAddLSH)
    bool recordSplitSales = true; // clSaleSet.AddAll
};

// The till's statements and postings, without widgets: the window calls them and the tests drive
// them directly. Its statements are Sql: every typed text quoted as text, every typed number read
// before it is written back in the general number form, every key an integer.
class RetailTill
{
public:
    RetailTill(SocketConnection &connection, QString userId);
    virtual ~RetailTill() = default;

    const QString &billNo() const { return m_billNo; }
    void setBillNo(const QString &billNo) { m_billNo = billNo; }
    const QString &userId() const { return m_userId; }
    SocketConnection &connection() const { return m_connection; }

    // Reserves a new number for the next bill and makes it the open bill.
    virtual QString startBill();

    // The look-ups' warehouse condition from the keys of the warehouses to keep to (cabinetFilter):
    // nothing for none (every warehouse), else " and ( Cabinet_ID=" and the keys joined by
    // " or Cabinet_id=".
    static Sql cabinetCondition(const QList<int> &cabinetFilter);
    // The look-up statement of the stock list.
    static Sql lookUpStatement(StockLookUp kind, const QString &text, const QList<int> &cabinetFilter,
                               const QString &likePrefix = QString(), DrugNoMatch match = DrugNoMatch::Whole);
    virtual ResultSet lookUp(StockLookUp kind, const QString &text, const QList<int> &cabinetFilter,
                     const QString &likePrefix = QString(), DrugNoMatch match = DrugNoMatch::Whole);
    // The first screen of a one-letter pinyin key's list: its first kFirstScreenRows rows (all of
    // them when it holds fewer), read without reading and sorting the whole list where the
    // letter's batches in stock allow; empty for other keys. The drugs are walked in name order,
    // the list's own, as far as the first kFirstScreenWalk of them (firstScreenStatement); where
    // fewer than a screen of the list's rows lie there, the letter's batches in stock are too
    // sparse in that order for walking on to pay (a rare letter, a shop whose sold-out batches stay
    // at 0, a till's warehouse that holds few of the batches), and the screen is read from the
    // letter's batches, judged before their drugs' rows are read (firstScreenByBatchesStatement).
    // Rows that sort alike may stand in another order than in the whole list, which the window
    // shows right after.
    static Sql firstScreenStatement(StockLookUp kind, const QString &text, const QList<int> &cabinetFilter,
                                    const QString &likePrefix = QString());
    static Sql firstScreenByBatchesStatement(StockLookUp kind, const QString &text, const QList<int> &cabinetFilter,
                                             const QString &likePrefix = QString());
    virtual ResultSet lookUpFirstScreen(StockLookUp kind, const QString &text, const QList<int> &cabinetFilter,
                                        const QString &likePrefix = QString());
    static constexpr int kFirstScreenRows = 100;
    // The most drugs the walk reads before the screen is read from the letter's batches instead: a
    // walk that long costs a small part of that reading, which it then adds to.
    static constexpr int kFirstScreenWalk = 5000;

    // The sale-warehouse box from the shop's warehouses and the user's lists; names compared whole.
    static SaleWarehouses saleWarehouses(const QList<LookupEntry> &cabinets, const QString &saleWarehouses,
                                         const QString &queryWarehouses);
    // The names of a list of quoted warehouse names ("'A','B'"), without their quotes.
    static QStringList warehouseNames(const QString &list);
    // Whether a warehouse name is one of the quoted names of a list ("'A','B'").
    static bool warehouseInList(const QString &name, const QString &list);

    // Quantity of the batch on the open bill's whole-pack lines.
    double wholePackQuantityOnBill(int stockId);

    // Why a batch cannot be taken (empty: it can): expired at `now`, or used up by the bill.
    virtual QString refuseStockRow(const StockRow &row, const QDateTime &now);

    // The quantity box against the batch's rest; stockColumnShown chooses the message.
    virtual AmountCheck checkSaleAmount(const StockRow &row, const QString &quantity, bool stockColumnShown);
    // The same against the batch chosen in the batch picker, naming the rest and the way out.
    AmountCheck checkPickedAmount(const StockRow &picked, const QString &quantity);

    // The prices and the discount of a whole-pack line; nullopt when the line discount is out of
    // range or no number ("输入折扣应为：1-100 的数，请重输!"). A price box in use that holds no
    // number throws DataError with the box's message.
    static std::optional<LinePrices> linePrices(const LinePriceInput &input);

    // Inserts a whole-pack line on the open bill; throws DataError.
    virtual void addLine(const StockRow &row, const QString &quantity, const LinePrices &prices, int customerId);

    // The open bill's lines in the order of entry.
    virtual ResultSet billLines();
    static BillTotals totals(const ResultSet &lines);

    // Removes a line: a negative copy (kept beside the line) or a deletion.
    void removeLine(int tempId, bool asNegativeLine);

    // Holds the open bill and starts the next.
    void holdBill();
    // The user's held bills and the lines of one of them.
    ResultSet heldBills(const QString &user);
    ResultSet heldLines(const QString &billNo, const QString &user);
    void deleteHeldBill(const QString &billNo, const QString &user);
    // Opens a held bill again and makes it the open bill.
    void takeBack(const QString &billNo, const QString &user);

    // Sets the bill's doses (each line's quantity per dose times n); returns the first line whose
    // quantity now exceeds its batch's stock ("" when none).
    QString setDoses(int currentDoses, int doses);

    // Reprices the open bill for a member or the walk-in customer, in one transaction.
    void repriceForCustomer(bool member, int customerId, double billDiscount);

    // The member row of a card; an empty result when there is none.
    ResultSet memberByCard(const QString &card);
    // The rate a member's row gives the bill: its DisCount, or 100 where the row holds none (NULL,
    // as older member imports stored a blank rate), as the till takes an empty rate everywhere.
    static double memberRate(const ResultSet &member);
    static CardReaderSettings cardReader(SocketConnection &connection);

    static CashJudgement judgeCash(double cash, double due, bool member, bool mayBuyOnAccount);
    // What goes back to the customer, to the cent: the figure the cash panel shows and the
    // checkout writes. Negative when a member leaves the rest on account.
    static double change(double cash, double due);

    // Posts the open bill in one transaction: its number, the cash row, the lines, the stock, the
    // split packs, the member's ledger. Returns the receipt serial ("" unless asked for). On a
    // failure nothing is written and DataError says why ("请查网络连接是否正常!" when the cash
    // row or its serial failed; "此单据已在其它收款台结算，不能重复结算！" over the server's words when
    // another till paid the bill first).
    virtual QString checkout(const CheckoutInput &input);

    // The cashier's n-th last bill of yesterday and today ("" when there are fewer than n), its
    // lines for a reprint, and its quantity and amount after discount.
    QString nthLastBill(int n, const QDate &today);
    ResultSet reprintLines(const QString &billNo, bool withBatchAndMaker);
    std::pair<double, double> reprintSums(const QString &billNo);

protected:
    // Registers the open bill's number inside the checkout's transaction; a number registered
    // already means another till paid the bill (a held bill taken up at two tills).
    void registerForCheckout(const Sql &bill);

    SocketConnection &m_connection;
    QString m_userId;
    QString m_billNo;
};

// A typed price, amount or quantity as every bill window reads it (readPlainNumberText): no
// exponent form ("1e5" is no quantity a cashier types); nullopt when it is none.
std::optional<double> typedNumber(const QString &text);

// Whether a batch valid until validTime is expired at now: from the midnight that begins its
// validity date, whatever time of day the date carries. A batch without a date is not refused.
bool expiredAt(const QDateTime &validTime, const QDateTime &now);

// Whether a batch valid until validTime lies less than warnDays days after from, counted to the
// millisecond as the pickers count: opened after midnight, the till warns on a batch whose
// validity date is warnDays calendar days away.
bool nearExpiry(const QDateTime &validTime, const QDateTime &from, int warnDays);

} // namespace qwn
