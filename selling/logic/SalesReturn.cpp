#include "selling/SalesReturn.h"

#include "common/BillNumber.h"
#include "common/ServerTime.h"
#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "money/Money.h"
#include "selling/RetailTill.h"

#include <cmath>
#include <utility>

namespace qwn {

namespace {

const QString kQuery = QStringLiteral("UserQry");
const QString kCommand = QStringLiteral("CommandQry");
const QString kReturnedMeanwhile = QStringLiteral("此销售记录已经退货，不能重复退货！");

int key(const ResultSet &rows, int row, const char *column)
{
    return rows.value(row, QLatin1String(column)).toInt();
}

QString day(const QDate &date)
{
    return dateLiteral(date);
}

QString dateTime(const QDateTime &value)
{
    return value.isValid() ? sqlTextLiteral(value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))) : QStringLiteral("NULL");
}

bool chosen(const QString &filter)
{
    const QString t = filter.trimmed();
    return !t.isEmpty() && t != QStringLiteral("全部");
}

} // namespace

SoldLine SoldLine::fromResult(const ResultSet &rows, int row)
{
    SoldLine l;
    l.autoIndex = key(rows, row, "AutoIndex");
    l.saleId = resultText(rows, row, "Sale_id");
    l.saleTime = dateTimeFromServerValue(rows.value(row, QStringLiteral("ST")));
    l.stockId = key(rows, row, "Stock_Id");
    l.partStockId = key(rows, row, "PartStock_ID");
    l.drugId = key(rows, row, "Drug_ID");
    l.drugName = resultText(rows, row, "DrugName");
    l.drugSpec = resultText(rows, row, "DrugSpec");
    l.saleAmount = resultNumber(rows, row, "SaleAmount");
    l.inPrice = resultNumber(rows, row, "InPrice");
    l.outPrice = resultNumber(rows, row, "OutPrice");
    l.discount = resultNumber(rows, row, "Discount");
    l.customerId = key(rows, row, "Customer_ID");
    l.customerName = resultText(rows, row, "CustomerName");
    l.saleOnce = resultText(rows, row, "SaleOnce");
    l.producingArea = resultText(rows, row, "ProducingArea");
    l.manufacturer = resultText(rows, row, "Manufacturer");
    l.passNo = resultText(rows, row, "PassNo");
    l.passelNo = resultText(rows, row, "PasselNo");
    l.validTime = rows.value(row, QStringLiteral("ValidTime"));
    l.cashierName = resultText(rows, row, "UserName");
    return l;
}

SoldPart SoldPart::fromResult(const ResultSet &rows, int row)
{
    SoldPart p;
    p.autoIndex = key(rows, row, "AutoIndex");
    p.saleTime = dateTimeFromServerValue(rows.value(row, QStringLiteral("SaleTime")));
    p.stockId = key(rows, row, "Stock_ID");
    p.partId = key(rows, row, "Part_ID");
    p.drugName = resultText(rows, row, "DrugName");
    p.partName = resultText(rows, row, "PartName");
    p.partSpec = resultText(rows, row, "PartSpec");
    p.saleAmount = resultNumber(rows, row, "SaleAmount");
    p.inPrice = resultNumber(rows, row, "InPrice");
    p.outPrice = resultNumber(rows, row, "OutPrice");
    p.discount = resultNumber(rows, row, "Discount");
    p.customerId = key(rows, row, "Customer_ID");
    return p;
}

SalesReturn::SalesReturn(SocketConnection &connection, QString userId, QString userName)
    : m_connection(connection), m_userId(std::move(userId)), m_userName(std::move(userName))
{
}

QString SalesReturn::startReturnBill()
{
    m_returnBillNo = reserveBillNumber(m_connection, QStringLiteral("TL"), m_userId);
    return m_returnBillNo;
}

