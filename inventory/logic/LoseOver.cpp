#include "inventory/LoseOver.h"

#include "common/BillNumber.h"
#include "common/ServerTime.h"
#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "money/Money.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("CommandQry");

// The line join of the statistics: every line with its bill, batch and drug, and with the
// warehouse and the two people where they are known.
QString lineJoin()
{
    return QStringLiteral(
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
    return typeFlag.trimmed() == QLatin1String("-1") ? QStringLiteral("报损") : QStringLiteral("报溢");
}

std::optional<LoseOverRefusal> loseOverRefusal(int lineCount, const LoseOverHeader &header)
{
    if (lineCount <= 0)
        return LoseOverRefusal{QStringLiteral("单据为空，不能进行报损溢操作！"), QString()};
    if (header.cabinetName.trimmed().isEmpty())
        return LoseOverRefusal{QStringLiteral("请选择仓库！"), QStringLiteral("edtCK")};
    if (header.handlerName.trimmed().isEmpty())
        return LoseOverRefusal{QStringLiteral("经手人！"), QStringLiteral("edtJSR")};
    if (header.reviewerName.trimmed().isEmpty())
        return LoseOverRefusal{QStringLiteral("请审核！"), QStringLiteral("edtSHR")};
    return std::nullopt;
}

double loseOverTotalAmount(const QList<LoseOverLine> &lines)
{
    double sum = 0;
    for (const LoseOverLine &line : lines)
        sum += line.amount;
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
    const QString flag = sqlTextLiteral(loseOverTypeFlag(kind));
    for (const LoseOverLine &line : lines) {
        if (!(line.amount > 0))
            throw DataError(QStringLiteral("数量必须大于零！"));
    }
    const QDate today = serverNow(connection).date();

    TransactionScope scope(connection, kProvider);
    const QString number = allocateBillNumber(connection, loseOverPrefix(kind), header.userId.trimmed());
    const QString numberLiteral = sqlTextLiteral(number);
    for (const LoseOverLine &line : lines) {
        // The line's quantity is above zero (the bill takes no other); the loss is written negative.
        const QString amount = generalNumberText(line.amount);
        const QString signedAmount = generalNumberText(loss ? -line.amount : line.amount);
        const QString stockId = QString::number(line.stockId);
        connection.execute(kProvider, QStringLiteral("insert into StockLoseOver (BillNo,Type_Flag,Stock_ID,Amount) Values (")
                                          + numberLiteral + QLatin1Char(',') + flag + QLatin1Char(',') + sqlTextLiteral(stockId)
                                          + QLatin1Char(',') + signedAmount + QLatin1Char(')'));
        connection.execute(kProvider, (loss ? QStringLiteral("Update Stock set InstockTotal=InStockTotal-")
                                            : QStringLiteral("Update Stock set InstockTotal=InStockTotal+"))
                                          + amount + QStringLiteral(" where Stock_ID=") + stockId);
    }
    const double totalAmount = loseOverTotalAmount(lines);
    const double totalMoney = loseOverTotalMoney(lines);
    const QStringList values = {
        numberLiteral,
        flag,
        generalNumberText(loss ? -totalAmount : totalAmount),
        generalNumberText(loss ? -totalMoney : totalMoney),
        dateLiteral(today),
        sqlTextLiteral(header.cabinetId.trimmed()), // a name not in the map: '', stored as 0
        sqlTextLiteral(header.handlerId.trimmed()),
        sqlTextLiteral(header.userId.trimmed()),
        sqlTextLiteral(header.remark.trimmed()),
    };
    connection.execute(kProvider, QStringLiteral("Insert Into LoseOverBill  (BillNo,Type_Flag,bAmount,Money,BillDateTime,CaBinet_ID,emplMan,UserMan,Remark) Values (")
                                      + values.join(QLatin1Char(',')) + QLatin1Char(')'));
    scope.commit();
    return number;
}

QString loseOverEntryStatement(const QString &billNumber)
{
    return QStringLiteral("SELECT Temp_ID,Stock_ID,DrugName,DrugSpec,Manufacturer,Amount,Inprice,Money  FROM StockLoseOverTemp Where BillNO=")
           + sqlTextLiteral(billNumber);
}

QString loseOverCondition(const LoseOverFilter &filter)
{
    QString c = QStringLiteral(" where BillDateTime>=") + sqlTextLiteral(sqlDateTimeText(filter.from))
                + QStringLiteral(" and BillDateTime<=") + sqlTextLiteral(sqlDateTimeText(filter.to));
    const QString type = filter.typeText.trimmed();
    if (type == QStringLiteral("报损单"))
        c += QStringLiteral(" and Type_Flag=") + sqlTextLiteral(QStringLiteral("-1"));
    else if (type == QStringLiteral("报溢单"))
        c += QStringLiteral(" and Type_Flag=") + sqlTextLiteral(QStringLiteral("1"));
    if (!filter.billNumber.trimmed().isEmpty())
        c += QStringLiteral(" and BillNo=") + sqlTextLiteral(filter.billNumber.trimmed());
    if (filter.cabinetChosen)
        c += QStringLiteral(" and Cabinet_ID=") + sqlTextLiteral(filter.cabinetId);
    if (filter.reviewerChosen)
        c += QStringLiteral(" and UserMan=") + sqlTextLiteral(filter.reviewerId);
    if (filter.handlerChosen)
        c += QStringLiteral(" and emplMan=") + sqlTextLiteral(filter.handlerId);
    return c;
}

QString loseOverBillListStatement(const QString &condition)
{
    return QStringLiteral("select * from  LoseOverBill ") + condition + QStringLiteral(" order by BillDatetime");
}

QString loseOverDetailStatement(const QString &condition, const QString &drugName, bool merged)
{
    QString inner = QStringLiteral("select * from (") + lineJoin() + QStringLiteral(") DERIVEDTBL ") + condition;
    if (!drugName.isEmpty())
        inner += QStringLiteral(" and DrugName like") + likeStartLiteral(drugName);
    if (merged)
        return QStringLiteral("select DrugNo,DrugName,MedicamentType,DrugSpec,sum(Amount) as Amount,InPrice,sum(Money) as Money,Manufacturer,DrugUnit  from (")
               + inner + QStringLiteral(")AAA Group by  DrugNo,DrugName,MedicamentType,DrugSpec,InPrice,Manufacturer,DrugUnit");
    return QStringLiteral("select BillDateTime,DrugNo,DrugName,MedicamentType,DrugSpec,sum(Amount) as Amount,InPrice,sum(Money) as Money,Manufacturer,"
                          "DrugUnit,PasselNO,UserName,eUserName  from (")
           + inner
           + QStringLiteral(")AAA Group by  BillDateTime,DrugNo,DrugName,MedicamentType,DrugSpec,InPrice,Manufacturer,DrugUnit,PasselNO,UserName,eUserName");
}

QString loseOverBillLinesStatement(const QString &billNumber)
{
    return QStringLiteral("select * from (") + lineJoin() + QStringLiteral(") DERIVEDTBL where BillNo=") + sqlTextLiteral(billNumber);
}

} // namespace qwn
