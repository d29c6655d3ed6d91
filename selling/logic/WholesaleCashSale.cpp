/*
 * Keeps the wholesale cash sale's logic apart from its window: bill numbers with the prefix PF,
 * the checkout's checks, the posting transaction, the record of a posted bill and the statements
 * of the sales-list query. Every amount goes through lineMoney, which books a line with discount
 * 100. The window's amount due, the posted total and the record's total therefore add the same
 * booked figures, each sum rounded to the cent. Instance methods use the connection and user given
 * at construction, while the statement builders are static and only assemble Sql. post registers a
 * bill number that newBillNumber reserved, and it writes nothing that checkCheckout decides on.
 */
#include "selling/WholesaleCashSale.h"

#include "common/BatchWithdrawal.h"
#include "common/BillNumber.h"
#include "common/ServerTime.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "wire/ResultSet.h"
#include "money/Money.h"
#include "selling/BookedLine.h"
#include "selling/MemberBalances.h"
#include "selling/RetailTill.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace qwn {

namespace {

// These name the first argument of each execute and query here: post writes under kCommand, and
// customerNamed and recordTitle read under kQuery.
const QString kCommand = QStringLiteral("CommandQry");
const QString kQuery = QStringLiteral("UserQry");

} // namespace

// The connection is held by reference and must outlive this object. userId is passed when a number
// is reserved and is written as Oper_ID on each posted row.
WholesaleCashSale::WholesaleCashSale(SocketConnection &connection, QString userId) : m_connection(connection), m_userId(std::move(userId))
{
}

QString WholesaleCashSale::newBillNumber()
{
    return reserveBillNumber(m_connection, prefix(), m_userId);
}

bool WholesaleCashSale::isWalkIn(const QString &customerName)
{
    // The name is trimmed first, so a name of blanks, or 普通客户 with spaces around it, counts as
    // walk-in.
    const QString name = customerName.trimmed();
    return name.isEmpty() || name == walkInCustomer();
}

bool WholesaleCashSale::customerNamed(const QString &name)
{
    // True on one or more matching rows. The name is quoted as given, untrimmed, so surrounding
    // blanks must match too.
    return m_connection.query(kQuery, Sql("select * from  Customer where name=") + Sql::text(name)).rowCount() > 0;
}

QString WholesaleCashSale::recordTitle()
{
    // Only the first row's first column is read. With no row, the fixed drug title is used
    // instead.
    const ResultSet para = m_connection.query(kQuery, Sql("select ParaContent from syspara "));
    return para.rowCount() ? para.value(0, 0).toString().trimmed() + QStringLiteral("出库随货记录") : QStringLiteral("药品出库随货记录");
}

CashSaleCheck WholesaleCashSale::checkCheckout(const QList<CashSaleLine> &lines, double due, const QString &cash,
                                               const QString &customerName)
{
    // The checks run in this order, so an empty list is refused before the cash is read. focusCash
    // is set only for the two refusals the cashier mends in the cash box.
    if (lines.isEmpty())
        return {CashSaleCheck::Refused, QStringLiteral("销售列表为空，不能进行结帐操作！"), false};
    const std::optional<double> typed = typedNumber(cash);
    if (!typed)
        return {CashSaleCheck::Refused, QStringLiteral("现金支付不是一个有效数,请重输！"), true};
    const double paid = *typed;
    // Cash that covers the amount due passes with the default Ok, whoever the customer is; for
    // example, due 58.5 with cash 60.
    if (due <= paid)
        return {};
    // A shortfall can go on account only for a chosen customer, so a walk-in who is short of cash
    // is refused.
    if (isWalkIn(customerName))
        return {CashSaleCheck::Refused, QStringLiteral("普通会员，付款金额不足，不能结帐！"), true};
    // For example, due 120 and cash 100 for a named customer ask about the shortfall of 20, as
    // generalNumberText writes it.
    return {CashSaleCheck::AskOnAccount, QStringLiteral("确定本次挂账:") + generalNumberText(due - paid) + QLatin1Char('?'), false};
}

