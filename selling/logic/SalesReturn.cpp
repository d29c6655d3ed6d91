/*
 * Returns lines of past retail sales. The search statements list sold lines that still count as
 * unreturned (SaleAmount>0, Rt null or 0) from viewSaleRetail2, viewSaleRetail and
 * ViewPartSaleDetail, and return records from DrugRT. The window reads rows into SoldLine or
 * SoldPart and posts them through returnWhole or returnSplit, each in one transaction. Both first
 * mark the sold row with an update that only changes an unreturned row and throw when none
 * changed, so a line is returned once. returnWhole writes under m_returnBillNo, so startReturnBill
 * must run first; returnSplit writes a fixed bill number.
 */
#include "selling/SalesReturn.h"

#include "common/BillNumber.h"
#include "common/ServerTime.h"
#include "common/ResultValues.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "money/Money.h"
#include "selling/MemberBalances.h"
#include "selling/RetailTill.h"

#include <cmath>
#include <utility>

namespace qwn {

namespace {

const QString kQuery = QStringLiteral("UserQry");
const QString kCommand = QStringLiteral("CommandQry");
// Thrown when the mark finds the line already returned, for example by another workstation in
// between.
const QString kReturnedMeanwhile = QStringLiteral("此销售记录已经退货，不能重复退货！");

// Keys read as int; callers treat 0 as none, e.g. partStockId 0 means a whole-pack line and
// customerId 0 no member.
int key(const ResultSet &rows, int row, const char *column)
{
    return rows.value(row, QLatin1String(column)).toInt();
}

// A moment with its time written out even at midnight (the return record's columns hold it so).
Sql dateTime(const QDateTime &value)
{
    // An invalid moment is written as NULL.
    return value.isValid() ? Sql::momentWithTime(value) : Sql::null();
}

// A blank filter or "全部" adds no condition.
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
    // Kept as the server's raw value so returnWhole can tell a missing validity date (NULL) from a
    // real one.
    l.validTime = rows.value(row, QStringLiteral("ValidTime"));
    l.cashierName = resultText(rows, row, "UserName");
    return l;
}

SoldPart SoldPart::fromResult(const ResultSet &rows, int row)
{
    SoldPart p;
    p.autoIndex = key(rows, row, "AutoIndex");
    // A split part's time comes from SaleTime, while a whole-pack line reads ST.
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
    // Return bills take the "TL" prefix, in contrast to the return till's "TS".
    m_returnBillNo = reserveBillNumber(m_connection, QStringLiteral("TL"), m_userId);
    return m_returnBillNo;
}

Sql SalesReturn::searchStatement(SaleSearch type, const QString &typed, const QDate &from, const QDate &to, const QString &likePrefix)
{
    const QString t = typed.trimmed();
    // ST is the sale line's own time, which the index by time serves; the view's SaleTime is its
    // day as text and would be computed for every line of the table.
    const Sql sql = Sql("Select top 1000 * from viewSaleRetail2  where ST>=") + Sql::day(from) + " and ST<" + Sql::day(to.addDays(1))
                    + " and SaleAmount>0";
    switch (type) {
    case SaleSearch::PinYin:
        return sql + " and Upper(PY_Code) like " + Sql::likeTypedStart(t.toUpper(), likePrefix.trimmed()) + " and (Rt is Null or Rt=0)";
    case SaleSearch::BarCode:
        return sql + " and Item_Code=" + Sql::text(t) + " and (Rt is Null or Rt=0)";
    case SaleSearch::DrugNo:
        return sql + " and DrugNo like " + Sql::likeTypedStart(t) + " and (Rt is Null or Rt=0)";
    case SaleSearch::DrugName:
        return sql + " and Upper(DrugName) like " + Sql::likeTypedStart(t) + " and (Rt is Null or Rt=0)";
    case SaleSearch::BillNo:
        // Bill numbers compare without regard to case, so the index by bill number serves both.
        return sql + " and (Sale_ID=" + Sql::text(t.toUpper()) + " or Sale_ID=" + Sql::text(QStringLiteral("LS") + t.toUpper())
               + ") and (Rt is Null or Rt=0)";
    }
    // Reached only for a value outside the enum; it then has no Rt condition.
    return sql;
}

Sql SalesReturn::dayStatement(const QDate &date)
{
    // One day's unreturned sales with no row cap.
    return Sql("Select * from viewSaleRetail2  where ST>=") + Sql::day(date) + " and ST<" + Sql::day(date.addDays(1))
           + "  and SaleAmount>0 and (Rt is Null or Rt=0)";
}

Sql SalesReturn::supplierSql(const QDate &date, const QString &supplier)
{
    // Reads viewSaleRetail rather than viewSaleRetail2 and filters on Name equal to the trimmed
    // supplier text.
    return Sql("Select * from viewSaleRetail Where SaleAmount>0 and ST>=") + Sql::day(date) + " and ST<" + Sql::day(date.addDays(1))
           + " and Name=" + Sql::trimmedText(supplier) + " and (Rt is Null or Rt=0)";
}

Sql SalesReturn::splitListSql(const QDate &date, const QString &pinyin, const QString &drugNo)
{
    Sql condition;
    // A drug number wins over pinyin; with both blank the whole day is listed.
    if (!drugNo.trimmed().isEmpty())
        condition = Sql(" and DrugNo=") + Sql::trimmedText(drugNo);
    else if (!pinyin.trimmed().isEmpty())
        condition = Sql(" and Upper(PY_Code) like ") + Sql::likeTypedStart(pinyin.trimmed().toUpper());
    // Moments from 00:00:00 to 23:59:59 of the day, both ends included.
    return Sql("Select * from ViewPartSaleDetail Where SaleAmount>0 and SaleTime>=") + dateTime(QDateTime(date, QTime(0, 0)))
           + " and SaleTime<=" + dateTime(QDateTime(date, QTime(23, 59, 59))) + condition + " and (Rt is Null or Rt=0)";
}

Sql SalesReturn::recordQuerySql(const ReturnRecordQuery &q)
{
    // Both return-date bounds are inclusive, written with their times.
    Sql sql = Sql("Select * from DrugRT Where RTDate>=") + dateTime(q.from) + " and RTDate<=" + dateTime(q.to);
    // Whole days of sales: the last day's sales after midnight belong to it.
    if (q.bySaleDate)
        sql += Sql(" and SaleDate>=") + Sql::day(q.saleFrom) + " and SaleDate<" + Sql::day(q.saleTo.addDays(1));
    if (chosen(q.cashier))
        sql += Sql(" and OpUserName=") + Sql::trimmedText(q.cashier);
    if (chosen(q.operatorName))
        sql += Sql(" and UserName=") + Sql::trimmedText(q.operatorName);
    if (!q.reason.trimmed().isEmpty())
        sql += Sql(" and RTCase like") + Sql::likeTypedStart(q.reason.trimmed());
    if (!q.customer.trimmed().isEmpty())
        sql += Sql(" and CustomerName=") + Sql::trimmedText(q.customer);
    if (!q.drugName.trimmed().isEmpty())
        sql += Sql(" and DrugName like ") + Sql::likeTypedStart(q.drugName.trimmed());
    return sql + " order by RTDate";
}

ResultSet SalesReturn::run(const Sql &sql)
{
    return m_connection.query(kQuery, sql);
}

// Equal within 1e-7: a typed 2 against a sold 2.00000001 counts as a whole return.
bool SalesReturn::isWholeReturn(double quantity, double saleAmount)
{
    return std::abs(quantity - saleAmount) < 0.0000001;
}

// Checks in order: a number, above zero, then not above the sale amount by more than 1e-7 when
// limitedBySale. Example: sold 3, typed 3.00000001 passes, typed 3.1 is refused.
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

// The discount is a percent: discount 90, quantity 2, price 12.5 gives 90×2×12.5×0.01 = 22.5,
// passed through money::cents.
double SalesReturn::refund(double discount, double quantity, double price)
{
    return money::cents(discount * quantity * price * 0.01);
}

// An operator must be chosen first; then only a line with SaleOnce '8' may be returned here, any
// other goes to the other return window.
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
    const Sql returnOp = Sql::trimmedText(input.returnOp);
    const Sql bill = Sql::text(m_returnBillNo);

