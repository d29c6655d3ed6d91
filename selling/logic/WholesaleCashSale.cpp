#include "selling/WholesaleCashSale.h"

#include "common/BillNumber.h"
#include "common/ServerTime.h"
#include "common/TextRoutines.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "wire/ResultSet.h"
#include "money/Money.h"
#include "selling/BookedLine.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace qwn {

namespace {

const QString kCommand = QStringLiteral("CommandQry");
const QString kQuery = QStringLiteral("UserQry");

QString number(double value)
{
    return sqlTextLiteral(generalNumberText(value));
}

} // namespace

WholesaleCashSale::WholesaleCashSale(SocketConnection &connection, QString userId) : m_connection(connection), m_userId(std::move(userId))
{
}

QString WholesaleCashSale::newBillNumber()
{
    return reserveBillNumber(m_connection, prefix(), m_userId);
}

bool WholesaleCashSale::isWalkIn(const QString &customerName)
{
    const QString name = customerName.trimmed();
    return name.isEmpty() || name == walkInCustomer();
}

bool WholesaleCashSale::customerNamed(const QString &name)
{
    return m_connection.query(kQuery, Sql("select * from  Customer where name=") + Sql::text(name)).rowCount() > 0;
}

QString WholesaleCashSale::recordTitle()
{
    const ResultSet para = m_connection.query(kQuery, Sql("select ParaContent from syspara "));
    return para.rowCount() ? para.value(0, 0).toString().trimmed() + QStringLiteral("出库随货记录") : QStringLiteral("药品出库随货记录");
}

CashSaleCheck WholesaleCashSale::checkCheckout(const QList<CashSaleLine> &lines, double due, const QString &cash,
                                               const QString &customerName)
{
    if (lines.isEmpty())
        return {CashSaleCheck::Refused, QStringLiteral("销售列表为空，不能进行结帐操作！"), false};
    double paid = 0;
    if (!readNumberText(cash, &paid))
        return {CashSaleCheck::Refused, QStringLiteral("现金支付不是一个有效数,请重输！"), true};
    if (due <= paid)
        return {};
    if (isWalkIn(customerName))
        return {CashSaleCheck::Refused, QStringLiteral("普通会员，付款金额不足，不能结帐！"), true};
    return {CashSaleCheck::AskOnAccount, QStringLiteral("确定本次挂账:") + generalNumberText(due - paid) + QLatin1Char('?'), false};
}