void WholesaleCashSale::post(const QString &billNumber, const QList<CashSaleLine> &lines, int customerKey, double due, double cash)
{
    // The sale date comes from the server's clock, not the client's. A customerKey below 0 is
    // written as 0.
    const Sql today = Sql::day(serverNow(m_connection).date());
    const Sql bill = Sql::trimmedText(billNumber);
    const Sql customer = Sql::key(std::max(0, customerKey));
    const Sql user = Sql::trimmedText(m_userId);
    // Every statement below runs inside this scope, and commit is its last step, so an exception
    // from any of them leaves the scope uncommitted.
    TransactionScope scope(m_connection, kCommand);
    // The batches' takings are gathered and checked before any row is written, so one batch short
    // of what the lines take refuses the whole bill.
    BatchWithdrawal withdrawal;
    for (const CashSaleLine &line : lines)
        withdrawal.take(line.stockId, line.amount);
    withdrawal.check(m_connection, kCommand);
    // The reserved number is registered inside the same transaction, so it is registered only
    // together with the bill's lines.
    registerReservedBillNumber(m_connection, billNumber.trimmed());
    for (const CashSaleLine &line : lines) {
        // Each line is written with discount 100 and SaleOnce 8. billCondition's NotInsured filter
        // is SaleOnce=8, so these bills list under NotInsured and All, never under Insured.
        const QList<Sql> values = {bill,
                                   today,
                                   Sql::key(line.stockId),
                                   Sql::key(line.drugId),
                                   Sql::trimmedText(line.drugName),
                                   Sql::number(line.amount),
                                   Sql::number(line.inPrice),
                                   Sql::number(line.price),
                                   customer,
                                   user,
                                   "'100'",
                                   "'8'"};
        m_connection.execute(kCommand, Sql("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,Inprice,OutPrice,"
                                           "CusTomer_id,Oper_ID,DisCount,SaleOnce) Values (")
                                           + Sql::join(values, ",") + ")");
    }
    // This must follow the inserts: stock is lowered by this bill's own SaleDetail rows summed per
    // batch, so two lines of one batch subtract their total once.
    m_connection.execute(kCommand, Sql("Update Stock set InStocktotal=InStocktotal-Sale.AllSaleAmount from (Select Stock_id,SUM(SaleAmount) "
                                       "as AllSaleAmount from SaleDetail where SaleDetail.Sale_id=")
                                       + bill + " GROUP BY Stock_id) as Sale where Stock.Stock_id=Sale.Stock_id");
    withdrawal.storeRestsAsZero(m_connection, kCommand);
    // The ledger row, consumption and receivable are written only for a chosen customer. A key of
    // 0 or below ends the posting with the stock.
    if (customerKey > 0) {
        m_connection.execute(kCommand, Sql("Insert into CustomerDetail (SaleTime,Customer_ID,TotalMoney,Discount,Cash,ActionMemo,Oper_ID,"
                                           "Sale_ID) Values(")
                                           + Sql::join({today, customer, Sql::number(due), "100", Sql::number(cash), "'a'", user, bill}, ",")
                                           + ")");
        m_connection.execute(kCommand, MemberBalances::addToConsume(customerKey, due));
        // Only the shortfall becomes receivable: due 120 and cash 100 add 20, and cash at or above
        // the amount due adds nothing.
        if (due > cash)
            m_connection.execute(kCommand, MemberBalances::addToReceive(customerKey, due - cash));
    }
    scope.commit();
}