QString SalesReturn::searchSql(SaleSearch type, const QString &typed, const QDate &from, const QDate &to, const QString &likePrefix)
{
    const QString t = typed.trimmed();
    // ST is the sale line's own time, which the index by time serves; the view's SaleTime is its
    // day as text and would be computed for every line of the table.
    QString sql = QStringLiteral("Select top 1000 * from viewSaleRetail2  where ST>=") + day(from) + QStringLiteral(" and ST<")
        + day(to.addDays(1)) + QStringLiteral(" and SaleAmount>0");
    switch (type) {
    case SaleSearch::PinYin:
        return sql + QStringLiteral(" and Upper(PY_Code) like ") + likeStartLiteral(t.toUpper(), likePrefix.trimmed())
            + QStringLiteral(" and (Rt is Null or Rt=0)");
    case SaleSearch::BarCode:
        return sql + QStringLiteral(" and Item_Code=") + sqlTextLiteral(t) + QStringLiteral(" and (Rt is Null or Rt=0)");
    case SaleSearch::DrugNo:
        return sql + QStringLiteral(" and DrugNo like ") + likeStartLiteral(t) + QStringLiteral(" and (Rt is Null or Rt=0)");
    case SaleSearch::DrugName:
        return sql + QStringLiteral(" and Upper(DrugName) like ") + likeStartLiteral(t)
            + QStringLiteral(" and (Rt is Null or Rt=0)");
    case SaleSearch::BillNo:
        // Bill numbers compare without regard to case, so the index by bill number serves both.
        return sql + QStringLiteral(" and (Sale_ID=") + sqlTextLiteral(t.toUpper()) + QStringLiteral(" or Sale_ID=")
            + sqlTextLiteral(QStringLiteral("LS") + t.toUpper()) + QStringLiteral(") and (Rt is Null or Rt=0)");
    }
    return sql;
}

QString SalesReturn::daySql(const QDate &date)
{
    return QStringLiteral("Select * from viewSaleRetail2  where ST>=") + day(date) + QStringLiteral(" and ST<")
        + day(date.addDays(1)) + QStringLiteral("  and SaleAmount>0 and (Rt is Null or Rt=0)");
}

QString SalesReturn::supplierSql(const QDate &date, const QString &supplier)
{
    return QStringLiteral("Select * from viewSaleRetail Where SaleAmount>0 and ST>=") + day(date) + QStringLiteral(" and ST<")
        + day(date.addDays(1)) + QStringLiteral(" and Name=")
        + sqlTextLiteral(supplier.trimmed()) + QStringLiteral(" and (Rt is Null or Rt=0)");
}