    TransactionScope scope(m_connection, kCommand);
    // The mark comes first and only while the line is still returnable: of two workstations
    // returning one line, the second changes no row and writes nothing.
    const qint64 marked = m_connection.execute(kCommand, Sql("Update SaleDetail set rt=")
                                                             + (isWholeReturn(quantity, line.saleAmount) ? Sql("2") : Sql("3"))
                                                             + " Where AutoIndex=" + Sql::key(line.autoIndex) + " and (Rt is Null or Rt=0)");
    if (marked == 0)
        throw DataError(kReturnedMeanwhile);
    QList<Sql> statements;
    // Stock goes back where it was taken from: the opened pack's PartStockinfo row when there is
    // one, else the batch in Stock.
    if (line.partStockId > 0)
        statements << Sql("Update PartStockinfo set StockAmount=StockAmount+") + Sql::number(quantity) + " Where AutoIndex="
                          + Sql::key(line.partStockId);
    else
        statements << Sql("Update Stock set InStocktotal=InStocktotal+") + Sql::number(quantity) + " Where Stock_id=" + Sql::key(line.stockId);
    // The negative copy under the return bill, with Rt 1 and PartStock_ID NULL for a whole pack.
    statements << Sql("Insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,InPrice,OutPrice,Customer_ID,"
                      "Oper_ID,Discount,Rt,SaleOnce,PartStock_ID) Values (")
                      + Sql::join({bill, "getdate()", Sql::key(line.stockId), Sql::key(line.drugId), Sql::text(line.drugName),
                                   Sql::number(-quantity), Sql::number(line.inPrice), Sql::number(line.outPrice), Sql::key(line.customerId),
                                   returnOp, Sql::number(line.discount), "1", "'8'", Sql::keyOrNull(line.partStockId)},
                                  ",")
                      + ")";
    if (line.customerId != 0) {
        // The ledger row of a return is negative, as the return till writes it, so the member's
        // consumption list and a deletion of the line count it as money going back.
        const Sql customer = Sql::key(line.customerId);
        // TotalMoney is negative and Cash positive, both the refund, with ActionMemo 'R' and the
        // chosen operator.
        statements << Sql("Insert into CustomerDetail (SaleTime,Customer_ID,TotalMoney,Discount,Cash,ActionMemo,Oper_ID,Sale_ID) "
                          "Values(getdate(),")
                          + Sql::join({customer, Sql::number(-money), Sql::number(line.discount), Sql::number(money), "'R'", returnOp, bill}, ",")
                          + ")"
                   << MemberBalances::addToConsume(line.customerId, -money);
    }
    if (line.partStockId > 0)
        statements << Sql("Insert into PartSaleDetail (Sale_ID,SaleTime,Stock_ID,Part_ID,DrugName,SaleAmount,InPrice,OutPrice,"
                          "Customer_ID,Oper_ID,Discount,SaleOnce) Values (")
                          + Sql::join({bill, "getdate()", Sql::key(line.stockId), Sql::key(line.partStockId), Sql::text(line.drugName),
                                       Sql::number(-quantity), Sql::number(line.inPrice), Sql::number(line.outPrice),
                                       Sql::key(line.customerId), returnOp, Sql::number(line.discount), "'8'"},
                                      ",")
                          + ")";
    statements << Sql("Delete SaleDetail Where SaleAmount=0 and Sale_ID=") + bill;
    // A NULL validity date stays NULL; any other is written with its time.
    const Sql validTime = line.validTime.isNull() ? Sql::null() : dateTime(dateTimeFromServerValue(line.validTime));
    // SaleDate is the sold line's time, UserName this user's name and OpUserName the original
    // cashier; the producing area falls back to the manufacturer when blank.
    statements << Sql("Insert Into DrugRT (RTDate,SaleDate,DrugName,DrugSpec,RtAmount,OutPrice,RtMoney,UserName,rtCase,OpUserName,"
                      "ProducingArea,CustomerName,PassNo,PasselNo,ValidTime) Values (")
                      + Sql::join({"getdate()", dateTime(line.saleTime), Sql::text(line.drugName), Sql::text(line.drugSpec),
                                   Sql::number(quantity), Sql::number(line.outPrice), Sql::number(money), Sql::trimmedText(m_userName),
                                   Sql::trimmedText(input.reason), Sql::text(line.cashierName),
                                   Sql::text(line.producingArea.isEmpty() ? line.manufacturer : line.producingArea),
                                   Sql::text(line.customerName), Sql::text(line.passNo), Sql::text(line.passelNo), validTime},
                                  ",")
                      + ")";
    for (const Sql &statement : std::as_const(statements))
        m_connection.execute(kCommand, statement);
    scope.commit();
}

