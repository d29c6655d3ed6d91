/*
 * Turns a loss or overflow bill into stored rows and builds the SQL the statistics tabs run over
 * those rows. The small mapping functions link the window's kind text to a bill prefix and a
 * Type_Flag, and loseOverCondition and loseOverTypeText read that flag back the same way. A window
 * runs loseOverRefusal first and then postLoseOverBill, which checks the quantities and reserves
 * the batches of a loss. It then allocates the number and writes the lines, the stock changes and
 * the header inside one TransactionScope. The output of loseOverCondition is passed to the list
 * and detail builders, which append it after their table or derived table.
 */
#include "inventory/LoseOver.h"

#include "common/BatchWithdrawal.h"
#include "common/BillNumber.h"
#include "common/ServerTime.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "money/Money.h"

namespace qwn {

namespace {

// The same provider name goes to the TransactionScope and to every execute in postLoseOverBill.
const QString kProvider = QStringLiteral("CommandQry");

// The line join of the statistics: every line with its bill, batch and drug, and with the
// warehouse and the two people where they are known.
Sql lineJoin()
{
    // Inner joins drop a line whose batch or drug row is absent, while left joins keep a bill with
    // no warehouse or people, leaving UserName and eUserName NULL. Money is rounded per line to
    // two decimals, so the detail sums add rounded values.
    return Sql(
        "SELECT dbo.StockLoseOver.BillNo, dbo.LoseOverBill.BillDateTime, dbo.LoseOverBill.Type_Flag, dbo.LoseOverBill.CaBinet_ID,"
        " dbo.LoseOverBill.emplMan, dbo.Stock.Stock_ID, dbo.LoseOverBill.userMan, dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec,"
        " dbo.DrugInfo.Manufacturer, dbo.Stock.InPrice, dbo.StockLoseOver.Amount, dbo.StockLoseOver.Remark,"
        " ROUND(dbo.Stock.InPrice * dbo.StockLoseOver.Amount, 2) AS Money, dbo.UserInfo.UserName,"
        " dbo.employee.UserName AS eUserName, dbo.DrugInfo.DrugNO, dbo.DrugInfo.MedicamentType, dbo.Stock.PasselNO,"
        " dbo.DrugInfo.DrugUnit"
        " FROM dbo.LoseOverBill INNER JOIN dbo.StockLoseOver ON dbo.LoseOverBill.BillNo = dbo.StockLoseOver.BillNo"
        " INNER JOIN dbo.Stock ON dbo.StockLoseOver.Stock_ID = dbo.Stock.Stock_ID"
        " INNER JOIN dbo.DrugInfo ON dbo.Stock.Drug_ID = dbo.DrugInfo.Drug_ID"
        " LEFT OUTER JOIN dbo.CaBinet ON dbo.LoseOverBill.CaBinet_ID = dbo.CaBinet.CaBinet_ID"
        " LEFT OUTER JOIN dbo.employee ON dbo.LoseOverBill.emplMan = dbo.employee.UserID"
        " LEFT OUTER JOIN dbo.UserInfo ON dbo.LoseOverBill.userMan = dbo.UserInfo.UserID");
}

} // namespace

LoseOverKind loseOverKindOf(const QString &kindText)
{
    // Only this exact text after trimming is a loss; an empty or unknown kind text falls to
    // Overflow.
    return kindText.trimmed() == QStringLiteral("报损单") ? LoseOverKind::Loss : LoseOverKind::Overflow;
}

QString loseOverPrefix(LoseOverKind kind)
{
    return kind == LoseOverKind::Loss ? QStringLiteral("BS") : QStringLiteral("BY");
}

QString loseOverTypeFlag(LoseOverKind kind)
{
    return kind == LoseOverKind::Loss ? QStringLiteral("-1") : QStringLiteral("1");
}

QString loseOverTypeText(const QString &typeFlag)
{
    // Any flag other than "-1" after trimming shows as an overflow, including an empty one.
    return typeFlag.trimmed() == QLatin1String("-1") ? QStringLiteral("报损") : QStringLiteral("报溢");
}

std::optional<LoseOverRefusal> loseOverRefusal(int lineCount, const LoseOverHeader &header)
{
    // The checks run in a fixed order and the first failure wins, so a bill with no lines and no
    // warehouse reports only the empty bill. Only the names are tested here, not the IDs.
    if (lineCount <= 0)
        return LoseOverRefusal{QStringLiteral("单据为空，不能进行报损溢操作！"), LoseOverBox::None};
    if (header.cabinetName.trimmed().isEmpty())
        return LoseOverRefusal{QStringLiteral("请选择仓库！"), LoseOverBox::Cabinet};
    if (header.handlerName.trimmed().isEmpty())
        return LoseOverRefusal{QStringLiteral("经手人！"), LoseOverBox::Handler};
    if (header.reviewerName.trimmed().isEmpty())
        return LoseOverRefusal{QStringLiteral("请审核！"), LoseOverBox::Reviewer};
    return std::nullopt;
}

double loseOverTotalAmount(const QList<LoseOverLine> &lines)
{
    double sum = 0;
    for (const LoseOverLine &line : lines)
        sum += line.amount;
    // The raw sum is rounded once, not each line, so lines of 1.5 and 2.25 give 3.75.
    return money::lineSum(sum);
}

double loseOverTotalMoney(const QList<LoseOverLine> &lines)
{
    double sum = 0;
    for (const LoseOverLine &line : lines)
        sum += line.money;
    return money::lineSum(sum);
}

QString postLoseOverBill(SocketConnection &connection, LoseOverKind kind, const QList<LoseOverLine> &lines,
                         const LoseOverHeader &header)
{
    const bool loss = kind == LoseOverKind::Loss;
    const Sql flag = Sql::text(loseOverTypeFlag(kind));
    for (const LoseOverLine &line : lines) {
        // All quantities are checked before the server time or any transaction is touched. The
        // negated comparison also refuses a NaN quantity.
        if (!(line.amount > 0))
            throw DataError(QStringLiteral("数量必须大于零！"));
    }
    // The header day is the server's date, read before the transaction opens, not the
    // workstation's.
    const QDate today = serverNow(connection).date();

    TransactionScope scope(connection, kProvider);
    BatchWithdrawal withdrawal;
    if (loss) {
        // An overflow brings goods in; a loss may take no batch below what it holds.
        for (const LoseOverLine &line : lines)
            withdrawal.take(line.stockId, line.amount);
        // The check runs after every line is taken, so several lines on one batch are judged by
        // their sum.
        withdrawal.check(connection, kProvider);
    }
    // The number is allocated only after a loss has passed its stock check.
    const QString number = allocateBillNumber(connection, loseOverPrefix(kind), header.userId.trimmed());
    const Sql numberText = Sql::text(number);
    for (const LoseOverLine &line : lines) {
        // The line's quantity is above zero (the bill takes no other); the loss is written negative.
        const Sql stockId = Sql::key(line.stockId);
        // Amount is stored signed: a loss of 3 is written -3 and an overflow of 3 is written 3.
        // The stock update below uses the unsigned amount with minus or plus, relative to the
        // stored total.
        connection.execute(kProvider, Sql("insert into StockLoseOver (BillNo,Type_Flag,Stock_ID,Amount) Values (") + numberText + Sql(",")
                                          + flag + Sql(",") + stockId + Sql(",") + Sql::number(loss ? -line.amount : line.amount) + Sql(")"));
        connection.execute(kProvider, (loss ? Sql("Update Stock set InstockTotal=InStockTotal-") : Sql("Update Stock set InstockTotal=InStockTotal+"))
                                          + Sql::number(line.amount) + Sql(" where Stock_ID=") + stockId);
    }
    // This runs only after every stock decrement of the bill has been executed.
    withdrawal.storeRestsAsZero(connection, kProvider);
    const double totalAmount = loseOverTotalAmount(lines);
    const double totalMoney = loseOverTotalMoney(lines);
    // The header totals take the loss sign too, so loss lines of 2 and 3 at price 4 store bAmount
    // -5 and Money -20.
    const QList<Sql> values = {
        numberText,
        flag,
        Sql::number(loss ? -totalAmount : totalAmount),
        Sql::number(loss ? -totalMoney : totalMoney),
        Sql::day(today),
        Sql::integer(header.cabinetId),
        Sql::text(header.handlerId.trimmed()),
        Sql::text(header.userId.trimmed()),
        Sql::text(header.remark.trimmed()),
    };
    // The header is written last, after all lines and stock updates.
    connection.execute(kProvider, Sql("Insert Into LoseOverBill  (BillNo,Type_Flag,bAmount,Money,BillDateTime,CaBinet_ID,emplMan,UserMan,Remark) Values (")
                                      + Sql::join(values, ",") + Sql(")"));
    scope.commit();
    return number;
}

Sql loseOverEntryStatement(const QString &billNumber)
{
    // Selects the temporary lines of the given bill number with the columns the entry grid shows.
    return Sql("SELECT Temp_ID,Stock_ID,DrugName,DrugSpec,Manufacturer,Amount,Inprice,Money  FROM StockLoseOverTemp Where BillNO=")
           + Sql::text(billNumber);
}

Sql loseOverCondition(const LoseOverFilter &filter)
{
    // Both ends of the date range are inclusive. The result starts with " where" because the
    // detail statement appends " and" clauses after it.
    Sql c = Sql(" where BillDateTime>=") + Sql::moment(filter.from) + Sql(" and BillDateTime<=")
            + Sql::moment(filter.to);
    const QString type = filter.typeText.trimmed();
    // "全部" or any other text adds no type filter; the flag is compared as text, as
    // postLoseOverBill writes it.
    if (type == QStringLiteral("报损单"))
        c += Sql(" and Type_Flag=") + Sql::text(QStringLiteral("-1"));
    else if (type == QStringLiteral("报溢单"))
        c += Sql(" and Type_Flag=") + Sql::text(QStringLiteral("1"));
    if (!filter.billNumber.trimmed().isEmpty())
        c += Sql(" and BillNo=") + Sql::text(filter.billNumber.trimmed());
    // The chosen flags, not the ID values, decide whether a filter applies, so a chosen ID of 0 or
    // empty still filters.
    if (filter.cabinetChosen)
        c += Sql(" and Cabinet_ID=") + Sql::key(filter.cabinetId);
    if (filter.reviewerChosen)
        c += Sql(" and UserMan=") + Sql::text(filter.reviewerId);
    if (filter.handlerChosen)
        c += Sql(" and emplMan=") + Sql::text(filter.handlerId);
    return c;
}

Sql loseOverBillListStatement(const Sql &condition)
{
    return Sql("select * from  LoseOverBill ") + condition + Sql(" order by BillDatetime");
}

Sql loseOverDetailStatement(const Sql &condition, const QString &drugName, bool merged)
{
    // The condition is applied to a derived table over lineJoin, so names such as BillDateTime and
    // Type_Flag resolve without table prefixes.
    Sql inner = Sql("select * from (") + lineJoin() + Sql(") DERIVEDTBL ") + condition;
    if (!drugName.isEmpty())
        inner += Sql(" and DrugName like") + Sql::likeTypedStart(drugName);
    // Amounts are signed, so losses and overflows of one drug and price net out in a group: a loss
    // of 5 and an overflow of 2 give -3.
    if (merged)
        return Sql("select DrugNo,DrugName,MedicamentType,DrugSpec,sum(Amount) as Amount,InPrice,sum(Money) as Money,Manufacturer,DrugUnit  from (")
               + inner + Sql(")AAA Group by  DrugNo,DrugName,MedicamentType,DrugSpec,InPrice,Manufacturer,DrugUnit");
    return Sql("select BillDateTime,DrugNo,DrugName,MedicamentType,DrugSpec,sum(Amount) as Amount,InPrice,sum(Money) as Money,Manufacturer,"
               "DrugUnit,PasselNO,UserName,eUserName  from (")
           + inner + Sql(")AAA Group by  BillDateTime,DrugNo,DrugName,MedicamentType,DrugSpec,InPrice,Manufacturer,DrugUnit,PasselNO,UserName,eUserName");
}

Sql loseOverBillLinesStatement(const QString &billNumber)
{
    // Uses the same derived table as the detail statement, filtered to one bill number.
    return Sql("select * from (") + lineJoin() + Sql(") DERIVEDTBL where BillNo=") + Sql::text(billNumber);
}

} // namespace qwn