Sql WholesaleCashSale::recordSql(const QString &billNumber)
{
    // Left outer joins keep each line of the bill even when its drug, batch, operator or customer
    // row is missing. recordTotal reads this query's SaleAmount and OutPrice columns.
    return Sql(
               "SELECT dbo.DrugInfo.DrugNo, dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec, dbo.DrugInfo.Manufacturer, "
               "dbo.DrugInfo.MedicamentType, dbo.DrugInfo.DrugUnit, dbo.Stock.Quality, dbo.Stock.ValidTime, dbo.DrugInfo.RetailMoney, "
               "dbo.DrugInfo.TradePrice, dbo.SaleDetail.Sale_ID, dbo.SaleDetail.OutPrice, dbo.SaleDetail.SaleAmount, dbo.Stock.PasselNO, "
               "dbo.Stock.CabinetName, dbo.SaleDetail.SaleTime, dbo.Customer.Name, dbo.UserInfo.UserName FROM dbo.SaleDetail LEFT OUTER "
               "JOIN dbo.DrugInfo ON dbo.SaleDetail.Drug_ID = dbo.DrugInfo.Drug_ID LEFT OUTER JOIN dbo.Stock ON dbo.SaleDetail.Stock_ID = "
               "dbo.Stock.Stock_ID LEFT OUTER JOIN dbo.UserInfo ON dbo.SaleDetail.Oper_ID = dbo.UserInfo.UserID LEFT OUTER JOIN "
               "dbo.Customer ON dbo.SaleDetail.Customer_ID = dbo.Customer.Customer_ID where dbo.SaleDetail.Sale_ID=")
           + Sql::trimmedText(billNumber) + " ORDER BY dbo.DrugInfo.DrugName DESC";
}

double WholesaleCashSale::lineMoney(double amount, double price)
{
    // The lines are posted without a discount (100).
    return BookedLine::of(amount, price, 100).due;
}

double WholesaleCashSale::amountDue(const QList<CashSaleLine> &lines)
{
    // Each line is booked on its own and the sum is rounded to the cent once at the end, the same
    // way recordTotal adds a posted bill's rows.
    double due = 0;
    for (const CashSaleLine &line : lines)
        due += lineMoney(line.amount, line.price);
    return money::cents(due);
}

double WholesaleCashSale::recordTotal(const ResultSet &rows)
{
    // Rows are read by column name, so rows from recordSql serve. An empty set gives 0.
    double total = 0;
    for (int r = 0; r < rows.rowCount(); ++r)
        total += lineMoney(rows.value(r, QStringLiteral("SaleAmount")).toDouble(), rows.value(r, QStringLiteral("OutPrice")).toDouble());
    return money::cents(total);
}

int WholesaleCashSale::pages(int lines, int rowsPerPage)
{
    // A rowsPerPage below 1 counts as 1. The division rounds up: 23 lines at 10 a page give
    // (23+9)/10 = 3 pages, and 0 lines give 0.
    const int rows = std::max(1, rowsPerPage);
    return (lines + rows - 1) / rows;
}

int WholesaleCashSale::fillerRows(int lines, int rowsPerPage)
{
    const int rows = std::max(1, rowsPerPage);
    // The outer modulo makes a full last page need no filler: 23 lines at 10 a page give (10-3)%10
    // = 7, and 20 lines give (10-0)%10 = 0.
    return (rows - lines % rows) % rows;
}

Sql WholesaleCashSale::billCondition(const QueryInput &input)
{
    // Both ends are sent as text in this format, and both are inclusive on SaleTime.
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    // The derived table groups the lines so each distinct bill number, customer name, insurance
    // id, sale time and SaleOnce gives one row, and the filters below apply to those rows.
    Sql condition = Sql(" from(SELECT dbo.SaleDetail.Sale_ID, dbo.Customer.Name,dbo.Customer.InsureID, dbo.SaleDetail.SaleTime,"
                        "dbo.SaleDetail.SaleOnce "
                        "FROM dbo.SaleDetail LEFT OUTER JOIN dbo.Customer ON dbo.SaleDetail.Customer_ID = dbo.Customer.Customer_ID GROUP BY "
                        "dbo.SaleDetail.Sale_ID, dbo.Customer.Name,dbo.Customer.InsureID, dbo.SaleDetail.SaleTime,dbo.SaleDetail.SaleOnce ) "
                        "DERIVEDTBL where SaleTime>=")
                    + Sql::text(input.from.toString(format)) + " and SaleTime<=" + Sql::text(input.to.toString(format));
    // An empty or walk-in customer adds no name filter, so every customer is listed.
    if (!isWalkIn(input.customer))
        condition += Sql(" and Name=") + Sql::trimmedText(input.customer);
    if (!input.billNo.trimmed().isEmpty())
        condition += Sql(" and Sale_ID=") + Sql::trimmedText(input.billNo);
    // All adds no SaleOnce filter. Insured takes the rows with no SaleOnce, and NotInsured takes
    // those with 8.
    if (input.insurance == Insurance::Insured)
        condition += " and SaleOnce is Null";
    else if (input.insurance == Insurance::NotInsured)
        condition += " and SaleOnce=8";
    return condition;
}

