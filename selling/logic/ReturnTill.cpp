#include "selling/ReturnTill.h"

#include "common/BillNumber.h"
#include "common/MoneyValue.h"
#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "money/Money.h"

#include <utility>

namespace qwn {

namespace {

const QString kQuery = QStringLiteral("UserQry");
const QString kCommand = QStringLiteral("CommandQry");

} // namespace

ReturnTill::ReturnTill(SocketConnection &connection, QString userId)
    : RetailTill(connection, std::move(userId)), m_openedOn(QDate::currentDate())
{
}

QString ReturnTill::startBill()
{
    m_billNo = reserveBillNumber(m_connection, QStringLiteral("TS"), m_userId);
    return m_billNo;
}

QString ReturnTill::lookUpSql(StockLookUp kind, const QString &typed, const QString &cabinetFilter, const QString &likePrefix,
                              const QDate &validAfter)
{
    const QString t = typed.trimmed();
    const QString valid = QStringLiteral("ValidTime>'") + validAfter.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("'");
    QString sql;
    switch (kind) {
    case StockLookUp::PinYin:
        sql = QStringLiteral("Select top 200 * from viewStock Where ") + valid
            + QStringLiteral(" and InStockTotal>=0 and IsChecked='1' and Upper(PY_Code) like ")
            + likeStartLiteral(t.toUpper(), likePrefix.trimmed());
        break;
    case StockLookUp::BarCode:
        sql = QStringLiteral("Select * from viewStock Where ") + valid + QStringLiteral(" and InStockTotal>=0 and IsChecked='1' and Item_Code=")
            + sqlTextLiteral(t);
        break;
    case StockLookUp::DrugNo:
        // The fallback of the bar-code box finds a batch of any validity, so that taking an
        // expired one can say why it is refused.
        sql = QStringLiteral("Select * from viewStock Where InStockTotal>=0 and IsChecked='1' and DrugNo=") + sqlTextLiteral(t);
        break;
    case StockLookUp::DrugName:
        sql = QStringLiteral("Select * from viewStock Where ") + valid + QStringLiteral(" and  InStockTotal>=0 and IsChecked='1' and DrugName like ")
            + likeStartLiteral(t);
        break;
    }
    if (cabinetFilter != QLatin1String("0") && !cabinetFilter.isEmpty())
        sql += QStringLiteral(" and ( Cabinet_ID=") + cabinetFilter + QStringLiteral(")");
    return sql + QStringLiteral(" Order by DrugName,ValidTime");
}

ResultSet ReturnTill::lookUp(StockLookUp kind, const QString &typed, const QString &cabinetFilter, const QString &likePrefix,
                             DrugNoMatch)
{
    return m_connection.query(kQuery, lookUpSql(kind, typed, cabinetFilter, likePrefix, m_openedOn));
}

QString ReturnTill::refuseStockRow(const StockRow &row, const QDateTime &now)
{
    if (expiredAt(row.validTime, now))
        return QStringLiteral("此药品已经过期不能作销售退货处理！");
    return QString();
}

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
    const std::optional<double> amount = typedNumber(quantity);
    if (!amount)
        throw DataError(QStringLiteral("数量输入的不是一个有效数量，请重输！"));
    const QStringList values = {
        sqlTextLiteral(m_billNo),
        QStringLiteral("getdate()"),
        QString::number(row.stockId),
        QString::number(row.drugId),
        sqlTextLiteral(row.manufacturer),
        sqlTextLiteral(row.drugSpec),
        numberLiteral(*amount),
        numberLiteral(row.inPrice),
        numberLiteral(prices.outPrice),
        QString::number(customerId),
        sqlTextLiteral(m_userId.trimmed()),
        sqlTextLiteral(row.drugName),
        numberLiteral(prices.discount),
        numberLiteral(prices.outPrice2),
        numberLiteral(prices.outPriceTemp),
        QStringLiteral("'8'"),
    };
    m_connection.execute(kCommand,
                         QStringLiteral("Insert into saleTemp (sale_ID,SaleTime,Stock_ID,Drug_ID,Manufacturer,DrugSpec,SaleAmount,Inprice,"
                                        "OutPrice,CusTomer_ID,Oper_ID,DrugName,Discount,OutPrice2,OutPriceTemp,SaleOnce) Values(")
                             + values.join(QLatin1Char(',')) + QLatin1Char(')'));
}

ResultSet ReturnTill::billLines()
{
    return m_connection.query(kQuery, QStringLiteral("Select * from ViewsaleTemp Where Sale_ID=") + sqlTextLiteral(m_billNo)
                                          + QStringLiteral(" and (Part_ID is Null or Part_ID>1) order by temp_id"));
}

QString ReturnTill::checkout(const CheckoutInput &input)
{
    const double discount = input.discountRate;
    const double due = input.totalAfter;
    const double cash = input.cash;
    const QString bill = sqlTextLiteral(m_billNo);

    QStringList statements = {
        QStringLiteral("Update SaleTemp set SaleTime=getdate() Where Sale_id=") + bill + QStringLiteral(" and (Part_ID is null or Part_ID>1)"),
        QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,Inprice,OutPrice,CusTomer_id,"
                       "Oper_ID,DisCount,Rt)Select Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,Inprice,OutPrice,"
                       "CusTomer_id,Oper_ID,DisCount,Rt from SaleTemp Where Sale_id=")
            + bill + QStringLiteral(" and  Part_ID is Null"),
        QStringLiteral("Update SaleDetail set SaleAmount=-SaleAmount,Rt=1 where Sale_id=") + bill,
        QStringLiteral("Update Stock set InStocktotal=InStocktotal+Sale.AllSaleAmount from (Select Stock_id,SUM(SaleAmount) as AllSaleAmount "
                       "from SaleTemp where SaleTemp.Sale_id=")
            + bill + QStringLiteral(" and Part_ID is Null GROUP BY Stock_id) as Sale where Stock.Stock_id=Sale.Stock_id"),
        QStringLiteral("Delete from SaleTemp Where Sale_id=") + bill + QStringLiteral(" and (Part_ID is null or Part_ID>1)"),
    };
    if (input.member) {
        const QString customer = QString::number(input.customerId);
        statements << QStringLiteral("Insert into CustomerDetail (SaleTime,Customer_ID,TotalMoney,Discount,Cash,ActionMemo,Oper_ID,Sale_ID) "
                                     "Values(getdate(),")
                          + QStringList{customer, money::sqlText(-due), numberLiteral(discount), money::sqlText(cash), QStringLiteral("'a'"), sqlTextLiteral(m_userId), bill}
                                .join(QLatin1Char(','))
                          + QLatin1Char(')')
                   << QStringLiteral("Update Customer Set Consume=Consume-") + money::sqlText(due) + QStringLiteral("   Where Customer_ID=") + customer;
        if (cash < due)
            statements << QStringLiteral("Update Customer Set Receive=Receive-") + money::sqlText(money::onAccount(cash, due))
                              + QStringLiteral("   Where Customer_ID=") + customer;
    }

    TransactionScope scope(m_connection, kCommand);
    registerForCheckout(bill);
    for (const QString &statement : std::as_const(statements))
        m_connection.execute(kCommand, statement);
    scope.commit();
    return QString();
}

bool ReturnTill::isSaleBill(const QString &billNo)
{
    return reprintSums(billNo).first > 0;
}

} // namespace qwn