void SalesReturn::returnSplit(const SplitReturnInput &input)
{
    const SoldPart &line = input.line;
    // No operator or SaleOnce check here, and the quantity is not limited by the part's sale
    // amount.
    const double quantity = returnQuantity(input.quantity, line.saleAmount, false);
    const double money = refund(line.discount, quantity, line.outPrice);

    TransactionScope scope(m_connection, kCommand);
    // A split part is always marked 2, however much of it is returned.
    const qint64 marked = m_connection.execute(kCommand, Sql("Update PartSaleDetail set Rt=2 Where AutoIndex=") + Sql::key(line.autoIndex)
                                                             + " and (Rt is Null or Rt=0)");
    if (marked == 0)
        throw DataError(kReturnedMeanwhile);
    const QList<Sql> statements = {
        Sql("Update PartStockinfo set StockAmount=StockAmount+") + Sql::number(quantity) + " Where AutoIndex=" + Sql::key(line.partId),
        Sql("Insert into PartSaleDetail (Sale_ID,SaleTime,Stock_ID,Part_ID,DrugName,SaleAmount,InPrice,OutPrice,Customer_ID,Oper_ID,"
            "Discount,SaleOnce,Rt) Values (")
            + Sql::join({"'TL000'", "getdate()", Sql::key(line.stockId), Sql::key(line.partId), Sql::text(line.drugName),
                         Sql::number(-quantity), Sql::number(line.inPrice), Sql::number(line.outPrice), Sql::key(line.customerId),
                         Sql::trimmedText(m_userId), Sql::number(line.discount), "'8'", "1"},
                        ",")
            + ")",
        // The returned line's own sale time, so the record names the sale it undoes.
        Sql("Insert Into DrugRT (RTDate,SaleDate,DrugName,DrugSpec,RtAmount,OutPrice,RtMoney,UserName,rtCase) Values (")
            + Sql::join({dateTime(input.returnTime), dateTime(line.saleTime), Sql::text(line.partName), Sql::text(line.partSpec),
                         Sql::number(quantity), Sql::number(line.outPrice), Sql::number(money), Sql::trimmedText(m_userName),
                         Sql::trimmedText(input.reason)},
                        ",")
            + ")",
    };
    for (const Sql &statement : statements)
        m_connection.execute(kCommand, statement);
    scope.commit();
}

} // namespace qwn