void WholesaleCashSale::post(const QString &billNumber, const QList<CashSaleLine> &lines, int customerKey, double due, double cash)
{
    const QString today = serverNow(m_connection).date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString bill = sqlTextLiteral(billNumber.trimmed());
    const QString customer = QString::number(std::max(0, customerKey));
    TransactionScope scope(m_connection, kCommand);
    registerReservedBillNumber(m_connection, billNumber.trimmed());
    for (const CashSaleLine &line : lines) {
        const QStringList values = {bill,
                                    sqlTextLiteral(today),
                                    QString::number(line.stockId),
                                    QString::number(line.drugId),
                                    sqlTextLiteral(line.drugName.trimmed()),
                                    number(line.amount),
                                    number(line.inPrice),
                                    number(line.price),
                                    customer,
                                    sqlTextLiteral(m_userId.trimmed()),
                                    QStringLiteral("'100'"),
                                    QStringLiteral("'8'")};
        m_connection.execute(
            kCommand, QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,Inprice,OutPrice,"
                                     "CusTomer_id,Oper_ID,DisCount,SaleOnce) Values (")
                          + values.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    m_connection.execute(
        kCommand, QStringLiteral("Update Stock set InStocktotal=InStocktotal-Sale.AllSaleAmount from (Select Stock_id,SUM(SaleAmount) "
                                 "as AllSaleAmount from SaleDetail where SaleDetail.Sale_id=")
                      + bill + QStringLiteral(" GROUP BY Stock_id) as Sale where Stock.Stock_id=Sale.Stock_id"));
    if (customerKey > 0) {
        m_connection.execute(kCommand,
                             QStringLiteral("Insert into CustomerDetail (SaleTime,Customer_ID,TotalMoney,Discount,Cash,ActionMemo,Oper_ID,"
                                            "Sale_ID) Values(")
                                 + QStringList{sqlTextLiteral(today), customer, generalNumberText(due), QStringLiteral("100"),
                                                generalNumberText(cash), QStringLiteral("'a'"), sqlTextLiteral(m_userId.trimmed()), bill}
                                       .join(QLatin1Char(','))
                                 + QLatin1Char(')'));
        m_connection.execute(kCommand, QStringLiteral("Update Customer Set Consume=Consume+") + generalNumberText(due)
                                           + QStringLiteral("   Where Customer_ID=") + customer);
        if (due > cash)
            m_connection.execute(kCommand, QStringLiteral("Update Customer Set Receive=Receive+") + generalNumberText(due - cash)
                                               + QStringLiteral("   Where Customer_ID=") + customer);
    }
    scope.commit();
}

QString WholesaleCashSale::recordSql(const QString &billNumber)
{
    return QStringLiteral(
               "SELECT dbo.DrugInfo.DrugNo, dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec, dbo.DrugInfo.Manufacturer, "
               "dbo.DrugInfo.MedicamentType, dbo.DrugInfo.DrugUnit, dbo.Stock.Quality, dbo.Stock.ValidTime, dbo.DrugInfo.RetailMoney, "
               "dbo.DrugInfo.TradePrice, dbo.SaleDetail.Sale_ID, dbo.SaleDetail.OutPrice, dbo.SaleDetail.SaleAmount, dbo.Stock.PasselNO, "
               "dbo.Stock.CabinetName, dbo.SaleDetail.SaleTime, dbo.Customer.Name, dbo.UserInfo.UserName FROM dbo.SaleDetail LEFT OUTER "
               "JOIN dbo.DrugInfo ON dbo.SaleDetail.Drug_ID = dbo.DrugInfo.Drug_ID LEFT OUTER JOIN dbo.Stock ON dbo.SaleDetail.Stock_ID = "
               "dbo.Stock.Stock_ID LEFT OUTER JOIN dbo.UserInfo ON dbo.SaleDetail.Oper_ID = dbo.UserInfo.UserID LEFT OUTER JOIN "
               "dbo.Customer ON dbo.SaleDetail.Customer_ID = dbo.Customer.Customer_ID where dbo.SaleDetail.Sale_ID=")
           + sqlTextLiteral(billNumber.trimmed()) + QStringLiteral(" ORDER BY dbo.DrugInfo.DrugName DESC");
}

double WholesaleCashSale::lineMoney(double amount, double price)
{
    // The lines are posted without a discount (100).
    return BookedLine::of(amount, price, 100).due;
}

double WholesaleCashSale::amountDue(const QList<CashSaleLine> &lines)
{
    double due = 0;
    for (const CashSaleLine &line : lines)
        due += lineMoney(line.amount, line.price);
    return money::cents(due);
}

double WholesaleCashSale::recordTotal(const ResultSet &rows)
{
    double total = 0;
    for (int r = 0; r < rows.rowCount(); ++r)
        total += lineMoney(rows.value(r, QStringLiteral("SaleAmount")).toDouble(), rows.value(r, QStringLiteral("OutPrice")).toDouble());
    return money::cents(total);
}

int WholesaleCashSale::pages(int lines, int rowsPerPage)
{
    const int rows = std::max(1, rowsPerPage);
    return (lines + rows - 1) / rows;
}

int WholesaleCashSale::fillerRows(int lines, int rowsPerPage)
{
    const int rows = std::max(1, rowsPerPage);
    return (rows - lines % rows) % rows;
}

QString WholesaleCashSale::billCondition(const QueryInput &input)
{
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    QString condition
        = QStringLiteral(
              " from(SELECT dbo.SaleDetail.Sale_ID, dbo.Customer.Name,dbo.Customer.InsureID, dbo.SaleDetail.SaleTime,"
              "dbo.SaleDetail.SaleOnce "
              "FROM dbo.SaleDetail LEFT OUTER JOIN dbo.Customer ON dbo.SaleDetail.Customer_ID = dbo.Customer.Customer_ID GROUP BY "
              "dbo.SaleDetail.Sale_ID, dbo.Customer.Name,dbo.Customer.InsureID, dbo.SaleDetail.SaleTime,dbo.SaleDetail.SaleOnce ) "
              "DERIVEDTBL where SaleTime>=")
          + sqlTextLiteral(input.from.toString(format)) + QStringLiteral(" and SaleTime<=") + sqlTextLiteral(input.to.toString(format));
    if (!isWalkIn(input.customer))
        condition += QStringLiteral(" and Name=") + sqlTextLiteral(input.customer.trimmed());
    if (!input.billNo.trimmed().isEmpty())
        condition += QStringLiteral(" and Sale_ID=") + sqlTextLiteral(input.billNo.trimmed());
    if (input.insurance == Insurance::Insured)
        condition += QStringLiteral(" and SaleOnce is Null");
    else if (input.insurance == Insurance::NotInsured)
        condition += QStringLiteral(" and SaleOnce=8");
    return condition;
}

QString WholesaleCashSale::countSql(const QueryInput &input)
{
    return QStringLiteral("Select Count(*) as t ") + billCondition(input);
}

QString WholesaleCashSale::billListSql(const QueryInput &input)
{
    return QStringLiteral("select Top 10000 * ") + billCondition(input) + QStringLiteral(" order by saletime");
}

QString WholesaleCashSale::billLinesSql(const QString &billNo, WriteOffs writeOffs)
{
    QString sql
        = QStringLiteral(
              "select * from(SELECT dbo.DrugInfo.DrugNo, dbo.SaleDetail.DrugName, dbo.DrugInfo.DrugSpec, dbo.DrugInfo.Manufacturer, "
              "dbo.DrugInfo.MedicamentType, dbo.DrugInfo.DrugUnit, dbo.Stock.Quality, dbo.Stock.ValidTime, dbo.DrugInfo.RetailMoney, "
              "dbo.DrugInfo.TradePrice, dbo.SaleDetail.Sale_ID, dbo.SaleDetail.OutPrice, dbo.SaleDetail.SaleAmount, dbo.Stock.PasselNO, "
              "dbo.Stock.CabinetName, dbo.SaleDetail.SaleTime,dbo.SaleDetail.RT, dbo.Customer.Name, dbo.UserInfo.UserName,")
          + BookedLine::dueSql(QStringLiteral("dbo.SaleDetail."))
          + QStringLiteral(" as tmoney FROM dbo.SaleDetail INNER "
              "JOIN "
              "dbo.Stock ON dbo.SaleDetail.Stock_ID = dbo.Stock.Stock_ID LEFT OUTER JOIN dbo.DrugInfo ON dbo.SaleDetail.Drug_ID = "
              "dbo.DrugInfo.Drug_ID "
              "LEFT OUTER JOIN dbo.UserInfo ON dbo.SaleDetail.Oper_ID = dbo.UserInfo.UserID LEFT OUTER JOIN dbo.Customer ON "
              "dbo.SaleDetail.Customer_ID = dbo.Customer.Customer_ID) DERIVEDTBL where Sale_ID=")
          + sqlTextLiteral(billNo.trimmed());
    if (writeOffs == WriteOffs::Excluded)
        sql += QStringLiteral(" and (RT is Null or RT=0)");
    else if (writeOffs == WriteOffs::Only)
        sql += QStringLiteral(" and RT=1");
    return sql;
}

QString WholesaleCashSale::counterText(int count, int rowsShown)
{
    if (count > 10000)
        return QStringLiteral("计次:(总)") + QString::number(count) + QStringLiteral(",显示前10000");
    return QStringLiteral("计次:") + QString::number(rowsShown);
}

} // namespace qwn
