/*
 * Implements the return till on top of the sale till's statements: startBill reserves a "TS"
 * number, and addLine, billLines and checkout all work on that number, so startBill must run
 * before any of them. Look-ups offer batches valid after m_openedOn. The quantity check accepts
 * any number but 0, and lines go into saleTemp as positive quantities. checkout then, in one
 * transaction, copies the pack lines into SaleDetail, negates them, adds their quantities back to
 * Stock, deletes the open lines and writes a member's ledger statements.
 */
#include "selling/ReturnTill.h"

#include "common/BillNumber.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "money/Money.h"
#include "selling/MemberBalances.h"

#include <utility>

namespace qwn {

namespace {

// Reads run on the UserQry channel; every write, and the checkout's transaction, on CommandQry.
const QString kQuery = QStringLiteral("UserQry");
const QString kCommand = QStringLiteral("CommandQry");

} // namespace

// m_openedOn starts as the day the till object is made and stays so until setOpenedOn changes it,
// even if the till stays open past midnight.
ReturnTill::ReturnTill(SocketConnection &connection, QString userId)
    : RetailTill(connection, std::move(userId)), m_openedOn(QDate::currentDate())
{
}

QString ReturnTill::startBill()
{
    // The new number replaces the open bill; lines entered under the previous number stay in
    // saleTemp under it.
    m_billNo = reserveBillNumber(m_connection, QStringLiteral("TS"), m_userId);
    return m_billNo;
}

Sql ReturnTill::lookUpStatement(StockLookUp kind, const QString &typed, const QList<int> &cabinetFilter, const QString &likePrefix,
                                const QDate &validAfter)
{
    const QString t = typed.trimmed();
    // Strictly after validAfter: a batch whose ValidTime equals that day's value is not offered.
    const Sql valid = Sql("ValidTime>") + Sql::day(validAfter);
    Sql sql;
    switch (kind) {
    // Capped at 200 rows, which is why lookUpFirstScreen has nothing to add for this till; the
    // typed text and its like prefix are upper-cased against Upper(PY_Code).
    case StockLookUp::PinYin:
        sql = Sql("Select top 200 * from viewStock Where ") + valid + " and InStockTotal>=0 and IsChecked='1' and Upper(PY_Code) like "
              + Sql::likeTypedStart(t.toUpper(), likePrefix.trimmed());
        break;
    case StockLookUp::BarCode:
        sql = Sql("Select * from viewStock Where ") + valid + " and InStockTotal>=0 and IsChecked='1' and Item_Code=" + Sql::text(t);
        break;
    case StockLookUp::DrugNo:
        // The fallback of the bar-code box finds a batch of any validity, so that taking an
        // expired one can say why it is refused.
        sql = Sql("Select * from viewStock Where InStockTotal>=0 and IsChecked='1' and DrugNo=") + Sql::text(t);
        break;
    case StockLookUp::DrugName:
        sql = Sql("Select * from viewStock Where ") + valid + " and  InStockTotal>=0 and IsChecked='1' and DrugName like " + Sql::likeTypedStart(t);
        break;
    }
    // Every branch ends on a condition, so the warehouse condition's leading " and (" joins on.
    // Within a drug, the batch that expires first comes first.
    return sql + cabinetCondition(cabinetFilter) + " Order by DrugName,ValidTime";
}

// The drug-number mode is ignored: the statement always matches DrugNo exactly.
ResultSet ReturnTill::lookUp(StockLookUp kind, const QString &typed, const QList<int> &cabinetFilter, const QString &likePrefix,
                             DrugNoMatch)
{
    return m_connection.query(kQuery, lookUpStatement(kind, typed, cabinetFilter, likePrefix, m_openedOn));
}

// Unlike the sale till, no quantity already on the bill is weighed, since a return only adds
// stock.
QString ReturnTill::refuseStockRow(const StockRow &row, const QDateTime &now)
{
    if (expiredAt(row.validTime, now))
        return QStringLiteral("此药品已经过期不能作销售退货处理！");
    return QString();
}

// The batch and the column switch are unused and the quantity box comes back unchanged. Example:
// "abc" and "0" are refused, while "-2" and "500" pass.
AmountCheck ReturnTill::checkSaleAmount(const StockRow &, const QString &quantity, bool)
{
    AmountCheck check;
    check.quantity = quantity;
    const std::optional<double> amount = typedNumber(quantity);
    if (!amount)
        check.message = QStringLiteral("数量输入的不是一个有效数量，请重输！");
    else if (*amount == 0)
        check.message = QStringLiteral("数量不能为0！");
    else
        check.ok = true;
    return check;
}

void ReturnTill::addLine(const StockRow &row, const QString &quantity, const LinePrices &prices, int customerId)
{
    // Parsed again because the window may call addLine without checkSaleAmount; a zero quantity is
    // not refused here.
    const std::optional<double> amount = typedNumber(quantity);
    if (!amount)
        throw DataError(QStringLiteral("数量输入的不是一个有效数量，请重输！"));
    // Seventeen values in the order of the column list below. Part_ID is not written, so the line
    // counts as a whole-pack line in checkout's Part_ID is Null conditions.
    const QList<Sql> values = {
        Sql::text(m_billNo),
        "getdate()",
        Sql::key(row.stockId),
        Sql::key(row.drugId),
        Sql::text(row.manufacturer),
        Sql::text(row.drugSpec),
        Sql::number(*amount),
        Sql::number(row.inPrice),
        Sql::number(prices.outPrice),
        Sql::key(customerId),
        Sql::trimmedText(m_userId),
        Sql::text(row.drugName),
        Sql::number(prices.discount),
        Sql::number(prices.outPrice2),
        Sql::number(prices.outPriceTemp),
        "'8'",
        // The drug's no-discount flag, as a sale's line carries it: a member's card given after the
        // lines reprices them as it would have priced them given before.
        Sql::bit(row.notZk),
    };
    m_connection.execute(kCommand, Sql("Insert into saleTemp (sale_ID,SaleTime,Stock_ID,Drug_ID,Manufacturer,DrugSpec,SaleAmount,Inprice,"
                                       "OutPrice,CusTomer_ID,Oper_ID,DrugName,Discount,OutPrice2,OutPriceTemp,SaleOnce,NotZK) Values(")
                                       + Sql::join(values, ",") + ")");
}

ResultSet ReturnTill::billLines()
{
    // Lines with a null Part_ID or one above 1, in entry order (temp_id).
    return m_connection.query(kQuery, Sql("Select * from ViewsaleTemp Where Sale_ID=") + Sql::text(m_billNo)
                                          + " and (Part_ID is Null or Part_ID>1) order by temp_id");
}

// Only discountRate, totalAfter, cash, member and customerId are read; the pay way, the serial and
// the split-sales switch are ignored.
QString ReturnTill::checkout(const CheckoutInput &input)
{
    const double discount = input.discountRate;
    const double due = input.totalAfter;
    const double cash = input.cash;
    const Sql bill = Sql::text(m_billNo);

    // Order matters: SaleTime is stamped before the copy so SaleDetail carries checkout time. The
    // copy and the stock update take only Part_ID-null lines. The stock update must read SaleTemp
    // before the delete. Example: two lines of one batch with 2 and 3 add 5 to its InStocktotal.
    QList<Sql> statements = {
        Sql("Update SaleTemp set SaleTime=getdate() Where Sale_id=") + bill + " and (Part_ID is null or Part_ID>1)",
        Sql("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,Inprice,OutPrice,CusTomer_id,"
            "Oper_ID,DisCount,Rt)Select Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,Inprice,OutPrice,"
            "CusTomer_id,Oper_ID,DisCount,Rt from SaleTemp Where Sale_id=")
            + bill + " and  Part_ID is Null",
        Sql("Update SaleDetail set SaleAmount=-SaleAmount,Rt=1 where Sale_id=") + bill,
        Sql("Update Stock set InStocktotal=InStocktotal+Sale.AllSaleAmount from (Select Stock_id,SUM(SaleAmount) as AllSaleAmount "
            "from SaleTemp where SaleTemp.Sale_id=")
            + bill + " and Part_ID is Null GROUP BY Stock_id) as Sale where Stock.Stock_id=Sale.Stock_id",
        Sql("Delete from SaleTemp Where Sale_id=") + bill + " and (Part_ID is null or Part_ID>1)",
    };
    if (input.member) {
        const Sql customer = Sql::key(input.customerId);
        // The ledger row's TotalMoney is the negated amount due, with ActionMemo 'a'; the
        // consumption is lowered by the same amount.
        statements << Sql("Insert into CustomerDetail (SaleTime,Customer_ID,TotalMoney,Discount,Cash,ActionMemo,Oper_ID,Sale_ID) "
                          "Values(getdate(),")
                          + Sql::join({customer, Sql::number(-due), Sql::number(discount), Sql::number(cash), "'a'", Sql::text(m_userId), bill}, ",")
                          + ")"
                   << MemberBalances::addToConsume(input.customerId, -due);
        // Only when less is paid out than due is the receivable lowered, by money::onAccount of
        // cash and due.
        if (cash < due)
            statements << MemberBalances::addToReceive(input.customerId, -money::onAccount(cash, due));
    }

    // The scope opens before registering the bill, so a bill another till already registered stops
    // before any statement runs; commit is reached only when every execute returned.
    TransactionScope scope(m_connection, kCommand);
    registerForCheckout(bill);
    for (const Sql &statement : std::as_const(statements))
        m_connection.execute(kCommand, statement);
    scope.commit();
    return QString();
}

} // namespace qwn