Sql WholesaleCashSale::countStatement(const QueryInput &input)
{
    // The count uses the same condition as the list, so counterText can tell when the list's 10000
    // cap has cut rows.
    return Sql("Select Count(*) as t ") + billCondition(input);
}

Sql WholesaleCashSale::billListStatement(const QueryInput &input)
{
    return Sql("select Top 10000 * ") + billCondition(input) + " order by saletime";
}

Sql WholesaleCashSale::billLinesStatement(const QString &billNo, WriteOffs writeOffs)
{
    // The inner join on Stock leaves out lines whose batch row is missing. tmoney comes from
    // BookedLine's expression on the SaleDetail columns.
    Sql sql = Sql("select * from(SELECT dbo.DrugInfo.DrugNo, dbo.SaleDetail.DrugName, dbo.DrugInfo.DrugSpec, dbo.DrugInfo.Manufacturer, "
                  "dbo.DrugInfo.MedicamentType, dbo.DrugInfo.DrugUnit, dbo.Stock.Quality, dbo.Stock.ValidTime, dbo.DrugInfo.RetailMoney, "
                  "dbo.DrugInfo.TradePrice, dbo.SaleDetail.Sale_ID, dbo.SaleDetail.OutPrice, dbo.SaleDetail.SaleAmount, dbo.Stock.PasselNO, "
                  "dbo.Stock.CabinetName, dbo.SaleDetail.SaleTime,dbo.SaleDetail.RT, dbo.Customer.Name, dbo.UserInfo.UserName,")
              + BookedLine::dueExpression("dbo.SaleDetail.")
              + " as tmoney FROM dbo.SaleDetail INNER "
                "JOIN "
                "dbo.Stock ON dbo.SaleDetail.Stock_ID = dbo.Stock.Stock_ID LEFT OUTER JOIN dbo.DrugInfo ON dbo.SaleDetail.Drug_ID = "
                "dbo.DrugInfo.Drug_ID "
                "LEFT OUTER JOIN dbo.UserInfo ON dbo.SaleDetail.Oper_ID = dbo.UserInfo.UserID LEFT OUTER JOIN dbo.Customer ON "
                "dbo.SaleDetail.Customer_ID = dbo.Customer.Customer_ID) DERIVEDTBL where Sale_ID="
              + Sql::trimmedText(billNo);
    // Excluded treats a null RT like 0, so it keeps lines never written off. Included adds no RT
    // filter.
    if (writeOffs == WriteOffs::Excluded)
        sql += " and (RT is Null or RT=0)";
    else if (writeOffs == WriteOffs::Only)
        sql += " and RT=1";
    return sql;
}

QString WholesaleCashSale::counterText(int count, int rowsShown)
{
    // Above 10000 the total count is shown with a note that only the first 10000 rows appear.
    // Otherwise the rows shown are counted.
    if (count > 10000)
        return QStringLiteral("计次:(总)") + QString::number(count) + QStringLiteral(",显示前10000");
    return QStringLiteral("计次:") + QString::number(rowsShown);
}

} // namespace qwn