QString SalesReturn::splitListSql(const QDate &date, const QString &pinyin, const QString &drugNo)
{
    QString condition;
    if (!drugNo.trimmed().isEmpty())
        condition = QStringLiteral(" and DrugNo=") + sqlTextLiteral(drugNo.trimmed());
    else if (!pinyin.trimmed().isEmpty())
        condition = QStringLiteral(" and Upper(PY_Code) like ") + likeStartLiteral(pinyin.trimmed().toUpper());
    return QStringLiteral("Select * from ViewPartSaleDetail Where SaleAmount>0 and SaleTime>=")
        + sqlTextLiteral(date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")) + QStringLiteral(" and SaleTime<=")
        + sqlTextLiteral(date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")) + condition
        + QStringLiteral(" and (Rt is Null or Rt=0)");
}

QString SalesReturn::recordQuerySql(const ReturnRecordQuery &q)
{
    QString sql
        = QStringLiteral("Select * from DrugRT Where RTDate>=") + dateTime(q.from) + QStringLiteral(" and RTDate<=") + dateTime(q.to);
    // Whole days of sales: the last day's sales after midnight belong to it.
    if (q.bySaleDate)
        sql += QStringLiteral(" and SaleDate>=") + day(q.saleFrom) + QStringLiteral(" and SaleDate<") + day(q.saleTo.addDays(1));
    if (chosen(q.cashier))
        sql += QStringLiteral(" and OpUserName=") + sqlTextLiteral(q.cashier.trimmed());
    if (chosen(q.operatorName))
        sql += QStringLiteral(" and UserName=") + sqlTextLiteral(q.operatorName.trimmed());
    if (!q.reason.trimmed().isEmpty())
        sql += QStringLiteral(" and RTCase like") + likeStartLiteral(q.reason.trimmed());
    if (!q.customer.trimmed().isEmpty())
        sql += QStringLiteral(" and CustomerName=") + sqlTextLiteral(q.customer.trimmed());
    if (!q.drugName.trimmed().isEmpty())
        sql += QStringLiteral(" and DrugName like ") + likeStartLiteral(q.drugName.trimmed());
    return sql + QStringLiteral(" order by RTDate");
}

ResultSet SalesReturn::run(const QString &sql)
{
    return m_connection.query(kQuery, sql);
}

bool SalesReturn::isWholeReturn(double quantity, double saleAmount)
{
    return std::abs(quantity - saleAmount) < 0.0000001;
}

double SalesReturn::returnQuantity(const QString &typed, double saleAmount, bool limitedBySale)
{
    const std::optional<double> quantity = typedNumber(typed);
    if (!quantity)
        throw DataError(QStringLiteral("输入的不是一个有效的数量,请重输!"));
    if (*quantity <= 0)
        throw DataError(QStringLiteral("退货数量必须大于零！"));
    if (limitedBySale && *quantity > saleAmount + 0.0000001)
        throw DataError(QStringLiteral("退货数不能大于销售数！"));
    return *quantity;
}

double SalesReturn::refund(double discount, double quantity, double price)
{
    return money::cents(discount * quantity * price * 0.01);
}

QString SalesReturn::refuseWhole(const WholeReturnInput &input)
{
    if (input.returnOp.trimmed().isEmpty())
        return QStringLiteral("请选择退现金操作员！");
    if (input.line.saleOnce != QLatin1String("8"))
        return QStringLiteral("医保销售的药品只能在<医保销售退货>中插入医保卡进行退货！");
    return QString();
}

// Long: the statements of one transaction in the order they run, each after the check it depends on.
void SalesReturn::returnWhole(const WholeReturnInput &input)
{
    const SoldLine &line = input.line;
    if (const QString refusal = refuseWhole(input); !refusal.isEmpty())
        throw DataError(refusal);
    const double quantity = returnQuantity(input.quantity, line.saleAmount, true);
    const double money = refund(line.discount, quantity, line.outPrice);
    const QString returnOp = sqlTextLiteral(input.returnOp.trimmed());
    const QString bill = sqlTextLiteral(m_returnBillNo);

    TransactionScope scope(m_connection, kCommand);
    // The mark comes first and only while the line is still returnable: of two workstations
    // returning one line, the second changes no row and writes nothing.
    const qint64 marked = m_connection.execute(
        kCommand,
        QStringLiteral("Update SaleDetail set rt=") + (isWholeReturn(quantity, line.saleAmount) ? QStringLiteral("2") : QStringLiteral("3"))
            + QStringLiteral(" Where AutoIndex=") + QString::number(line.autoIndex) + QStringLiteral(" and (Rt is Null or Rt=0)"));
    if (marked == 0)
        throw DataError(kReturnedMeanwhile);
    QStringList statements;
    if (line.partStockId > 0)
        statements << QStringLiteral("Update PartStockinfo set StockAmount=StockAmount+") + numberLiteral(quantity)
                          + QStringLiteral(" Where AutoIndex=") + QString::number(line.partStockId);
    else
        statements << QStringLiteral("Update Stock set InStocktotal=InStocktotal+") + numberLiteral(quantity)
                          + QStringLiteral(" Where Stock_id=") + QString::number(line.stockId);
    statements << QStringLiteral(
                      "Insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,InPrice,OutPrice,Customer_ID,"
                      "Oper_ID,Discount,Rt,SaleOnce,PartStock_ID) Values (")
                      + QStringList{bill,
                                     QStringLiteral("getdate()"),
                                     QString::number(line.stockId),
                                     QString::number(line.drugId),
                                     sqlTextLiteral(line.drugName),
                                     numberLiteral(-quantity),
                                     numberLiteral(line.inPrice),
                                     numberLiteral(line.outPrice),
                                     QString::number(line.customerId),
                                     returnOp,
                                     numberLiteral(line.discount),
                                     QStringLiteral("1"),
                                     QStringLiteral("'8'"),
                                     keyOrNull(line.partStockId)}
                            .join(QLatin1Char(','))
                      + QLatin1Char(')');
    if (line.customerId != 0) {
        // The ledger row of a return is negative, as the return till writes it, so the member's
        // consumption list and a deletion of the line count it as money going back.
        const QString customer = QString::number(line.customerId);
        statements << QStringLiteral(
                          "Insert into CustomerDetail (SaleTime,Customer_ID,TotalMoney,Discount,Cash,ActionMemo,Oper_ID,Sale_ID) "
                          "Values(getdate(),")
                          + QStringList{customer,
                                         numberLiteral(-money),
                                         numberLiteral(line.discount),
                                         numberLiteral(money),
                                         QStringLiteral("'R'"),
                                         returnOp,
                                         bill}
                                .join(QLatin1Char(','))
                          + QLatin1Char(')')
                   << QStringLiteral("Update Customer Set Consume=Consume-") + numberLiteral(money)
                          + QStringLiteral("   Where Customer_ID=") + customer;
    }
    if (line.partStockId > 0)
        statements << QStringLiteral("Insert into PartSaleDetail (Sale_ID,SaleTime,Stock_ID,Part_ID,DrugName,SaleAmount,InPrice,OutPrice,"
                                     "Customer_ID,Oper_ID,Discount,SaleOnce) Values (")
                + QStringList{bill,
                              QStringLiteral("getdate()"),
                              QString::number(line.stockId),
                              QString::number(line.partStockId),
                              sqlTextLiteral(line.drugName),
                              numberLiteral(-quantity),
                              numberLiteral(line.inPrice),
                              numberLiteral(line.outPrice),
                              QString::number(line.customerId),
                              returnOp,
                              numberLiteral(line.discount),
                              QStringLiteral("'8'")}
                      .join(QLatin1Char(','))
                + QLatin1Char(')');
    statements << QStringLiteral("Delete SaleDetail Where SaleAmount=0 and Sale_ID=") + bill;
    const QString validTime = line.validTime.isNull() ? QStringLiteral("NULL") : dateTime(dateTimeFromServerValue(line.validTime));
    statements << QStringLiteral(
                      "Insert Into DrugRT (RTDate,SaleDate,DrugName,DrugSpec,RtAmount,OutPrice,RtMoney,UserName,rtCase,OpUserName,"
                      "ProducingArea,CustomerName,PassNo,PasselNo,ValidTime) Values (")
                      + QStringList{QStringLiteral("getdate()"),
                                     dateTime(line.saleTime),
                                     sqlTextLiteral(line.drugName),
                                     sqlTextLiteral(line.drugSpec),
                                     numberLiteral(quantity),
                                     numberLiteral(line.outPrice),
                                     numberLiteral(money),
                                     sqlTextLiteral(m_userName.trimmed()),
                                     sqlTextLiteral(input.reason.trimmed()),
                                     sqlTextLiteral(line.cashierName),
                                     sqlTextLiteral(line.producingArea.isEmpty() ? line.manufacturer : line.producingArea),
                                     sqlTextLiteral(line.customerName),
                                     sqlTextLiteral(line.passNo),
                                     sqlTextLiteral(line.passelNo),
                                     validTime}
                            .join(QLatin1Char(','))
                      + QLatin1Char(')');
    for (const QString &statement : std::as_const(statements))
        m_connection.execute(kCommand, statement);
    scope.commit();
}

void SalesReturn::returnSplit(const SplitReturnInput &input)
{
    const SoldPart &line = input.line;
    const double quantity = returnQuantity(input.quantity, line.saleAmount, false);
    const double money = refund(line.discount, quantity, line.outPrice);

    TransactionScope scope(m_connection, kCommand);
    const qint64 marked
        = m_connection.execute(kCommand, QStringLiteral("Update PartSaleDetail set Rt=2 Where AutoIndex=") + QString::number(line.autoIndex)
                                             + QStringLiteral(" and (Rt is Null or Rt=0)"));
    if (marked == 0)
        throw DataError(kReturnedMeanwhile);
    const QStringList statements = {
        QStringLiteral("Update PartStockinfo set StockAmount=StockAmount+") + numberLiteral(quantity) + QStringLiteral(" Where AutoIndex=")
            + QString::number(line.partId),
        QStringLiteral(
            "Insert into PartSaleDetail (Sale_ID,SaleTime,Stock_ID,Part_ID,DrugName,SaleAmount,InPrice,OutPrice,Customer_ID,Oper_ID,"
            "Discount,SaleOnce,Rt) Values (")
            + QStringList{QStringLiteral("'TL000'"), QStringLiteral("getdate()"), QString::number(line.stockId),
                           QString::number(line.partId), sqlTextLiteral(line.drugName), numberLiteral(-quantity),
                           numberLiteral(line.inPrice), numberLiteral(line.outPrice), QString::number(line.customerId),
                           sqlTextLiteral(m_userId.trimmed()), numberLiteral(line.discount), QStringLiteral("'8'"), QStringLiteral("1")}
                  .join(QLatin1Char(','))
            + QLatin1Char(')'),
        // The returned line's own sale time, so the record names the sale it undoes.
        QStringLiteral("Insert Into DrugRT (RTDate,SaleDate,DrugName,DrugSpec,RtAmount,OutPrice,RtMoney,UserName,rtCase) Values (")
            + QStringList{dateTime(input.returnTime), dateTime(line.saleTime), sqlTextLiteral(line.partName),
                           sqlTextLiteral(line.partSpec), numberLiteral(quantity), numberLiteral(line.outPrice), numberLiteral(money),
                           sqlTextLiteral(m_userName.trimmed()), sqlTextLiteral(input.reason.trimmed())}
                  .join(QLatin1Char(','))
            + QLatin1Char(')'),
    };
    for (const QString &statement : statements)
        m_connection.execute(kCommand, statement);
    scope.commit();
}

} // namespace qwn
